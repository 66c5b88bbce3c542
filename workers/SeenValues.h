#pragma once
// The values met so far in a column, asked for again in about constant time (a check walking a column asks once per
// value instead of comparing it with every earlier one). A value is met when one met before has its text, or, for
// numbers, when one met before is a number close enough to it.
#include <QSet>
#include <QString>
#include <QVariant>

#include <set>

class SeenValues
{
public:
    // When two numbers count as equal.
    using Close = bool (*)(double, double);

    // `textsAsNumbers`: a text reading as a number is also asked for as that number (earlier numbers and texts
    // reading as numbers are always kept as numbers).
    SeenValues(Close close, bool textsAsNumbers) : m_close(close), m_textsAsNumbers(textsAsNumbers) {}

    void insert(const QVariant &value);
    bool contains(const QVariant &value) const;

    // 0.00001 apart or less: the tables' own comparison.
    static bool withinTableTolerance(double a, double b);
    // Equal to about 12 significant digits: the comparison of values as variants.
    static bool fuzzyEqual(double a, double b);

private:
    static bool isNumber(const QVariant &value);
    static bool numberOf(const QVariant &value, bool texts, double &number);

    Close m_close;
    bool m_textsAsNumbers;
    QSet<QString> m_texts;
    std::set<double> m_numbers;
};
