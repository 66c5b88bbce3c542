// The logic and information functions called straight from their tables over a small sheet: coercion of
// conditions, texts in cells against texts given directly, errors, references handed back, arrays met element by
// element.
#include "fakecontext.h"

using namespace Formula;
using namespace values;

namespace {

// The sheet every case reads:
//   A: TRUE, "text", (empty), 1, FALSE        B: 10, 20, 30        C: "a", "b", "c"
//   D: #DIV/0!, "TRUE", 0, #N/A               E1: ""
void fillSheet(FakeContext &context)
{
    // A3 is left out on purpose of being an empty cell, while E1 holds a text of no characters;
    // the cases below rely on the two behaving differently.
    const QVector<QPair<const char *, Value>> cells = {
        {"A1", b(true)}, {"A2", t("text")}, {"A4", n(1)}, {"A5", b(false)},
        {"B1", n(10)}, {"B2", n(20)}, {"B3", n(30)},
        {"C1", t("a")}, {"C2", t("b")}, {"C3", t("c")},
        {"D1", e(ErrorCode::Div0)}, {"D2", t("TRUE")}, {"D3", n(0)}, {"D4", e(ErrorCode::NA)},
        {"E1", t("")},
    };
    for (const auto &cell : cells) {
        const Area a = area(cell.first);
        context.cells.insert({a.firstRow, a.firstColumn}, cell.second);
    }
}

} // namespace

// Checks the logic and information functions against one small sheet, calling them by name through
// a shared FakeContext. init() rebuilds that context and refills the sheet before every test and
// every data row, so a test may change the context freely. Plain results are compared in the table
// behind scalars(); the remaining tests cover results that are references or arrays, and the
// settings that decide how a block is read.
class TestFunctionsLogic : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Without the fresh context,
    // the row and array mode set in blockConditionInArrayFormula() would reach the tests after it,
    // and typeOfReferences() would no longer run in the default mode.
    void init()
    {
        context = FakeContext();
        fillSheet(context);
    }

    void scalars_data();
    void scalars();
    void referencesComeBack();
    void arraysElementByElement();
    void blockConditionInArrayFormula();
    void typeOfReferences();

private:
    FakeContext context;
};

