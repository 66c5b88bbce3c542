// The math functions called straight from their table: coercion of their arguments, the suites' rounding of
// numbers as written, the signs CEILING, FLOOR and MOD follow, the errors of numbers out of a function's domain,
// and the matrix functions.
#include "fakecontext.h"

#include <cmath>

using namespace Formula;
using namespace values;

// Calls spreadsheet math functions by name through a fake evaluation context and compares the
// returned values with expected ones. Most cases are rows of two data tables, which name a
// function, its arguments and its result and run through a one-line test body. Random functions
// have no fixed result, so their flags, ranges and spread are checked in a loop instead.
// References in the arguments read a handful of cells that are laid out anew before each test and
// each data row.
class TestFunctionsMath : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and again before each data row, so a row can't
    // see cells left by the one before.
    void init()
    {
        context = FakeContext();
        // A1:B2 {1,2;3,4}, C1 "x", C2 TRUE, D1 #N/A
        context.cells.insert({1, 1}, n(1));
        // Keys are row first, then column: {1, 2} is B1 and {2, 1} is A2.
        context.cells.insert({1, 2}, n(2));
        context.cells.insert({2, 1}, n(3));
        context.cells.insert({2, 2}, n(4));
        context.cells.insert({1, 3}, t("x"));
        context.cells.insert({2, 3}, b(true));
        context.cells.insert({1, 4}, e(ErrorCode::NA));
    }

    void scalars_data();
    void scalars();
    void matrices_data();
    void matrices();
    void wholeResultsExact();
    void randomNumbers();

private:
    FakeContext context;
};

