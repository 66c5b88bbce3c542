// The engineering functions: conversions between bases (BIN2DEC ... HEX2OCT, DECIMAL, BASE), bit operations,
// ERF and ERFC, DELTA and GESTEP, CONVERT with its table of units, the complex numbers written as texts
// ("3+4i") of COMPLEX and the IM* functions, and the Bessel functions.
#include "../coerce.h"

#include <formulaevaluator.h>

#include <QHash>

#include <cmath>
#include <complex>
#include <limits>

namespace Formula {

namespace {

// Failures travel as values here: helpers such as fromBase, bitsOf and complexOf return false and
// fill an `error` out-parameter, which the calling function returns as its own result. This builds
// the number error that most range checks use.
Value numError()
{
    return Value::error(ErrorCode::Num);
}

// ---- bases ----

// The digits of a number in base 2, 8 or 16 with the suites' 10-digit two's complement for negative numbers.
struct Base
{
    int radix;
    // The span of ten digits is 2 * limit, so a reading at or above limit stands for the reading
    // minus 2 * limit. In binary that is 512: 0 to 511 stay positive, 512 to 1023 become -512 to
    // -1.
    qint64 limit; // radix^10 / 2: the numbers from -limit to limit - 1
};

// These must stay objects at namespace scope, because the conversion templates below take them by
// reference as template arguments.
const Base binary{2, 512}, octal{8, qint64(1) << 29}, hexadecimal{16, qint64(1) << 39};

// A text (or a number read as its digits) in the base: at most ten digits; ten with the top one high is negative.
bool fromBase(const Value &value, const Base &base, qint64 &number, Value &error)
{
    QString text;
    // Booleans are turned away before toText gets a chance to make a text of them.
    if (value.isBoolean()) {
        error = Value::error(ErrorCode::Value);
        return false;
    }
    if (!toText(value, text, error))
        return false;
    text = text.trimmed();
    // Ten digits is the widest form the two's complement rule knows; the bound also keeps n below
    // 2 * limit, so one subtraction is enough to fold it.
    if (text.size() > 10) {
        error = numError();
        return false;
    }
    bool ok = text.isEmpty();
    qint64 n = text.isEmpty() ? 0 : text.toLongLong(&ok, base.radix);
    // toLongLong takes a leading sign by itself, so signs are refused explicitly: a negative
    // number may only come in as ten digits.
    if (!ok || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        error = numError();
        return false;
    }
    if (n >= base.limit)
        n -= 2 * base.limit;
    number = n;
    return true;
}

// The number in the base, padded to `places` digits where given; negative numbers as ten digits.
Value toBase(Context &context, qint64 number, const Base &base, const Arguments &a, int placesArgument)
{
    if (number < -base.limit || number >= base.limit)
        return numError();
    const bool negative = number < 0;
    // Adding 2 * limit puts a negative number in the upper half of the range, where the text has
    // exactly ten digits in each of the three bases. That is why padding is skipped for negatives,
    // and `places` is then not even read.
    QString text = QString::number(negative ? number + 2 * base.limit : number, base.radix).toUpper();
    if (a.size() > placesArgument && !a.at(placesArgument).isBlank() && !negative) {
        double places = 0;
        Value error;
        if (!toNumber(a.at(placesArgument), places, error, context.date1904()))
            return error;
        places = std::trunc(places);
        // Too few places is an error, not a truncation. Passing this test also means places lies
        // between 1 and 10, so the cast to int below is exact.
        if (places < text.size() || places > 10)
            return numError();
        text = text.rightJustified(int(places), QLatin1Char('0'));
    }
    return Value::text(text);
}

// Goes through the signed value, not from digits to digits, so a negative number keeps its sign
// across bases: ten binary ones are -1, which comes out as ten F digits in hexadecimal.
template<const Base &from, const Base &to>
Value convertBase(Context &context, const Arguments &a)
{
    qint64 number = 0;
    Value error;
    if (!fromBase(a.at(0), from, number, error))
        return error;
    return toBase(context, number, to, a, 1);
}

template<const Base &from>
Value baseToDecimal(Context &, const Arguments &a)
{
    qint64 number = 0;
    Value error;
    if (!fromBase(a.at(0), from, number, error))
        return error;
    return Value::number(double(number));
}

// Fractions are cut towards zero before the range check, so -512.9 is still accepted for binary as
// -512.
template<const Base &to>
Value decimalToBase(Context &context, const Arguments &a)
{
    double number = 0;
    Value error;
    if (!toNumber(a.at(0), number, error, context.date1904()))
        return error;
    number = std::trunc(number);
    // toBase repeats this test on the integer, but it has to be made on the double first:
    // converting a double outside the range of qint64 is undefined behaviour.
    if (number < -to.limit || number >= to.limit)
        return numError();
    return toBase(context, qint64(number), to, a, 1);
}

// Reads the text digit by digit, most significant first, multiplying what it has by the radix each
// time: "FF" in base 16 goes 0, 15, 15 * 16 + 15 = 255. There is no two's complement here, and an
// empty text gives 0.
Value fnDecimal(Context &context, const Arguments &a)
{
    QString text;
    double radix = 0;
    Value error;
    if (!toText(a.at(0), text, error) || !toNumber(a.at(1), radix, error, context.date1904()))
        return error;
    radix = std::trunc(radix);
    // The length is measured before trimming, so surrounding spaces count towards the 255.
    if (radix < 2 || radix > 36 || text.size() > 255)
        return numError();
    double value = 0;
    for (const QChar c : text.trimmed()) {
        // Letters count from A = 10 in either case. Any other character gets 99, which is above
        // the highest radix of 36 and so fails the test below.
        const int digit = c.isDigit() ? c.digitValue() : (c.toUpper().unicode() >= 'A' && c.toUpper().unicode() <= 'Z')
            ? c.toUpper().unicode() - 'A' + 10 : 99;
        if (digit >= radix)
            return numError();
        // The sum is kept in a double, so long texts lose their low digits beyond 2^53 instead of
        // wrapping round as an integer would.
        value = value * radix + digit;
    }
    return numberOrError(value);
}

// Unlike toBase, this has no negative form and treats the length as a minimum: a longer result is
// returned whole. BASE(7, 2, 5) gives "00111", BASE(7, 2, 1) gives "111".
Value fnBase(Context &context, const Arguments &a)
{
    double number = 0, radix = 0, length = 0;
    Value error;
    if (!toNumber(a.at(0), number, error, context.date1904()) || !toNumber(a.at(1), radix, error)
        || (a.size() > 2 && !a.at(2).isBlank() && !toNumber(a.at(2), length, error)))
        return error;
    number = std::trunc(number);
    radix = std::trunc(radix);
    length = std::trunc(length);
    // The upper bound is 2^53, up to which a double holds every integer exactly. All three values
    // are checked here before they are cast to integer types.
    if (number < 0 || number >= 9007199254740992.0 || radix < 2 || radix > 36 || length < 0 || length > 255)
        return numError();
    const QString text = QString::number(qint64(number), int(radix)).toUpper();
    return Value::text(text.rightJustified(int(length), QLatin1Char('0')));
}

// ---- bits ----

constexpr double bitLimit = 281474976710656.0; // 2^48

// Accepts whole numbers from 0 to 2^48 - 1. A fraction is an error here, where the base
// conversions would cut it off. Within these bounds the double is exact, so the cast to quint64
// loses nothing.
bool bitsOf(Context &context, const Value &value, quint64 &bits, Value &error)
{
    double number = 0;
    if (!toNumber(value, number, error, context.date1904()))
        return false;
    if (number < 0 || number >= bitLimit || number != std::floor(number)) {
        error = numError();
        return false;
    }
    bits = quint64(number);
    return true;
}

enum class BitOp { And, Or, Xor };

// The operation is picked at compile time, which gives each one a plain function for the table.
// The result has no bit outside the 48 of its operands, so it converts back to double exactly.
template<BitOp op>
Value bitwise(Context &context, const Arguments &a)
{
    quint64 x = 0, y = 0;
    Value error;
    if (!bitsOf(context, a.at(0), x, error) || !bitsOf(context, a.at(1), y, error))
        return error;
    switch (op) {
    case BitOp::And: return Value::number(double(x & y));
    case BitOp::Or: return Value::number(double(x | y));
    case BitOp::Xor: return Value::number(double(x ^ y));
    }
    return numError();
}

// Both directions share one signed amount, positive meaning left, so a negative shift to the left
// is a shift to the right and the reverse. 13 shifted right by 2 gets amount -2 and floor(13 / 4)
// = 3; 4 shifted left by 2 gives 16.
Value shift(Context &context, const Arguments &a, bool left)
{
    quint64 x = 0;
    double amount = 0;
    Value error;
    if (!bitsOf(context, a.at(0), x, error) || !toNumber(a.at(1), amount, error))
        return error;
    amount = std::trunc(amount);
    // Tested after truncation, so 53.9 still passes as 53.
    if (std::abs(amount) > 53)
        return numError();
    if (!left)
        amount = -amount;
    // Done in doubles, not with shift operators: a left shift can then exceed 64 bits without
    // wrapping and is caught by the limit check below. The floor drops the bits pushed out on the
    // right.
    const double result = amount >= 0 ? double(x) * std::pow(2.0, amount) : std::floor(double(x) / std::pow(2.0, -amount));
    if (result >= bitLimit)
        return numError();
    return Value::number(result);
}

Value fnBitLShift(Context &context, const Arguments &a)
{
    return shift(context, a, true);
}

Value fnBitRShift(Context &context, const Arguments &a)
{
    return shift(context, a, false);
}

// ---- error function, DELTA, GESTEP ----

Value fnErf(Context &context, const Arguments &a)
{
    double lower = 0, upper = 0;
    Value error;
    if (!toNumber(a.at(0), lower, error, context.date1904()))
        return error;
    if (a.size() > 1 && !a.at(1).isBlank()) {
        if (!toNumber(a.at(1), upper, error, context.date1904()))
            return error;
        return numberOrError(std::erf(upper) - std::erf(lower));
    }
    return numberOrError(std::erf(lower));
}

// Calls erfc directly because 1 - erf(x) loses its digits as erf nears 1: at x = 10 that
// difference would be exactly 0 in doubles, while erfc still gives a tiny positive value.
Value fnErfc(Context &context, const Arguments &a)
{
    double x = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904()))
        return error;
    return numberOrError(std::erfc(x));
}

