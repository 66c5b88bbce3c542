// The text functions called as the evaluator calls them: scalars for their single-value arguments, references
// read through a small workbook of cells for the ones taken whole (CONCAT, TEXTJOIN).
#include "fakecontext.h"

#include <formulaevaluator.h>
#include <xlsxcellformula.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QtTest>

using namespace Formula;
using namespace values;

namespace {

// Calls spreadsheet text functions at two levels. Most cases are data rows with a function name,
// arguments and expected value, run against an empty fake context; others fill that context with
// cells, switch its date system, or feed one call's result into the next. The last test writes
// real worksheets and evaluates whole formulas, so parsing, cell reading and the workbook's date
// system take part as well. Two small helpers build the text values and one-column references that
// the cases pass in.
Value text(const QString &text)
{
    return Value::text(text);
}

// Area takes first row, first column, last row, last column, so repeating the column makes a
// reference one column wide.
Value column(int column, int firstRow, int lastRow)
{
    return Value::reference(Area{nullptr, firstRow, column, lastRow, column});
}

} // namespace

// No state is shared between the slots: each builds its own context or document.
class TextFunctionsTest : public QObject
{
    Q_OBJECT

private slots:
    void scalar_data();
    void scalar();
    void joinsOverReferences();
    void textThroughFormats();
    void longResults();
    void throughTheEvaluator();
};

