#pragma once
// The comparisons users choose in rules (which rows or columns to act on, where a block begins or ends). Values
// are stored and passed as their numbers.
#include <QMetaType>
#include <QString>

enum class OperType {
    Equal = 0,
    NotEqual = 1,
    Greater = 2,
    GreaterEqual = 3,
    Less = 4,
    LessEqual = 5,
    RangeContains = 6,
    StartsWith = 7,
    EndsWith = 8,
    Contains = 9,
    NotContains = 10,
};

Q_DECLARE_METATYPE(OperType)

// The display text ("等于", "包含"...); empty for a value outside the enumeration.
QString operTypeText(OperType logic);

// A text comparison, case-sensitive and untrimmed: equal, not equal, contains, does not contain, starts with,
// ends with. Every other comparison matches nothing.
bool matchesText(const QString &text, OperType logic, const QString &keyword);

// A number comparison with a tolerance of 0.000001 for equal, not equal, greater and less; greater-or-equal and
// less-or-equal have none. Every other comparison matches nothing.
bool matchesNumber(double value, OperType logic, double target);