// The comparison is exact, with no tolerance, so two values that differ only in their last bit
// give 0. A second argument that is absent or blank leaves y at 0.
Value fnDelta(Context &context, const Arguments &a)
{
    double x = 0, y = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904())
        || (a.size() > 1 && !a.at(1).isBlank() && !toNumber(a.at(1), y, error, context.date1904())))
        return error;
    return Value::number(x == y ? 1 : 0);
}

// The step itself counts as reached, and it is 0 when absent or blank.
Value fnGeStep(Context &context, const Arguments &a)
{
    double x = 0, step = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904())
        || (a.size() > 1 && !a.at(1).isBlank() && !toNumber(a.at(1), step, error, context.date1904())))
        return error;
    return Value::number(x >= step ? 1 : 0);
}

// ---- CONVERT ----

enum class Quantity { Mass, Length, Time, Pressure, Force, Energy, Power, Magnetism, Temperature, Volume, Area,
                      Information, Speed };

struct Unit
{
    Quantity quantity;
    double factor; // in the quantity's base unit (g, m, s, Pa, N, J, W, T, K, m3, m2, bit, m/s)
    bool prefixes; // takes the metric prefixes (k, M, m...)
    // The table entries that leave this out get 1. For "km3" the prefix 1000 becomes 1000^3 = 1e9,
    // since the prefix belongs to the metre and not to the cubic metre.
    int power = 1; // m2 and m3 take their prefix squared or cubed
};