void TextFunctionsTest::scalar_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<Value>("expected");
    const QString face = QString::fromUtf8("😀ab"); // a character beyond the BMP counts two
    QTest::newRow("len utf-16") << "LEN" << Arguments{text(face)} << n(4);
    // A count of 2 takes both halves of the surrogate pair, because positions count UTF-16 units;
    // the letters therefore start at position 3 in the next row.
    QTest::newRow("left surrogate pair") << "LEFT" << Arguments{text(face), n(2)} << t("😀");
    QTest::newRow("mid after pair") << "MID" << Arguments{text(face), n(3), n(5)} << t("ab");
    // A logical value is taken as its text, TRUE, which has four letters.
    QTest::newRow("len true") << "LEN" << Arguments{b(true)} << n(4);
    QTest::newRow("left true") << "LEFT" << Arguments{b(true), n(2)} << t("TR");
    QTest::newRow("lower false") << "LOWER" << Arguments{b(false)} << t("false");
    QTest::newRow("left id keeps zeros") << "LEFT" << Arguments{t("00123"), n(3)} << t("001");
    // The number is turned into text as shown, 0.3, and not as its binary value
    // 0.30000000000000004.
    QTest::newRow("left number as shown") << "LEFT" << Arguments{n(0.1 + 0.2), n(10)} << t("0.3");
    // An empty argument that is present counts as 0 characters; it doesn't fall back to the
    // default of one.
    QTest::newRow("left count blank") << "LEFT" << Arguments{t("abc"), Value()} << t("");
    QTest::newRow("left negative") << "LEFT" << Arguments{t("abc"), n(-1)} << e(ErrorCode::Value);
    QTest::newRow("left truncates") << "LEFT" << Arguments{t("abc"), n(2.9)} << t("ab");
    QTest::newRow("right error first") << "RIGHT" << Arguments{e(ErrorCode::NA), t("x")} << e(ErrorCode::NA);
    // A start just past the end gives an empty text, while a start below 1 is an error.
    QTest::newRow("mid past end") << "MID" << Arguments{t("abc"), n(4), n(2)} << t("");
    QTest::newRow("mid start 0") << "MID" << Arguments{t("abc"), n(0), n(2)} << e(ErrorCode::Value);
    // Full case mapping would turn ß into SS and lengthen the text; the letter has to stay.
    QTest::newRow("upper sharp s stays") << "UPPER" << Arguments{t("straße")}
                                         << t("STRAßE");
    // A letter after anything that isn't a letter is raised, hence the T after the apostrophe and
    // the N after the digit 2.
    QTest::newRow("proper") << "PROPER" << Arguments{t("don't stop-me 2nd o'NEIL")} << t("Don'T Stop-Me 2Nd O'Neil");
    // Runs of spaces shrink to one and the outer ones go, but the tab is kept.
    QTest::newRow("trim spaces only") << "TRIM" << Arguments{t("  a \t  b  ")} << t("a \t b");
    // The literal is split because \x01b would be read as one longer hex escape. Codes 1 and 31
    // are removed and 127 stays.
    QTest::newRow("clean keeps 127") << "CLEAN" << Arguments{t("a\x01" "b\x1f\x7f")} << t("ab\x7f");
    QTest::newRow("concatenate") << "CONCATENATE" << Arguments{b(true), n(2.5), Value(), t("00123")}
                                 << t("TRUE2.500123");
    QTest::newRow("concatenate error") << "CONCATENATE" << Arguments{t("a"), e(ErrorCode::Div0)}
                                       << e(ErrorCode::Div0);
    QTest::newRow("value id") << "VALUE" << Arguments{t("00123")} << n(123);
    // The text is read as a date and gives its serial number: 45306 is 2024-01-15, and 50 days
    // later is 2024-03-05, 45356.
    QTest::newRow("value date") << "VALUE" << Arguments{t("2024-3-5")} << n(45356);
    QTest::newRow("value blank") << "VALUE" << Arguments{Value()} << n(0);
    QTest::newRow("value true") << "VALUE" << Arguments{b(true)} << e(ErrorCode::Value);
    // C and Qt number parsers accept "nan", so it has to be refused explicitly.
    QTest::newRow("value nan") << "VALUE" << Arguments{t("nan")} << e(ErrorCode::Value);
    QTest::newRow("numbervalue separators") << "NUMBERVALUE" << Arguments{t("1.234,5"), t(","), t(".")} << n(1234.5);
    // Spaces are dropped even between digits, and each percent sign divides by 100: 12 / 10000 =
    // 0.0012.
    QTest::newRow("numbervalue spaces percents") << "NUMBERVALUE" << Arguments{t(" 1 2%%")} << n(0.0012);
    QTest::newRow("numbervalue decimal comma") << "NUMBERVALUE" << Arguments{t("12,5"), t(",")} << n(12.5);
    QTest::newRow("numbervalue same separators") << "NUMBERVALUE" << Arguments{t("12,5"), t(","), t(",")}
                                                 << e(ErrorCode::Value);
    QTest::newRow("numbervalue empty") << "NUMBERVALUE" << Arguments{t("")} << n(0);
    // A group separator may not follow the decimal separator.
    QTest::newRow("numbervalue group after point") << "NUMBERVALUE" << Arguments{t("12.5,3")} << e(ErrorCode::Value);
    QTest::newRow("fixed") << "FIXED" << Arguments{n(-1234.567)} << t("-1,234.57");
    // Digits of -2 round to hundreds: 1250 is halfway and goes up to 1300. The third argument
    // leaves out the commas.
    QTest::newRow("fixed tens no commas") << "FIXED" << Arguments{n(1250), n(-2), b(true)} << t("1300");
    QTest::newRow("fixed half up") << "FIXED" << Arguments{n(2.675), n(2)} << t("2.68");
    QTest::newRow("dollar negative") << "DOLLAR" << Arguments{n(-1234.567), n(1)} << t("($1,234.6)");
    QTest::newRow("find case") << "FIND" << Arguments{t("A"), t("apple")} << e(ErrorCode::Value);
    // The search starts at 3 but the answer is counted from the beginning of the text, so the
    // second p gives 3 and not 1.
    QTest::newRow("find from") << "FIND" << Arguments{t("p"), t("apple"), n(3)} << n(3);
    // An empty text is found right where the search starts.
    QTest::newRow("find empty at start") << "FIND" << Arguments{t(""), t("apple"), n(3)} << n(3);
    QTest::newRow("find start past end") << "FIND" << Arguments{t("a"), t("apple"), n(7)} << e(ErrorCode::Value);
    // Unlike FIND, SEARCH ignores case and reads * and ? as wildcards; a tilde makes them plain
    // characters, as two rows below.
    QTest::newRow("search wildcard") << "SEARCH" << Arguments{t("P*E"), t("apple")} << n(2);
    QTest::newRow("search one char") << "SEARCH" << Arguments{t("?l"), t("apple")} << n(3);
    QTest::newRow("search escaped") << "SEARCH" << Arguments{t("~*"), t("a*b")} << n(2);
    QTest::newRow("search from") << "SEARCH" << Arguments{t("B"), t("abcb"), n(3)} << n(4);
    QTest::newRow("substitute instance") << "SUBSTITUTE" << Arguments{t("a-b-c-d"), t("-"), t("+"), n(2)}
                                         << t("a-b+c-d");
    QTest::newRow("substitute case") << "SUBSTITUTE" << Arguments{t("Apple"), t("a"), t("x")} << t("Apple");
    QTest::newRow("substitute instance 0") << "SUBSTITUTE" << Arguments{t("a"), t("a"), t("b"), n(0)}
                                           << e(ErrorCode::Value);
    QTest::newRow("replace past end") << "REPLACE" << Arguments{t("abc"), n(10), n(2), t("X")} << t("abcX");
    // Characters 7 to 14, eight of them, are replaced, so the length of 18 stays the same.
    QTest::newRow("replace id digits") << "REPLACE" << Arguments{t("110101199003071234"), n(7), n(8), t("********")}
                                       << t("110101********1234");
    QTest::newRow("rept") << "REPT" << Arguments{t("ab"), n(2.9)} << t("abab");
    QTest::newRow("exact case") << "EXACT" << Arguments{t("abc"), t("ABC")} << b(false);
    QTest::newRow("exact true text") << "EXACT" << Arguments{b(true), t("TRUE")} << b(true);
    // Codes 128 and up follow Windows-1252, where 128 is the euro sign and not the control
    // character U+0080.
    QTest::newRow("char 1252") << "CHAR" << Arguments{n(128)} << text(QString(QChar(0x20AC)));
    QTest::newRow("char latin") << "CHAR" << Arguments{n(233)} << text(QString(QChar(0xE9)));
    QTest::newRow("char 0") << "CHAR" << Arguments{n(0)} << e(ErrorCode::Value);
    QTest::newRow("code euro") << "CODE" << Arguments{text(QString(QChar(0x20AC)))} << n(128);
    // A character outside Windows-1252 gets its two GBK bytes as one number: 0xD6D0 = 54992.
    QTest::newRow("code gbk") << "CODE" << Arguments{t("中")} << n(54992);
    QTest::newRow("code true") << "CODE" << Arguments{b(true)} << n(84);
    QTest::newRow("code empty") << "CODE" << Arguments{t("")} << e(ErrorCode::Value);
    QTest::newRow("unichar beyond bmp") << "UNICHAR" << Arguments{n(128512)} << t("😀");
    // Half a surrogate pair is no character: the answer is #N/A and not #VALUE!.
    QTest::newRow("unichar surrogate") << "UNICHAR" << Arguments{n(0xD800)} << e(ErrorCode::NA);
    QTest::newRow("unicode pair") << "UNICODE" << Arguments{text(face)} << n(128512);
}

