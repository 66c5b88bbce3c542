#include "../coerce.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Formula {

namespace {

constexpr double pi = 3.14159265358979323846;

// The number as the suites hold it, to 15 significant digits: a quotient such as 1.1/0.1 (11.000000000000002)
// then counts as the 11 it is written as before it is rounded up or down to a multiple, and a result a hair from
// a whole number is that number.
double significant15(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    char written[40];
    std::snprintf(written, sizeof written, "%.14e", x);
    return std::strtod(written, nullptr);
}

enum class Rounding { Nearest, Up, Down };

// ROUND, ROUNDUP, ROUNDDOWN and TRUNC: decimal rounding of the number as the suites hold it (15 significant
// digits), so 2.675 rounds as written; halves and ROUNDUP go away from zero, ROUNDDOWN toward it.
double roundDecimal(double x, double places, Rounding mode)
{
    if (x == 0 || !std::isfinite(x) || !std::isfinite(places))
        return x;
    const int digits = int(std::trunc(std::max(-400.0, std::min(400.0, places))));
    char written[40];
    std::snprintf(written, sizeof written, "%.14e", std::fabs(x)); // d.dddddddddddddde+XX
    char significant[16];
    significant[0] = written[0];
    std::memcpy(significant + 1, written + 2, 14);
    significant[15] = 0;
    const int exponent = std::atoi(std::strchr(written, 'e') + 1);
    const int keep = exponent + 1 + digits; // significant digits that stay
    if (keep >= 15)
        return x;
    qint64 kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (significant[i] - '0');
    bool up = false;
    if (mode == Rounding::Nearest)
        up = keep >= 0 && significant[keep] >= '5';
    else if (mode == Rounding::Up)
        up = std::strspn(significant + std::max(keep, 0), "0") < size_t(15 - std::max(keep, 0));
    if (up)
        ++kept;
    const double magnitude
        = std::strtod(QByteArray::number(kept).append('e').append(QByteArray::number(-digits)).constData(), nullptr);
    return magnitude == 0 ? 0.0 : (x < 0 ? -magnitude : magnitude);
}

// The argument as a number, or `fallback` when it was left out at the end of the list.
bool numberAt(Context &context, const Arguments &arguments, int i, double &number, Value &error, double fallback = 0)
{
    if (i >= arguments.size()) {
        number = fallback;
        return true;
    }
    return toNumber(arguments.at(i), number, error, context.date1904());
}

using UnaryRule = Value (*)(double x);
using BinaryRule = Value (*)(double x, double y);

// A function of one number: its argument coerced, then the rule.
template<UnaryRule rule>
Value unary(Context &context, const Arguments &arguments)
{
    double x = 0;
    Value error;
    return numberAt(context, arguments, 0, x, error) ? rule(x) : error;
}

// A function of two numbers (the second one's default `fallback` tenths, for TRUNC's 0 digits, LOG's base 10...).
template<BinaryRule rule, int fallbackTenths = 0>
Value binary(Context &context, const Arguments &arguments)
{
    double x = 0, y = 0;
    Value error;
    if (!numberAt(context, arguments, 0, x, error) || !numberAt(context, arguments, 1, y, error, fallbackTenths / 10.0))
        return error;
    return rule(x, y);
}

Value absRule(double x)
{
    return Value::number(std::fabs(x));
}

Value signRule(double x)
{
    return Value::number(x > 0 ? 1 : x < 0 ? -1 : 0);
}

Value intRule(double x)
{
    return Value::number(std::floor(x));
}

Value roundRule(double x, double places)
{
    return numberOrError(roundDecimal(x, places, Rounding::Nearest));
}

Value roundUpRule(double x, double places)
{
    return numberOrError(roundDecimal(x, places, Rounding::Up));
}

Value roundDownRule(double x, double places)
{
    return numberOrError(roundDecimal(x, places, Rounding::Down));
}

// The multiple of `step` (> 0) next to x upward or downward, from the quotient as the suites hold it.
double toMultiple(double x, double step, bool up)
{
    const double quotient = significant15(x / step);
    return (up ? std::ceil(quotient) : std::floor(quotient)) * step;
}

// MROUND: the nearest multiple, halves away from zero; number and multiple of one sign.
Value mroundRule(double x, double multiple)
{
    if (x == 0 || multiple == 0)
        return Value::number(0);
    if ((x < 0) != (multiple < 0))
        return Value::error(ErrorCode::Num);
    return numberOrError(roundDecimal(x / multiple, 0, Rounding::Nearest) * multiple);
}

// CEILING: a positive number rounds up; a negative one toward zero with a positive significance, away from zero
// with a negative one; a positive number with a negative significance is #NUM!.
Value ceilingRule(double x, double significance)
{
    if (x == 0 || significance == 0)
        return Value::number(0);
    if (x > 0 && significance < 0)
        return Value::error(ErrorCode::Num);
    if (significance < 0)
        return numberOrError(-toMultiple(-x, -significance, true));
    return numberOrError(toMultiple(x, significance, true));
}

// FLOOR: a positive number rounds down; a negative one away from zero with a positive significance, toward zero
// with a negative one; no significance is #DIV/0!.
Value floorRule(double x, double significance)
{
    if (significance == 0)
        return Value::error(ErrorCode::Div0);
    if (x == 0)
        return Value::number(0);
    if (x > 0 && significance < 0)
        return Value::error(ErrorCode::Num);
    if (significance < 0)
        return numberOrError(-toMultiple(-x, -significance, false));
    return numberOrError(toMultiple(x, significance, false));
}

// CEILING.MATH and FLOOR.MATH: the significance's sign does not count (1 when left out); a negative number rounds
// toward zero (CEILING.MATH) or away from it (FLOOR.MATH), the other way when mode is not 0.
Value roundMath(Context &context, const Arguments &arguments, bool ceiling)
{
    double x = 0, significance = 1, mode = 0;
    Value error;
    if (!numberAt(context, arguments, 0, x, error) || !numberAt(context, arguments, 1, significance, error, 1)
        || !numberAt(context, arguments, 2, mode, error))
        return error;
    significance = std::fabs(significance);
    if (x == 0 || significance == 0)
        return Value::number(0);
    if (x < 0 && mode != 0)
        return numberOrError(-toMultiple(-x, significance, ceiling));
    return numberOrError(toMultiple(x, significance, ceiling));
}

Value ceilingMathFunction(Context &context, const Arguments &arguments)
{
    return roundMath(context, arguments, true);
}

Value floorMathFunction(Context &context, const Arguments &arguments)
{
    return roundMath(context, arguments, false);
}

// MOD takes the sign of the divisor.
Value modRule(double x, double divisor)
{
    if (divisor == 0)
        return Value::error(ErrorCode::Div0);
    const double rest = x - divisor * std::floor(significant15(x / divisor));
    // A rest that rounding left a hair beside the divisor, or with the other sign, is none.
    if (std::fabs(rest) >= std::fabs(divisor) || (rest != 0 && (rest < 0) != (divisor < 0)))
        return Value::number(0);
    return numberOrError(rest);
}

Value quotientRule(double x, double divisor)
{
    if (divisor == 0)
        return Value::error(ErrorCode::Div0);
    return numberOrError(std::trunc(x / divisor));
}

Value powerRule(double x, double y)
{
    if (x == 0 && y == 0)
        return Value::error(ErrorCode::Num);
    if (x == 0 && y < 0)
        return Value::error(ErrorCode::Div0);
    return numberOrError(std::pow(x, y));
}

Value sqrtRule(double x)
{
    return x < 0 ? Value::error(ErrorCode::Num) : Value::number(std::sqrt(x));
}

Value expRule(double x)
{
    return numberOrError(std::exp(x));
}

Value lnRule(double x)
{
    return x <= 0 ? Value::error(ErrorCode::Num) : Value::number(std::log(x));
}

Value log10Rule(double x)
{
    return x <= 0 ? Value::error(ErrorCode::Num) : Value::number(std::log10(x));
}

Value logRule(double x, double base)
{
    if (x <= 0 || base <= 0)
        return Value::error(ErrorCode::Num);
    if (base == 1)
        return Value::error(ErrorCode::Div0);
    // Base 10 exactly, so that LOG(1000) is 3 and not 2.9999999999999996.
    return numberOrError(base == 10 ? std::log10(x) : std::log(x) / std::log(base));
}

Value piFunction(Context &, const Arguments &)
{
    return Value::number(pi);
}

Value radiansRule(double x)
{
    return Value::number(x * pi / 180);
}

Value degreesRule(double x)
{
    return Value::number(x * 180 / pi);
}

Value sinRule(double x)
{
    return numberOrError(std::sin(x));
}

Value cosRule(double x)
{
    return numberOrError(std::cos(x));
}

// Held to 15 significant digits, as the suites hold it: TAN(PI()/4) is 1.
Value tanRule(double x)
{
    return numberOrError(significant15(std::tan(x)));
}

Value asinRule(double x)
{
    return x < -1 || x > 1 ? Value::error(ErrorCode::Num) : Value::number(std::asin(x));
}

Value acosRule(double x)
{
    return x < -1 || x > 1 ? Value::error(ErrorCode::Num) : Value::number(std::acos(x));
}

Value atanRule(double x)
{
    return Value::number(std::atan(x));
}

// ATAN2(x, y): the angle of the point (x, y).
Value atan2Rule(double x, double y)
{
    if (x == 0 && y == 0)
        return Value::error(ErrorCode::Div0);
    return Value::number(std::atan2(y, x));
}

Value factRule(double x)
{
    if (x < 0)
        return Value::error(ErrorCode::Num);
    double product = 1;
    for (double i = 2; i <= std::trunc(x) && std::isfinite(product); ++i)
        product *= i;
    return numberOrError(product);
}

// EVEN and ODD round away from zero to the next even or odd whole number.
Value evenRule(double x)
{
    const double magnitude = std::ceil(significant15(std::fabs(x) / 2)) * 2;
    return numberOrError(x < 0 ? -magnitude : magnitude);
}

Value oddRule(double x)
{
    double magnitude = std::ceil(significant15(std::fabs(x)));
    if (std::fmod(magnitude, 2) == 0)
        magnitude += 1;
    return numberOrError(x < 0 ? -magnitude : magnitude);
}

// The whole numbers GCD and LCM work on: every number of every argument, cells and array elements included
// (empty cells passed over), truncated; a text or logical value in a cell is #VALUE!, a negative number or one of
// 2^53 or more #NUM!.
bool wholeNumbers(Context &context, const Arguments &arguments, QVector<double> &numbers, Value &error)
{
    for (const Value &argument : arguments) {
        forEachValue(context, argument, [&](const Value &value, bool fromReference) {
            double x = 0;
            if (value.isError()) {
                error = value;
                return false;
            }
            if (value.isBoolean() || (fromReference && value.isText())) {
                error = Value::error(ErrorCode::Value);
                return false;
            }
            if (!toNumber(value, x, error, context.date1904()))
                return false;
            if (x < 0 || x >= 9007199254740992.0) {
                error = Value::error(ErrorCode::Num);
                return false;
            }
            numbers.append(std::trunc(x));
            return true;
        });
        if (error.isError())
            return false;
    }
    return true;
}

double gcdOf(double a, double b)
{
    while (b != 0) {
        const double rest = std::fmod(a, b);
        a = b;
        b = rest;
    }
    return a;
}

Value gcdFunction(Context &context, const Arguments &arguments)
{
    QVector<double> numbers;
    Value error;
    if (!wholeNumbers(context, arguments, numbers, error))
        return error;
    double result = 0;
    for (const double x : numbers)
        result = gcdOf(result, x);
    return Value::number(result);
}

Value lcmFunction(Context &context, const Arguments &arguments)
{
    QVector<double> numbers;
    Value error;
    if (!wholeNumbers(context, arguments, numbers, error))
        return error;
    double result = 1;
    for (const double x : numbers) {
        if (x == 0)
            return Value::number(0);
        result = result / gcdOf(result, x) * x;
    }
    return numberOrError(result);
}

Value randFunction(Context &, const Arguments &)
{
    return Value::number(QRandomGenerator::global()->generateDouble());
}

Value randBetweenRule(double bottom, double top)
{
    bottom = std::ceil(bottom);
    top = std::floor(top);
    if (bottom > top)
        return Value::error(ErrorCode::Num);
    const double span = top - bottom + 1;
    return numberOrError(bottom + std::floor(QRandomGenerator::global()->generateDouble() * span));
}

// RANDARRAY([rows], [columns], [min], [max], [whole]): random numbers from min to max (whole ones, max included,
// when asked).
Value randArrayFunction(Context &context, const Arguments &a)
{
    double x[4] = {1, 1, 0, 1};
    for (int i = 0; i < 4 && i < a.size(); ++i) {
        Value error;
        if (!a.at(i).isBlank() && !toNumber(a.at(i), x[i], error, context.date1904()))
            return error;
    }
    bool whole = false;
    if (a.size() > 4 && !a.at(4).isBlank()) {
        Value error;
        if (!toBoolean(a.at(4), whole, error))
            return error;
    }
    const double rows = std::trunc(x[0]), columns = std::trunc(x[1]), low = x[2], high = x[3];
    if (rows < 0 || columns < 0 || low > high || (whole && (low != std::floor(low) || high != std::floor(high))))
        return Value::error(ErrorCode::Value);
    if (rows == 0 || columns == 0)
        return Value::error(ErrorCode::Calc);
    if (rows * columns > 1 << 20)
        return Value::error(ErrorCode::Num);
    QVector<Value> cells;
    cells.reserve(int(rows * columns));
    for (int i = 0; i < rows * columns; ++i) {
        const double r = QRandomGenerator::global()->generateDouble();
        cells.append(Value::number(whole ? low + std::floor(r * (high - low + 1)) : low + r * (high - low)));
    }
    return Value::array(int(rows), int(columns), std::move(cells));
}

// A matrix argument: numbers only (an empty cell, a text or a logical value is #VALUE!, an error stays itself).
struct Matrix
{
    int rows = 0, columns = 0;
    QVector<double> cells;