// Built on the first call and shared afterwards. Names are case-sensitive and must stay so: "Pica"
// is a point (1/72 inch) while "pica" is 1/6 inch, and "T" is a tesla while a leading "T"
// elsewhere is a prefix.
const QHash<QString, Unit> &units()
{
    using Q = Quantity;
    static const QHash<QString, Unit> table = [] {
        const double inch = 0.0254, foot = 0.3048, yard = 0.9144, mile = 1609.344, nauticalMile = 1852;
        const double lightYear = 9460730472580800.0, pica = inch / 6, point = inch / 72, angstrom = 1e-10;
        // The US liquid gallon is defined as 231 cubic inches; the US spoons, cups, pints and
        // quarts below, and the barrel, are derived from it so that their ratios hold.
        const double gallon = 231 * inch * inch * inch;
        QHash<QString, Unit> t;
        // mass (grams)
        t.insert("g", {Q::Mass, 1, true});
        t.insert("sg", {Q::Mass, 14593.902937206364, false});
        t.insert("lbm", {Q::Mass, 453.59237, false});
        t.insert("u", {Q::Mass, 1.66053886e-24, true});
        t.insert("ozm", {Q::Mass, 28.349523125, false});
        t.insert("grain", {Q::Mass, 0.06479891, false});
        // The hundredweights and tons are multiples of the pound: 100 lbm here, 112 lbm for the
        // uk_cwt group, 2000 lbm for ton and 2240 lbm for uk_ton.
        t.insert("cwt", {Q::Mass, 45359.237, false});
        t.insert("shweight", {Q::Mass, 45359.237, false});
        t.insert("uk_cwt", {Q::Mass, 50802.34544, false});
        t.insert("lcwt", {Q::Mass, 50802.34544, false});
        t.insert("hweight", {Q::Mass, 50802.34544, false});
        t.insert("stone", {Q::Mass, 6350.29318, false});
        t.insert("ton", {Q::Mass, 907184.74, false});
        t.insert("uk_ton", {Q::Mass, 1016046.9088, false});
        t.insert("LTON", {Q::Mass, 1016046.9088, false});
        t.insert("brton", {Q::Mass, 1016046.9088, false});
        // length (metres)
        t.insert("m", {Q::Length, 1, true});
        t.insert("mi", {Q::Length, mile, false});
        t.insert("Nmi", {Q::Length, nauticalMile, false});
        t.insert("in", {Q::Length, inch, false});
        t.insert("ft", {Q::Length, foot, false});
        t.insert("yd", {Q::Length, yard, false});
        t.insert("ang", {Q::Length, angstrom, true});
        t.insert("ell", {Q::Length, 1.143, false});
        t.insert("ly", {Q::Length, lightYear, true});
        t.insert("Pica", {Q::Length, point, false});
        t.insert("Picapt", {Q::Length, point, false});
        t.insert("pica", {Q::Length, pica, false});
        t.insert("survey_mi", {Q::Length, 1609.3472186944373, false});
        // time (seconds)
        t.insert("yr", {Q::Time, 31557600, false});
        t.insert("day", {Q::Time, 86400, false});
        t.insert("d", {Q::Time, 86400, false});
        t.insert("hr", {Q::Time, 3600, false});
        t.insert("mn", {Q::Time, 60, false});
        t.insert("min", {Q::Time, 60, false});
        t.insert("sec", {Q::Time, 1, true});
        t.insert("s", {Q::Time, 1, true});
        // pressure (pascals)
        t.insert("Pa", {Q::Pressure, 1, true});
        t.insert("p", {Q::Pressure, 1, true});
        t.insert("atm", {Q::Pressure, 101325, true});
        t.insert("at", {Q::Pressure, 101325, true});
        t.insert("mmHg", {Q::Pressure, 133.322387415, true});
        t.insert("psi", {Q::Pressure, 6894.757293168361, false});
        t.insert("Torr", {Q::Pressure, 101325.0 / 760, false});
        // force (newtons)
        t.insert("N", {Q::Force, 1, true});
        t.insert("dyn", {Q::Force, 1e-5, true});
        t.insert("dy", {Q::Force, 1e-5, true});
        t.insert("lbf", {Q::Force, 4.4482216152605, false});
        t.insert("pond", {Q::Force, 0.00980665, true});
        // energy (joules)
        t.insert("J", {Q::Energy, 1, true});
        t.insert("e", {Q::Energy, 1e-7, true});
        // "c" and "cal" are two different calories, the thermochemical one of 4.184 J and the
        // International Table one of 4.1868 J, so they are not aliases.
        t.insert("c", {Q::Energy, 4.184, true});
        t.insert("cal", {Q::Energy, 4.1868, true});
        t.insert("eV", {Q::Energy, 1.602176487e-19, true});
        t.insert("ev", {Q::Energy, 1.602176487e-19, true});
        t.insert("HPh", {Q::Energy, 2684519.5376961729, false});
        t.insert("hh", {Q::Energy, 2684519.5376961729, false});
        t.insert("Wh", {Q::Energy, 3600, true});
        t.insert("wh", {Q::Energy, 3600, true});
        // One foot times one pound-force, with the same numbers as ft and lbf.
        t.insert("flb", {Q::Energy, 0.3048 * 4.4482216152605, false});
        t.insert("BTU", {Q::Energy, 1055.05585262, false});
        t.insert("btu", {Q::Energy, 1055.05585262, false});
        // power (watts)
        t.insert("W", {Q::Power, 1, true});
        t.insert("w", {Q::Power, 1, true});
        t.insert("HP", {Q::Power, 745.69987158227022, false});
        t.insert("h", {Q::Power, 745.69987158227022, false});
        t.insert("PS", {Q::Power, 735.49875, false});
        // magnetism (teslas)
        t.insert("T", {Q::Magnetism, 1, true});
        t.insert("ga", {Q::Magnetism, 1e-4, true});
        // temperature: handled apart; the factor is unused
        for (const char *name : {"C", "cel", "F", "fah", "K", "kel", "Rank", "Reau"})
            t.insert(name, {Q::Temperature, 1, QByteArray(name) == "K" || QByteArray(name) == "kel"});
        // volume (cubic metres)
        t.insert("tsp", {Q::Volume, gallon / 768, false});
        t.insert("tspm", {Q::Volume, 5e-6, false});
        t.insert("tbs", {Q::Volume, gallon / 256, false});
        t.insert("oz", {Q::Volume, gallon / 128, false});
        t.insert("cup", {Q::Volume, gallon / 16, false});
        t.insert("pt", {Q::Volume, gallon / 8, false});
        t.insert("us_pt", {Q::Volume, gallon / 8, false});
        t.insert("uk_pt", {Q::Volume, 0.00056826125, false});
        t.insert("qt", {Q::Volume, gallon / 4, false});
        t.insert("uk_qt", {Q::Volume, 0.0011365225, false});
        t.insert("gal", {Q::Volume, gallon, false});
        t.insert("uk_gal", {Q::Volume, 0.00454609, false});
        t.insert("l", {Q::Volume, 0.001, true});
        t.insert("L", {Q::Volume, 0.001, true});
        t.insert("lt", {Q::Volume, 0.001, true});
        // The fourth value is the power applied to a prefix. A squared or cubed unit that takes
        // prefixes needs it; those without prefixes can leave it at 1.
        t.insert("m3", {Q::Volume, 1, true, 3});
        t.insert("ft3", {Q::Volume, foot * foot * foot, false});
        t.insert("in3", {Q::Volume, inch * inch * inch, false});
        t.insert("yd3", {Q::Volume, yard * yard * yard, false});
        t.insert("mi3", {Q::Volume, mile * mile * mile, false});
        t.insert("Nmi3", {Q::Volume, nauticalMile * nauticalMile * nauticalMile, false});
        t.insert("ang3", {Q::Volume, angstrom * angstrom * angstrom, true, 3});
        t.insert("ly3", {Q::Volume, lightYear * lightYear * lightYear, false});
        t.insert("Pica3", {Q::Volume, point * point * point, false});
        t.insert("barrel", {Q::Volume, 42 * gallon, false});
        t.insert("bushel", {Q::Volume, 0.03523907016688, false});
        t.insert("MTON", {Q::Volume, 40 * foot * foot * foot, false});
        t.insert("GRT", {Q::Volume, 100 * foot * foot * foot, false});
        // area (square metres)
        t.insert("m2", {Q::Area, 1, true, 2});
        t.insert("ft2", {Q::Area, foot * foot, false});
        t.insert("in2", {Q::Area, inch * inch, false});
        t.insert("yd2", {Q::Area, yard * yard, false});
        t.insert("mi2", {Q::Area, mile * mile, false});
        t.insert("Nmi2", {Q::Area, nauticalMile * nauticalMile, false});
        t.insert("ang2", {Q::Area, angstrom * angstrom, true, 2});
        t.insert("ly2", {Q::Area, lightYear * lightYear, false});
        t.insert("Pica2", {Q::Area, point * point, false});
        t.insert("ha", {Q::Area, 10000, false});
        t.insert("ar", {Q::Area, 100, true});
        t.insert("uk_acre", {Q::Area, 4046.8564224, false});
        t.insert("us_acre", {Q::Area, 4046.8726098742513, false});
        t.insert("Morgen", {Q::Area, 2500, false});
        // information (bits)
        t.insert("bit", {Q::Information, 1, true});
        t.insert("byte", {Q::Information, 8, true});
        // speed (metres a second)
        t.insert("m/s", {Q::Speed, 1, true});
        t.insert("m/sec", {Q::Speed, 1, true});
        t.insert("m/h", {Q::Speed, 1.0 / 3600, true});
        t.insert("m/hr", {Q::Speed, 1.0 / 3600, true});
        t.insert("mph", {Q::Speed, mile / 3600, false});
        t.insert("kn", {Q::Speed, nauticalMile / 3600, false});
        t.insert("admkn", {Q::Speed, 1853.184 / 3600, false});
        return t;
    }();
    return table;
}

