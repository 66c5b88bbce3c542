// The lookup and reference functions by themselves, over a small sheet held in memory: exact lookups that keep
// text IDs apart from numbers, approximate ones by halves over sorted data, results as references where a reference
// was given, and whole columns read for what they hold.
#include "functiontesting.h"

#include <formulaevaluator.h>
#include <xlsxdocument.h>

#include <QtTest>

using namespace FunctionTesting;

namespace {

//    A          B        C          F    G        H          I
// 1  "ID"       "Qty"    "Name"     1    "one"    "apple"    10
// 2  "00123"    10       "apple"    3    "three"  "Banana"   20
// 3  123        20       "Banana"   5    "five"   "cherry"   30
// 4  "a*b"      5        "x"        7    "seven"  "date"     40
// 5  TRUE       -3       ""         9    "nine"
// 6  #N/A       7.5      "pear"
// 7             0        "Apple"
// 8  "abc"      "12"     "q"
// 9  5          FALSE    "z"
// 10 "z"        #DIV/0!  "k"
void fill(SheetContext &context)
{
    const QStringList rows = {
        R"("ID" "Qty" "Name")", R"("00123" 10 "apple")", R"(123 20 "Banana")", R"("a*b" 5 "x")", R"(TRUE -3 "")",
        R"(#N/A 7.5 "pear")", R"(_ 0 "Apple")", R"("abc" "12" "q")", R"(5 FALSE "z")", R"("z" #DIV/0! "k")",
    };
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList items = rows.at(r).split(QLatin1Char(' '));
        for (int c = 0; c < items.size(); ++c) {
            if (items.at(c) != QLatin1String("_"))
                context.cells.insert({r + 1, c + 1}, scalarFrom(items.at(c)));
        }
    }
    const QStringList sorted = {"1 \"one\" \"apple\" 10", "3 \"three\" \"Banana\" 20", "5 \"five\" \"cherry\" 30",
                                "7 \"seven\" \"date\" 40", "9 \"nine\""};
    for (int r = 0; r < sorted.size(); ++r) {
        const QStringList items = sorted.at(r).split(QLatin1Char(' '));
        for (int c = 0; c < items.size(); ++c)
            context.cells.insert({r + 1, 6 + c}, scalarFrom(items.at(c)));
    }
}

} // namespace

class FunctionsLookupTest : public QObject
{
    Q_OBJECT

private slots:
    void functions_data();
    void functions();
    void arrayContext_data();
    void arrayContext();
    void volatileFlags();
    void wholeColumnsReadWhatTheSheetHolds();
    void exactLookupsOfASheetAreIndexed();
    void throughTheEvaluator_data();
    void throughTheEvaluator();
};

