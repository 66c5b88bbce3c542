/*
 * Remembers values in two forms, as text in a hash set and as finite numbers in an ordered set. A
 * lookup tries the exact text first and falls back to the numbers, where the Close function given
 * at construction decides what counts as equal.
 */
#include "workers/SeenValues.h"

#include <QtMath>

#include <cmath>

bool SeenValues::withinTableTolerance(double a, double b)
{
    return std::fabs(a - b) < 0.00001;
}

bool SeenValues::fuzzyEqual(double a, double b)
{
    // The fuzzy test is relative, so zero equals nothing but zero: 1e-20 against 0 fails.
    return a == b || qFuzzyCompare(a, b);
}

bool SeenValues::isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool SeenValues::numberOf(const QVariant &value, bool texts, double &number)
{
    if (isNumber(value)) {
        number = value.toDouble();
        // NaN has no place in the ordering of std::set and would break its lookups, so it must not
        // get through.
        return std::isfinite(number);
    }
    if (!texts || value.userType() != QMetaType::QString)
        return false;
    bool ok = false;
    number = value.toString().toDouble(&ok);
    return ok && std::isfinite(number);
}

void SeenValues::insert(const QVariant &value)
{
    // A null value is kept as the empty text, so a blank text asked for later counts as met.
    m_texts.insert(value.toString());
    double number = 0;
    if (numberOf(value, true, number))
        m_numbers.insert(number);
}

bool SeenValues::contains(const QVariant &value) const
{
    if (m_texts.contains(value.toString()))
        return true;
    double number = 0;
    if (m_numbers.empty() || !numberOf(value, m_textsAsNumbers, number))
        return false;
    // The nearest numbers met on either side decide.
    const auto above = m_numbers.lower_bound(number);
    // Checking two neighbours suffices as long as Close accepts any number nearer than one it
    // accepts. With 4.999995 and 7 stored, 5 finds 7 here, fails, and then matches 4.999995 below
    // under the table tolerance.
    if (above != m_numbers.end() && m_close(number, *above))
        return true;
    return above != m_numbers.begin() && m_close(number, *std::prev(above));
}
