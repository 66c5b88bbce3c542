// The aggregate and statistics functions by themselves, over a small sheet held in memory: what counts in a range
// and what counts given directly, errors, the empty text, criteria, SUBTOTAL and AGGREGATE passing over hidden
// rows and other subtotals, and empty cells counted without being read.
#include "functiontesting.h"

#include <formulaevaluator.h>
#include <xlsxdocument.h>

#include <QtTest>

using namespace FunctionTesting;

namespace {

// B: 10, 20, "5", TRUE, blank, -3, 7.5, ""       (numbers among texts, logical values, blanks)
// C: 1, #N/A, 2, #DIV/0!                            (errors)
// D: "a", "b", "a", "", blank, "A"                  E: 1..6     (criteria and values)
// F: 1, 2, 3 (a SUBTOTAL), 4                        rows 2 and 3 hidden where a test says so
void fill(SheetContext &context)
{
    // An unquoted empty string stands for a cell that does not exist, while a quoted empty pair is
    // a cell holding the empty text. So B5 is missing and B8 is filled, which is why COUNTA(B1:B8)
    // gives 7 and COUNTBLANK(B1:B8) gives 2.
    const QStringList b = {"10", "20", "\"5\"", "TRUE", "", "-3", "7.5", "\"\""};
    for (int i = 0; i < b.size(); ++i) {
        // Inserting B5 here would turn the blank into a filled cell and change the "=" and "<>"
        // criteria, which tell the two apart.
        if (!b.at(i).isEmpty())
            context.cells.insert({i + 1, 2}, scalarFrom(b.at(i)));
    }
    // The first error in the range is #N/A at C2, ahead of #DIV/0! at C4, and the expected results
    // of SUM, MAX and SUBTOTAL over C1:C4 depend on that order.
    const QStringList c = {"1", "#N/A", "2", "#DIV/0!"};
    for (int i = 0; i < c.size(); ++i)
        context.cells.insert({i + 1, 3}, scalarFrom(c.at(i)));
    // D holds both kinds of nothing: the empty text in D4 and no cell in D5. The criterion ""
    // matches both, "=" only D5, so the sums over E are 4 + 5 = 9 and 5.
    const QStringList d = {"\"a\"", "\"b\"", "\"a\"", "\"\"", "", "\"A\""};
    for (int i = 0; i < d.size(); ++i) {
        if (!d.at(i).isEmpty())
            context.cells.insert({i + 1, 4}, scalarFrom(d.at(i)));
        // E is filled outside the condition, so E5 exists beside the missing D5 and its value
        // shows which row a criterion picked.
        context.cells.insert({i + 1, 5}, Value::number(i + 1));
    }
    for (int i = 0; i < 4; ++i)
        context.cells.insert({i + 1, 6}, Value::number(i + 1));
    // F3 keeps its value 3 and is only marked as a subtotal. SUM(F1:F4) therefore still gives 10,
    // while SUBTOTAL(9,F1:F4) leaves it out and gives 1 + 2 + 4 = 7.
    context.subtotalCells.insert({3, 6});
}

// Each call's text serves as the name of its row as well, so a failure shows the formula itself.
// The column names must stay "call" and "expected", since the test methods fetch them by these
// names.
void addCases(const QVector<QPair<const char *, const char *>> &cases)
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    for (const auto &c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << QString::fromUtf8(c.second);
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data. The table tests build their sheet anew for each row, so no case depends on another.
class FunctionsAggregatesTest : public QObject
{
    Q_OBJECT

private slots:
    void aggregates_data();
    void aggregates();
    void statistics_data();
    void statistics();
    void hiddenRows_data();
    void hiddenRows();
    void emptyCellsAreCountedNotRead();
    void conditionsOfASheetAreIndexed();
    void throughTheEvaluator_data();
    void throughTheEvaluator();
};

void FunctionsAggregatesTest::aggregates_data()
{
    // Worked from the cells of fill(): SUM(B1:B8) is 10 + 20 - 3 + 7.5 = 34.5 and AVERAGE divides
    // it by 4 numbers. AVERAGEA adds 1 for TRUE and 0 for the two texts, so 35.5 / 7.
    // SUMIF(D1:D6,"a",E1) stretches E1 to the size of the criteria range and adds 1 + 3 + 6 = 10.
    // SUMIF(E1:E4,"<2",C1:C4) gives 1 because errors in rows not picked do no harm.
    // SUMPRODUCT(B:B,E:E) is 10 + 40 - 18 = 32.
    addCases({
        // In a range only numbers count; given directly, texts that read as numbers and logical values do
        {"SUM(B1:B8)", "34.5"},
        {"SUM(B3,B4)", "0"},
        {R"(SUM("5",TRUE,1))", "7"},
        {R"(SUM("x",1))", "#VALUE!"},
        {R"(SUM({1,"2",TRUE}))", "1"},
        {"SUM(C1:C4)", "#N/A"},
        {"SUM(B:B)", "34.5"},
        {"SUM(1,)", "1"},
        {"PRODUCT(B1:B2,2)", "400"},
        {"PRODUCT(D1:D6)", "0"},
        {"SUMSQ(B1:B3,\"2\")", "504"},
        {"AVERAGE(B1:B8)", "8.625"},
        {"AVERAGE(D1:D6)", "#DIV/0!"},
        {"AVERAGEA(B1:B8)", "5.07142857142857"},
        {"MAX(B1:B8)", "20"},
        {"MAX(D1:D6)", "0"},
        {"MAXA(B4,D1)", "1"},
        {"MIN(B1:B8)", "-3"},
        {"MINA(B1:B8)", "-3"},
        {"MIN(B3,9)", "9"},
        {"MAX(C1:C4)", "#N/A"},
        // COUNT counts numbers; COUNTA errors and the empty text too; COUNTBLANK counts "" as blank
        {"COUNT(B1:B8)", "4"},
        {R"(COUNT(1,"2","x",TRUE,#N/A))", "3"},
        {"COUNT(C1:C4)", "2"},
        {"COUNTA(B1:B8)", "7"},
        {"COUNTA(C1:C4)", "4"},
        {R"(COUNTA(1,"",#N/A,"x"))", "4"},
        {"COUNTA(G:G)", "0"},
        {"COUNTBLANK(B1:B8)", "2"},
        {"COUNTBLANK(D1:D6)", "2"},
        {"COUNTBLANK(G1:G5)", "5"},
        {"COUNTBLANK(A:A)", "1048576"},
        // Criteria: texts without regard to case, wildcards, operators, numbers in texts, blanks
        {R"(COUNTIF(D1:D6,"a"))", "3"},
        {R"(COUNTIF(D1:D6,"?"))", "4"},
        {R"(COUNTIF(D1:D6,""))", "2"},
        // "=" asks for empty cells only, "<>" for every cell holding something (the empty text too), "" for both
        {R"(COUNTIF(D1:D6,"<>"))", "5"},
        {R"(COUNTIF(D1:D6,"="))", "1"},
        {R"(COUNTIF(B1:B8,"="))", "1"},
        {R"(COUNTIF(B1:B8,"<>"))", "7"},
        {R"(SUMIF(D1:D6,"<>",E1:E6))", "16"},
        {R"(SUMIF(D1:D6,"=",E1:E6))", "5"},
        {R"(SUMIF(D1:D6,"",E1:E6))", "9"},
        {R"(COUNTIFS(D1:D6,"=",E1:E6,">1"))", "1"},
        {R"(COUNTIFS(D1:D6,"<>",B1:B6,"<>"))", "5"},
        {R"(AVERAGEIF(D1:D6,"<>",E1:E6))", "3.2"},
        {R"(COUNTIF(D1:D6,"<>a"))", "3"},
        {R"(COUNTIF(B1:B8,">5"))", "3"},
        {R"(COUNTIF(B1:B8,5))", "1"},
        {R"(COUNTIF(B1:B8,TRUE))", "1"},
        {R"(COUNTIF(C1:C4,"#N/A"))", "1"},
        {R"(COUNTIF(D:D,""))", "1048572"},
        {R"(COUNTIFS(D1:D6,"a",E1:E6,">1"))", "2"},
        {R"(COUNTIFS(D1:D6,"",E1:E6,"<5"))", "1"},
        {R"(COUNTIFS(D1:D6,"a",E1:E5,">1"))", "#VALUE!"},
        {R"(COUNTIFS(D1:D6,"",B1:B6,""))", "1"},
        {R"(SUMIF(D1:D6,"a",E1:E6))", "10"},
        {R"(SUMIF(D1:D6,"a",E1))", "10"},
        {R"(SUMIF(E1:E6,">3"))", "15"},
        {R"(SUMIF(D1:D6,"",E1:E6))", "9"},
        {R"(SUMIF(E1:E4,">2",C1:C4))", "#DIV/0!"},
        {R"(SUMIF(E1:E4,"<2",C1:C4))", "1"},
        {R"(SUMIFS(E1:E6,D1:D6,"a",E1:E6,"<6"))", "4"},
        {R"(SUMIFS(B1:B8,E1:E8,""))", "7.5"},
        {R"(SUMIFS(E1:E6,D1:D6,"a",E1:E5,"<6"))", "#VALUE!"},
        {R"(AVERAGEIF(D1:D6,"a",E1:E6))", "3.33333333333333"},
        {R"(AVERAGEIF(D1:D6,"zz",E1:E6))", "#DIV/0!"},
        {R"(AVERAGEIFS(E1:E6,D1:D6,"<>a"))", "3.66666666666667"},
        {R"(MAXIFS(E1:E6,D1:D6,"a"))", "6"},
        {R"(MINIFS(E1:E6,D1:D6,"a"))", "1"},
        {R"(MAXIFS(E1:E6,D1:D6,"zz"))", "0"},
        // SUMPRODUCT: elements that are no numbers count as 0, shapes must agree
        {"SUMPRODUCT(B1:B3,E1:E3)", "50"},
        {"SUMPRODUCT({1,2,3},{4,5,6})", "32"},
        {"SUMPRODUCT(B:B,E:E)", "32"},
        {"SUMPRODUCT(B1:B3,E1:E2)", "#VALUE!"},
        {"SUMPRODUCT(C1:C2,E1:E2)", "#N/A"},
        {"SUMPRODUCT(E1:E3)", "6"},
        // SUBTOTAL and AGGREGATE pass over other subtotals; AGGREGATE's options pass over errors
        {"SUBTOTAL(9,F1:F4)", "7"},
        {"SUBTOTAL(2,B1:B8)", "4"},
        {"SUBTOTAL(3,B1:B8)", "7"},
        {"SUBTOTAL(1,E1:E6)", "3.5"},
        {"SUBTOTAL(4,E1:E6)", "6"},
        {"SUBTOTAL(5,E1:E6)", "1"},
        {"SUBTOTAL(6,E1:E4)", "24"},
        {"SUBTOTAL(7,E1:E6)", "1.87082869338697"},
        {"SUBTOTAL(8,E1:E6)", "1.70782512765993"},
        {"SUBTOTAL(10,E1:E6)", "3.5"},
        {"SUBTOTAL(11,E1:E6)", "2.91666666666667"},
        {"SUBTOTAL(12,E1:E6)", "#VALUE!"},
        {"SUBTOTAL(1E+300,E1:E6)", "#VALUE!"},
        {"SUBTOTAL(9,C1:C4)", "#N/A"},
        {"SUBTOTAL(9,#REF!)", "#REF!"},
        {"SUM(F1:F4)", "10"},
        {"AGGREGATE(9,0,F1:F4)", "7"},
        {"AGGREGATE(9,4,F1:F4)", "10"},
        {"AGGREGATE(9,0,C1:C4)", "#N/A"},
        {"AGGREGATE(9,6,C1:C4)", "3"},
        {"AGGREGATE(3,6,C1:C4)", "2"},
        {"AGGREGATE(14,6,C1:C4,1)", "2"},
        {"AGGREGATE(15,6,{3,#N/A,1,2},2)", "2"},
        {"AGGREGATE(16,6,E1:E6,0.5)", "3.5"},
        {"AGGREGATE(18,6,E1:E6,0.5)", "3.5"},
        {"AGGREGATE(18,6,E1:E6,0.1)", "#NUM!"},
        {"AGGREGATE(19,6,E1:E6,1)", "1.75"},
        {"AGGREGATE(14,6,E1:E6)", "#VALUE!"},
        {"AGGREGATE(20,0,E1:E6)", "#VALUE!"},
        {"AGGREGATE(9,8,E1:E6)", "#VALUE!"},
    });
}

// Results are compared as text, so a fraction must match in its written form too, such as
// 3.33333333333333 for 10 / 3.
void FunctionsAggregatesTest::aggregates()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    SheetContext context;
    fill(context);
    // The fetched string named call hides the helper function of that name, so the function has to
    // be reached through its namespace.
    QCOMPARE(FunctionTesting::call(context, call), expected);
}

void FunctionsAggregatesTest::statistics_data()
{
    // MEDIAN(B1:B8) takes the middle of -3, 7.5, 10, 20, which is 8.75; given directly, "3" and
    // TRUE count, so 1, 1, 2, 3 gives 1.5. MODE breaks a tie by the value met first. A fractional
    // position is rounded up in LARGE (1.2 reads as 2) but cut off in QUARTILE (2.7 reads as 2).
    // PERCENTILE(E1:E6,0.3) lies at 1 + 5 * 0.3 = 2.5.
    addCases({
        {"MEDIAN(B1:B8)", "8.75"},
        {"MEDIAN(E1:E5)", "3"},
        {R"(MEDIAN(1,2,"3",TRUE))", "1.5"},
        {"MEDIAN(D1:D6)", "#NUM!"},
        {"MEDIAN(C1:C4)", "#N/A"},
        {"MODE(1,3,3,2,2)", "3"},
        {"MODE.SNGL(1,2,3)", "#N/A"},
        {"MODE(E1:E6,4)", "4"},
        {"LARGE(B1:B8,2)", "10"},
        {"LARGE(B1:B8,1.2)", "10"},
        {"LARGE(B1:B8,5)", "#NUM!"},
        {"LARGE(B1:B8,0)", "#NUM!"},
        {"SMALL(B1:B8,1)", "-3"},
        {R"(SMALL({3,1,2},"2"))", "2"},
        {"SMALL(C1:C4,1)", "#N/A"},
        {"RANK(7.5,B1:B8)", "3"},
        {"RANK(7.5,B1:B8,1)", "2"},
        {"RANK.EQ(2,{1,2,2,3})", "2"},
        {"RANK(4,B1:B8)", "#N/A"},
        {"STDEV(E1:E6)", "1.87082869338697"},
        {"STDEV.S(E1:E6)", "1.87082869338697"},
        {"STDEVP(E1:E6)", "1.70782512765993"},
        {"STDEV.P(E1:E6)", "1.70782512765993"},
        {"VAR(E1:E6)", "3.5"},
        {"VAR.S(E1:E6)", "3.5"},
        {"VARP(E1:E6)", "2.91666666666667"},
        {"VAR.P(E1:E6)", "2.91666666666667"},
        {"STDEV(5)", "#DIV/0!"},
        {"VARP(5)", "0"},
        {"VAR.P(D1:D6)", "#DIV/0!"},
        {R"(STDEV(1,"2",TRUE))", "0.577350269189626"},
        {"STDEV(C1:C4)", "#N/A"},
        {"PERCENTILE(E1:E6,0.3)", "2.5"},
        {"PERCENTILE.INC(E1:E6,1)", "6"},
        {"PERCENTILE(E1:E6,1.5)", "#NUM!"},
        {"PERCENTILE(D1:D6,0.5)", "#NUM!"},
        {"QUARTILE(E1:E6,1)", "2.25"},
        {"QUARTILE.INC(E1:E6,3)", "4.75"},
        {"QUARTILE(E1:E6,2.7)", "3.5"},
        {"QUARTILE(E1:E6,5)", "#NUM!"},
        {"QUARTILE(E1:E6,-1)", "#NUM!"},
    });
}

void FunctionsAggregatesTest::statistics()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    SheetContext context;
    fill(context);
    QCOMPARE(FunctionTesting::call(context, call), expected);
}

// Function numbers from 101 leave out the hidden rows, the plain ones keep them: over E1:E6 that
// is 21 - 2 - 3 = 16 against 21. With AGGREGATE over C1:C4, option 6 skips errors only and gives 1
// + 2 = 3, while options 3 and 7 also drop the hidden 2 in row 3 and give 1. F3 is both hidden and
// a subtotal, so options 1 and 5 agree here; the evaluator cases below tell them apart.
void FunctionsAggregatesTest::hiddenRows_data()
{
    // Rows 2 and 3 hidden: E2, E3 are 2 and 3; F3 holds a subtotal either way.
    addCases({
        {"SUBTOTAL(9,E1:E6)", "21"},
        {"SUBTOTAL(109,E1:E6)", "16"},
        {"SUBTOTAL(102,B1:B8)", "3"},
        {"SUBTOTAL(103,B1:B8)", "5"},
        {"SUBTOTAL(101,E1:E6)", "4"},
        {"SUBTOTAL(104,E1:E3)", "1"},
        {"SUBTOTAL(109,F1:F4)", "5"},
        {"SUBTOTAL(111,E1:E6)", "3.5"},
        {"SUBTOTAL(9,E1:E3,E5)", "11"},
        {"SUBTOTAL(109,E1:E3,E5)", "6"},
        {"AGGREGATE(9,5,E1:E6)", "16"},
        {"AGGREGATE(9,5,F1:F4)", "5"},
        {"AGGREGATE(9,1,F1:F4)", "5"},
        {"AGGREGATE(9,3,C1:C4)", "1"},
        {"AGGREGATE(9,7,C1:C4)", "1"},
        {"AGGREGATE(9,6,C1:C4)", "3"},
        {"SUM(E1:E6)", "21"},
    });
}

void FunctionsAggregatesTest::hiddenRows()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    SheetContext context;
    fill(context);
    // Hiding applies to whole rows, so the same two rows drop out of columns B, C, E and F alike.
    context.hiddenRows = {2, 3};
    QCOMPARE(FunctionTesting::call(context, call), expected);
}