// A unit name, with a metric (or, for bit and byte, binary) prefix where its unit takes one.
bool unitOf(const QString &name, Unit &unit, double &scale, QString &base)
{
    // The whole name is tried first, so a unit in the table wins over any reading of it as a
    // prefix and a shorter unit.
    if (units().contains(name)) {
        unit = units().value(name);
        scale = 1;
        base = name;
        return true;
    }
    // Two-letter prefixes stand before the one-letter ones they begin with, so "da" is tried
    // before "d" and "Mi" before "M".
    static const QVector<QPair<QString, double>> prefixes = {
        {"Yi", std::pow(2.0, 80)}, {"Zi", std::pow(2.0, 70)}, {"Ei", std::pow(2.0, 60)}, {"Pi", std::pow(2.0, 50)},
        {"Ti", std::pow(2.0, 40)}, {"Gi", std::pow(2.0, 30)}, {"Mi", std::pow(2.0, 20)}, {"ki", 1024.0},
        {"da", 1e1}, {"Y", 1e24}, {"Z", 1e21}, {"E", 1e18}, {"P", 1e15}, {"T", 1e12}, {"G", 1e9}, {"M", 1e6},
        {"k", 1e3}, {"h", 1e2}, {"e", 1e1}, {"d", 1e-1}, {"c", 1e-2}, {"m", 1e-3}, {"u", 1e-6}, {"n", 1e-9},
        {"p", 1e-12}, {"f", 1e-15}, {"a", 1e-18}, {"z", 1e-21}, {"y", 1e-24},
    };
    for (const auto &prefix : prefixes) {
        // The size test refuses a bare prefix, which would leave no unit name behind it.
        if (!name.startsWith(prefix.first) || name.size() == prefix.first.size())
            continue;
        const QString rest = name.mid(prefix.first.size());
        const auto found = units().constFind(rest);
        // A failed match moves on to the next prefix instead of giving up. "dang" first matches
        // "da", but "ng" is no unit; it then matches "d" with "ang" and gets the scale 0.1.
        if (found == units().constEnd() || !found->prefixes)
            continue;
        // The binary prefixes are the ones ending in "i". "Mibyte" is accepted with 2^20, while
        // "Mim" is skipped here, then fails as "M" with "im", and ends as unknown.
        const bool binaryPrefix = prefix.first.endsWith(QLatin1Char('i'));
        if (binaryPrefix && found->quantity != Quantity::Information)
            continue;
        unit = *found;
        // The prefix is raised to the unit's power, so "km2" scales by 1e6.
        scale = std::pow(prefix.second, unit.power);
        base = rest;
        return true;
    }
    return false;
}

