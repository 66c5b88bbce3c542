// The logic, information and math functions as formulas in a workbook compute them: references handed back by
// IF and CHOOSE to the functions around them, empty cells handed back, array formulas met element by element, the
// matrix functions taking expressions as arrays, and a formula cell seen by ISFORMULA.
#include <formulaevaluator.h>
#include <xlsxcellformula.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QTest>

// Fills one sheet once, then checks formula results against it. The sheet is written cell by cell
// in initTestCase, which also probes the evaluator and can skip the whole run. After that formulas
// takes each row of formulas_data, evaluates its text without storing it in a cell, and compares
// by the type of the expected value. arrayFormulaOverBlocks instead stores array formulas in the
// same workbook and reads their cells back. Since the workbook is shared, a changed cell can shift
// the expected values of many rows.
class TestFunctionsLogicMathFormulas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formulas_data();
    void formulas();
    void arrayFormulaOverBlocks();

private:
    // A1:A4 10, 20, "00123", (empty); B1:B4 1, 2, TRUE, "text"; C1 =A1*2; D1:E2 {2,1;4,3}
    Xlsx::Document document;
    // Points into document, so it is usable only after initTestCase has set it and while document
    // lives.
    Xlsx::Worksheet *sheet = nullptr;
};

void TestFunctionsLogicMathFormulas::initTestCase()
{
    QVERIFY(document.addSheet(QStringLiteral("Sheet1")));
    sheet = document.currentWorksheet();
    QVERIFY(sheet);
    document.write(1, 1, 10);
    document.write(2, 1, 20);
    // Written as a string to keep its zeros: ABS has to turn it into 123, while ISNUMBER has to
    // reject it. Row 4 of this column is left unwritten for the empty cell cases.
    document.write(3, 1, QStringLiteral("00123"));
    document.write(1, 2, 1);
    document.write(2, 2, 2);
    document.write(3, 2, true);
    document.write(4, 2, QStringLiteral("text"));
    QVERIFY(document.writeFormula(1, 3, Xlsx::CellFormula(QStringLiteral("A1*2"))));
    document.write(1, 4, 2);
    document.write(1, 5, 1);
    document.write(2, 4, 4);
    document.write(2, 5, 3);
    // Until the evaluator that calls the function families is in, it knows none of these.
    bool unknown = false;
    Formula::evaluateFormula(QStringLiteral("TYPE(TRUE)"), sheet, 10, 10, 0, &unknown);
    if (unknown)
        QSKIP("the evaluator does not call the function families yet");
}