void FunctionsLookupTest::functions_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    const QVector<QPair<const char *, const char *>> cases = {
        // VLOOKUP exact: a text ID is no number, case is ignored, wildcards match texts, blanks match nothing
        {R"(VLOOKUP("00123",A1:C10,2,FALSE))", "10"},
        {R"(VLOOKUP(123,A1:C10,2,FALSE))", "20"},
        {R"(VLOOKUP("123",A1:C10,2,FALSE))", "#N/A"},
        {R"(VLOOKUP("ABC",A1:C10,2,FALSE))", "\"12\""},
        {R"(VLOOKUP("A*",A1:C10,3,FALSE))", "\"x\""},
        {R"(VLOOKUP("a~*b",A1:C10,2,0))", "5"},
        {R"(VLOOKUP("?b?",A1:C10,2,0))", "\"12\""},
        {R"(VLOOKUP(TRUE,A1:C10,2,FALSE))", "-3"},
        {R"(VLOOKUP(0,A1:C10,2,FALSE))", "#N/A"},
        {R"(VLOOKUP("z",A1:C10,2,FALSE))", "#DIV/0!"},
        {R"(VLOOKUP("z",A:C,3,FALSE))", "\"k\""},
        {R"(VLOOKUP(#N/A,A1:C10,2,FALSE))", "#N/A"},
        {R"(VLOOKUP("z",A1:C10,4,FALSE))", "#REF!"},
        {R"(VLOOKUP("z",A1:C10,0,FALSE))", "#VALUE!"},
        {R"(VLOOKUP("z",A1:C10,"x",FALSE))", "#VALUE!"},
        {R"(VLOOKUP("z",(A1:B2,C1:C2),1,FALSE))", "#VALUE!"},
        // VLOOKUP approximate: the last value not above the key on sorted data
        {R"(VLOOKUP(4,F1:G5,2))", "\"three\""},
        {R"(VLOOKUP(9,F1:G5,2,TRUE))", "\"nine\""},
        {R"(VLOOKUP(100,F:G,2))", "\"nine\""},
        {R"(VLOOKUP(0,F1:G5,2))", "#N/A"},
        {R"(VLOOKUP("c",H1:I4,2))", "20"},
        {R"(VLOOKUP("BANANA",H1:I4,2,TRUE))", "20"},
        {R"(VLOOKUP("zz",H1:I5,2))", "40"},
        {R"(VLOOKUP(4,F1:G5,2,))", "#N/A"},
        // An empty key falls in no bracket of a sorted search (a 0 rate would be wrong), whatever the data start with
        {R"(VLOOKUP(F20,F1:G5,2))", "#N/A"},
        {R"(VLOOKUP(F20,{0,"none";1,"one"},2,TRUE))", "#N/A"},
        {R"(HLOOKUP(F20,{0,20,30;"a","b","c"},2))", "#N/A"},
        {R"(MATCH(F20,{0,1,2}))", "#N/A"},
        {R"(MATCH(F20,{2,1,0},-1))", "#N/A"},
        {R"(LOOKUP(F20,{0,1,2},{"a","b","c"}))", "#N/A"},
        {R"(MATCH(F20,{"x",0},0))", "2"},
        // HLOOKUP over an array
        {R"(HLOOKUP(20,{10,20,30;"a","b","c"},2,FALSE))", "\"b\""},
        {R"(HLOOKUP(25,{10,20,30;"a","b","c"},2))", "\"b\""},
        {R"(HLOOKUP(5,{10,20,30;"a","b","c"},2))", "#N/A"},
        {R"(HLOOKUP(20,{10,20,30;"a","b","c"},3,FALSE))", "#REF!"},
        // MATCH 1, 0, -1
        {R"(MATCH(5,F1:F5))", "3"},
        {R"(MATCH(6,F1:F5,1))", "3"},
        {R"(MATCH(0,F1:F5))", "#N/A"},
        {R"(MATCH("cherry",H1:H4,0))", "3"},
        {R"(MATCH("b*",H1:H4,0))", "2"},
        {R"(MATCH(25,{50,40,30,20,10},-1))", "3"},
        {R"(MATCH(60,{50,40,30,20,10},-1))", "#N/A"},
        {R"(MATCH("00123",A:A,0))", "2"},
        {R"(MATCH(1,A1:B2,0))", "#N/A"},
        {R"(MATCH(FALSE,B1:B10,0))", "9"},
        // XLOOKUP: if_not_found, match and search modes, a reference to the row found
        {R"(XLOOKUP("00123",A1:A10,C1:C10))", "ref:C2"},
        {R"(XLOOKUP("nope",A1:A10,C1:C10,"none"))", "\"none\""},
        {R"(XLOOKUP("nope",A1:A10,C1:C10))", "#N/A"},
        {R"(XLOOKUP(5,A1:A10,B1:B10))", "ref:B9"},
        {R"(XLOOKUP("a*",A1:A10,C1:C10,,2))", "ref:C4"},
        {R"(XLOOKUP("a*",A1:A10,C1:C10))", "#N/A"},
        {R"(XLOOKUP(4,F1:F5,G1:G5,,-1))", "ref:G2"},
        {R"(XLOOKUP(4,F1:F5,G1:G5,,1))", "ref:G3"},
        {R"(XLOOKUP(5,F1:F5,G1:G5,,1))", "ref:G3"},
        {R"(XLOOKUP(4,F1:F5,G1:G5,,1,2))", "ref:G3"},
        {R"(XLOOKUP(4,F1:F5,G1:G5,,-1,2))", "ref:G2"},
        {R"(XLOOKUP(7,F1:F5,G1:G5,,0,2))", "ref:G4"},
        {R"(XLOOKUP(25,{50;40;30;20;10},{1;2;3;4;5},,1,-2))", "3"},
        {R"(XLOOKUP(25,{50;40;30;20;10},{1;2;3;4;5},,-1,-2))", "4"},
        {R"(XLOOKUP("apple",C1:C10,B1:B10,,0,-1))", "ref:B7"},
        {R"(XLOOKUP("apple",C1:C10,A1:B10))", "ref:A2:B2"},
        {R"(XLOOKUP(20,{10,20,30},{"a","b","c"}))", "\"b\""},
        {R"(XLOOKUP(1,F1:F5,A1:A4))", "#VALUE!"},
        {R"(XLOOKUP(1,F1:F5,G1:G5,,3))", "#VALUE!"},
        {R"(XMATCH(4,F1:F5,1))", "3"},
        {R"(XMATCH(4,F1:F5,-1))", "2"},
        {R"(XMATCH("apple",C1:C10,0,-1))", "7"},
        {R"(XMATCH("x",H1:H4))", "#N/A"},
        // LOOKUP: vectors and a block; errors stepped over
        {R"(LOOKUP(6,F1:F5,G1:G5))", "\"five\""},
        {R"(LOOKUP(6,F1:G5))", "\"five\""},
        {R"(LOOKUP(0,F1:F5,G1:G5))", "#N/A"},
        {R"(LOOKUP(2,{1;#DIV/0!;1},{"a";"b";"c"}))", "\"c\""},
        {R"(LOOKUP(25,{10,20,30;"a","b","c"}))", "\"b\""},
        {R"(LOOKUP(6,F1:F5,G1))", "\"five\""},
        // INDEX: references stay references; row or column 0 is the whole column or row
        {R"(INDEX(A1:C10,3,2))", "ref:B3"},
        {R"(INDEX(A1:C10,0,2))", "ref:B1:B10"},
        {R"(INDEX(A1:C10,2,0))", "ref:A2:C2"},
        {R"(INDEX(A:C,0,2))", "ref:B1:B1048576"},
        {R"(INDEX(A2:C2,3))", "ref:C2"},
        {R"(INDEX(B2:B10,4))", "ref:B5"},
        {R"(INDEX(A1:C10,11,1))", "#REF!"},
        {R"(INDEX(A1:C10,1,4))", "#REF!"},
        {R"(INDEX(A1:C10,-1,1))", "#VALUE!"},
        {R"(INDEX({1,2,3;4,5,6},2,3))", "6"},
        {R"(INDEX({1,2,3},2))", "2"},
        {R"(INDEX({1,2,3;4,5,6},0,2))", "{2;5}"},
        {R"(INDEX((A1:B2,F1:G5),2,2,2))", "ref:G2"},
        {R"(INDEX((A1:B2,F1:G5),1,1,3))", "#REF!"},
        {R"(INDEX(#N/A,1,1))", "#N/A"},
        // OFFSET: moved references, #REF! off the sheet
        {R"(OFFSET(A1,2,1))", "ref:B3"},
        {R"(OFFSET(B2,0,0,3,1))", "ref:B2:B4"},
        {R"(OFFSET(A1,1,1,,2))", "ref:B2:C2"},
        {R"(OFFSET(C5,0,0,-2,-2))", "ref:B4:C5"},
        {R"(OFFSET(A1,-1,0))", "#REF!"},
        {R"(OFFSET(A1,0,16384))", "#REF!"},
        {R"(OFFSET(A1,0,0,0,1))", "#REF!"},
        {R"(OFFSET(5,0,0))", "#VALUE!"},
        // INDIRECT through the context
        {R"(INDIRECT("B3"))", "ref:B3"},
        {R"(INDIRECT(" B2:C3 "))", "ref:B2:C3"},
        {R"(INDIRECT("nosuch!A1"))", "#REF!"},
        {R"(INDIRECT(#N/A))", "#N/A"},
        // ROW, COLUMN, ROWS, COLUMNS outside array formulas
        {R"(ROW())", "100"},
        {R"(COLUMN())", "10"},
        {R"(ROW(C5))", "5"},
        {R"(COLUMN(C5))", "3"},
        {R"(ROW(B2:B4))", "2"},
        {R"(ROW("x"))", "#VALUE!"},
        {R"(ROW((A1,B2)))", "#REF!"},
        {R"(ROWS(A1:C10))", "10"},
        {R"(COLUMNS(A1:C10))", "3"},
        {R"(ROWS({1,2;3,4;5,6}))", "3"},
        {R"(COLUMNS({1,2;3,4;5,6}))", "2"},
        {R"(ROWS(5))", "1"},
        {R"(ROWS(A:A))", "1048576"},
        {R"(COLUMNS(1:1))", "16384"},
        // ADDRESS
        {R"(ADDRESS(2,3))", "\"$C$2\""},
        {R"(ADDRESS(2,3,2))", "\"C$2\""},
        {R"(ADDRESS(2,3,3))", "\"$C2\""},
        {R"(ADDRESS(2,3,4))", "\"C2\""},
        {R"(ADDRESS(2,3,1,FALSE))", "\"R2C3\""},
        {R"(ADDRESS(2,3,4,FALSE))", "\"R[2]C[3]\""},
        {R"(ADDRESS(2,3,2,FALSE))", "\"R2C[3]\""},
        {R"(ADDRESS(1,1,1,TRUE,"My sheet"))", "\"'My sheet'!$A$1\""},
        {R"(ADDRESS(1,1,,,"Data"))", "\"Data!$A$1\""},
        {R"(ADDRESS(1,1,,,"A1"))", "\"'A1'!$A$1\""},
        {R"(ADDRESS(1,1,,,"O'Neil"))", "\"'O''Neil'!$A$1\""},
        {R"(ADDRESS(1,28,4))", "\"AB1\""},
        {R"(ADDRESS(1048576,16384))", "\"$XFD$1048576\""},
        {R"(ADDRESS(0,1))", "#VALUE!"},
        {R"(ADDRESS(1,16385))", "#VALUE!"},
        {R"(ADDRESS(1,1,5))", "#VALUE!"},
        // TRANSPOSE
        {R"(TRANSPOSE({1,2,3;4,5,6}))", "{1,4;2,5;3,6}"},
        {R"(TRANSPOSE(B2:C3))", "{10,20;\"apple\",\"Banana\"}"},
        {R"(TRANSPOSE(5))", "5"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << QString::fromUtf8(c.second);
}

void FunctionsLookupTest::functions()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    SheetContext context;
    fill(context);
    QCOMPARE(FunctionTesting::call(context, call), expected);
}

void FunctionsLookupTest::arrayContext_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rows") << "ROW(B2:B4)" << "{2;3;4}";
    QTest::newRow("columns") << "COLUMN(B1:D1)" << "{2,3,4}";
    QTest::newRow("rows of a block") << "ROW(B2:D3)" << "{2;3}";
    QTest::newRow("one row") << "ROW(C5)" << "5";
}