void TestFunctionsMath::scalars_data()
{
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<Value>("expected");

    const Value num = e(ErrorCode::Num), div0 = e(ErrorCode::Div0), value = e(ErrorCode::Value), na = e(ErrorCode::NA);
    // The name is wrapped in a QByteArray because a bare literal streams into test data as a
    // QString, which wouldn't match the column's type.
    const auto row = [](const char *name, const char *function, const Arguments &arguments, const Value &expected) {
        QTest::newRow(name) << QByteArray(function) << arguments << expected;
    };
    // Arguments: numbers, texts that read as numbers, logical values, empty cells; errors pass through, the
    // first argument's first.
    row("ABS text", "ABS", {t("-2.5")}, n(2.5));
    row("ABS logical", "ABS", {b(true)}, n(1));
    // E9 is not among the cells init sets, so it reads as an empty cell and counts as 0.
    row("ABS empty", "ABS", {ref("E9")}, n(0));
    row("ABS text", "ABS", {t("abc")}, value);
    row("ABS error", "ABS", {ref("D1")}, na);
    // Both arguments are errors; #N/A must win because it comes first.
    row("POWER first error first", "POWER", {na, div0}, na);
    row("SIGN", "SIGN", {n(-0.1)}, n(-1));
    // INT goes down and TRUNC goes toward zero, so the two differ for negatives: -8.9 gives -9
    // here and -8 in the next row.
    row("INT negative", "INT", {n(-8.9)}, n(-9));
    row("TRUNC negative", "TRUNC", {n(-8.9)}, n(-8));
    row("TRUNC digits", "TRUNC", {n(3.14159), n(2)}, n(3.14));
    // Decimal rounding of the number as written.
    row("ROUND 2.675", "ROUND", {n(2.675), n(2)}, n(2.68));
    row("ROUND 1.005", "ROUND", {n(1.005), n(2)}, n(1.01));
    row("ROUND half away from zero", "ROUND", {n(-2.5), n(0)}, n(-3));
    row("ROUND tens", "ROUND", {n(1234.5), n(-2)}, n(1200));
    // Digits of -1 round to tens: 5 is half of ten and goes away from zero, to 10.
    row("ROUND far left", "ROUND", {n(5), n(-1)}, n(10));
    // The digit count 1.9 is cut to 1, giving 1.3; rounded to 2 it would leave 1.25 as it is.
    row("ROUND digits truncated", "ROUND", {n(1.25), n(1.9)}, n(1.3));
    row("ROUNDUP", "ROUNDUP", {n(3.2), n(0)}, n(4));
    row("ROUNDUP negative", "ROUNDUP", {n(-3.14159), n(1)}, n(-3.2));
    // 0.1 + 0.2 is 0.30000000000000004 in binary; rounding that up unadjusted would give 0.4.
    row("ROUNDUP exact", "ROUNDUP", {n(0.1 + 0.2), n(1)}, n(0.3));
    row("ROUNDDOWN", "ROUNDDOWN", {n(-3.9), n(0)}, n(-3));
    row("MROUND", "MROUND", {n(10), n(3)}, n(9));
    row("MROUND negative", "MROUND", {n(-10), n(-3)}, n(-9));
    // 1.3 is 6.5 multiples of 0.2; the half goes away from zero, so 7 × 0.2 = 1.4.
    row("MROUND as written", "MROUND", {n(1.3), n(0.2)}, n(1.4));
    row("MROUND signs differ", "MROUND", {n(5), n(-2)}, num);
    row("MROUND zero multiple", "MROUND", {n(5), n(0)}, n(0));
    row("CEILING", "CEILING", {n(2.5), n(1)}, n(3));
    // 1.1 is already 11 × 0.1 as written, so it must stay and not move on to 1.2.
    row("CEILING as written", "CEILING", {n(1.1), n(0.1)}, n(1.1));
    // With a positive significance a negative number goes up, -1.25 multiples becoming -1, so -2.
    // With both negative, in the next row, it goes away from zero to -4.
    row("CEILING negative up", "CEILING", {n(-2.5), n(2)}, n(-2));
    row("CEILING both negative", "CEILING", {n(-2.5), n(-2)}, n(-4));
    row("CEILING positive negative", "CEILING", {n(1.5), n(-1)}, num);
    // A zero significance gives 0 here, while FLOOR below answers #DIV/0!.
    row("CEILING zero significance", "CEILING", {n(1.5), n(0)}, n(0));
    row("CEILING.MATH", "CEILING.MATH", {n(-5.5)}, n(-5));
    // A nonzero third argument turns negatives away from zero: -2.75 multiples of 2 become -3, so
    // -6. Rounding up would give -4.
    row("CEILING.MATH away", "CEILING.MATH", {n(-5.5), n(2), n(-1)}, n(-6));
    // The sign of the significance is ignored: 6.7 is 3.35 multiples of 2, which goes up to 4, so
    // 8.
    row("CEILING.MATH significance sign", "CEILING.MATH", {n(6.7), n(-2)}, n(8));
    row("FLOOR", "FLOOR", {n(3.7), n(2)}, n(2));
    row("FLOOR negative down", "FLOOR", {n(-2.5), n(2)}, n(-4));
    row("FLOOR both negative", "FLOOR", {n(-2.5), n(-2)}, n(-2));
    row("FLOOR positive negative", "FLOOR", {n(2.5), n(-2)}, num);
    row("FLOOR zero significance", "FLOOR", {n(2.5), n(0)}, div0);
    row("FLOOR.MATH", "FLOOR.MATH", {n(-5.5)}, n(-6));
    row("FLOOR.MATH toward zero", "FLOOR.MATH", {n(-5.5), n(2), n(1)}, n(-4));
    // MOD takes the divisor's sign.
    row("MOD", "MOD", {n(10), n(3)}, n(1));
    // The quotient is floored, not truncated: -3 - 2 × floor(-1.5) = -3 + 4 = 1. The next row
    // gives 3 - (-2) × (-2) = -1.
    row("MOD negative number", "MOD", {n(-3), n(2)}, n(1));
    row("MOD negative divisor", "MOD", {n(3), n(-2)}, n(-1));
    // A plain fmod of these doubles leaves about 0.09999999999999998, because 0.3 falls just short
    // of three times 0.1; as written the remainder is 0.
    row("MOD fraction", "MOD", {n(0.3), n(0.1)}, n(0));
    row("MOD zero", "MOD", {n(3), n(0)}, div0);
    row("QUOTIENT", "QUOTIENT", {n(-10), n(3)}, n(-3));
    row("QUOTIENT zero", "QUOTIENT", {n(1), ref("E9")}, div0);
    row("POWER", "POWER", {n(2), n(10)}, n(1024));
    // std::pow(0, 0) returns 1, so the error needs a case of its own.
    row("POWER zero zero", "POWER", {n(0), n(0)}, num);
    row("POWER zero negative", "POWER", {n(0), n(-1)}, div0);
    // The cube root of -8 would be -2, but a negative base with a fractional exponent has no real
    // result in pow and is reported as #NUM!.
    row("POWER negative root", "POWER", {n(-8), n(1.0 / 3)}, num);
    // 10^400 is beyond the largest double, about 1.8e308; infinity must not come out as a number.
    row("POWER overflow", "POWER", {n(10), n(400)}, num);
    row("SQRT", "SQRT", {t("16")}, n(4));
    row("SQRT negative", "SQRT", {n(-1)}, num);
    row("EXP", "EXP", {n(1)}, n(M_E));
    row("EXP overflow", "EXP", {n(1000)}, num);
    row("LN", "LN", {n(M_E)}, n(1));
    row("LN zero", "LN", {n(0)}, num);
    row("LOG", "LOG", {n(1000)}, n(3));
    row("LOG base", "LOG", {n(8), n(2)}, n(3));
    // The logarithm of base 1 is 0, and dividing by it gives #DIV/0! rather than #NUM!.
    row("LOG base one", "LOG", {n(10), n(1)}, div0);
    row("LOG negative", "LOG", {n(-10)}, num);
    row("LOG10", "LOG10", {n(0.001)}, n(-3));
    row("PI", "PI", {}, n(M_PI));
    row("RADIANS", "RADIANS", {n(180)}, n(M_PI));
    row("DEGREES", "DEGREES", {n(M_PI / 2)}, n(90));
    row("SIN", "SIN", {n(M_PI / 2)}, n(1));
    row("COS", "COS", {n(0)}, n(1));
    row("TAN", "TAN", {n(M_PI / 4)}, n(1));
    row("ASIN", "ASIN", {n(1)}, n(M_PI / 2));
    row("ASIN out of range", "ASIN", {n(2)}, num);
    row("ACOS", "ACOS", {n(-1)}, n(M_PI));
    row("ACOS out of range", "ACOS", {n(-1.5)}, num);
    row("ATAN", "ATAN", {n(1)}, n(M_PI / 4));
    // x comes first, the reverse of std::atan2. The point (-1, 0) lies at the angle pi; with the
    // arguments swapped the result would be -pi/2.
    row("ATAN2 x then y", "ATAN2", {n(-1), n(0)}, n(M_PI));
    row("ATAN2 origin", "ATAN2", {n(0), n(0)}, div0);
    row("FACT", "FACT", {n(5.9)}, n(120));
    row("FACT zero", "FACT", {n(0)}, n(1));
    row("FACT negative", "FACT", {n(-1)}, num);
    // 170! is the largest factorial a double holds.
    row("FACT too large", "FACT", {n(171)}, num);
    row("EVEN", "EVEN", {n(1.5)}, n(2));
    row("EVEN negative", "EVEN", {n(-1)}, n(-2));
    row("EVEN even", "EVEN", {n(4)}, n(4));
    // EVEN and ODD round away from zero; 0 is even and goes to 1, and -1.5 goes to -3 below.
    row("ODD zero", "ODD", {n(0)}, n(1));
    row("ODD even", "ODD", {n(2)}, n(3));
    row("ODD negative", "ODD", {n(-1.5)}, n(-3));
    // GCD and LCM over numbers given and numbers in cells.
    row("GCD", "GCD", {n(24), n(36)}, n(12));
    row("GCD block", "GCD", {ref("A1:B2"), n(8)}, n(1));
    row("GCD truncates", "GCD", {n(5.9), n(10)}, n(5));
    row("GCD zero", "GCD", {n(0), n(0)}, n(0));
    row("GCD negative", "GCD", {n(-4), n(2)}, num);
    row("GCD text in block", "GCD", {ref("B1:C1")}, value);
    row("GCD error in block", "GCD", {ref("D1")}, na);
    // Text given directly is read as a number: the LCM of 4 and 6 is 12, and with 10 it is 60.
    // Text inside a block, as in the GCD row above, gives #VALUE!.
    row("LCM", "LCM", {n(4), n(6), t("10")}, n(60));
    row("LCM block", "LCM", {ref("A1:B2")}, n(12));
    row("LCM zero", "LCM", {n(4), n(0)}, n(0));
}

