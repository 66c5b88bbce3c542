// More math and trigonometry: the hyperbolic and reciprocal functions, COMBIN, COMBINA, FACTDOUBLE, MULTINOMIAL,
// SERIESSUM, SQRTPI, SUMX2MY2, SUMX2PY2, SUMXMY2, CEILING.PRECISE, ISO.CEILING and FLOOR.PRECISE.
#include "cells.h"

#include <cmath>

namespace Formula {

namespace {

using namespace cells;

Value numError()
{
    return Value::error(ErrorCode::Num);
}

Value div0()
{
    return Value::error(ErrorCode::Div0);
}

// A function of one number; `check` turns away the numbers outside its domain with its error.
template<double (*f)(double), Value (*check)(double) = nullptr>
Value unary(Context &context, const Arguments &a)
{
    double x = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904()))
        return error;
    // Without a `check` this block is dropped at compile time. With one, only an error result
    // stops the call; the blank Value the checks return otherwise lets x through to f.
    if constexpr (check != nullptr) {
        const Value refused = check(x);
        if (refused.isError())
            return refused;
    }
    return numberOrError(f(x));
}

// Never refuses, so ACOT behaves as it would with no check at all.
Value anything(double)
{
    return Value();
}

// The bound itself is refused: 134217727 passes, 134217728 and -134217728 do not.
Value belowLimit(double x)
{
    return std::abs(x) >= 134217728 ? numError() : Value(); // 2^27, beyond which the suites refuse
}

// Zero is tested first because the functions using this check divide by tan, tanh, sin or sinh,
// all of which are 0 there.
Value nonZeroBelowLimit(double x)
{
    return x == 0 ? div0() : belowLimit(x);
}

Value atLeastOne(double x)
{
    return x < 1 ? numError() : Value();
}

// Both ends are excluded because atanh is infinite at -1 and 1.
Value insideOne(double x)
{
    return x <= -1 || x >= 1 ? numError() : Value();
}

// At 1 acothOf would divide by zero, at -1 it would take the logarithm of 0, and between them the
// logarithm of a negative number.
Value outsideOne(double x)
{
    return std::abs(x) <= 1 ? numError() : Value();
}

Value nonNegative(double x)
{
    return x < 0 ? numError() : Value();
}

double sinhOf(double x) { return std::sinh(x); }
double coshOf(double x) { return std::cosh(x); }
double tanhOf(double x) { return std::tanh(x); }
double asinhOf(double x) { return std::asinh(x); }
double acoshOf(double x) { return std::acosh(x); }
double atanhOf(double x) { return std::atanh(x); }
double cotOf(double x) { return 1 / std::tan(x); }
double cothOf(double x) { return 1 / std::tanh(x); }
double cscOf(double x) { return 1 / std::sin(x); }
double cschOf(double x) { return 1 / std::sinh(x); }
double secOf(double x) { return 1 / std::cos(x); }
double sechOf(double x) { return 1 / std::cosh(x); }
// Subtracting from pi/2 keeps the result between 0 and pi without a jump at 0: x = -1 gives
// 3*pi/4, where atan(1/x) would give -pi/4.
double acotOf(double x) { return M_PI / 2 - std::atan(x); }
double acothOf(double x) { return 0.5 * std::log((x + 1) / (x - 1)); }
double sqrtPiOf(double x) { return std::sqrt(x * M_PI); }

// Truncates toward zero before the callers test ranges, so -0.5 counts as 0 and is not refused as
// negative. The first argument is converted first, so its error wins.
bool twoWhole(Context &context, const Arguments &a, double &n, double &k, Value &error)
{
    if (!toNumber(a.at(0), n, error, context.date1904()) || !toNumber(a.at(1), k, error, context.date1904()))
        return false;
    n = std::trunc(n);
    k = std::trunc(k);
    return true;
}

