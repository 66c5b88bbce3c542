/*
 * Names statistics for display and for spreadsheet use, and computes the simple ones over cell
 * values. calculate answers the two counts first, turns away kinds it does not compute, then
 * gathers usable numbers through numberOf and derives the result from that list. No state is kept
 * between calls.
 */
#include "widgets/StatInfo.h"

#include "workers/TextFunctions.h"

#include <cmath>

// Sum and SumIf share one label, as do Count and CountIf, so a label cannot be turned back into
// its type.
QString StatInfo::typeName(const StatType &type)
{
    switch (type) {
    case StatType::Sum:
    case StatType::SumIf: return QStringLiteral("合计");
    case StatType::Count:
    case StatType::CountIf: return QStringLiteral("计数");
    case StatType::Average: return QStringLiteral("平均值");
    case StatType::Max: return QStringLiteral("最大值");
    case StatType::Min: return QStringLiteral("最小值");
    case StatType::Rank: return QStringLiteral("排名");
    case StatType::Median: return QStringLiteral("中位数");
    case StatType::Stdev: return QStringLiteral("样本标准差");
    case StatType::StdevP: return QStringLiteral("总体标准差");
    case StatType::Var: return QStringLiteral("样本方差");
    case StatType::VarP: return QStringLiteral("总体方差");
    case StatType::MaxMin: return QStringLiteral("极差");
    case StatType::Mode: return QStringLiteral("众数");
    case StatType::TextJoin: return QStringLiteral("文本拼接");
    default: return QStringLiteral("自定义");
    }
}

QString StatInfo::funcName(const StatType &type)
{
    // Indexed by the enum's value, so the order must follow StatType: MaxMin is 13 and finds
    // "Max-Min". Custom, 16, lies past the last entry and gives an empty name.
    static const char *const names[] = {"Sum",    "Count", "Average", "Max",  "Min",  "SumIf",   "CountIf", "Rank",
                                        "Median", "Stdev", "StdevP",  "Var",  "VarP", "Max-Min", "Mode",    "TextJoin"};
    const int index = static_cast<int>(type);
    if (index < 0 || index >= int(sizeof(names) / sizeof(names[0])))
        return QString();
    return QString::fromLatin1(names[index]);
}

// The accepted types are listed because QVariant would also convert a boolean. number may be
// overwritten even when the result is false, so use it only after true.
bool StatInfo::numberOf(const QVariant &value, double &number)
{
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        // The one rule of the tools: "nan" and "inf" (which QString::toDouble takes) are texts.
        number = numberFromText(value.toString(), &ok);
        break;
    default:
        return false;
    }
    return ok && std::isfinite(number);
}

QVariant StatInfo::calculate(const QList<QVariant> &values, const StatType &type)
{
    if (type == StatType::Count || type == StatType::CountIf) {
        // A cell counts when it holds a value: blanks and empty texts do not.
        int count = 0;
        for (const QVariant &value : values) {
            if (value.isValid() && !(value.userType() == QMetaType::QString && value.toString().isEmpty()))
                ++count;
        }
        return count;
    }
    switch (type) {
    case StatType::Sum:
    case StatType::SumIf:
    case StatType::Average:
    case StatType::Max:
    case StatType::Min:
    case StatType::MaxMin: break;
    default: return QVariant();
    }

    QList<double> numbers;
    for (const QVariant &value : values) {
        double number = 0;
        if (numberOf(value, number))
            numbers.append(number);
    }
    // From here on there is a first number and a nonzero divisor. The values 3, "4" and "abc"
    // leave two numbers: Sum 7, Average 3.5, while Count gives 3.
    if (numbers.isEmpty())
        return QVariant();

    double sum = 0;
    for (double number : qAsConst(numbers))
        sum += number;
    if (type == StatType::Sum || type == StatType::SumIf)
        return sum;
    if (type == StatType::Average)
        return sum / numbers.size();

    double maximum = numbers.first();
    double minimum = numbers.first();
    for (double number : qAsConst(numbers)) {
        // A value must pass the extreme by more than 1e-8 to replace it: 1 followed by 1.000000001
        // keeps 1 as maximum, and MaxMin is exactly 0.
        if (number - maximum > 1e-8)
            maximum = number;
        if (minimum - number > 1e-8)
            minimum = number;
    }
    if (type == StatType::Max)
        return maximum;
    if (type == StatType::Min)
        return minimum;
    return maximum - minimum;
}

void registerStatTypes()
{
    qRegisterMetaType<StatType>("StatType");
    qRegisterMetaType<StatInfo>("StatInfo");
    qRegisterMetaType<QList<StatInfo>>("QList<StatInfo>");
}