    double &at(int row, int column) { return cells[row * columns + column]; }
    double at(int row, int column) const { return cells.at(row * columns + column); }
};

bool matrixOf(Context &context, const Value &argument, Matrix &matrix, Value &error)
{
    const Value array = toArray(context, argument);
    if (array.isError()) {
        error = array;
        return false;
    }
    const ArrayData &data = array.asArray();
    matrix.rows = data.rows;
    matrix.columns = data.columns;
    matrix.cells.resize(data.rows * data.columns);
    for (int i = 0; i < data.cells.size(); ++i) {
        const Value &cell = data.cells.at(i);
        if (cell.isError()) {
            error = cell;
            return false;
        }
        if (!cell.isNumber()) {
            error = Value::error(ErrorCode::Value);
            return false;
        }
        matrix.cells[i] = cell.asNumber();
    }
    return true;
}

Value arrayOf(const Matrix &matrix)
{
    QVector<Value> cells;
    cells.reserve(matrix.cells.size());
    for (const double x : matrix.cells) {
        if (!std::isfinite(x))
            return Value::error(ErrorCode::Num);
        cells.append(Value::number(x));
    }
    return Value::array(matrix.rows, matrix.columns, cells);
}

Value mmultFunction(Context &context, const Arguments &arguments)
{
    Matrix a, b;
    Value error;
    if (!matrixOf(context, arguments.at(0), a, error) || !matrixOf(context, arguments.at(1), b, error))
        return error;
    if (a.columns != b.rows)
        return Value::error(ErrorCode::Value);
    Matrix product;
    product.rows = a.rows;
    product.columns = b.columns;
    product.cells.fill(0, a.rows * b.columns);
    for (int i = 0; i < a.rows; ++i) {
        for (int k = 0; k < a.columns; ++k) {
            const double x = a.at(i, k);
            for (int j = 0; j < b.columns; ++j)
                product.at(i, j) += x * b.at(k, j);
        }
    }
    return arrayOf(product);
}

// Gaussian elimination with partial pivoting on a square matrix, carrying `other` (the identity for an inverse)
// along. Gives the determinant; 0 when the matrix is singular.
double eliminate(Matrix &matrix, Matrix *other)
{
    const int n = matrix.rows;
    double determinant = 1;
    for (int column = 0; column < n; ++column) {
        int pivot = column;
        for (int row = column + 1; row < n; ++row) {
            if (std::fabs(matrix.at(row, column)) > std::fabs(matrix.at(pivot, column)))
                pivot = row;
        }
        if (matrix.at(pivot, column) == 0)
            return 0;
        if (pivot != column) {
            determinant = -determinant;
            for (int j = 0; j < n; ++j) {
                std::swap(matrix.at(pivot, j), matrix.at(column, j));
                if (other)
                    std::swap(other->at(pivot, j), other->at(column, j));
            }
        }
        const double p = matrix.at(column, column);
        determinant *= p;
        for (int row = 0; row < n; ++row) {
            if (row == column || (!other && row < column))
                continue;
            const double factor = matrix.at(row, column) / p;
            if (factor == 0)
                continue;
            for (int j = 0; j < n; ++j) {
                matrix.at(row, j) -= factor * matrix.at(column, j);
                if (other)
                    other->at(row, j) -= factor * other->at(column, j);
            }
        }
    }
    if (other) {
        for (int row = 0; row < n; ++row) {
            const double p = matrix.at(row, row);
            for (int j = 0; j < n; ++j)
                other->at(row, j) /= p;
        }
    }
    return determinant;
}

bool squareMatrix(Context &context, const Arguments &arguments, Matrix &matrix, Value &error)
{
    if (!matrixOf(context, arguments.at(0), matrix, error))
        return false;
    if (matrix.rows != matrix.columns) {
        error = Value::error(ErrorCode::Value);
        return false;
    }
    return true;
}

Value mdetermFunction(Context &context, const Arguments &arguments)
{
    Matrix matrix;
    Value error;
    if (!squareMatrix(context, arguments, matrix, error))
        return error;
    // Held to 15 significant digits, so that the determinant of whole numbers comes out whole.
    return numberOrError(significant15(eliminate(matrix, nullptr)));
}

Value minverseFunction(Context &context, const Arguments &arguments)
{
    Matrix matrix;
    Value error;
    if (!squareMatrix(context, arguments, matrix, error))
        return error;
    Matrix inverse;
    inverse.rows = inverse.columns = matrix.rows;
    inverse.cells.fill(0, matrix.rows * matrix.rows);
    for (int i = 0; i < matrix.rows; ++i)
        inverse.at(i, i) = 1;
    if (eliminate(matrix, &inverse) == 0)
        return Value::error(ErrorCode::Num);
    return arrayOf(inverse);
}

} // namespace