void FunctionsLookupTest::arrayContext()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    SheetContext context;
    fill(context);
    context.array = true;
    QCOMPARE(FunctionTesting::call(context, call), expected);
}

void FunctionsLookupTest::volatileFlags()
{
    for (const char *name : {"OFFSET", "INDIRECT"})
        QVERIFY2(Formula::findFunction(name)->flags & Formula::FunctionEntry::Volatile, name);
    for (const char *name : {"INDEX", "VLOOKUP", "MATCH", "XLOOKUP", "ROW", "ADDRESS"})
        QVERIFY2(!(Formula::findFunction(name)->flags & Formula::FunctionEntry::Volatile), name);
    QVERIFY(Formula::findFunction("_xlfn.XLOOKUP"));
    QVERIFY(Formula::findFunction("xmatch"));
}

// A lookup over whole columns reads the cells the sheet holds, not a million rows; a search by halves reads a few.
void FunctionsLookupTest::wholeColumnsReadWhatTheSheetHolds()
{
    SheetContext context;
    for (int row = 1; row <= 2000; ++row) {
        context.cells.insert({row, 1}, Value::number(row * 2));
        context.cells.insert({row, 2}, Value::text(QStringLiteral("r%1").arg(row)));
    }
    QCOMPARE(call(context, "VLOOKUP(1500,A:B,2,FALSE)"), QStringLiteral("\"r750\""));
    QCOMPARE(call(context, "MATCH(3001,A:A,1)"), QStringLiteral("1500"));
    context.cellReads = 0;
    QCOMPARE(call(context, "VLOOKUP(3001,A:B,2)"), QStringLiteral("\"r1500\""));
    QVERIFY2(context.cellReads < 40, qPrintable(QString::number(context.cellReads)));
    QCOMPARE(call(context, "XLOOKUP(3001,A:A,B:B,\"none\",-1,2)"), QStringLiteral("ref:B1500"));
    QCOMPARE(call(context, "XLOOKUP(3001,A:A,B:B,\"none\",1,-1)"), QStringLiteral("ref:B1501"));
}