// Needs whole numbers with 0 <= k <= n. Taking the smaller of k and n - k shortens the loop
// without changing the result. After step i the result is itself a binomial coefficient, so
// multiplying before dividing keeps it whole while the product is exactly representable: choose(5,
// 3) uses k = 2 and goes 4, then 4 * 5 / 2 = 10. Rounding removes the drift of larger products.
double choose(double n, double k)
{
    k = std::min(k, n - k);
    double result = 1;
    for (double i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return std::round(result);
}

Value fnCombin(Context &context, const Arguments &a)
{
    double n = 0, k = 0;
    Value error;
    if (!twoWhole(context, a, n, k, error))
        return error;
    // Refusing k > n here keeps n - k in choose from going negative.
    if (n < 0 || k < 0 || k > n)
        return numError();
    return numberOrError(choose(n, k));
}

Value fnCombinA(Context &context, const Arguments &a)
{
    double n = 0, k = 0;
    Value error;
    if (!twoWhole(context, a, n, k, error))
        return error;
    if (n < 0 || k < 0 || (n == 0 && k > 0))
        return numError();
    // Selections with repetition: n = 4, k = 3 becomes choose(6, 3) = 20. Answering k == 0
    // directly keeps n = 0 from passing -1 to choose.
    return numberOrError(k == 0 ? 1 : choose(n + k - 1, k));
}

Value fnFactDouble(Context &context, const Arguments &a)
{
    double n = 0;
    Value error;
    if (!toNumber(a.at(0), n, error, context.date1904()))
        return error;
    n = std::trunc(n);
    if (n < 0)
        return numError();
    double product = 1;
    // Steps down by two, so 7 gives 7 * 5 * 3 = 105 and 6 gives 6 * 4 * 2 = 48; 0 and 1 skip the
    // loop and give 1.
    for (double i = n; i > 1; i -= 2)
        product *= i;
    return numberOrError(product);
}

Value fnMultinomial(Context &context, const Arguments &a)
{
    QVector<double> numbers;
    Value error;
    if (!gatherNumbers(context, a, 0, Walk(), numbers, error))
        return error;
    double total = 0, result = 1;
    for (double x : qAsConst(numbers)) {
        x = std::trunc(x);
        if (x < 0)
            return numError();
        // Multiplies in the binomial coefficient of total + x over x, which avoids dividing large
        // factorials. For 2, 3, 4 the result goes 1, 10, 1260.
        for (double i = 1; i <= x; ++i)
            result = result * (total + i) / i;
        // Added only after the loop, which needs the sum of the earlier numbers alone.
        total += x;
    }
    return numberOrError(std::round(result));
}

Value fnSeriesSum(Context &context, const Arguments &a)
{
    double x = 0, n = 0, m = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904()) || !toNumber(a.at(1), n, error)
        || !toNumber(a.at(2), m, error))
        return error;
    const Value coefficients = toArray(context, a.at(3));
    if (coefficients.isError())
        return coefficients;
    double sum = 0;
    int i = 0;
    for (const Value &c : coefficients.asArray().cells) {
        if (c.isError())
            return c;
        // A non-number ends the sum instead of being skipped, since each coefficient's position
        // sets its power.
        if (!c.isNumber())
            return Value::error(ErrorCode::Value);
        // With x = 2, n = 1, m = 2 and coefficients 3 and 4 this adds 3 * 2 and 4 * 8, giving 38.
        // pow(0, 0) is 1, so a constant term still counts when x is 0.
        sum += c.asNumber() * std::pow(x, n + i * m);
        ++i;
    }
    return numberOrError(sum);
}

// SUMX2MY2, SUMX2PY2 and SUMXMY2 over the pairs of two blocks of one size where both are numbers.
template<int which>
Value sumOfPairs(Context &context, const Arguments &a)
{
    const Value x = toArray(context, a.at(0)), y = toArray(context, a.at(1));
    if (x.isError() || y.isError())
        return x.isError() ? x : y;
    const ArrayData &u = x.asArray(), &v = y.asArray();
    // Only the cell counts are compared; cells then pair up in stored order, whatever the rows and
    // columns.
    if (u.cells.size() != v.cells.size())
        return Value::error(ErrorCode::NA);
    double sum = 0;
    for (int i = 0; i < u.cells.size(); ++i) {
        const Value &p = u.cells.at(i), &q = v.cells.at(i);
        // Tested before the number check, so an error ends the sum even when its partner is text
        // and the pair would be passed over.
        if (p.isError() || q.isError())
            return p.isError() ? p : q;
        if (!p.isNumber() || !q.isNumber())
            continue;
        const double s = p.asNumber(), t = q.asNumber();
        // For the pair 5 and 3, `which` 0 adds 16, 1 adds 34 and 2 adds 4.
        sum += which == 0 ? s * s - t * t : which == 1 ? s * s + t * t : (s - t) * (s - t);
    }
    return numberOrError(sum);
}