// A temperature in kelvins, and back.
double toKelvin(const QString &unit, double v)
{
    if (unit == QLatin1String("C") || unit == QLatin1String("cel"))
        return v + 273.15;
    if (unit == QLatin1String("F") || unit == QLatin1String("fah"))
        return (v - 32) * 5 / 9 + 273.15;
    if (unit == QLatin1String("Rank"))
        return v * 5 / 9;
    if (unit == QLatin1String("Reau"))
        return v * 5 / 4 + 273.15;
    return v;
}

// Must mirror toKelvin branch by branch: a scale added to one needs its inverse in the other, or
// it would silently be taken for kelvins.
double fromKelvin(const QString &unit, double k)
{
    if (unit == QLatin1String("C") || unit == QLatin1String("cel"))
        return k - 273.15;
    if (unit == QLatin1String("F") || unit == QLatin1String("fah"))
        return (k - 273.15) * 9 / 5 + 32;
    if (unit == QLatin1String("Rank"))
        return k * 9 / 5;
    if (unit == QLatin1String("Reau"))
        return (k - 273.15) * 4 / 5;
    return k;
}

// Turns the number into the quantity's base unit and from there into the target. 1 "mi" to "km" is
// 1 * 1609.344 / (1 * 1000) = 1.609344.
Value fnConvert(Context &context, const Arguments &a)
{
    double number = 0;
    QString from, to;
    Value error;
    if (!toNumber(a.at(0), number, error, context.date1904()) || !toText(a.at(1), from, error)
        || !toText(a.at(2), to, error))
        return error;
    Unit u, v;
    double su = 1, sv = 1;
    QString bu, bv;
    // An unknown name and a pair of different quantities, such as grams to metres, give the same
    // error. Past this line u and v are both filled.
    if (!unitOf(from, u, su, bu) || !unitOf(to, v, sv, bv) || u.quantity != v.quantity)
        return Value::error(ErrorCode::NA);
    // The prefix scale is applied before the move to kelvins and taken off after the move back, on
    // the outside of the offsets. 68 "F" to "C" is 36 * 5 / 9 + 273.15 = 293.15 K, and so 20.
    if (u.quantity == Quantity::Temperature)
        return numberOrError(fromKelvin(bv, toKelvin(bu, number * su)) / sv);
    return numberOrError(number * (u.factor * su) / (v.factor * sv));
}

// ---- complex numbers ----

using Complex = std::complex<double>;

// A complex number as the suites write one: "3+4i", "-2.5j", "i", "7"; false for anything else.
bool parseComplex(const QString &text, Complex &z, QChar &suffix)
{
    suffix = QLatin1Char('i');
    QString s = text;
    if (s.isEmpty()) {
        z = 0;
        return true;
    }
    const auto number = [](const QString &part, double &x) {
        bool ok = false;
        x = part.toDouble(&ok);
        return ok && !part.contains(QLatin1Char(' '));
    };
    const QChar last = s.at(s.size() - 1);
    if (last != QLatin1Char('i') && last != QLatin1Char('j')) {
        double x = 0;
        if (!number(s, x))
            return false;
        z = Complex(x, 0);
        return true;
    }
    suffix = last;
    s.chop(1);
    // The imaginary part starts at the last sign that is not an exponent's.
    int split = -1;
    // Scanning from the right finds the sign between the parts. In "1e-3+4i" it stops at the plus,
    // giving "1e-3" and "+4". In "2e-3i" the only sign follows an e, so split stays -1 and the
    // whole text is the imaginary part.
    for (int i = s.size() - 1; i >= 0; --i) {
        const QChar c = s.at(i);
        if ((c == QLatin1Char('+') || c == QLatin1Char('-'))
            && !(i > 0 && (s.at(i - 1) == QLatin1Char('e') || s.at(i - 1) == QLatin1Char('E')))) {
            split = i;
            break;
        }
    }
    // A sign at position 0 belongs to the imaginary part, so the real part stays empty for "-4i".
    const QString realPart = split > 0 ? s.left(split) : QString();
    QString imaginaryPart = split >= 0 ? s.mid(split) : s;
    // A bare suffix or sign stands for one: "i" gives "1" and "3-i" gives "-1".
    if (imaginaryPart.isEmpty() || imaginaryPart == QLatin1String("+") || imaginaryPart == QLatin1String("-"))
        imaginaryPart += QLatin1Char('1');
    double x = 0, y = 0;
    if ((!realPart.isEmpty() && !number(realPart, x)) || !number(imaginaryPart, y))
        return false;
    // A lone imaginary part may open with a minus but not with a plus: "-4i" is read, "+4i" is
    // refused.
    if (imaginaryPart.startsWith(QLatin1Char('+')) && realPart.isEmpty() && split == 0)
        return false;
    z = Complex(x, y);
    return true;
}