void TestFunctionsLogic::scalars_data()
{
    // scalars() fetches these columns by name, and each row must stream its values in this order.
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<Value>("expected");

    // Shorthand for the expected errors; value is the #VALUE! error, not a general value.
    const Value div0 = e(ErrorCode::Div0), na = e(ErrorCode::NA), value = e(ErrorCode::Value);
    // IF: the condition as a logical value; a text TRUE/FALSE in any case counts, other texts do not.
    QTest::newRow("IF number") << QByteArray("IF") << Arguments{n(2), t("y"), t("n")} << t("y");
    QTest::newRow("IF zero") << QByteArray("IF") << Arguments{n(0), t("y"), t("n")} << t("n");
    QTest::newRow("IF text tRue") << QByteArray("IF") << Arguments{t("tRue"), n(1), n(2)} << n(1);
    QTest::newRow("IF text false") << QByteArray("IF") << Arguments{t("FALSE"), n(1), n(2)} << n(2);
    QTest::newRow("IF other text") << QByteArray("IF") << Arguments{t("yes"), n(1), n(2)} << value;
    QTest::newRow("IF empty cell") << QByteArray("IF") << Arguments{ref("A3"), n(1), n(2)} << n(2);
    QTest::newRow("IF error condition") << QByteArray("IF") << Arguments{ref("D1"), n(1), n(2)} << div0;
    // An error in the branch not taken must not surface, whereas an error in the condition, one
    // row up, is the result.
    QTest::newRow("IF error in branch not taken") << QByteArray("IF") << Arguments{b(true), n(1), div0} << n(1);
    // A missing else gives FALSE, but a branch that is present and left blank, as in the next two
    // rows, gives 0. The number of arguments tells the two apart.
    QTest::newRow("IF no else") << QByteArray("IF") << Arguments{b(false), n(1)} << b(false);
    QTest::newRow("IF branch left out") << QByteArray("IF") << Arguments{b(true), blank(), n(2)} << n(0);
    QTest::newRow("IF else left out") << QByteArray("IF") << Arguments{b(false), n(1), blank()} << n(0);

    // Conditions and results alternate: FALSE passes over 1, then 3 counts as true and gives 2, so
    // the later TRUE is not reached.
    QTest::newRow("IFS first true") << QByteArray("IFS") << Arguments{b(false), n(1), n(3), n(2), b(true), n(3)} << n(2);
    // There is no implied else: when no condition holds the result is #N/A, unlike the FALSE of a
    // two-argument IF.
    QTest::newRow("IFS none") << QByteArray("IFS") << Arguments{b(false), n(1), n(0), n(2)} << na;
    QTest::newRow("IFS error before") << QByteArray("IFS") << Arguments{div0, n(1), b(true), n(2)} << div0;
    QTest::newRow("IFS text condition") << QByteArray("IFS") << Arguments{t("x"), n(1)} << value;

    QTest::newRow("IFERROR error") << QByteArray("IFERROR") << Arguments{div0, t("alt")} << t("alt");
    QTest::newRow("IFERROR value") << QByteArray("IFERROR") << Arguments{n(5), t("alt")} << n(5);
    // An empty cell is no error, so it comes back still blank rather than as the alternative text.
    QTest::newRow("IFERROR empty cell") << QByteArray("IFERROR") << Arguments{ref("A3"), t("alt")} << blank();
    QTest::newRow("IFNA na") << QByteArray("IFNA") << Arguments{ref("D4"), n(0)} << n(0);
    // IFNA replaces #N/A alone; any other error passes through.
    QTest::newRow("IFNA other error") << QByteArray("IFNA") << Arguments{div0, n(0)} << div0;

    // AND, OR, XOR: texts and empty cells in a block are passed over, texts given directly are not.
    QTest::newRow("AND block with text") << QByteArray("AND") << Arguments{ref("A1:A4")} << b(true);
    // A5 adds the FALSE that A1:A4 lacks; the text in A2 and the empty A3 have no say in either
    // row.
    QTest::newRow("AND block with FALSE") << QByteArray("AND") << Arguments{ref("A1:A5")} << b(false);
    // When passing over texts and blanks leaves nothing to judge, the result is #VALUE! rather
    // than TRUE or FALSE.
    QTest::newRow("AND text cell only") << QByteArray("AND") << Arguments{ref("A2")} << value;
    QTest::newRow("AND texts and blanks only") << QByteArray("AND") << Arguments{ref("C1:C3"), ref("A3")} << value;
    // The text TRUE is passed over when it stands in a cell, leaving nothing to judge, but the
    // same word given directly two rows down is converted and counts.
    QTest::newRow("AND TRUE text in a cell") << QByteArray("AND") << Arguments{ref("D2")} << value;
    QTest::newRow("AND text given") << QByteArray("AND") << Arguments{b(true), t("abc")} << value;
    QTest::newRow("AND TRUE text given") << QByteArray("AND") << Arguments{b(true), t("true")} << b(true);
    // The leading FALSE already settles the answer, yet the error in D1 still wins, so evaluation
    // must not stop at the first FALSE.
    QTest::newRow("AND error in block") << QByteArray("AND") << Arguments{b(false), ref("D1:D3")} << div0;
    // Texts inside an array are treated like texts in cells, not like texts given directly: "x" is
    // skipped, and TRUE and 2 remain.
    QTest::newRow("AND array texts passed over")
        << QByteArray("AND") << Arguments{array(1, 3, {b(true), t("x"), n(2)})} << b(true);
    QTest::newRow("AND numbers") << QByteArray("AND") << Arguments{n(1), n(-2)} << b(true);
    QTest::newRow("OR block") << QByteArray("OR") << Arguments{ref("A2:A5")} << b(true);
    QTest::newRow("OR all false") << QByteArray("OR") << Arguments{ref("A5"), ref("D3"), b(false)} << b(false);
    QTest::newRow("OR text cell only") << QByteArray("OR") << Arguments{ref("C1:C3")} << value;
    QTest::newRow("OR text given") << QByteArray("OR") << Arguments{t("abc")} << value;
    // A text of no characters is still a text, so it is passed over and nothing is left to judge.
    QTest::newRow("OR empty text cell") << QByteArray("OR") << Arguments{ref("E1")} << value;
    // XOR counts the true values: the direct TRUE, then TRUE and 1 from the block, make three, an
    // odd number. The FALSE in A5 and the final 0 add nothing.
    QTest::newRow("XOR odd") << QByteArray("XOR") << Arguments{b(true), ref("A1:A5"), n(0)} << b(true);
    QTest::newRow("XOR even") << QByteArray("XOR") << Arguments{b(true), b(true)} << b(false);
    QTest::newRow("NOT number") << QByteArray("NOT") << Arguments{n(0)} << b(true);
    QTest::newRow("NOT empty") << QByteArray("NOT") << Arguments{ref("A3")} << b(true);
    QTest::newRow("NOT text") << QByteArray("NOT") << Arguments{t("x")} << value;
    QTest::newRow("NOT error") << QByteArray("NOT") << Arguments{na} << na;
    QTest::newRow("TRUE") << QByteArray("TRUE") << Arguments{} << b(true);
    QTest::newRow("FALSE") << QByteArray("FALSE") << Arguments{} << b(false);

    QTest::newRow("CHOOSE") << QByteArray("CHOOSE") << Arguments{n(2), t("a"), t("b")} << t("b");
    // The index is cut, not rounded: 2.9 picks the second choice, where rounding would ask for a
    // third and give #VALUE!.
    QTest::newRow("CHOOSE truncates") << QByteArray("CHOOSE") << Arguments{n(2.9), t("a"), t("b")} << t("b");
    QTest::newRow("CHOOSE text index") << QByteArray("CHOOSE") << Arguments{t("1"), t("a"), t("b")} << t("a");
    QTest::newRow("CHOOSE zero") << QByteArray("CHOOSE") << Arguments{n(0), t("a"), t("b")} << value;
    QTest::newRow("CHOOSE past the end") << QByteArray("CHOOSE") << Arguments{n(3), t("a"), t("b")} << value;
    // A choice that is left blank yields 0, as a blank branch of IF does.
    QTest::newRow("CHOOSE left out") << QByteArray("CHOOSE") << Arguments{n(1), blank(), t("b")} << n(0);
    QTest::newRow("CHOOSE error index") << QByteArray("CHOOSE") << Arguments{div0, t("a")} << div0;

    QTest::newRow("SWITCH match") << QByteArray("SWITCH") << Arguments{n(2), n(1), t("one"), n(2), t("two")} << t("two");
    // Texts match without regard to case, so "B" finds "b".
    QTest::newRow("SWITCH text any case") << QByteArray("SWITCH") << Arguments{t("B"), t("a"), n(1), t("b"), n(2)} << n(2);
    // After the value to match, arguments are taken in pairs; a single one left over at the end is
    // the default. Without it, as in the next row, no match gives #N/A.
    QTest::newRow("SWITCH default") << QByteArray("SWITCH") << Arguments{n(9), n(1), t("one"), t("other")} << t("other");
    QTest::newRow("SWITCH none") << QByteArray("SWITCH") << Arguments{n(9), n(1), t("one")} << na;
    // A number and a text that looks like it do not match, so 1 passes "1" by and takes the
    // default.
    QTest::newRow("SWITCH number is no text") << QByteArray("SWITCH") << Arguments{n(1), t("1"), t("text"), t("none")} << t("none");
    QTest::newRow("SWITCH error") << QByteArray("SWITCH") << Arguments{div0, n(1), t("one")} << div0;

    // Information: what each kind of value is.
    QTest::newRow("ISBLANK empty") << QByteArray("ISBLANK") << Arguments{ref("A3")} << b(true);
    QTest::newRow("ISBLANK empty text") << QByteArray("ISBLANK") << Arguments{ref("E1")} << b(false);
    QTest::newRow("ISERROR na") << QByteArray("ISERROR") << Arguments{na} << b(true);
    QTest::newRow("ISERROR number") << QByteArray("ISERROR") << Arguments{n(1)} << b(false);
    // ISERR leaves #N/A out, while ISERROR includes it.
    QTest::newRow("ISERR na") << QByteArray("ISERR") << Arguments{na} << b(false);
    QTest::newRow("ISERR div0") << QByteArray("ISERR") << Arguments{ref("D1")} << b(true);
    QTest::newRow("ISNA na") << QByteArray("ISNA") << Arguments{ref("D4")} << b(true);
    QTest::newRow("ISNA div0") << QByteArray("ISNA") << Arguments{div0} << b(false);
    QTest::newRow("ISNUMBER number") << QByteArray("ISNUMBER") << Arguments{ref("B1")} << b(true);
    // No conversion takes place before the type is judged: the text "12" is not a number here, and
    // neither is TRUE.
    QTest::newRow("ISNUMBER numeric text") << QByteArray("ISNUMBER") << Arguments{t("12")} << b(false);
    QTest::newRow("ISNUMBER logical") << QByteArray("ISNUMBER") << Arguments{b(true)} << b(false);
    QTest::newRow("ISTEXT empty text") << QByteArray("ISTEXT") << Arguments{ref("E1")} << b(true);
    QTest::newRow("ISTEXT empty") << QByteArray("ISTEXT") << Arguments{ref("A3")} << b(false);
    QTest::newRow("ISLOGICAL") << QByteArray("ISLOGICAL") << Arguments{ref("A5")} << b(true);
    QTest::newRow("ISLOGICAL text TRUE") << QByteArray("ISLOGICAL") << Arguments{ref("D2")} << b(false);
    // Anything that is not a text counts, including an empty cell and, in the next row, an error,
    // which is answered with TRUE instead of being passed on.
    QTest::newRow("ISNONTEXT empty") << QByteArray("ISNONTEXT") << Arguments{ref("A3")} << b(true);
    QTest::newRow("ISNONTEXT error") << QByteArray("ISNONTEXT") << Arguments{na} << b(true);
    QTest::newRow("ISNONTEXT text") << QByteArray("ISNONTEXT") << Arguments{t("")} << b(false);
    // The fraction is cut towards zero: -2.5 becomes -2, which is even. Rounding down would give
    // -3 and the opposite answer; likewise -3.9 in the ISODD row is -3, not -4.
    QTest::newRow("ISEVEN") << QByteArray("ISEVEN") << Arguments{n(-2.5)} << b(true);
    QTest::newRow("ISEVEN empty") << QByteArray("ISEVEN") << Arguments{ref("A3")} << b(true);
    // Unlike ISNUMBER, this converts a numeric text, so "3" is judged as 3. A logical value, two
    // rows down, is refused with #VALUE! instead of being taken as 1.
    QTest::newRow("ISEVEN numeric text") << QByteArray("ISEVEN") << Arguments{t("3")} << b(false);
    QTest::newRow("ISEVEN text") << QByteArray("ISEVEN") << Arguments{t("x")} << value;
    QTest::newRow("ISEVEN logical") << QByteArray("ISEVEN") << Arguments{b(true)} << value;
    QTest::newRow("ISODD") << QByteArray("ISODD") << Arguments{n(-3.9)} << b(true);
    QTest::newRow("ISODD error") << QByteArray("ISODD") << Arguments{div0} << div0;
    QTest::newRow("ISREF reference") << QByteArray("ISREF") << Arguments{ref("A1:B2")} << b(true);
    QTest::newRow("ISREF value") << QByteArray("ISREF") << Arguments{n(1)} << b(false);
    QTest::newRow("NA") << QByteArray("NA") << Arguments{} << na;
    QTest::newRow("TYPE number") << QByteArray("TYPE") << Arguments{n(1)} << n(1);
    // An empty cell has the type of a number, 1, not a code of its own.
    QTest::newRow("TYPE empty") << QByteArray("TYPE") << Arguments{ref("A3")} << n(1);
    QTest::newRow("TYPE text") << QByteArray("TYPE") << Arguments{ref("C1")} << n(2);
    QTest::newRow("TYPE logical") << QByteArray("TYPE") << Arguments{b(true)} << n(4);
    // The error is described by its code instead of being passed on as the result.
    QTest::newRow("TYPE error") << QByteArray("TYPE") << Arguments{ref("D1")} << n(16);
    QTest::newRow("TYPE array") << QByteArray("TYPE") << Arguments{array(1, 2, {n(1), n(2)})} << n(64);
    QTest::newRow("N number") << QByteArray("N") << Arguments{n(7)} << n(7);
    QTest::newRow("N TRUE") << QByteArray("N") << Arguments{ref("A1")} << n(1);
    // A text gives 0 even when it reads as a number; nothing is parsed. An error, by contrast, is
    // passed on.
    QTest::newRow("N text") << QByteArray("N") << Arguments{t("12")} << n(0);
    QTest::newRow("N error") << QByteArray("N") << Arguments{na} << na;
}