void TextFunctionsTest::scalar()
{
    QFETCH(QString, function);
    QFETCH(Arguments, arguments);
    QFETCH(Value, expected);
    FakeContext context;
    COMPARE_VALUE(context.call(function.toLatin1().constData(), arguments), expected);
}

void TextFunctionsTest::joinsOverReferences()
{
    FakeContext context;
    // Keys are row, then column. A2 is missing on purpose, an empty cell beside the empty text in
    // A3; column B holds "x" and an error.
    context.cells = {{{1, 1}, n(10)}, {{3, 1}, t("")}, {{4, 1}, b(true)}, {{5, 1}, t("00123")},
                     {{1, 2}, t("x")}, {{2, 2}, e(ErrorCode::NA)}};
    const Value a1a5 = column(1, 1, 5);
    // Empty cells and empty texts: skipped, or joined as "" with their delimiters.
    COMPARE_VALUE(context.call("TEXTJOIN", {t(","), b(true), a1a5}), t("10,TRUE,00123"));
    COMPARE_VALUE(context.call("TEXTJOIN", {t(","), b(false), a1a5}), t("10,,,TRUE,00123"));
    // An empty argument and an empty text each keep their place, so there are three delimiters for
    // four items.
    COMPARE_VALUE(context.call("TEXTJOIN", {t(","), b(false), t(""), t("a"), Value(), t("b")}), t(",a,,b"));
    // Delimiters taken in turn from a reference.
    context.cells[{1, 3}] = t("-");
    context.cells[{2, 3}] = t("+");
    // There are two delimiters for three gaps: -, then +, then - again from the start.
    COMPARE_VALUE(context.call("TEXTJOIN", {column(3, 1, 2), b(true), n(1), n(2), n(3), n(4)}), t("1-2+3-4"));
    COMPARE_VALUE(context.call("TEXTJOIN", {t(","), t("x"), t("a")}), e(ErrorCode::Value));
    COMPARE_VALUE(context.call("TEXTJOIN", {t(","), b(true), column(2, 1, 2)}), e(ErrorCode::NA));
    // A whole column: the empty cells past the data join nothing without a delimiter, and with one make a text
    // longer than a cell holds.
    const Value wholeColumn = column(1, 1, 1048576);
    COMPARE_VALUE(context.call("TEXTJOIN", {t(""), b(false), wholeColumn}), t("10TRUE00123"));
    // 1,048,576 cells need 1,048,575 commas, far more than the 32,767 characters allowed.
    COMPARE_VALUE(context.call("TEXTJOIN", {t(","), b(false), wholeColumn}), e(ErrorCode::Value));
    COMPARE_VALUE(context.call("CONCAT", {a1a5, t("|"), Value::reference(Area{nullptr, 1, 2, 1, 2})}),
             t("10TRUE00123|x"));
    COMPARE_VALUE(context.call("CONCAT", {column(2, 1, 2)}), e(ErrorCode::NA));
}