// CEILING.PRECISE, ISO.CEILING and FLOOR.PRECISE: to the multiple of |significance| above (below), whatever the
// signs.
Value precise(Context &context, const Arguments &a, bool up)
{
    double x = 0, significance = 1;
    Value error;
    // An omitted or blank significance leaves the default of 1 in place.
    if (!toNumber(a.at(0), x, error, context.date1904())
        || (a.size() > 1 && !a.at(1).isBlank() && !toNumber(a.at(1), significance, error, context.date1904())))
        return error;
    significance = std::abs(significance);
    if (significance == 0 || x == 0)
        return Value::number(0);
    const double q = x / significance;
    // Quotients a rounding error away from a whole number count as that number.
    const double nearest = std::round(q);
    // The tolerance grows with the quotient but never falls below 1e-12. 1.1 / 0.1 comes out just
    // above 11 and is taken as 11 steps, where ceil alone would give 12. Otherwise the direction
    // ignores sign: -4.3 with significance 2 has q = -2.15, giving -4 upward and -6 downward.
    const double steps = std::abs(q - nearest) < 1e-12 * std::max(1.0, std::abs(q)) ? nearest
                                                                                 : (up ? std::ceil(q) : std::floor(q));
    const double result = steps * significance;
    // Turns a negative zero, such as ceil(-0.3) yields, into plain 0.
    return numberOrError(result == 0 ? 0 : result);
}

Value fnCeilingPrecise(Context &context, const Arguments &a)
{
    return precise(context, a, true);
}

Value fnFloorPrecise(Context &context, const Arguments &a)
{
    return precise(context, a, false);
}

} // namespace

QVector<FunctionEntry> mathExtraFunctions()
{
    // Handlers with a fixed argument count index their arguments without testing the size, so the
    // counts here must match what they read; `precise` tests for its optional second one.
    return {
        {"SINH", 1, 1, "v", unary<sinhOf>},
        {"COSH", 1, 1, "v", unary<coshOf>},
        {"TANH", 1, 1, "v", unary<tanhOf>},
        {"ASINH", 1, 1, "v", unary<asinhOf>},
        {"ACOSH", 1, 1, "v", unary<acoshOf, atLeastOne>},
        {"ATANH", 1, 1, "v", unary<atanhOf, insideOne>},
        {"COT", 1, 1, "v", unary<cotOf, nonZeroBelowLimit>},
        {"COTH", 1, 1, "v", unary<cothOf, nonZeroBelowLimit>},
        {"CSC", 1, 1, "v", unary<cscOf, nonZeroBelowLimit>},
        {"CSCH", 1, 1, "v", unary<cschOf, nonZeroBelowLimit>},
        {"SEC", 1, 1, "v", unary<secOf, belowLimit>},
        {"SECH", 1, 1, "v", unary<sechOf, belowLimit>},
        {"ACOT", 1, 1, "v", unary<acotOf, anything>},
        {"ACOTH", 1, 1, "v", unary<acothOf, outsideOne>},
        {"SQRTPI", 1, 1, "v", unary<sqrtPiOf, nonNegative>},
        {"COMBIN", 2, 2, "v", fnCombin},
        {"COMBINA", 2, 2, "v", fnCombinA},
        {"FACTDOUBLE", 1, 1, "v", fnFactDouble},
        {"MULTINOMIAL", 1, -1, "r", fnMultinomial},
        {"SERIESSUM", 4, 4, "vvvr", fnSeriesSum},
        {"SUMX2MY2", 2, 2, "r", sumOfPairs<0>, FunctionEntry::ArrayArguments},
        {"SUMX2PY2", 2, 2, "r", sumOfPairs<1>, FunctionEntry::ArrayArguments},
        {"SUMXMY2", 2, 2, "r", sumOfPairs<2>, FunctionEntry::ArrayArguments},
        {"CEILING.PRECISE", 1, 2, "v", fnCeilingPrecise},
        {"ISO.CEILING", 1, 2, "v", fnCeilingPrecise},
        {"FLOOR.PRECISE", 1, 2, "v", fnFloorPrecise},
    };
}

} // namespace Formula