void TestFunctionsLogic::scalars()
{
    QFETCH(QByteArray, function);
    QFETCH(Arguments, arguments);
    QFETCH(Value, expected);
    COMPARE_VALUE(context.call(function.constData(), arguments), expected);
}

// The expected values are references, so a function that read the cells and returned their
// contents would fail here even if the contents were right.
void TestFunctionsLogic::referencesComeBack()
{
    // =SUM(CHOOSE(2,A1:A2,B1:B2)) and =SUM(IF(x,B1:B3,...)) sum the block chosen: it comes back as a reference.
    COMPARE_VALUE(context.call("CHOOSE", {n(2), ref("A1:A2"), ref("B1:B2")}), ref("B1:B2"));
    // The condition is a text given directly, so it also shows that converting the condition does
    // not affect how the chosen branch is returned.
    COMPARE_VALUE(context.call("IF", {t("true"), ref("B1:B3"), n(0)}), ref("B1:B3"));
    COMPARE_VALUE(context.call("IF", {b(false), n(0), ref("C2")}), ref("C2"));
    COMPARE_VALUE(context.call("IFS", {b(false), n(0), b(true), ref("C1:C3")}), ref("C1:C3"));
    COMPARE_VALUE(context.call("SWITCH", {n(1), n(1), ref("B1:B2")}), ref("B1:B2"));
}