void TestFunctionsMath::scalars()
{
    QFETCH(QByteArray, function);
    QFETCH(Arguments, arguments);
    QFETCH(Value, expected);
    COMPARE_VALUE(context.call(function.constData(), arguments), expected);
}

// The columns are the same as for the scalars. The first two arguments of array are rows and
// columns, so the first result is {1·1 + 2·(-1); 3·1 + 4·(-1)} = {-1; -1}.
void TestFunctionsMath::matrices_data()
{
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<Value>("expected");

    const Value value = e(ErrorCode::Value);
    QTest::newRow("MMULT") << QByteArray("MMULT") << Arguments{ref("A1:B2"), array(2, 1, {n(1), n(-1)})}
                           << array(2, 1, {n(-1), n(-1)});
    QTest::newRow("MMULT row by column") << QByteArray("MMULT") << Arguments{array(1, 2, {n(1), n(2)}), ref("A1:A2")}
                                         << array(1, 1, {n(7)});
    // Two columns on the left need two rows on the right; A1:B1 has one.
    QTest::newRow("MMULT sizes differ") << QByteArray("MMULT") << Arguments{ref("A1:B2"), ref("A1:B1")} << value;
    QTest::newRow("MMULT text") << QByteArray("MMULT") << Arguments{ref("B1:C1"), ref("A1:A2")} << value;
    // Matrix functions are stricter than the scalar ones: an empty cell is not 0 here, and TRUE in
    // the next row is not 1.
    QTest::newRow("MMULT empty cell") << QByteArray("MMULT") << Arguments{ref("A3"), n(2)} << value;
    QTest::newRow("MMULT logical") << QByteArray("MMULT") << Arguments{ref("C2"), n(2)} << value;
    QTest::newRow("MMULT error") << QByteArray("MMULT") << Arguments{ref("D1"), n(2)} << e(ErrorCode::NA);
    // Plain numbers count as 1 by 1 matrices, and the result is still an array.
    QTest::newRow("MMULT scalars") << QByteArray("MMULT") << Arguments{n(3), n(2)} << array(1, 1, {n(6)});
    QTest::newRow("MDETERM") << QByteArray("MDETERM") << Arguments{ref("A1:B2")} << n(-2);
    QTest::newRow("MDETERM 4x4") << QByteArray("MDETERM")
                                 << Arguments{array(4, 4, {n(1), n(3), n(8), n(5), n(1), n(3), n(6), n(1), n(1), n(1),
                                                           n(1), n(0), n(7), n(3), n(10), n(2)})}
                                 << n(88);
    QTest::newRow("MDETERM singular") << QByteArray("MDETERM") << Arguments{array(2, 2, {n(1), n(2), n(2), n(4)})} << n(0);
    QTest::newRow("MDETERM not square") << QByteArray("MDETERM") << Arguments{ref("A1:B1")} << value;
    QTest::newRow("MINVERSE") << QByteArray("MINVERSE") << Arguments{array(2, 2, {n(4), n(-1), n(2), n(0)})}
                              << array(2, 2, {n(0), n(0.5), n(-1), n(2)});
    // The top left element is 0, so elimination can't start without exchanging rows. The matrix is
    // a permutation, whose inverse is its transpose.
    QTest::newRow("MINVERSE pivots") << QByteArray("MINVERSE")
                                     << Arguments{array(3, 3, {n(0), n(1), n(0), n(0), n(0), n(1), n(1), n(0), n(0)})}
                                     << array(3, 3, {n(0), n(0), n(1), n(1), n(0), n(0), n(0), n(1), n(0)});
    QTest::newRow("MINVERSE singular") << QByteArray("MINVERSE") << Arguments{array(2, 2, {n(1), n(2), n(2), n(4)})}
                                       << e(ErrorCode::Num);
}