// A condition that empty cells meet over whole columns counts them without reading a million cells.
void FunctionsAggregatesTest::emptyCellsAreCountedNotRead()
{
    SheetContext context;
    fill(context);
    // The counter is set to zero after the sheet is filled and not again between the calls, so the
    // limit at the end covers all four together.
    context.cellReads = 0;
    // Four cells of D hold a non-empty text, so 1048576 - 4 rows meet the first condition. The
    // second removes none of them: E3 is the only 3, and D3 is already out. The empty cells of E
    // do meet "<>3".
    QCOMPARE(call(context, R"(COUNTIFS(D:D,"",E:E,"<>3"))"), QStringLiteral("1048572"));
    // Rows 4, 7 and 8 meet both conditions, as B8 holds the empty text and counts as filled, but
    // only row 4 has a number in E.
    QCOMPARE(call(context, R"(SUMIFS(E:E,D:D,"",B:B,"<>"))"), QStringLiteral("4"));
    QCOMPARE(call(context, R"(SUMIFS(E:E,D:D,""))"), QStringLiteral("9"));
    // Three columns have 3145728 cells; 6 in B and 4 in C are not blank, B8 with its empty text
    // being counted as blank.
    QCOMPARE(call(context, "COUNTBLANK(A:C)"), QStringLiteral("3145718"));
    QVERIFY2(context.cellReads < 100, qPrintable(QString::number(context.cellReads)));
}