// Writes the form parseComplex reads: (3, -1) gives "3-i", (0, 1) gives "i", (0, -2.5) gives
// "-2.5i" and (2, 0) gives "2". A zero part is left out, and a coefficient of one is written as
// the sign alone.
QString complexText(const Complex &z, QChar suffix)
{
    // Also turns a negative zero into a plain one, so no "-0" can appear in the text.
    const auto clean = [](double v) { return std::abs(v) < 1e-300 ? 0.0 : v; };
    const double x = clean(z.real()), y = clean(z.imag());
    if (y == 0)
        return generalNumberText(x);
    QString text = x == 0 ? QString() : generalNumberText(x);
    if (y == 1)
        text += (x == 0 ? QString() : QStringLiteral("+"));
    else if (y == -1)
        text += QLatin1Char('-');
    else
        text += (y > 0 && x != 0 ? QStringLiteral("+") : QString()) + generalNumberText(y);
    return text + suffix;
}

// The common way in for the IM* functions. Errors pass through unchanged, booleans are a value
// error, numbers and blanks become real with suffix i, and the rest is parsed as text, where a
// malformed text is a number error.
bool complexOf(const Value &value, Complex &z, QChar &suffix, Value &error)
{
    if (value.isError()) {
        error = value;
        return false;
    }
    if (value.isBoolean()) {
        error = Value::error(ErrorCode::Value);
        return false;
    }
    if (value.isNumber() || value.isBlank()) {
        z = Complex(value.asNumber(), 0);
        suffix = QLatin1Char('i');
        return true;
    }
    if (!parseComplex(value.asText(), z, suffix)) {
        error = numError();
        return false;
    }
    return true;
}

// The common way out for complex results. Overflow and poles show up as infinity or NaN in either
// part and become an error here, before they could be written into a text.
Value complexResult(const Complex &z, QChar suffix)
{
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
        return numError();
    return Value::text(complexText(z, suffix));
}

Value fnComplex(Context &context, const Arguments &a)
{
    double x = 0, y = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904()) || !toNumber(a.at(1), y, error, context.date1904()))
        return error;
    QString suffix = QStringLiteral("i");
    if (a.size() > 2 && !a.at(2).isBlank() && !toText(a.at(2), suffix, error))
        return error;
    // Only the two lowercase letters pass. This also rules out an empty text, so at(0) below has a
    // character to read.
    if (suffix != QLatin1String("i") && suffix != QLatin1String("j"))
        return Value::error(ErrorCode::Value);
    return complexResult(Complex(x, y), suffix.at(0));
}

enum class Part { Real, Imaginary, Abs, Argument };

template<Part which>
Value complexPart(Context &, const Arguments &a)
{
    Complex z;
    QChar suffix;
    Value error;
    if (!complexOf(a.at(0), z, suffix, error))
        return error;
    switch (which) {
    case Part::Real: return Value::number(z.real());
    case Part::Imaginary: return Value::number(z.imag());
    case Part::Abs: return numberOrError(std::abs(z));
    case Part::Argument:
        // Zero has no direction, so its argument is an error, although std::arg would return 0.
        if (z == Complex(0, 0))
            return Value::error(ErrorCode::Div0);
        return numberOrError(std::arg(z));
    }
    return numError();
}

// One complex number in, one out; `valid` tells the arguments where the function is defined.
template<Complex (*f)(const Complex &), bool (*valid)(const Complex &) = nullptr>
Value complexUnary(Context &, const Arguments &a)
{
    Complex z;
    QChar suffix;
    Value error;
    if (!complexOf(a.at(0), z, suffix, error))
        return error;
    // The guard runs before f, so the functions given nonZero are never evaluated at their
    // singularity at 0.
    if (valid && !valid(z))
        return numError();
    return complexResult(f(z), suffix);
}

bool nonZero(const Complex &z)
{
    return z != Complex(0, 0);
}

// These wrappers give the standard library's templates one fixed signature that complexUnary can
// take as an argument.
Complex conjugateOf(const Complex &z) { return std::conj(z); }
// Takes the root of the modulus and halves the angle, which is the principal root: "3+4i" has
// modulus 5 and yields 2+i.
Complex sqrtOf(const Complex &z) { return std::polar(std::sqrt(std::abs(z)), std::arg(z) / 2); }
Complex expOf(const Complex &z) { return std::exp(z); }
Complex lnOf(const Complex &z) { return std::log(z); }
// A change of base from the natural logarithm; the imaginary part is divided too, so it is the
// principal angle over ln 10.
Complex log10Of(const Complex &z) { return std::log(z) / std::log(10.0); }
Complex log2Of(const Complex &z) { return std::log(z) / std::log(2.0); }
Complex sinOf(const Complex &z) { return std::sin(z); }
Complex cosOf(const Complex &z) { return std::cos(z); }
Complex tanOf(const Complex &z) { return std::tan(z); }
// Uses sec(a+bi) = (2 cos a cosh b + 2i sin a sinh b) / (cos 2a + cosh 2b), which needs only real
// functions. At 0 that is 2 / 2 = 1.
Complex secOf(const Complex &z)
{
    const double a = z.real(), b = z.imag(), d = std::cos(2 * a) + std::cosh(2 * b);
    return Complex(2 * std::cos(a) * std::cosh(b) / d, 2 * std::sin(a) * std::sinh(b) / d);
}
Complex cscOf(const Complex &z) { return 1.0 / std::sin(z); }
// Uses cot(a+bi) = (sin 2a - i sinh 2b) / (cosh 2b - cos 2a). The denominator is 1 - 1 = 0 at z =
// 0, which is why the table pairs it with nonZero.
Complex cotOf(const Complex &z)
{
    const double a = z.real(), b = z.imag(), d = std::cosh(2 * b) - std::cos(2 * a);
    return Complex(std::sin(2 * a) / d, -std::sinh(2 * b) / d);
}
Complex sinhOf(const Complex &z) { return std::sinh(z); }
Complex coshOf(const Complex &z) { return std::cosh(z); }
Complex sechOf(const Complex &z) { return 1.0 / std::cosh(z); }
Complex cschOf(const Complex &z) { return 1.0 / std::sinh(z); }