// Exact lookups repeated over the same cells of a sheet read them once, not once per lookup; a change of the sheet,
// or another workbook with the same cells in the same places, is looked up afresh.
void FunctionsLookupTest::exactLookupsOfASheetAreIndexed()
{
    const int rows = 3000;
    const auto fillSheet = [rows](Xlsx::Document &document, const QString &prefix) {
        document.addSheet();
        for (int row = 1; row <= rows; ++row) {
            document.write(row, 1, QStringLiteral("%1%2").arg(prefix).arg(row, 5, 10, QLatin1Char('0')));
            document.write(row, 2, row);
        }
    };
    auto document = std::make_unique<Xlsx::Document>();
    fillSheet(*document, QStringLiteral("ID"));
    {
        WorksheetContext context(document->currentWorksheet());
        int lookups = 0;
        for (int row = 1; row <= rows; row += 7, ++lookups)
            QCOMPARE(context.vlookup(Value::text(QStringLiteral("id%1").arg(row, 5, 10, QLatin1Char('0')))), QString::number(row));
        QCOMPARE(context.vlookup(Value::text(QStringLiteral("ID99999"))), QStringLiteral("#N/A"));
        QCOMPARE(context.vlookup(Value::number(5)), QStringLiteral("#N/A"));
        // One walk of the sheet, then a few cells a lookup (the sample telling the sheet is unchanged, the result).
        QVERIFY2(context.cellReads < rows + 30 * lookups, qPrintable(QString::number(context.cellReads)));

        document->write(10, 1, QStringLiteral("moved"));
        QCOMPARE(context.vlookup(Value::text(QStringLiteral("moved"))), QStringLiteral("10"));
        QCOMPARE(context.vlookup(Value::text(QStringLiteral("ID00010"))), QStringLiteral("#N/A"));
    }
    // Another workbook of the same shape, perhaps where the first one was: the other values are found.
    document.reset();
    auto other = std::make_unique<Xlsx::Document>();
    fillSheet(*other, QStringLiteral("NO"));
    WorksheetContext context(other->currentWorksheet());
    QCOMPARE(context.vlookup(Value::text(QStringLiteral("NO00021"))), QStringLiteral("21"));
    QCOMPARE(context.vlookup(Value::text(QStringLiteral("ID00021"))), QStringLiteral("#N/A"));
}