void TestFunctionsLogic::arraysElementByElement()
{
    // A condition array picks each element from its branch; a branch of one row repeats over the rows, and past
    // a branch's size there is nothing to pick (#N/A).
    COMPARE_VALUE(context.call("IF", {array(3, 1, {n(1), n(0), t("TRUE")}), t("y"), ref("B1:B3")}),
                  array(3, 1, {t("y"), n(20), t("y")}));
    // All three conditions are false, so rows 1 and 2 take 10 and 20 from B1:B2, and row 3 has no
    // counterpart there and becomes #N/A.
    COMPARE_VALUE(context.call("IF", {array(3, 1, {n(0), n(0), n(0)}), n(1), ref("B1:B2")}),
                  array(3, 1, {n(10), n(20), e(ErrorCode::NA)}));
    // A row of conditions and columns of branches stretch to a common 2 by 2 result: column 1 is
    // true and reads B1:B2, column 2 is false and reads C1:C2. The expected array lists its
    // elements row by row.
    COMPARE_VALUE(context.call("IF", {array(1, 2, {b(true), b(false)}), ref("B1:B2"), ref("C1:C2")}),
                  array(2, 2, {n(10), t("a"), n(20), t("b")}));
    // A block reaching past the data (a whole column) counts as far as the sheet's data goes (row 5).
    COMPARE_VALUE(context.call("IF", {array(2, 1, {n(1), n(0)}), t("y"), ref("B1:B1000")}),
                  array(5, 1, {t("y"), n(20), e(ErrorCode::NA), e(ErrorCode::NA), e(ErrorCode::NA)}));
    // The lookup to the left: =VLOOKUP(x,CHOOSE({1,2},C1:C3,B1:B3),2,0) builds a table of two columns.
    COMPARE_VALUE(context.call("CHOOSE", {array(1, 2, {n(1), n(2)}), ref("C1:C3"), ref("B1:B3")}),
                  array(3, 2, {t("a"), n(10), t("b"), n(20), t("c"), n(30)}));
    // Each element runs through the pairs for itself: the first fails its own condition and falls
    // to the TRUE that follows, giving 2, while the second is satisfied at once and gives 1.
    COMPARE_VALUE(context.call("IFS", {array(1, 2, {b(false), b(true)}), n(1), b(true), n(2)}),
                  array(1, 2, {n(2), n(1)}));
    // Element 3 matches neither case and there is no default, so #N/A appears in that place alone
    // and the other two results stand.
    COMPARE_VALUE(context.call("SWITCH", {array(1, 3, {n(1), n(2), n(3)}), n(1), t("one"), n(2), t("two")}),
                  array(1, 3, {t("one"), t("two"), e(ErrorCode::NA)}));
}

