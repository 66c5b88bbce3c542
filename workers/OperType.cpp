/*
 * Names the comparison operators for display and applies them to a cell's text or number. The
 * caller decides whether a value is compared as text or as a number; each matcher answers false
 * for the operators that belong to the other kind, so a mismatched choice selects nothing instead
 * of failing.
 */
#include "workers/OperType.h"

#include <cmath>

QString operTypeText(OperType logic)
{
    switch (logic) {
    case OperType::Equal: return QStringLiteral("等于");
    case OperType::NotEqual: return QStringLiteral("不等于");
    case OperType::Greater: return QStringLiteral("大于");
    case OperType::GreaterEqual: return QStringLiteral("大于等于");
    case OperType::Less: return QStringLiteral("小于");
    case OperType::LessEqual: return QStringLiteral("小于等于");
    case OperType::RangeContains: return QStringLiteral("范围包含");
    case OperType::StartsWith: return QStringLiteral("开头是");
    case OperType::EndsWith: return QStringLiteral("结尾是");
    case OperType::Contains: return QStringLiteral("包含");
    case OperType::NotContains: return QStringLiteral("不包含");
    }
    // Reached when a stored number cast to OperType names no enumerator, since each enumerator
    // returns above.
    return QString();
}

bool matchesText(const QString &text, OperType logic, const QString &keyword)
{
    switch (logic) {
    case OperType::Equal: return text == keyword;
    case OperType::NotEqual: return text != keyword;
    case OperType::Contains: return text.contains(keyword);
    case OperType::NotContains: return !text.contains(keyword);
    case OperType::StartsWith: return text.startsWith(keyword);
    case OperType::EndsWith: return text.endsWith(keyword);
    // The ordering operators end here too: the text "10" is not greater than the text "9", and
    // numbers must go through matchesNumber.
    default: return false;
    }
}

bool matchesNumber(double value, OperType logic, double target)
{
    // With target 5, a value of 5.0000005 is Equal and not Greater, while 5.00001 is Greater and
    // NotEqual.
    constexpr double tolerance = 0.000001;
    const double difference = value - target;
    switch (logic) {
    case OperType::Equal: return std::fabs(difference) < tolerance;
    case OperType::NotEqual: return std::fabs(difference) >= tolerance;
    case OperType::Greater: return difference > tolerance;
    case OperType::GreaterEqual: return difference >= 0;
    case OperType::Less: return -difference > tolerance;
    case OperType::LessEqual: return -difference >= 0;
    default: return false;
    }
}