// Equality conditions repeated over the same cells of a sheet (COUNTIF(A:A,A2) filled down) read them once; texts
// that read as numbers match as those numbers, other criteria walk the cells; a change is counted afresh.
void FunctionsAggregatesTest::conditionsOfASheetAreIndexed()
{
    const int rows = 3000;
    Xlsx::Document document;
    document.addSheet();
    for (int row = 1; row <= rows; ++row) {
        document.write(row, 1, QStringLiteral("K%1").arg(row % 100)); // each key 30 times
        document.write(row, 2, row);
    }
    // Column C holds 123 in three spellings in rows 1 to 3. The numbers 5 to 100 below stay clear
    // of 123, so the counts of it come from those three cells alone.
    document.write(1, 3, QStringLiteral("00123"));
    document.write(2, 3, 123);
    document.write(3, 3, QStringLiteral("123"));
    document.write(4, 3, QStringLiteral("x"));
    for (int row = 5; row <= 100; ++row)
        document.write(row, 3, row);
    // One context serves the whole test, because the read counter and whatever is kept between
    // calls belong to repeated use of the same sheet.
    WorksheetContext context(document.currentWorksheet());
    const auto countif = [&](int column, const Value &criterion) {
        return textOf(context.call("COUNTIF", {context.columns(column, column), criterion}));
    };
    int lookups = 0;
    // The criterion is written with a small k against keys stored with a capital K, so each of the
    // 34 lookups also checks that case is ignored.
    for (int key = 0; key < 100; key += 3, ++lookups)
        QCOMPARE(countif(1, Value::text(QStringLiteral("k%1").arg(key))), QStringLiteral("30"));
    // K7 stands in rows 7, 107, up to 2907, and column 2 holds the row number: 30 * 7 + 100 * (0 +
    // 1 + ... + 29) = 43710.
    QCOMPARE(textOf(context.call("SUMIF", {context.columns(1, 1), Value::text(QStringLiteral("=K7")), context.columns(2, 2)})),
             QString::number(30 * 7 + 100 * (29 * 30 / 2)));
    // The second condition drops the ten rows 7 to 907 and leaves 1007 to 2907: 7 * 20 + 100 *
    // (435 - 45) = 39140.
    QCOMPARE(textOf(context.call("SUMIFS", {context.columns(2, 2), context.columns(1, 1), Value::text(QStringLiteral("K7")),
                                            context.columns(2, 2), Value::text(QStringLiteral(">1000"))})),
             QString::number(7 * 20 + 100 * (29 * 30 / 2 - 9 * 10 / 2)));
    // The limit is 2 * 3000 + 300 * 34 = 16200 reads, where walking the 3000 filled rows for each
    // of the 34 lookups would take 102000. It must be checked before the wildcard and "<>"
    // criteria below, which walk the cells and would add to the count.
    QVERIFY2(context.cellReads < 2 * rows + 300 * lookups, qPrintable(QString::number(context.cellReads)));
    QCOMPARE(countif(1, Value::text(QStringLiteral("K*"))), QString::number(rows));
    // The empty cells below the data differ from K1 too, so the count runs over the full column
    // height less the 30 matches.
    QCOMPARE(countif(1, Value::text(QStringLiteral("<>K1"))), QString::number(1048576 - 30));
    // "00123", "123" and 123 alike, as the criterion reads them.
    QCOMPARE(countif(3, Value::text(QStringLiteral("00123"))), QStringLiteral("3"));
    QCOMPARE(countif(3, Value::number(123)), QStringLiteral("3"));
    QCOMPARE(countif(3, Value::text(QStringLiteral("X"))), QStringLiteral("1"));
    QCOMPARE(countif(3, Value::number(50)), QStringLiteral("1"));

    // Row 10 held K10 until now. Both keys are counted again, because a stale result could show in
    // the key that gained a cell or in the one that lost it.
    document.write(10, 1, QStringLiteral("K7"));
    QCOMPARE(countif(1, Value::text(QStringLiteral("K7"))), QStringLiteral("31"));
    QCOMPARE(countif(1, Value::text(QStringLiteral("K10"))), QStringLiteral("29"));
}