void TestFunctionsLogic::blockConditionInArrayFormula()
{
    // A block as a condition is met cell by cell in an array formula, and cut to the formula's row elsewhere.
    context.atRow = 2;
    // The formula stands in row 2, which A4:A5 does not cross, so there is no cell to take and the
    // result is #VALUE!. B1:B3 does cross it, and its 20 in B2 counts as true.
    COMPARE_VALUE(context.call("IF", {ref("A4:A5"), t("y"), t("n")}), e(ErrorCode::Value));
    COMPARE_VALUE(context.call("IF", {ref("B1:B3"), t("y"), t("n")}), t("y"));
    // From here the formula's row no longer cuts the block: the A4:A5 that failed above now gives
    // one result for each cell, "y" for the 1 and "n" for FALSE.
    context.array = true;
    COMPARE_VALUE(context.call("IF", {ref("A4:A5"), t("y"), t("n")}), array(2, 1, {t("y"), t("n")}));
    // A reference to one cell remains a single value in array mode, so the result is a plain text
    // and not an array of one element.
    COMPARE_VALUE(context.call("CHOOSE", {ref("A4"), t("y"), t("n")}), t("y"));
}

void TestFunctionsLogic::typeOfReferences()
{
    // A block of several cells reports 64, the code for an array, even outside array mode, while
    // the single cells in scalars_data() report the type of their content.
    COMPARE_VALUE(context.call("TYPE", {ref("B1:B3")}), n(64));
}

QTEST_APPLESS_MAIN(TestFunctionsLogic)
#include "tst_functions_logic.moc"