QVector<FunctionEntry> mathFunctions()
{
    // The matrix functions take their arguments as arrays even in a plain formula: =MDETERM(A1:B2*2).
    return {
        {"ABS", 1, 1, "v", unary<absRule>},
        {"SIGN", 1, 1, "v", unary<signRule>},
        {"INT", 1, 1, "v", unary<intRule>},
        {"TRUNC", 1, 2, "v", binary<roundDownRule>},
        {"ROUND", 2, 2, "v", binary<roundRule>},
        {"ROUNDUP", 2, 2, "v", binary<roundUpRule>},
        {"ROUNDDOWN", 2, 2, "v", binary<roundDownRule>},
        {"MROUND", 2, 2, "v", binary<mroundRule>},
        {"CEILING", 2, 2, "v", binary<ceilingRule>},
        {"CEILING.MATH", 1, 3, "v", ceilingMathFunction},
        {"FLOOR", 2, 2, "v", binary<floorRule>},
        {"FLOOR.MATH", 1, 3, "v", floorMathFunction},
        {"MOD", 2, 2, "v", binary<modRule>},
        {"QUOTIENT", 2, 2, "v", binary<quotientRule>},
        {"POWER", 2, 2, "v", binary<powerRule>},
        {"SQRT", 1, 1, "v", unary<sqrtRule>},
        {"EXP", 1, 1, "v", unary<expRule>},
        {"LN", 1, 1, "v", unary<lnRule>},
        {"LOG", 1, 2, "v", binary<logRule, 100>},
        {"LOG10", 1, 1, "v", unary<log10Rule>},
        {"PI", 0, 0, "v", piFunction},
        {"RADIANS", 1, 1, "v", unary<radiansRule>},
        {"DEGREES", 1, 1, "v", unary<degreesRule>},
        {"SIN", 1, 1, "v", unary<sinRule>},
        {"COS", 1, 1, "v", unary<cosRule>},
        {"TAN", 1, 1, "v", unary<tanRule>},
        {"ASIN", 1, 1, "v", unary<asinRule>},
        {"ACOS", 1, 1, "v", unary<acosRule>},
        {"ATAN", 1, 1, "v", unary<atanRule>},
        {"ATAN2", 2, 2, "v", binary<atan2Rule>},
        {"FACT", 1, 1, "v", unary<factRule>},
        {"EVEN", 1, 1, "v", unary<evenRule>},
        {"ODD", 1, 1, "v", unary<oddRule>},
        {"GCD", 1, 255, "r", gcdFunction},
        {"LCM", 1, 255, "r", lcmFunction},
        {"RAND", 0, 0, "v", randFunction, FunctionEntry::Volatile},
        {"RANDBETWEEN", 2, 2, "v", binary<randBetweenRule>, FunctionEntry::Volatile},
        {"RANDARRAY", 0, 5, "v", randArrayFunction, FunctionEntry::Volatile},
        {"MMULT", 2, 2, "r", mmultFunction, FunctionEntry::ArrayArguments},
        {"MDETERM", 1, 1, "r", mdetermFunction, FunctionEntry::ArrayArguments},
        {"MINVERSE", 1, 1, "r", minverseFunction, FunctionEntry::ArrayArguments},
    };
}

} // namespace Formula