void TestFunctionsLogicMathFormulas::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("SUM of CHOOSE") << "SUM(CHOOSE(2,A1:A2,B1:B2))" << QVariant(3.0);
    QTest::newRow("SUM of IF") << "SUM(IF(\"tRue\",A1:A2,B1:B2))" << QVariant(30.0);
    QTest::newRow("ROWS of CHOOSE") << "ROWS(CHOOSE(1,A1:A4))" << QVariant(4.0);
    QTest::newRow("IF empty cell") << "IF(TRUE,A4)" << QVariant(0.0);
    QTest::newRow("IF empty cell joined") << "IF(TRUE,A4)&\"|\"" << QVariant(QStringLiteral("|"));
    QTest::newRow("IFERROR empty cell") << "IFERROR(A4,\"x\")" << QVariant(0.0);
    // The trailing comma matters: a third argument that is present but blank gives 0, not FALSE.
    QTest::newRow("IF left out") << "IF(FALSE,1,)" << QVariant(0.0);
    // Text in a cell referred to alone is an error, but in the next row the same cell is passed
    // over because the block also holds logical and numeric values.
    QTest::newRow("AND text cell") << "AND(B4)" << QVariant(QStringLiteral("#VALUE!"));
    QTest::newRow("AND block") << "AND(B1:B4)" << QVariant(true);
    QTest::newRow("OR text given") << "OR(FALSE,\"x\")" << QVariant(QStringLiteral("#VALUE!"));
    QTest::newRow("IFNA") << "_xlfn.IFNA(NA(),\"none\")" << QVariant(QStringLiteral("none"));
    QTest::newRow("TYPE TRUE") << "TYPE(TRUE)" << QVariant(4.0);
    QTest::newRow("TYPE block") << "TYPE(A1:A2)" << QVariant(64.0);
    QTest::newRow("ISREF") << "ISREF(CHOOSE(1,A1))" << QVariant(true);
    QTest::newRow("ISFORMULA") << "_xlfn.ISFORMULA(C1)" << QVariant(true);
    QTest::newRow("ISFORMULA value") << "_xlfn.ISFORMULA(A1)" << QVariant(false);
    // The nearest double to 2.675 lies slightly below it, so rounding the binary value directly
    // would give 2.67.
    QTest::newRow("ROUND as written") << "ROUND(2.675,2)" << QVariant(2.68);
    QTest::newRow("ABS text ID") << "ABS(A3)" << QVariant(123.0);
    QTest::newRow("SQRT negative") << "SQRT(-1)" << QVariant(QStringLiteral("#NUM!"));
    QTest::newRow("MOD divisor sign") << "MOD(-3,2)" << QVariant(1.0);
    // Doubling gives {4,2;8,6}, and 4*6-2*8 is 8.
    QTest::newRow("MDETERM expression") << "MDETERM(D1:E2*2)" << QVariant(8.0);
    QTest::newRow("SUM of MMULT") << "SUM(MMULT(D1:E2,{1;1}))" << QVariant(10.0);
    // The determinant is 2, so the inverse is {1.5,-0.5;-2,1}.
    QTest::newRow("INDEX of MINVERSE") << "INDEX(MINVERSE(D1:E2),2,1)" << QVariant(-2.0);
    // CHOOSE with {1,2} builds {1,10;2,20}, putting column B before column A; key 2 is found in
    // the second row.
    QTest::newRow("lookup to the left")
        << "VLOOKUP(2,CHOOSE({1,2},B1:B2,A1:A2),2,0)" << QVariant(20.0);
}

void TestFunctionsLogicMathFormulas::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, expected);
    // Starts as true, so the check below passes only if the evaluator clears it.
    bool unknown = true;
    const QVariant value = Formula::evaluateFormula(formula, sheet, 10, 10, 0, &unknown);
    QVERIFY2(!unknown, qPrintable(formula));
    if (expected.userType() == QMetaType::Double) {
        QVERIFY2(value.userType() != QMetaType::QString && value.userType() != QMetaType::Bool,
                 qPrintable(value.toString()));
        // With an expected 0 this relative comparison accepts only an exact 0.
        QVERIFY2(qFuzzyCompare(value.toDouble(), expected.toDouble()), qPrintable(value.toString()));
    } else {
        QCOMPARE(value, expected);
    }
}

void TestFunctionsLogicMathFormulas::arrayFormulaOverBlocks()
{
    // {=IF(A1:A2>15,"big",B1:B2)} over G1:G2, and {=SUM(IF(ISNUMBER(A1:A4),A1:A4))} in one cell.
    QVERIFY(document.writeFormula(1, 7, Xlsx::CellFormula(QStringLiteral("IF(A1:A2>15,\"big\",B1:B2)"),
                                                          Xlsx::CellRange(1, 7, 2, 7), Xlsx::CellFormula::ArrayType)));
    QVERIFY(document.writeFormula(1, 8, Xlsx::CellFormula(QStringLiteral("SUM(IF(ISNUMBER(A1:A4),A1:A4))"),
                                                          Xlsx::CellRange(1, 8, 1, 8), Xlsx::CellFormula::ArrayType)));
    QCOMPARE(Formula::cellValue(sheet, 1, 7), QVariant(1.0));
    // A2 is 20, above 15, so the second element is the text; A1 is 10 and falls through to B1.
    QCOMPARE(Formula::cellValue(sheet, 2, 7), QVariant(QStringLiteral("big")));
    QCOMPARE(Formula::cellValue(sheet, 1, 8), QVariant(30.0));
}

QTEST_GUILESS_MAIN(TestFunctionsLogicMathFormulas)
#include "tst_functions_logicmath_formulas.moc"
