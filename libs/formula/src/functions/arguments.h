#pragma once
// Numeric arguments with defaults, as the financial and statistical functions take them.
#include "../coerce.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace Formula {
namespace arguments {

// The default of an argument that must be given.
constexpr double required = std::numeric_limits<double>::quiet_NaN();

// The arguments as numbers, one per entry of `defaults`: an argument left out (or blank) takes its default, unless
// that is `required`. False, with `error`, for an argument that is no number.
inline bool numbersOf(Context &context, const Arguments &a, std::initializer_list<double> defaults,
                      QVector<double> &x, Value &error)
{
    int i = 0;
    for (const double fallback : defaults) {
        double number = fallback;
        if (i < a.size() && !(a.at(i).isBlank() && !std::isnan(fallback))
            && !toNumber(a.at(i), number, error, context.date1904()))
            return false;
        x.append(number);
        ++i;
    }
    return true;
}

} // namespace arguments
} // namespace Formula