void TestFunctionsMath::matrices()
{
    QFETCH(QByteArray, function);
    QFETCH(Arguments, arguments);
    QFETCH(Value, expected);
    COMPARE_VALUE(context.call(function.constData(), arguments), expected);
}

void TestFunctionsMath::wholeResultsExact()
{
    // Results a hair from a whole number (0.99999999999999989, 87.999999999999972) are held as the suites hold
    // them, to 15 digits: a comparison with the whole number, or a stored whole result, then agrees.
    QCOMPARE(context.call("TAN", {n(M_PI / 4)}).asNumber(), 1.0);
    const Value matrix = array(4, 4, {n(1), n(3), n(8), n(5), n(1), n(3), n(6), n(1), n(1), n(1), n(1), n(0), n(7), n(3),
                                      n(10), n(2)});
    QCOMPARE(context.call("MDETERM", {matrix}).asNumber(), 88.0);
}

void TestFunctionsMath::randomNumbers()
{
    // The flag must be on both random functions; ROUND shows that it isn't simply set on all.
    QVERIFY(findFunction(QStringLiteral("RAND"))->flags & FunctionEntry::Volatile);
    QVERIFY(findFunction(QStringLiteral("RANDBETWEEN"))->flags & FunctionEntry::Volatile);
    QVERIFY(!(findFunction(QStringLiteral("ROUND"))->flags & FunctionEntry::Volatile));
    QSet<double> seen;
    for (int i = 0; i < 200; ++i) {
        const Value x = context.call("RAND", {});
        QVERIFY(x.isNumber() && x.asNumber() >= 0 && x.asNumber() < 1);
        // The bounds need not be whole: the integers between -1.5 and 1.5 are -1, 0 and 1, so -2
        // and 2 must not appear.
        const Value k = context.call("RANDBETWEEN", {n(-1.5), n(1.5)});
        QVERIFY2(k.isNumber() && (k.asNumber() == -1 || k.asNumber() == 0 || k.asNumber() == 1), qPrintable(describe(k)));
        seen.insert(k.asNumber());
    }
    // Each of the three integers must have turned up. With even odds, the chance of missing one in
    // 200 draws is about 3 × (2/3)^200, which is negligible.
    QCOMPARE(seen.size(), 3);
    COMPARE_VALUE(context.call("RANDBETWEEN", {n(3), n(1)}), e(ErrorCode::Num));
    COMPARE_VALUE(context.call("RANDBETWEEN", {n(2), n(2)}), n(2));
}

// No application object is created, so a test added here can't rely on an event loop.
QTEST_APPLESS_MAIN(TestFunctionsMath)
#include "tst_functions_math.moc"