// IMSUM and IMPRODUCT over every value of every argument; all must carry the same suffix.
template<bool product>
Value complexFold(Context &context, const Arguments &a)
{
    // Starts from the neutral element, 1 for a product and 0 for a sum, so the first value comes
    // through unchanged.
    Complex total = product ? Complex(1, 0) : Complex(0, 0);
    QChar suffix = QLatin1Char('i');
    bool suffixSeen = false, ok = true;
    Value error;
    for (const Value &argument : a) {
        // The callback returns true to go on and false to stop. Stopping ends only the walk over
        // this argument, so `ok` carries the failure out to the loop over the arguments.
        forEachValue(context, argument, [&](const Value &v, bool fromReference) {
            // Blank cells of a reference are skipped, since complexOf would take them for numbers
            // and they would enter the product. A blank passed directly still goes to complexOf.
            if (fromReference && v.isBlank())
                return true;
            Complex z;
            QChar s;
            if (!complexOf(v, z, s, error)) {
                ok = false;
                return false;
            }
            // Only a text that ends in a letter has a say in the suffix. Numbers and texts like
            // "7" come back from complexOf with a default i, which must not clash with a j
            // elsewhere.
            if (v.isText() && (v.asText().endsWith(QLatin1Char('i')) || v.asText().endsWith(QLatin1Char('j')))) {
                if (suffixSeen && s != suffix) {
                    error = Value::error(ErrorCode::Value);
                    ok = false;
                    return false;
                }
                suffix = s;
                suffixSeen = true;
            }
            total = product ? total * z : total + z;
            return true;
        });
        if (!ok)
            return error;
    }
    return complexResult(total, suffix);
}

enum class Binary { Sub, Div };

template<Binary op>
Value complexBinary(Context &, const Arguments &a)
{
    Complex x, y;
    QChar sx, sy;
    Value error;
    if (!complexOf(a.at(0), x, sx, error) || !complexOf(a.at(1), y, sy, error))
        return error;
    // Here an operand has a say in the suffix only if its imaginary part is not zero. The text is
    // parsed a second time just to find that out; it has already parsed once above.
    const bool textX = a.at(0).isText() && parseComplex(a.at(0).asText(), x, sx) && x.imag() != 0;
    const bool textY = a.at(1).isText() && parseComplex(a.at(1).asText(), y, sy) && y.imag() != 0;
    if (textX && textY && sx != sy)
        return Value::error(ErrorCode::Value);
    // When x is real the suffix of y is used, so 5 minus "2j" gives "5-2j".
    const QChar suffix = textX ? sx : sy;
    if (op == Binary::Div) {
        if (y == Complex(0, 0))
            return numError();
        return complexResult(x / y, suffix);
    }
    return complexResult(x - y, suffix);
}

// Works in polar form, raising the modulus to n and multiplying the angle by n, so fractional and
// negative powers need no special case. "2i" to the third has modulus 8 and angle 3 * pi / 2.
Value fnImPower(Context &context, const Arguments &a)
{
    Complex z;
    QChar suffix;
    double n = 0;
    Value error;
    if (!complexOf(a.at(0), z, suffix, error) || !toNumber(a.at(1), n, error, context.date1904()))
        return error;
    // Zero is settled apart: a positive power gives 0, while a zero or negative one is an error.
    if (z == Complex(0, 0))
        return n > 0 ? Value::text(QStringLiteral("0")) : numError();
    return complexResult(std::polar(std::pow(std::abs(z), n), std::arg(z) * n), suffix);
}

// ---- Bessel functions ----

enum class Bessel { J, Y, I, K };

// K_n as the suites compute it: the polynomial approximations of K0 and K1 (with the exact I0 and I1 below 2),
// then the recurrence upwards. Their values differ from the exact ones in the ninth digit.
double besselK(double x, int n)
{
    // The polynomials use a different variable on each side of 2: x squared over 4 for small x, 2
    // / x for large. Both are 1 at x = 2, so y stays between 0 and 1.
    const double y = x <= 2 ? x * x / 4 : 2 / x;
    double k0, k1;
    if (x <= 2) {
        k0 = -std::log(x / 2) * std::cyl_bessel_i(0.0, x)
            + (-0.57721566 + y * (0.42278420 + y * (0.23069756 + y * (0.03488590 + y * (0.00262698
               + y * (0.00010750 + y * 0.0000074))))));
        k1 = std::log(x / 2) * std::cyl_bessel_i(1.0, x)
            + (1 + y * (0.15443144 + y * (-0.67278579 + y * (-0.18156897 + y * (-0.01919402
               + y * (-0.00110404 + y * -0.00004686)))))) / x;
    } else {
        const double front = std::exp(-x) / std::sqrt(x);
        k0 = front * (1.25331414 + y * (-0.07832358 + y * (0.02189568 + y * (-0.01062446 + y * (0.00587872
                      + y * (-0.00251540 + y * 0.00053208))))));
        k1 = front * (1.25331414 + y * (0.23498619 + y * (-0.03655620 + y * (0.01504268 + y * (-0.00780353
                      + y * (0.00325614 + y * -0.00068245))))));
    }
    if (n == 0)
        return k0;
    for (int i = 1; i < n; ++i) {
        // The recurrence K(i+1) = K(i-1) + (2i / x) K(i). All terms are positive, so going upwards
        // causes no cancellation. For n = 1 the loop does not run and k1 is returned as it is.
        const double next = k0 + 2 * i / x * k1;
        k0 = k1;
        k1 = next;
    }
    return k1;
}