// TEXT formats numbers, and texts that read as numbers, in the workbook's date system; other texts as they are.
void TextFunctionsTest::textThroughFormats()
{
    FakeContext context;
    // The text is read as the number 123 first, and the format puts the zeros back.
    COMPARE_VALUE(context.call("TEXT", {t("00123"), t("00000")}), t("00123"));
    COMPARE_VALUE(context.call("TEXT", {n(45306), t("yyyy-mm-dd")}), t("2024-01-15"));
    COMPARE_VALUE(context.call("TEXT", {t("2024-3-5"), t("yyyy/m/d")}), t("2024/3/5"));
    COMPARE_VALUE(context.call("TEXT", {text("苹果"), t("0.00")}), t("苹果"));
    // A logical value is not formatted as 1 or 0; it comes out as its name.
    COMPARE_VALUE(context.call("TEXT", {b(true), t("0")}), t("TRUE"));
    COMPARE_VALUE(context.call("TEXT", {Value(), t("0.00")}), t("0.00"));
    // The third section of a format applies to zero.
    COMPARE_VALUE(context.call("TEXT", {n(0), t("0;-0;\"zero\"")}), t("zero"));
    COMPARE_VALUE(context.call("TEXT", {e(ErrorCode::NA), t("0")}), e(ErrorCode::NA));
    COMPARE_VALUE(context.call("TEXT", {n(1.5), t("")}), t(""));
    // From here serial 0 is 1904-01-01. A date given as text is read and formatted in the same
    // system, so its day doesn't shift.
    context.in1904 = true;
    COMPARE_VALUE(context.call("TEXT", {n(0), t("yyyy-mm-dd")}), t("1904-01-01"));
    COMPARE_VALUE(context.call("TEXT", {t("2024-3-5"), t("yyyy-mm-dd")}), t("2024-03-05"));
}