void FunctionsLookupTest::throughTheEvaluator_data()
{
    // Data: A1:A5 "k1".."k5", B1:B5 10..50, C1:C5 =B1*2.. without stored results; Other!A1 7.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expected");
    const QVector<QPair<const char *, const char *>> cases = {
        {"=SUM(B1:INDEX(B1:B5,3))", "60"},
        {"=SUM(INDEX(A:C,0,2))", "150"},
        {"=SUM(INDEX(A1:C5,2,0))", "60"},
        {"=ROWS(A2:INDEX(A:A,5))", "4"},
        {"=VLOOKUP(\"K3\",A:C,3,FALSE)", "60"},
        {"=VLOOKUP(\"k9\",A:C,3,FALSE)", "#N/A"},
        {"=IFERROR(VLOOKUP(\"k9\",A:C,3,FALSE),\"none\")", "none"},
        {"=INDEX(C1:C5,MATCH(\"k4\",A1:A5,0))", "80"},
        {"=XLOOKUP(\"k2\",A:A,C:C)*2", "80"},
        {"=SUM(XLOOKUP(\"k2\",A1:A5,B1:B5):B5)", "140"},
        {"=SUM(OFFSET(A1,1,1,2,1))", "50"},
        {"=OFFSET(A1,-1,0)", "#REF!"},
        {"=INDIRECT(\"B\"&4)", "40"},
        {"=INDIRECT(\"Other!A1\")+1", "8"},
        {"=SUM(INDIRECT(\"B1:B\"&ROWS(A1:A3)))", "60"},
        {"=LOOKUP(2,1/(A1:A5=\"k2\"),C1:C5)", "40"},
        {"=ROW()", "20"},
        {"=COLUMN(C9)", "3"},
        {"=ADDRESS(ROW(B4),COLUMN(B4))", "$B$4"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << QString::fromUtf8(c.second);
}

// References INDEX, OFFSET, INDIRECT and XLOOKUP give, used as the evaluator uses them: in ranges and sums.
void FunctionsLookupTest::throughTheEvaluator()
{
    QFETCH(QString, formula);
    QFETCH(QString, expected);
    Xlsx::Document document;
    document.addSheet(QStringLiteral("Data"));
    Xlsx::Worksheet *sheet = document.currentWorksheet();
    for (int row = 1; row <= 5; ++row) {
        sheet->write(row, 1, QStringLiteral("k%1").arg(row));
        sheet->write(row, 2, row * 10);
        sheet->writeFormula(row, 3, Xlsx::CellFormula(QStringLiteral("B%1*2").arg(row)), Xlsx::Format(), QVariant());
    }
    document.addSheet(QStringLiteral("Other"));
    document.currentWorksheet()->write(1, 1, 7);
    QCOMPARE(Formula::evaluateFormula(formula, sheet, 20, 5).toString(), expected);
}

QTEST_APPLESS_MAIN(FunctionsLookupTest)
#include "tst_functions_lookup.moc"