// B7 works out to 21, so SUM(B1:B7) is 42 while SUBTOTAL(9,B1:B7) passes over B7 and stays at 21.
// AGGREGATE option 5 skips only hidden rows and gives 1 + 4 + 5 + 6 + 21 = 37; option 1 skips the
// subtotal as well and gives 16. In the AGGREGATE(15,6,...) case, dividing by FALSE makes errors
// of the first three elements, and the smallest one left is 4.
void FunctionsAggregatesTest::throughTheEvaluator_data()
{
    // B1:B6 1..6 with rows 2 and 3 hidden, B7 =SUBTOTAL(9,B1:B6), B8 ="" and B9 empty; no stored results.
    addCases({
        {"=SUBTOTAL(109,B1:B7)", "16"},
        {"=SUBTOTAL(9,B1:B7)", "21"},
        {"=SUM(B1:B7)", "42"},
        {"=AGGREGATE(9,5,B1:B7)", "37"},
        {"=AGGREGATE(9,1,B1:B7)", "16"},
        {"=COUNTA(B1:B9,NA())", "9"},
        {"=COUNTBLANK(B7:B9)", "2"},
        {"=COUNTIF(B1:B9,\"\")", "2"},
        {"=SUMPRODUCT((B1:B6>2)*B1:B6)", "18"},
        {"=AGGREGATE(15,6,B1:B6/(B1:B6>3),1)", "4"},
        {"=SUMIFS(B:B,B:B,\">=5\")", "32"},
        {"=MEDIAN(B1:B6)", "3.5"},
        {"=RANK(B4,B1:B6)", "3"},
    });
}

// Hidden rows, subtotal cells and formulas without stored results as the evaluator hands them to the functions.
void FunctionsAggregatesTest::throughTheEvaluator()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    Xlsx::Document document;
    document.addSheet(QStringLiteral("Data"));
    Xlsx::Worksheet *sheet = document.currentWorksheet();
    for (int row = 1; row <= 6; ++row)
        sheet->write(row, 2, row);
    // The empty QVariant leaves the formula without a result, so the expected values come out only
    // if B7 is computed while the tested formula is evaluated.
    sheet->writeFormula(7, 2, Xlsx::CellFormula("SUBTOTAL(9,B1:B6)"), Xlsx::Format(), QVariant());
    sheet->writeFormula(8, 2, Xlsx::CellFormula("\"\""), Xlsx::Format(), QVariant());
    // The first two arguments are the first and the last row to hide, so this covers rows 2 and 3.
    sheet->setRowHidden(2, 3, true);
    const QVariant value = Formula::evaluateFormula(call, sheet, 20, 5);
    QCOMPARE(value.toString(), expected);
}

// The tests need no application object, so the main function is made without one.
QTEST_APPLESS_MAIN(FunctionsAggregatesTest)
#include "tst_functions_aggregates.moc"