// No text longer than a cell holds (32,767 characters) comes out: #VALUE! instead.
void TextFunctionsTest::longResults()
{
    FakeContext context;
    // 3 × 10922 = 32766 fits; one more repeat makes 32769 and is refused.
    COMPARE_VALUE(context.call("LEN", {context.call("REPT", {t("abc"), n(10922)})}), n(32766));
    COMPARE_VALUE(context.call("REPT", {t("abc"), n(10923)}), e(ErrorCode::Value));
    // Each half fits alone, but two of them, or one with each x doubled, make 40000 characters.
    const Value half = context.call("REPT", {t("x"), n(20000)});
    COMPARE_VALUE(context.call("CONCATENATE", {half, half}), e(ErrorCode::Value));
    COMPARE_VALUE(context.call("SUBSTITUTE", {half, t("x"), t("yy")}), e(ErrorCode::Value));
}

// Formulas as a workbook holds them: the prefixes of newer functions, omitted arguments, whole columns, a key
// computed by a formula without a stored result, the 1904 system.
void TextFunctionsTest::throughTheEvaluator()
{
    Xlsx::Document document;
    QVERIFY(document.addSheet(QStringLiteral("Sheet1")));
    Xlsx::Worksheet *sheet = document.currentWorksheet();
    QVERIFY(sheet);
    sheet->write(1, 1, QStringLiteral("00123"));
    sheet->write(2, 1, QString::fromUtf8("苹果"));
    sheet->write(4, 1, true);
    sheet->write(5, 1, 45306);
    QVERIFY(sheet->writeFormula(1, 2, Xlsx::CellFormula(QStringLiteral("UPPER(\"key\"&A1)")))); // no stored result
    const auto value = [&](const char *formula) { return Formula::evaluateFormula(QString::fromUtf8(formula), sheet, 9, 9); };
    QCOMPARE(value("=_xlfn.TEXTJOIN(\",\",TRUE,A:A)"), QVariant(QString::fromUtf8("00123,苹果,TRUE,45306")));
    QCOMPARE(value("=_xlfn.TEXTJOIN(\"\",FALSE,A:A)"), QVariant(QString::fromUtf8("00123苹果TRUE45306")));
    // The comma with nothing after it gives LEFT an empty count, so it adds no characters.
    QCOMPARE(value("=_xlfn.CONCAT(A1:A5)&LEFT(\"abc\",)"), QVariant(QString::fromUtf8("00123苹果TRUE45306")));
    QCOMPARE(value("=B1"), QVariant(QStringLiteral("KEY00123")));
    // KEY00123 has 8 characters and the two from position 4 are "00"; joined they read 800.
    QCOMPARE(value("=LEN(B1)&MID(B1,4,2)"), QVariant(QStringLiteral("800")));
    QCOMPARE(value("=TEXT(A5,\"yyyy-mm-dd\")&TEXT(A1,\"000000\")"), QVariant(QStringLiteral("2024-01-15000123")));
    // The 1900 system counts a February 29, 1900 that never existed as day 60, so 123 + 60 = 183.
    QCOMPARE(value("=VALUE(A1)+DATE(1900,2,29)"), QVariant(183.0));

    Xlsx::Document mac;
    mac.workbook()->setDate1904(true);
    QVERIFY(mac.addSheet(QStringLiteral("Sheet1")));
    Xlsx::Worksheet *macSheet = mac.currentWorksheet();
    macSheet->write(1, 1, 45306);
    const auto macValue = [&](const char *formula) { return Formula::evaluateFormula(QString::fromUtf8(formula), macSheet, 9, 9); };
    // The same serial lies 1462 days later in the 1904 system, so 45306 is 2028-01-16. The other
    // way round, 2024-01-15 is 45306 - 1462 = 43844.
    QCOMPARE(macValue("=TEXT(A1,\"yyyy-mm-dd\")"), QVariant(QStringLiteral("2028-01-16")));
    QCOMPARE(macValue("=DATE(2024,1,15)&\"|\"&YEAR(0)"), QVariant(QStringLiteral("43844|1904")));
}

QTEST_GUILESS_MAIN(TextFunctionsTest)
#include "tst_functions_text.moc"