template<Bessel kind>
Value bessel(Context &context, const Arguments &a)
{
    double x = 0, n = 0;
    Value error;
    if (!toNumber(a.at(0), x, error, context.date1904()) || !toNumber(a.at(1), n, error, context.date1904()))
        return error;
    n = std::trunc(n);
    if (n < 0)
        return numError();
    // The library's special functions can report a bad argument or a failed computation by
    // throwing; this turns that into an error value instead of letting it leave the function.
    try {
        switch (kind) {
        case Bessel::J: {
            const double v = std::cyl_bessel_j(n, std::abs(x));
            return numberOrError(x < 0 && std::fmod(n, 2) != 0 ? -v : v);
        }
        case Bessel::I: {
            const double v = std::cyl_bessel_i(n, std::abs(x));
            return numberOrError(x < 0 && std::fmod(n, 2) != 0 ? -v : v);
        }
        case Bessel::Y:
            // Y and K are singular at 0 and not real for negative x, so both refuse x <= 0 before
            // computing.
            return x <= 0 ? numError() : numberOrError(std::cyl_neumann(n, x));
        case Bessel::K:
            // Capping the order keeps the cast to int defined and limits the number of steps in
            // the recurrence.
            return x <= 0 ? numError() : numberOrError(besselK(x, int(std::min(n, 1e4))));
        }
    } catch (...) {
        return numError();
    }
    return numError();
}

} // namespace

QVector<FunctionEntry> engineeringFunctions()
{
    return {
        {"BIN2DEC", 1, 1, "v", baseToDecimal<binary>},
        {"BIN2OCT", 1, 2, "v", convertBase<binary, octal>},
        {"BIN2HEX", 1, 2, "v", convertBase<binary, hexadecimal>},
        {"OCT2BIN", 1, 2, "v", convertBase<octal, binary>},
        {"OCT2DEC", 1, 1, "v", baseToDecimal<octal>},
        {"OCT2HEX", 1, 2, "v", convertBase<octal, hexadecimal>},
        {"HEX2BIN", 1, 2, "v", convertBase<hexadecimal, binary>},
        {"HEX2OCT", 1, 2, "v", convertBase<hexadecimal, octal>},
        {"HEX2DEC", 1, 1, "v", baseToDecimal<hexadecimal>},
        {"DEC2BIN", 1, 2, "v", decimalToBase<binary>},
        {"DEC2OCT", 1, 2, "v", decimalToBase<octal>},
        {"DEC2HEX", 1, 2, "v", decimalToBase<hexadecimal>},
        {"DECIMAL", 2, 2, "v", fnDecimal},
        {"BASE", 2, 3, "v", fnBase},
        {"BITAND", 2, 2, "v", bitwise<BitOp::And>},
        {"BITOR", 2, 2, "v", bitwise<BitOp::Or>},
        {"BITXOR", 2, 2, "v", bitwise<BitOp::Xor>},
        {"BITLSHIFT", 2, 2, "v", fnBitLShift},
        {"BITRSHIFT", 2, 2, "v", fnBitRShift},
        {"ERF", 1, 2, "v", fnErf},
        {"ERF.PRECISE", 1, 1, "v", fnErf},
        {"ERFC", 1, 1, "v", fnErfc},
        {"ERFC.PRECISE", 1, 1, "v", fnErfc},
        {"DELTA", 1, 2, "v", fnDelta},
        {"GESTEP", 1, 2, "v", fnGeStep},
        {"CONVERT", 3, 3, "v", fnConvert},
        {"COMPLEX", 2, 3, "v", fnComplex},
        {"IMREAL", 1, 1, "v", complexPart<Part::Real>},
        {"IMAGINARY", 1, 1, "v", complexPart<Part::Imaginary>},
        {"IMABS", 1, 1, "v", complexPart<Part::Abs>},
        {"IMARGUMENT", 1, 1, "v", complexPart<Part::Argument>},
        {"IMCONJUGATE", 1, 1, "v", complexUnary<conjugateOf>},
        {"IMSQRT", 1, 1, "v", complexUnary<sqrtOf>},
        {"IMEXP", 1, 1, "v", complexUnary<expOf>},
        {"IMLN", 1, 1, "v", complexUnary<lnOf, nonZero>},
        {"IMLOG10", 1, 1, "v", complexUnary<log10Of, nonZero>},
        {"IMLOG2", 1, 1, "v", complexUnary<log2Of, nonZero>},
        {"IMSIN", 1, 1, "v", complexUnary<sinOf>},
        {"IMCOS", 1, 1, "v", complexUnary<cosOf>},
        {"IMTAN", 1, 1, "v", complexUnary<tanOf>},
        {"IMSEC", 1, 1, "v", complexUnary<secOf>},
        {"IMCSC", 1, 1, "v", complexUnary<cscOf, nonZero>},
        {"IMCOT", 1, 1, "v", complexUnary<cotOf, nonZero>},
        {"IMSINH", 1, 1, "v", complexUnary<sinhOf>},
        {"IMCOSH", 1, 1, "v", complexUnary<coshOf>},
        {"IMSECH", 1, 1, "v", complexUnary<sechOf>},
        {"IMCSCH", 1, 1, "v", complexUnary<cschOf, nonZero>},
        {"IMSUM", 1, -1, "r", complexFold<false>},
        {"IMPRODUCT", 1, -1, "r", complexFold<true>},
        {"IMSUB", 2, 2, "v", complexBinary<Binary::Sub>},
        {"IMDIV", 2, 2, "v", complexBinary<Binary::Div>},
        {"IMPOWER", 2, 2, "v", fnImPower},
        {"BESSELJ", 2, 2, "v", bessel<Bessel::J>},
        {"BESSELY", 2, 2, "v", bessel<Bessel::Y>},
        {"BESSELI", 2, 2, "v", bessel<Bessel::I>},
        {"BESSELK", 2, 2, "v", bessel<Bessel::K>},
    };
}

} // namespace Formula
