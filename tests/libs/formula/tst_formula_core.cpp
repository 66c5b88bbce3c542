// The evaluator's machinery: what parses, operators and arrays, references of every form (3-D, tables, names,
// other workbooks), long chains and circular references, and which stored results stand.
#include "engine.h"
#include "formulaevaluator.h"
#include "parser.h"

#include <xlsxcellformula.h>
#include <xlsxdocument.h>
#include <xlsxformulasources.h>
#include <xlsxlines.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QtTest>

#include "testsupport.h"

using namespace Formula;

namespace {

// The cast gives null when the name leads to no sheet or to a sheet that is not a worksheet.
// Callers use the pointer without checking it, so a name passed here has to exist in the document.
Xlsx::Worksheet *sheetOf(Xlsx::Document &doc, const QString &name)
{
    return dynamic_cast<Xlsx::Worksheet *>(doc.sheet(name));
}

// A formula without a stored result, as openpyxl and scripts write them.
void formula(Xlsx::Worksheet *sheet, int row, int column, const QString &text, const QVariant &stored = QVariant())
{
    // The text goes in without its leading "=", and an invalid QVariant means that no result is
    // stored. QVERIFY inside a helper returns from the helper only: a failed write is recorded as
    // a test failure, but the calling test runs on with the cell missing.
    QVERIFY(sheet->writeFormula(row, column, Xlsx::CellFormula(text), Xlsx::Format(), stored));
}

} // namespace

// Qt Test finds the tests as private slots through the meta-object, so a new test has to be
// declared as a slot here. A slot ending in _data fills a table, and the slot of the same name
// runs once per row of it. Tests build or load their documents themselves, so no evaluator state
// passes from one workbook to another through this class, which has no fields.
class FormulaCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void operators_data();
    void operators();
    void arrayFormulas();
    void spilledBlocks_data();
    void spilledBlocks();
    void threeDimensional();
    void definedNames();
    void tables();
    void referencesOverArrays_data();
    void referencesOverArrays();
    void wholeColumnsKeepOneLength_data();
    void wholeColumnsKeepOneLength();
    void externalLink();
    void longChain();
    void circular();
    void keptResults();
    void changesCaughtUp_data();
    void changesCaughtUp();
    void longColumnsReadAgainAfterChange_data();
    void longColumnsReadAgainAfterChange();
    void readsThroughEvaluateFormula();
    void branchesNotTaken_data();
    void branchesNotTaken();
    void sharedCompiledForm();
    void moves_data();
    void moves();
};

void FormulaCoreTest::parses_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("valid");
    // These only have to parse; nothing is looked up. An unknown function, a missing table or an
    // omitted argument, as in NOSUCHFUNCTION(1,,2), is therefore valid here and turns into an
    // error value only when evaluated. The space in "=A1:B2 B1:C3" is the intersection operator,
    // while the spaces in "= 1 + 2 " mean nothing.
    const QStringList good = {
        "=1+2*3", "=-2^2", "=50%", "=\"a\"\"b\"&TRUE", "=TRUE()", "=FALSE()", "=#N/A", "={1,2;3,4}", "={-1,\"x\";TRUE,#DIV/0!}",
        "=$A$1+A1", "=A1:B2", "=A:A", "=$B:$D", "=1:3", "='My sheet'!A1", "=Sheet1!A1:B2", "=Sheet1:Sheet3!A1",
        "='Jan:Mar'!B2:B4", "=[1]Sheet1!A1", "='[1]My sheet'!A1:B2", "=[1]!Rate", "=MyName*2", "=Sheet1!Local",
        "=Table1[Col]", "=Table1[[#This Row],[Col]]", "=Table1[#Totals]", "=Table1[[#Headers],[A]:[B]]",
        "=Table1[#All]", "=[@Col]", "=[@[Col name]]", "=Table1[]", "=_xlfn.XLOOKUP(1,A1:A3,B1:B3)",
        "=_xlfn._xlws.SORT(A1:A3)", "=NOSUCHFUNCTION(1,,2)", "=(A1:B2,D4)", "=A1:B2 B1:C3", "=A1:INDEX(B1:B9,2)",
        "=IF(A1,B1:B2,C1:C2)", "= 1 + 2 ", "=1<=2", "=1<>2", "=A1>=B1", "=LOG10(100)", "=Sheet1!#REF!",
        "=1.5E+3", "=.5", "=@A1:A3", "=+A1", "=\"\"",
    };
    // The formula text doubles as the row's name, so a failure shows which formula was refused.
    for (const QString &f : good)
        QTest::newRow(qPrintable(f)) << f << true;
    // Rows start at 1, so A0 is no cell, and XFE is one past the last column, XFD. An array
    // constant needs rows of equal length and takes no references. "=1 2" fails because a space
    // can intersect references but not numbers.
    const QStringList bad = {"=", "=1+", "=(1", "=1)", "=A0", "=XFE1", "=\"abc", "={1,2;3}", "={A1}", "='sheet!A1",
                             "=SUM(1", "=1 2", "=Table1[[#Bogus]]", "=A1::B2", "=$", "=A1!",
                             // cut short after an operator inside and after an argument list
                             "=E(,C,0,C,0=C,0)=", "=SUM(1,2)*", "=IF(A1,1,)<", "=A1&"};
    for (const QString &f : bad)
        QTest::newRow(qPrintable(f)) << f << false;
}

void FormulaCoreTest::parses()
{
    QFETCH(QString, formula);
    QFETCH(bool, valid);
    // Only the text is passed, without a sheet or position, so validity cannot depend on what a
    // workbook holds.
    QCOMPARE(isValidFormula(formula), valid);
}

void FormulaCoreTest::operators_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("precedence") << "=1+2*3" << QVariant(7.0);
    // The sign binds tighter than the power: (-2)^2 is 4, not -(2^2) = -4.
    QTest::newRow("negation before power") << "=-2^2" << QVariant(4.0);
    QTest::newRow("percent") << "=50%*4" << QVariant(2.0);
    QTest::newRow("concat number") << "=1&\"x\"" << QVariant("1x");
    QTest::newRow("concat logical") << "=TRUE&\"\"" << QVariant("TRUE");
    // Arithmetic converts text that reads as a number, giving 3*2 = 6; the next row has text that
    // does not convert and becomes #VALUE!.
    QTest::newRow("text as number") << "=\"3\"*2" << QVariant(6.0);
    QTest::newRow("text no number") << "=\"a\"*2" << QVariant("#VALUE!");
    QTest::newRow("division by zero") << "=1/0" << QVariant("#DIV/0!");
    QTest::newRow("zero power zero") << "=0^0" << QVariant("#NUM!");
    // Comparison, unlike arithmetic, converts nothing: the text "1" and the number 1 are of
    // different types and so never equal.
    QTest::newRow("compare text number") << "=\"1\"=1" << QVariant(false);
    QTest::newRow("compare case") << "=\"ABC\"=\"abc\"" << QVariant(true);
    // Between types the order is fixed, text ranking above any number, so the size of the number
    // does not matter.
    QTest::newRow("text above numbers") << "=\"a\">99999" << QVariant(true);
    // Both operands are errors; the left one is the result.
    QTest::newRow("error first") << "=#N/A+1/0" << QVariant("#N/A");
    // Nothing is written to Z99. A blank read as a value gives 0, yet it also equals the empty
    // text, as the next row checks.
    QTest::newRow("blank cell") << "=Z99" << QVariant(0.0);
    QTest::newRow("blank equals empty text") << "=Z99=\"\"" << QVariant(true);
    QTest::newRow("cell values") << "=A1*B1" << QVariant(6.0);
    // The formula is computed as if it stood in E2, so the column C1:C3 is reduced to its cell in
    // row 2: 20*1.
    QTest::newRow("implicit intersection") << "=C1:C3*1" << QVariant(20.0);
    // A1:B1 lies in a row, so the formula's column decides. E is outside A:B, which leaves no cell
    // to take.
    QTest::newRow("no intersection") << "=A1:B1*1" << QVariant("#VALUE!");
    // An array constant has no position to intersect with, so its first element is taken: 5+1.
    QTest::newRow("array constant first") << "={5,6}+1" << QVariant(6.0);
    // The common block is C1:C3, still three cells, which row 2 then reduces to C2 = 20. In the
    // next row the common block is the one cell C1, so the formula's position plays no part.
    QTest::newRow("range intersection") << "=A1:C3 C1:C3" << QVariant(20.0);
    QTest::newRow("single cell intersection") << "=A1:C1 C1:C3" << QVariant(10.0);
    QTest::newRow("no common cell") << "=A1 C3" << QVariant("#NULL!");
    QTest::newRow("union") << "=SUM((A1,C1:C2))" << QVariant(2.0 + 10 + 20);
    // The tilde joins areas as the comma in parentheses does. A1:B2~C3 counts as 2 areas, giving
    // 200, and A1~C1:C2 sums to 2+10+20 = 32, so 232 shows both parts were read properly.
    QTest::newRow("union as LibreOffice writes it") << "=AREAS((A1:B2~C3))*100+SUM(A1~C1:C2)" << QVariant(232.0);
    QTest::newRow("true function") << "=TRUE()+1" << QVariant(2.0);
    QTest::newRow("unknown function") << "=NOSUCHFUNCTION(1)" << QVariant("#NAME?");
}

void FormulaCoreTest::operators()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, result);
    Xlsx::Document doc;
    doc.addSheet("Sheet1");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    sheet->write(1, 1, 2.0);
    sheet->write(1, 2, 3.0);
    sheet->write(1, 3, 10.0);
    sheet->write(2, 3, 20.0);
    sheet->write(3, 3, 30.0);
    // Row 2, column 5 is E2. The implicit intersection rows depend on this position; moving it
    // changes their expected values.
    QCOMPARE(evaluateFormula(formula, sheet, 2, 5), result);
}

void FormulaCoreTest::arrayFormulas()
{
    Xlsx::Document doc;
    doc.addSheet("Sheet1");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    sheet->write(1, 2, 2.0);
    sheet->write(1, 3, 3.0);
    sheet->write(2, 2, 4.0);
    sheet->write(2, 3, 5.0);
    // A block entered as one array formula: every cell its element.
    QVERIFY(sheet->writeFormula(4, 2, Xlsx::CellFormula("B1:C1*B2:C2", Xlsx::CellRange("B4:C4"), Xlsx::CellFormula::ArrayType),
                                Xlsx::Format(), QVariant()));
    // The formula was written once, at B4, with B4:C4 as its range. B4 gets the first element, 2*4
    // = 8, and C4 the second, 3*5 = 15.
    QCOMPARE(cellValue(sheet, 4, 2, 0, false), QVariant(8.0));
    QCOMPARE(cellValue(sheet, 4, 3, 0, false), QVariant(15.0));
    // Broadcasting: a row against a column, #N/A outside the smaller of two rows.
    QVERIFY(sheet->writeFormula(6, 1, Xlsx::CellFormula("{1,2}+{10;20}", Xlsx::CellRange("A6:B7"), Xlsx::CellFormula::ArrayType),
                                Xlsx::Format(), QVariant()));
    // The row {1,2} is repeated down and the column {10;20} across, making a 2x2 result. B7 is its
    // second row and second column: 2+20.
    QCOMPARE(cellValue(sheet, 7, 2, 0, false), QVariant(22.0));
    QVERIFY(sheet->writeFormula(9, 1, Xlsx::CellFormula("{1,2}+{10,20,30}", Xlsx::CellRange("A9:C9"), Xlsx::CellFormula::ArrayType),
                                Xlsx::Format(), QVariant()));
    // Two rows of unequal length are not repeated to fit. The third position has 30 on one side
    // and nothing on the other, hence #N/A.
    QCOMPARE(cellValue(sheet, 9, 3, 0, false), QVariant("#N/A"));
    // A single-cell array formula computes its arrays whole; the plain formula intersects implicitly.
    QVERIFY(sheet->writeFormula(11, 1, Xlsx::CellFormula("SUM(B1:C1*B2:C2)", Xlsx::CellRange("A11"), Xlsx::CellFormula::ArrayType),
                                Xlsx::Format(), QVariant()));
    QCOMPARE(cellValue(sheet, 11, 1, 0, false), QVariant(23.0));
    // As a plain formula in E11, B1:C1 has no cell in column E, so the multiplication fails before
    // SUM sees any numbers. The array form above gives 2*4+3*5 = 23.
    QCOMPARE(evaluateFormula("=SUM(B1:C1*B2:C2)", sheet, 11, 5), QVariant("#VALUE!"));
    // SUMPRODUCT takes its arguments as arrays even in a plain formula: {FALSE,TRUE}*{4,5} sums to
    // 5. The position in column B matters, since intersecting there would give (2>2)*4 = 0 instead
    // of an error.
    QCOMPARE(evaluateFormula("=SUMPRODUCT((B1:C1>2)*B2:C2)", sheet, 11, 2), QVariant(5.0));
    // The same text as a plain formula intersects implicitly: a column beside the formula's row.
    formula(sheet, 2, 5, "B1:B2*10");
    // E2 is beside B2, so the plain formula takes 4 and gives 40.
    QCOMPARE(cellValue(sheet, 2, 5, 0, false), QVariant(40.0));
    // A formula reading a cell of a block gets that element.
    formula(sheet, 5, 5, "C4+1");
    QCOMPARE(cellValue(sheet, 5, 5, 0, false), QVariant(16.0));
}

void FormulaCoreTest::spilledBlocks_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("expected");
    // The block is B1:B3 and holds 2, 4 and 6. The trailing # and the ANCHORARRAY function of the
    // next row are two spellings of one reference.
    QTest::newRow("typed") << "=SUM(B1#)" << QVariant(12.0);
    QTest::newRow("as files write it") << "=SUM(_xlfn.ANCHORARRAY(B1))" << QVariant(12.0);
    // Three rows and one column: 3*10+1. The second reference also checks that a sheet name may
    // stand before the cell.
    QTest::newRow("its size") << "=ROWS(B1#)*10+COLUMNS(Data!B1#)" << QVariant(31.0);
    // The block pairs with A1:A3 row by row: 2*1+4*2+6*3 = 28.
    QTest::newRow("in arithmetic") << "=SUMPRODUCT(B1#*A1:A3)" << QVariant(28.0);
    QTest::newRow("no formula there") << "=SUM(A1#)" << QVariant("#REF!");
    // B2 shows a value of the block, but the formula stands at B1; only that cell names the block.
    QTest::newRow("inside the block") << "=SUM(B2#)" << QVariant("#REF!");
    // The # that opens an error value must not be read as the spill operator.
    QTest::newRow("an error value stays one") << "=ISERROR(#REF!)" << QVariant(true);
}

// A1#: the block the array formula standing at A1 fills, as a stored spill range gives it.
void FormulaCoreTest::spilledBlocks()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, expected);
    Xlsx::Document doc;
    doc.addSheet("Data");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    for (int r = 1; r <= 3; ++r)
        sheet->write(r, 1, double(r));
    // The formula is written at B1 and its range is B1:B3. That range is what B1# has to find.
    QVERIFY(sheet->writeFormula(1, 2, Xlsx::CellFormula("A1:A3*2", Xlsx::CellRange("B1:B3"), Xlsx::CellFormula::ArrayType),
                                Xlsx::Format(), QVariant()));
    QCOMPARE(evaluateFormula(formula, sheet, 10, 5), expected);
}

void FormulaCoreTest::threeDimensional()
{
    Xlsx::Document doc;
    doc.addSheet("Jan");
    doc.addSheet("Feb");
    doc.addSheet("Mar");
    doc.addSheet("Total");
    sheetOf(doc, "Jan")->write(1, 1, 1.0);
    sheetOf(doc, "Feb")->write(1, 1, 10.0);
    sheetOf(doc, "Mar")->write(1, 1, 100.0);
    Xlsx::Worksheet *total = sheetOf(doc, "Total");
    // A 3-D reference is a block on each sheet: alone it reduces to #VALUE!, through a sheet name to its cell.
    QCOMPARE(evaluateFormula("=Jan:Mar!A1+0", total, 1, 1), QVariant("#VALUE!"));
    QCOMPARE(evaluateFormula("=SUM(Jan:Mar!A1)", total, 1, 1), QVariant(111.0));
    // The end sheets may be given in either order: Mar:Feb covers Feb and Mar, 10+100. The blank
    // cells of A1:B2 add nothing.
    QCOMPARE(evaluateFormula("=SUM('Mar:Feb'!A1:B2)", total, 1, 1), QVariant(110.0));
    QCOMPARE(evaluateFormula("='Feb'!A1*2", total, 1, 1), QVariant(20.0));
    QCOMPARE(evaluateFormula("=Nosheet!A1", total, 1, 1), QVariant("#REF!"));
    // Starting from true shows that the call itself clears the flag. Several areas where one value
    // is wanted give #VALUE!, which is a computed result and not an unknown one.
    bool unknown = true;
    QCOMPARE(evaluateFormula("=(Jan!A1,Mar!A1)", total, 1, 1, 0, &unknown), QVariant("#VALUE!"));
    QVERIFY(!unknown);
}

void FormulaCoreTest::definedNames()
{
    Xlsx::Document doc;
    doc.addSheet("Data");
    doc.addSheet("Other");
    Xlsx::Worksheet *data = sheetOf(doc, "Data");
    data->write(1, 1, 5.0);
    data->write(2, 1, 7.0);
    sheetOf(doc, "Other")->write(1, 1, 100.0);
    QTemporaryDir dir;
    const QString path = dir.filePath("names.xlsx");
    // The workbook goes through a file because the names are added by a script. The script loads
    // and saves the same path, so the document has to be on disk before it starts and is read
    // again afterwards as a new one.
    QVERIFY(doc.saveAs(path));
    // Names as a suite stores them: a workbook-wide one, one local to "Other", one through another, one through itself.
    QProcess python;
    // localSheetId counts sheets from 0, so 1 is "Other". Two names called Rate then exist: the
    // workbook's, for Data!A1 = 5, and the one local to Other, for its A1 = 100.
    python.start("/usr/bin/python3", {"-c", R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.load_workbook(sys.argv[1])
wb.defined_names.append(DefinedName(name='Rate', attr_text='Data!$A$1'))
wb.defined_names.append(DefinedName(name='Twice', attr_text='Rate*2'))
wb.defined_names.append(DefinedName(name='Rate', attr_text='Other!$A$1', localSheetId=1))
wb.defined_names.append(DefinedName(name='Loop', attr_text='Loop+1'))
wb.defined_names.append(DefinedName(name='Gross', attr_text='_xlfn.LAMBDA(_xlpm.net,_xlpm.net*(1+Rate))'))
wb.defined_names.append(DefinedName(name='Fact', attr_text='_xlfn.LAMBDA(_xlpm.n,IF(_xlpm.n<=1,1,_xlpm.n*Fact(_xlpm.n-1)))'))
wb.defined_names.append(DefinedName(name='Forever', attr_text='_xlfn.LAMBDA(_xlpm.n,Forever(_xlpm.n+1))'))
wb.save(sys.argv[1])
)", path});
    // This is false if the interpreter never started as well as after 60 seconds. The exit code is
    // checked next, with the script's error output as the failure message, so a Python error is
    // told apart from a wrong result.
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    Xlsx::Document book(path);
    QVERIFY(book.isLoadPackage());
    Xlsx::Worksheet *bookData = sheetOf(book, "Data");
    Xlsx::Worksheet *bookOther = sheetOf(book, "Other");
    QCOMPARE(evaluateFormula("=Rate+1", bookData, 1, 3), QVariant(6.0));
    // Twice is Rate*2, so one name is resolved through another: 5*2.
    QCOMPARE(evaluateFormula("=Twice", bookData, 1, 3), QVariant(10.0));
    // The sheet's own name before the workbook's.
    QCOMPARE(evaluateFormula("=Rate+1", bookOther, 1, 3), QVariant(101.0));
    // The sheet in front of the name decides which Rate is meant, not the sheet the formula stands
    // on, so the local 100 is found from Data.
    QCOMPARE(evaluateFormula("=Other!Rate", bookData, 1, 3), QVariant(100.0));
    // Names holding a LAMBDA are called like functions, themselves too, up to a depth.
    QCOMPARE(evaluateFormula("=Gross(10)", bookData, 1, 3), QVariant(60.0));
    // The caller's _xlpm.net is 1 while the LAMBDA's parameter of the same name is 2. The call
    // must not overwrite the outer one: 2*(1+5)+1 = 13.
    QCOMPARE(evaluateFormula("=_xlfn.LET(_xlpm.net,1,Gross(2)+_xlpm.net)", bookData, 1, 3), QVariant(13.0));
    QCOMPARE(evaluateFormula("=Fact(5)", bookData, 1, 3), QVariant(120.0));
    // A range passed to the LAMBDA is worked through cell by cell: 5*6+7*6 = 72.
    QCOMPARE(evaluateFormula("=SUM(Gross(A1:A2))", bookData, 1, 3), QVariant(72.0));
    // Nothing in Forever stops the recursion, so the depth limit ends it, with #NUM! as the result
    // instead of an exhausted stack.
    QCOMPARE(evaluateFormula("=Forever(1)", bookData, 1, 3), QVariant("#NUM!"));
    bool unknown = false;
    QCOMPARE(evaluateFormula("=Loop", bookData, 1, 3, 0, &unknown), QVariant("#NAME?"));
    // A name that leads back to itself and one that does not exist both give #NAME?. The flag is
    // looked at only after this second call.
    QCOMPARE(evaluateFormula("=NoSuchName", bookData, 1, 3, 0, &unknown), QVariant("#NAME?"));
    QVERIFY(unknown);
}

void FormulaCoreTest::tables()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tables.xlsx");
    QProcess python;
    // The table covers A1:D4 with row 1 as headers and, by totalsRowCount, row 4 as totals,
    // leaving rows 2 and 3 as data. openpyxl stores formulas without results, so the values read
    // below have to be computed.
    python.start("/usr/bin/python3", {"-c", R"(
import sys, openpyxl
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sales'
ws.append(['Item', 'Qty', 'Price', 'Amount'])
ws.append(['a', 2, 10, '=Sales[[#This Row],[Qty]]*Sales[[#This Row],[Price]]'])
ws.append(['b', 3, 20, '=[@Qty]*[@Price]'])
ws.append(['Total', '=SUBTOTAL(109,Sales[Qty])', None, None])
t = Table(displayName='Sales', ref='A1:D4', totalsRowCount=1)
ws.add_table(t)
wb.save(sys.argv[1])
)", path});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    Xlsx::Document doc(path);
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    QCOMPARE(cellValue(sheet, 2, 4, 0, false), QVariant(20.0));
    // The [@Qty] form leaves the table name out, so the table is found from the cell the formula
    // stands in: 3*20. Row 2 spells out the table and #This Row: 2*10.
    QCOMPARE(cellValue(sheet, 3, 4, 0, false), QVariant(60.0));
    // The totals row A4:D4 and the whole Item column A1:A4 meet in A4.
    QCOMPARE(evaluateFormula("=Sales[#Totals] Sales[[#All],[Item]]", sheet, 1, 8), QVariant("Total"));
    QCOMPARE(evaluateFormula("=Sales[[#Headers],[Qty]]", sheet, 1, 8), QVariant("Qty"));
    // The column span Qty to Price in the header row is B1:C1, which meets C1:C9 in C1.
    QCOMPARE(evaluateFormula("=Sales[[#Headers],[Qty]:[Price]] C1:C9", sheet, 1, 8), QVariant("Price"));
    // The three references meet in D4, which the script left empty, so the value is 0.
    QCOMPARE(evaluateFormula("=Sales[#All] A4:D4 D1:D9", sheet, 1, 8), QVariant(0.0));
    QCOMPARE(evaluateFormula("=Sales[Qty]*1", sheet, 3, 8), QVariant(3.0)); // implicit intersection with row 3
    // Table names match whatever their case: "sales" is found, and the missing column makes this
    // #REF!. An unknown name would have given #NAME?.
    QCOMPARE(evaluateFormula("=sales[nosuch]", sheet, 3, 8), QVariant("#REF!"));
    QCOMPARE(evaluateFormula("=[@Qty]", sheet, 9, 8), QVariant("#REF!")); // outside any table
    // A bare table name is its data rows, totals left out, in formulas and in INDIRECT.
    QCOMPARE(evaluateFormula("=SUM(Sales)", sheet, 9, 8), QVariant(115.0));
    // The data rows are A2:D3. Their numbers give the 115 above: 2+10+20 and 3+20+60, the last of
    // each being the computed Amount.
    QCOMPARE(evaluateFormula("=ROWS(sales)", sheet, 9, 8), QVariant(2.0));
    QCOMPARE(evaluateFormula("=INDEX(Sales,2,1)", sheet, 9, 8), QVariant("b"));
    QCOMPARE(evaluateFormula("=VLOOKUP(\"b\",Sales,4,FALSE)", sheet, 9, 8), QVariant(60.0));
    QCOMPARE(evaluateFormula("=SUM(INDIRECT(\"Sales[Qty]\"))", sheet, 9, 8), QVariant(5.0));
    QCOMPARE(evaluateFormula("=SUM(INDIRECT(\"Sales\"))", sheet, 9, 8), QVariant(115.0));
    // INDIRECT reads the structured reference from text. B4 holds SUBTOTAL(109,Sales[Qty]), which
    // is 2+3.
    QCOMPARE(evaluateFormula("=INDIRECT(\"Sales[[#Totals],[Qty]]\")", sheet, 9, 8), QVariant(5.0));
}

// OFFSET, INDIRECT and INDEX over an array give one reference per element where a range is wanted: SUBTOTAL,
// AGGREGATE, COUNTIF and SUMIF take them one by one (hidden rows passed over where asked); where a value is wanted
// each stands for its cell.
void FormulaCoreTest::referencesOverArrays_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("expected");
    // The row differences are 0 to 5, so OFFSET yields six separate one-cell references, D2 to D7,
    // and not one block of six cells.
    const QString offsets = "OFFSET(D2,ROW(D2:D7)-ROW(D2),0)";
    // Function 3 counts cells in hidden rows too, so each reference counts 1 and the four matching
    // rows 2, 3, 5 and 6 remain.
    QTest::newRow("visible rows that match, 3") << "=SUMPRODUCT(SUBTOTAL(3," + offsets + ")*(D2:D7=\"销售\"))"
                                                << QVariant(4.0);
    // Function 103 passes over hidden rows: rows 3 and 5 count 0, which leaves rows 2 and 6. A
    // single SUBTOTAL over the whole block could not be paired with the rows like this.
    QTest::newRow("visible rows that match, 103") << "=SUMPRODUCT(SUBTOTAL(103," + offsets + ")*(D2:D7=\"销售\"))"
                                                  << QVariant(2.0);
    // Of the matching rows only 2 and 6 are visible: 10+50 = 60.
    QTest::newRow("visible sums that match, 109")
        << "=SUMPRODUCT(SUBTOTAL(109,OFFSET(E2,ROW(E2:E7)-ROW(E2),0))*(D2:D7=\"销售\"))" << QVariant(60.0);
    // Option 5 makes AGGREGATE ignore hidden rows, so counting with function 3 agrees with
    // SUBTOTAL 103.
    QTest::newRow("aggregate passing over hidden rows")
        << "=SUMPRODUCT(AGGREGATE(3,5," + offsets + ")*(D2:D7=\"销售\"))" << QVariant(2.0);
    QTest::newRow("countif per reference") << "=SUMPRODUCT(COUNTIF(" + offsets + ",\"销售\"))" << QVariant(4.0);
    // Both the criteria range and the sum range are lists of references and have to advance
    // together: D2 with E2 gives 10, D3 with E3 gives 20, and D4 does not match.
    QTest::newRow("sumif per reference")
        << "=SUMPRODUCT(SUMIF(OFFSET(D2,{0;1;2},0),\"销售\",OFFSET(E2,{0;1;2},0)))" << QVariant(30.0);
    QTest::newRow("indirect per text") << "=SUMPRODUCT(SUBTOTAL(9,INDIRECT(\"E\"&ROW(E2:E7))))" << QVariant(210.0);
    // The texts lead to E2, E3 and E4. Row 3 is hidden, so 109 gives 10+0+30 = 40; the INDEX row
    // below reaches the same cells by position.
    QTest::newRow("indirect constant array") << "=SUMPRODUCT(SUBTOTAL(109,INDIRECT({\"E2\",\"E3\",\"E4\"})))"
                                             << QVariant(40.0);
    QTest::newRow("index per position") << "=SUMPRODUCT(SUBTOTAL(109,INDEX(E2:E7,{1;2;3},1)))" << QVariant(40.0);
    // N wants a value, so each reference is replaced by its cell's number: 10+20+30+40+50+60 =
    // 210.
    QTest::newRow("values where values are wanted") << "=SUMPRODUCT(N(OFFSET(E2,ROW(E2:E7)-ROW(E2),0)))"
                                                    << QVariant(210.0);
    QTest::newRow("arithmetic on the references' cells")
        << "=SUMPRODUCT(OFFSET(E2,{0;1},0)*(D2:D3=\"销售\"))" << QVariant(30.0);
}

void FormulaCoreTest::referencesOverArrays()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, expected);
    Xlsx::Document doc;
    doc.addSheet("Sheet1");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    const QStringList departments = {"销售", "销售", "财务", "销售", "销售", "财务"};
    for (int i = 0; i < departments.size(); ++i) {
        sheet->write(i + 2, 4, departments.at(i));
        sheet->write(i + 2, 5, 10.0 * (i + 1));
    }
    // Of the two hidden rows both match the department looked for. That is what separates the
    // results with hidden rows from those without: 4 against 2.
    sheet->setRowHidden(3, true);
    sheet->setRowHidden(5, true);
    QCOMPARE(evaluateFormula(formula, sheet, 10, 8), expected);
}

// Whole columns and rows in array operations are cut to one length, the largest data extent of the sheets the
// formula names: A:A and ROW(A:A) agree, and a column of a short sheet pairs with one of a long sheet.
void FormulaCoreTest::wholeColumnsKeepOneLength_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("expected");
    // Column A ends at row 18 although the sheet's data reach row 20. The rows between compare as
    // empty and add 0, so the maximum is still 18.
    QTest::newRow("last used row") << "=SUMPRODUCT(MAX((A:A<>\"\")*ROW(A:A)))" << QVariant(18.0);
    QTest::newRow("last used row of another sheet") << "=SUMPRODUCT(MAX((Other!A:A<>\"\")*ROW(Other!A:A)))"
                                                    << QVariant(5.0);
    // Data reaches row 20 and Other only row 5. Both columns are cut to the larger length, so row
    // 18 meets a blank and adds 0, leaving rows 1 and 3. Cutting them separately would leave
    // unequal arrays and #N/A.
    QTest::newRow("columns of two sheets") << "=SUMPRODUCT((Data!A:A=\"x\")*Other!B:B)" << QVariant(2.0);
    QTest::newRow("short sheet first") << "=SUMPRODUCT(Other!B:B*(Data!A:A=\"x\"))" << QVariant(2.0);
    QTest::newRow("rows of a column") << "=SUMPRODUCT(ROW(A:A)*(A:A=\"x\"))" << QVariant(1.0 + 3 + 18);
    // Row 1 has data in A1, B1 and C1, so the column numbers 1, 2 and 3 are summed. The cut
    // applies to the width of whole rows too.
    QTest::newRow("whole rows") << "=SUMPRODUCT((1:1<>\"\")*COLUMN(1:1))" << QVariant(1.0 + 2 + 3);
    QTest::newRow("count of a column") << "=SUMPRODUCT(--(B:B>0))" << QVariant(20.0);
}

void FormulaCoreTest::wholeColumnsKeepOneLength()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, expected);
    Xlsx::Document doc;
    doc.addSheet("Data");
    doc.addSheet("Other");
    auto *data = static_cast<Xlsx::Worksheet *>(doc.sheet("Data"));
    auto *other = static_cast<Xlsx::Worksheet *>(doc.sheet("Other"));
    // Data: A1 "x", A3 "x", A2 and A4..A17 "y", A18 "x"; B1..B20 1..20; C1 "c". Other: A1..A5, B1..B5 = 1.
    for (int r = 1; r <= 20; ++r) {
        if (r <= 18)
            data->write(r, 1, QString(r == 1 || r == 3 || r == 18 ? "x" : "y"));
        data->write(r, 2, double(r));
    }
    data->write(1, 3, QString("c"));
    for (int r = 1; r <= 5; ++r) {
        other->write(r, 1, QString("o"));
        other->write(r, 2, 1.0);
    }
    // E25 lies below and beside the data, so an implicit intersection could not give the right
    // answer by accident.
    QCOMPARE(evaluateFormula(formula, data, 25, 5), expected);
}

void FormulaCoreTest::externalLink()
{
    const QString fixture = TestSupport::testDataDir() + "/formula/external_link.xlsx"; // made by make_external_link.py
    QVERIFY(QFile::exists(fixture));
    Xlsx::Document doc(fixture);
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    // The list of linked books gives the number in brackets its meaning. With one book, [1] is the
    // only valid index, and [2] below is #REF!.
    const QVector<Xlsx::ExternalBook> books = Xlsx::externalBooks(*doc.workbook());
    QCOMPARE(books.size(), 1);
    QCOMPARE(books.first().sheetNames, QStringList({"Prices", "Other"}));
    // The cached values of the other workbook answer references into it, computed or stored.
    QCOMPARE(evaluateFormula("=[1]Prices!B2*2", sheet, 1, 5), QVariant(25.0));
    QCOMPARE(evaluateFormula("=[1]Prices!A3", sheet, 1, 5), QVariant("pear"));
    // A cell the link has no cached value for reads as a blank, 0, while an unknown sheet is
    // #REF!.
    QCOMPARE(evaluateFormula("=[1]Prices!Z99", sheet, 1, 5), QVariant(0.0));
    QCOMPARE(evaluateFormula("=[2]Prices!A1", sheet, 1, 5), QVariant("#REF!"));
    QCOMPARE(evaluateFormula("=[1]Nosheet!A1", sheet, 1, 5), QVariant("#REF!"));
    // A name defined in the other workbook, written without a sheet, resolves through the link as
    // well: 12.5+1.
    QCOMPARE(evaluateFormula("=[1]!Rate+1", sheet, 1, 5), QVariant(13.5));
    QCOMPARE(cellValue(sheet, 1, 1, 0, false), QVariant(12.5));
    QCOMPARE(cellValue(sheet, 2, 1, 0, false, true), QVariant(14.0));
}

void FormulaCoreTest::longChain()
{
    // A running balance of 100,000 rows without stored results: the last balance computes without recursing.
    Xlsx::Document doc;
    doc.addSheet("Sheet1");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    const int rows = 100000;
    // B1 is a plain 0 and starts the balance. Each later row adds its 1 from column A, so row r
    // holds r-1 and the last row 99999.
    sheet->write(1, 2, 0.0);
    for (int r = 1; r <= rows; ++r) {
        sheet->write(r, 1, 1.0);
        if (r > 1)
            formula(sheet, r, 2, QStringLiteral("B%1+A%2").arg(r - 1).arg(r));
    }
    // The first read is on purpose the last row, when nothing has been computed yet, so 99,999
    // formulas wait on one another. One call level for each of them could exhaust the stack.
    QCOMPARE(cellValue(sheet, rows, 2, 0, false), QVariant(double(rows - 1)));
    QCOMPARE(cellValue(sheet, rows, 2, 0, false, true), QVariant(double(rows - 1)));
    QVariant value;
    // A cell halfway up the chain is asked for through the other entry point, which reports
    // success apart from the value.
    QVERIFY(formulaResult(sheet, rows / 2, 2, value));
    QCOMPARE(value, QVariant(double(rows / 2 - 1)));
    QCOMPARE(evaluateFormula(QStringLiteral("=B%1*2").arg(rows), sheet, 1, 3), QVariant(2.0 * (rows - 1)));
}

void FormulaCoreTest::circular()
{
    Xlsx::Document doc;
    doc.addSheet("Loop");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    // A1 and B1 read each other. A1 keeps 41 and B1, with nothing stored, counts as 0; neither is
    // computed from the other, so C1 below gives 0*10 and not 42*10.
    formula(sheet, 1, 1, "B1+1", 41.0); // stored result kept
    formula(sheet, 1, 2, "A1+1");
    formula(sheet, 3, 1, "A3*2"); // none stored: 0
    formula(sheet, 4, 1, "A3+5");
    formula(sheet, 1, 3, "B1*10");
    // Every formula of a loop keeps its stored result, else 0; what reads them computes from those.
    QCOMPARE(cellValue(sheet, 1, 3, 0, false), QVariant(0.0));
    QCOMPARE(cellValue(sheet, 1, 1, 0, false), QVariant(41.0));
    // A3 reads itself and stays 0. A4 is outside the loop and computes normally from it: 0+5.
    QCOMPARE(cellValue(sheet, 4, 1, 0, false), QVariant(5.0));
    const QVector<CircularReference> found = takeCircularReferences(*doc.workbook());
    QStringList cells;
    for (const CircularReference &c : found)
        cells.append(c.sheet + "!" + c.cell + c.formula);
    // Sorting keeps the test from depending on the order in which the loops were met.
    cells.sort();
    // Only members of a loop are reported. C1 and A4 read looped cells without being part of a
    // loop, so they are missing here.
    QCOMPARE(cells, QStringList({"Loop!A1=B1+1", "Loop!A3=A3*2", "Loop!B1=A1+1"}));
    // Taking the list also empties it, so a loop is reported once.
    QVERIFY(takeCircularReferences(*doc.workbook()).isEmpty());
}

void FormulaCoreTest::keptResults()
{
    QTemporaryDir dir;
    // The inner scope ends the writing document before the file is read, so the stored results
    // below can only come from the file.
    const QString path = dir.filePath("kept.xlsx");
    {
        Xlsx::Document doc;
        doc.addSheet("In");
        doc.addSheet("Out");
        Xlsx::Worksheet *in = sheetOf(doc, "In"), *out = sheetOf(doc, "Out");
        in->write(1, 1, 1.0);
        in->write(2, 1, 2.0);
        // Deliberately wrong stored results: they stand while nothing they read changes.
        formula(in, 1, 2, "A1*10", 999.0);
        formula(in, 2, 2, "A2*10", 888.0);
        // The chain to watch is In!A1, In!B1, Out!A1. The same chain built on A2 is the control
        // that must not move.
        formula(out, 1, 1, "In!B1+1", 777.0); // reads a formula reading A1
        formula(out, 2, 1, "In!B2+1", 666.0);
        formula(out, 3, 1, "In!A2+1"); // no stored result: computed
        QVERIFY(doc.saveAs(path));
    }
    Xlsx::Document doc(path);
    Xlsx::Worksheet *in = sheetOf(doc, "In"), *out = sheetOf(doc, "Out");
    // The last argument asks for stored results to stand. With it the wrong 777 is returned; with
    // false, below, the whole chain is computed: 1*10+1 = 11.
    QCOMPARE(cellValue(out, 1, 1, 0, false, true), QVariant(777.0));
    QCOMPARE(cellValue(out, 3, 1, 0, false, true), QVariant(3.0));
    QCOMPARE(cellValue(out, 1, 1, 0, false, false), QVariant(11.0)); // computing everything
    QVariant value;
    QVERIFY(formulaResult(out, 2, 1, value));
    QCOMPARE(value, QVariant(666.0));
    // This makes stale what depends on A1, directly or through other formulas, across sheets.
    // Out!A1 becomes 5*10+1 = 51, while the chain on A2 still answers with its stored 666.
    in->write(1, 1, 5.0);
    // A1 changed: B1 and the formula on the other sheet reading it are computed, the rest stand.
    QCOMPARE(cellValue(in, 1, 2, 0, false, true), QVariant(50.0));
    QCOMPARE(cellValue(out, 1, 1, 0, false, true), QVariant(51.0));
    QCOMPARE(cellValue(out, 2, 1, 0, false, true), QVariant(666.0));
    QStringList notComputed;
    // The return value tells whether formulas were left without a result: false with an empty list
    // here, true further down where one is listed.
    QVERIFY(!refreshResults(*doc.workbook(), &notComputed));
    QVERIFY(notComputed.isEmpty());
    // These read the cells themselves and not the evaluator, so they show that the refresh writes
    // into the workbook. Stale results are replaced, wrong but unaffected ones stay, and the
    // missing one in Out!A3 is filled in.
    QCOMPARE(in->cellAt(1, 2)->value(), QVariant(50.0));
    QCOMPARE(out->cellAt(1, 1)->value(), QVariant(51.0));
    QCOMPARE(in->cellAt(2, 2)->value(), QVariant(888.0));
    QCOMPARE(out->cellAt(2, 1)->value(), QVariant(666.0));
    QCOMPARE(out->cellAt(3, 1)->value(), QVariant(3.0));
    // A changed input under a function the evaluator does not know: the stored result stays and is listed.
    formula(in, 3, 2, "NOSUCHFUNCTION(A1)", 1.0);
    // The formula just added reads A1, so this change makes its stored 1 stale although no new
    // value can be computed.
    in->write(1, 1, 6.0);
    QVERIFY(refreshResults(*doc.workbook(), &notComputed));
    QCOMPARE(notComputed, QStringList({"In!B3: =NOSUCHFUNCTION(A1)"}));
    QCOMPARE(in->cellAt(3, 2)->value(), QVariant(1.0));
}

using Change = std::function<void(Xlsx::Worksheet *data, Xlsx::Worksheet *other)>;
// A std::function type must be known to the meta-type system before it can be a column of a data
// table.
Q_DECLARE_METATYPE(Change)

void FormulaCoreTest::changesCaughtUp_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("madeAnew");
    // The Change parameter is what turns a lambda into the column's type. The stream operator
    // takes the type from its argument, so a bare lambda would not match the column.
    const auto row = [](const char *name, Change change, bool madeAnew) {
        QTest::newRow(name) << change << madeAnew;
    };
    row("value nothing reads", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(200, 8, 7.0); }, false);
    row("input of a chain", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(2, 1, 100.0); }, false);
    // The lookup of 55 finds nothing while A5 is 50. Now it finds row 5 and C2 becomes 110, so a
    // result can change without any cell it used before being a match.
    row("key of a lookup", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(5, 1, 55.0); }, false);
    row("formula over a value", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { formula(d, 7, 1, "A6+1000"); }, false);
    row("value over a formula", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(9, 2, -3.0); }, false);
    row("formula changed", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { formula(d, 4, 2, "A4*100"); }, false);
    // The data of B end at row 20. SUM(B:B) has to notice a cell that lay outside the extent it
    // was computed over.
    row("past the whole column's data", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(500, 2, 1.0); }, false);
    row("cleared block", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->writeBlank(3, 1); d->writeBlank(3, 2); }, false);
    row("on the other sheet", [](Xlsx::Worksheet *, Xlsx::Worksheet *o) { o->write(1, 1, 2.0); }, false);
    // A1 now reads C1, which sums column B, where B1 reads A1. The loop appears only through this
    // change and has to be found in a state that already holds results.
    row("loop closed", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { formula(d, 1, 1, "C1"); }, false);
    // Inserting rows moves cells, so what the state holds under their old positions no longer
    // fits, and a new state is expected.
    row("row inserted", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { Xlsx::insertRows(d, 3, 2); }, true);
}

// A state kept across changes gives what a state made for the changed workbook gives, and only moved cells make
// it anew.
void FormulaCoreTest::changesCaughtUp()
{
    QFETCH(Change, change);
    QFETCH(bool, madeAnew);
    Xlsx::Document doc;
    doc.addSheet("Data");
    doc.addSheet("Other");
    Xlsx::Worksheet *data = sheetOf(doc, "Data"), *other = sheetOf(doc, "Other");
    for (int r = 1; r <= 20; ++r) {
        data->write(r, 1, double(r * 10));
        // Only B9 starts with a stored result, the right one for 90*2, so the column mixes stored
        // and missing results.
        formula(data, r, 2, QStringLiteral("A%1*2").arg(r), r == 9 ? QVariant(180.0) : QVariant());
        // Column D is a running sum of column B, so a change near the top reaches down to D20 and
        // from there the formula on Other.
        formula(data, r, 4, r == 1 ? QStringLiteral("B1") : QStringLiteral("D%1+B%2").arg(r - 1).arg(r));
    }
    other->write(1, 1, 1.0);
    formula(data, 1, 3, "SUM(B:B)");
    formula(data, 2, 3, "VLOOKUP(55,A1:B20,2,FALSE)");
    formula(data, 3, 3, "SUMIF(A1:A20,\">50\",D1:D20)");
    formula(data, 4, 3, "Other!A1*C1");
    formula(data, 5, 3, "IFERROR(C2,-1)+COUNT(A:A)");
    formula(other, 2, 1, "Data!C4+Data!D20");
    // The points hold the column as x and the row as y. The list covers the formula cells of both
    // sheets.
    const QVector<QPair<Xlsx::Worksheet *, QPoint>> cells = [&] {
        QVector<QPair<Xlsx::Worksheet *, QPoint>> all;
        for (int r = 1; r <= 20; ++r)
            for (int c : {2, 4})
                all.append({data, QPoint(c, r)});
        for (int r = 1; r <= 5; ++r)
            all.append({data, QPoint(3, r)});
        all.append({other, QPoint(1, 2)});
        return all;
    }();
    // The sheet is looked up again by name because the listed pointers belong to the first
    // document, while this also reads the copy. Text form lets numbers and error values be
    // compared alike.
    const auto values = [&](Xlsx::Document &d, bool keep) {
        QStringList found;
        for (const auto &at : cells) {
            const auto *sheet = sheetOf(d, at.first->sheetName());
            found.append(cellValue(sheet, at.second.y(), at.second.x(), 0, false, keep).toString());
        }
        return found;
    };
    // Both modes' results kept, then the change.
    values(doc, true);
    values(doc, false);
    data->write(30, 6, 1.0); // a first change: the results given as stored go once
    values(doc, true);
    values(doc, false);
    // Counted after the warm-up, so the states made while building and first reading the workbook
    // are left out.
    const quint64 before = statesMade();
    change(data, other);
    QTemporaryDir dir;
    Xlsx::Document fresh(dir.filePath("fresh.xlsx"), doc);
    QCOMPARE(values(doc, true), values(fresh, true));
    QCOMPARE(values(doc, false), values(fresh, false));
    // Reading the copy in both modes makes one state, so the modes share it. A total of 1 means
    // the original kept its state through the change; 2 means it was made anew.
    QCOMPARE(statesMade() - before, quint64(madeAnew ? 2 : 1)); // the copy's own state counts one
}

void FormulaCoreTest::longColumnsReadAgainAfterChange_data()
{
    QTest::addColumn<Change>("change");
    const auto row = [](const char *name, Change change) { QTest::newRow(name) << change; };
    row("value in the column", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(3000, 1, 1000.0); });
    // A10 lies under the formula in B10, so this changes column A directly and column B through
    // its formula: B10 goes from 20 to -14.
    row("value under a formula of the column", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(10, 1, -7.0); });
    row("formula of the column changed", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { formula(d, 20, 2, "A20*100"); });
    // Row 5001 is no multiple of 10, so B5001 held the value 1. As A1+1 it becomes 2, and the
    // column has one formula more than when it was first read.
    row("formula over a value", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { formula(d, 5001, 2, "A1+1"); });
    // The columns end at row 6000; whatever was kept for A:A has to grow to row 9000.
    row("value past the data", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->write(9000, 1, 5.0); });
    row("cleared cell", [](Xlsx::Worksheet *d, Xlsx::Worksheet *) { d->writeBlank(4000, 1); });
    row("other sheet's column", [](Xlsx::Worksheet *, Xlsx::Worksheet *o) { o->write(2, 2, 50.0); });
}

// Long columns read whole are read once for all the formulas over them; after any change every formula gives what
// a workbook read afresh gives.
void FormulaCoreTest::longColumnsReadAgainAfterChange()
{
    QFETCH(Change, change);
    Xlsx::Document doc;
    doc.addSheet("Data");
    doc.addSheet("Other");
    Xlsx::Worksheet *data = sheetOf(doc, "Data"), *other = sheetOf(doc, "Other");
    for (int r = 1; r <= 6000; ++r) {
        // The remainders run from 0 to 12, so the conditions >5 and =12 pick rows spread over the
        // whole column. Every tenth row of B is a formula, so reading B whole means computing
        // cells on the way.
        data->write(r, 1, double(r % 13));
        if (r % 10 == 0)
            formula(data, r, 2, QStringLiteral("A%1*2").arg(r));
        else
            data->write(r, 2, 1.0);
    }
    for (int r = 1; r <= 100; ++r)
        other->write(r, 2, 1.0);
    const QStringList formulas = {"SUM(B:B)", "COUNTIF(A:A,\">5\")", "SUMIF(A:A,\">5\",B:B)",
                                  "SUMPRODUCT((A:A>5)*B:B)", "SUMPRODUCT((A:A=12)*Other!B:B)",
                                  "SUMPRODUCT(MAX((A:A<>\"\")*ROW(A:A)))", "MAX(B:B)",
                                  // operations over a kept column alone: it must come out of them unchanged
                                  "SUMPRODUCT(-B:B)", "SUMPRODUCT(A:A*B:B)"};
    // Each formula is written twice, in E and F. The second copy reads columns kept since the
    // first, so a calculation that altered a kept column in place would show as a difference.
    for (int i = 0; i < formulas.size(); ++i) {
        formula(data, i + 1, 5, formulas.at(i));
        formula(data, i + 1, 6, formulas.at(i));
    }
    const auto values = [&](Xlsx::Document &d, bool keep) {
        QStringList found;
        for (int i = 0; i < formulas.size(); ++i) {
            for (int column : {5, 6})
                found.append(cellValue(sheetOf(d, "Data"), i + 1, column, 0, false, keep).toString());
        }
        return found;
    };
    // The results alternate E and F, so 2*i and 2*i+1 are the two copies of one formula. Both
    // modes are read before the change, which gives kept columns the chance to go stale.
    for (bool keep : {true, false}) {
        const QStringList before = values(doc, keep);
        for (int i = 0; i < formulas.size(); ++i)
            QCOMPARE(before.at(2 * i + 1), before.at(2 * i));
    }
    change(data, other);
    QTemporaryDir dir;
    Xlsx::Document fresh(dir.filePath("fresh.xlsx"), doc);
    QCOMPARE(values(doc, true), values(fresh, true));
    QCOMPARE(values(doc, false), values(fresh, false));
}

void FormulaCoreTest::branchesNotTaken_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("unknown");
    QTest::newRow("IF false") << "=IF(A1>0,NOSUCH(1),5)" << QVariant(5.0) << false;
    QTest::newRow("IF true") << "=IF(A1<0,NOSUCH(1),5)" << QVariant("#NAME?") << true;
    // An error in the condition is the result itself; neither branch is computed, so the unknown
    // function leaves the flag alone.
    QTest::newRow("IF on an error") << "=IF(1/0,NOSUCH(1),5)" << QVariant("#DIV/0!") << false;
    QTest::newRow("IFERROR without error") << "=IFERROR(A1*2,NOSUCH())" << QVariant(-2.0) << false;
    QTest::newRow("IFERROR with error") << "=IFERROR(1/0,7)" << QVariant(7.0) << false;
    // IFNA replaces #N/A only. Division by zero passes through and the second argument is not
    // needed.
    QTest::newRow("IFNA other error") << "=IFNA(1/0,NOSUCH())" << QVariant("#DIV/0!") << false;
    QTest::newRow("CHOOSE") << "=CHOOSE(2,NOSUCH(),7,NOSUCH())" << QVariant(7.0) << false;
    // With an array condition the elements choose separately: 1 takes the 2 and 0 takes the
    // unknown function, so both branches are computed and SUM passes on #NAME?.
    QTest::newRow("IF over an array spreads") << "=SUM(IF({1,0},2,NOSUCH()))" << QVariant("#NAME?") << true;
}

// IF, IFERROR, IFNA and CHOOSE compute only the argument they give: a branch not taken can neither make the
// result unknown nor close a loop.
void FormulaCoreTest::branchesNotTaken()
{
    // This local text hides the helper function of the same name, which is why the helper is
    // called with a leading :: below.
    QFETCH(QString, formula);
    QFETCH(QVariant, value);
    QFETCH(bool, unknown);
    Xlsx::Document doc;
    doc.addSheet("Sheet1");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    sheet->write(1, 1, -1.0);
    bool wasUnknown = false;
    QCOMPARE(evaluateFormula(formula, sheet, 5, 5, 0, &wasUnknown), value);
    QCOMPARE(wasUnknown, unknown);
    // A cell reading itself in the branch not taken.
    ::formula(sheet, 2, 2, "IF(A1>0,B2+1,3)");
    QCOMPARE(cellValue(sheet, 2, 2, 0, false), QVariant(3.0));
    // The value 3 alone would not prove it, so the report is checked too: B2 mentions itself, but
    // no loop was entered.
    QVERIFY(takeCircularReferences(*doc.workbook()).isEmpty());
}

void FormulaCoreTest::readsThroughEvaluateFormula()
{
    // Formula cells without stored results read while computing a formula given as text: computed, never empty.
    Xlsx::Document doc;
    doc.addSheet("Sheet1");
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    for (int r = 3; r <= 12; ++r) {
        sheet->write(r, 4, double(r));
        sheet->write(r, 5, 2.0);
        formula(sheet, r, 6, QStringLiteral("D%1*E%1").arg(r));
    }
    // Column F is twice the row number: 6+24 = 30. Reading the formula cells as empty would give
    // 0.
    QCOMPARE(evaluateFormula("=F3+F12", sheet, 13, 6), QVariant(30.0));
    // At G5 the range is reduced to F5, whose own formula must be computed first: 5*2 = 10.
    QCOMPARE(evaluateFormula("=F3:F12*1", sheet, 5, 7), QVariant(10.0));
}

void FormulaCoreTest::sharedCompiledForm()
{
    // One compiled form for a fill: the same tree for each row's text, and relative references read from each row.
    const auto a = compile("=B2*C2", 2, 4);
    const auto b = compile("=B3*C3", 3, 4);
    // The text is that of the first formula, but seen from row 3 it points one row up, so the
    // compiled form differs. Offsets from the cell decide, not the text.
    const auto c = compile("=B2*C2", 3, 4);
    // Checked first because two null pointers would compare as equal below.
    QVERIFY(a && b && c);
    QCOMPARE(a.get(), b.get());
    QVERIFY(a.get() != c.get());
    // Quoted text is a constant: only the A1 outside the quotes is relative, so both rows share
    // one form. The next line changes the constant, which must separate them.
    QCOMPARE(compile("=\"A1\"&A1", 1, 1).get(), compile("=\"A1\"&A2", 2, 1).get());
    QVERIFY(compile("=\"A1\"&A1", 1, 1).get() != compile("=\"A2\"&A2", 2, 1).get());
    // With absolute references the position has no influence at all.
    QCOMPARE(compile("='My sheet'!$A$1", 1, 1).get(), compile("='My sheet'!$A$1", 5, 5).get());
}

void FormulaCoreTest::moves_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("shifted"); // one row down, one column right
    // Only the parts without $ move: A1 becomes B2, C$3 gets a new column and $D4 a new row.
    QTest::newRow("plain") << "=A1+$B$2+C$3+$D4" << "=B2+$B$2+D$3+$D5";
    QTest::newRow("text") << "=\"A1\"&A1" << "=\"A1\"&B2";
    // Q1 and Q3 are sheet names here, though they look like cells, and must stay. The quoted
    // sheet, the table columns Col1 and Qty2 and the functions LOG10 and ATAN2 hold the same trap.
    QTest::newRow("3-D") << "=SUM(Q1:Q3!A1)" << "=SUM(Q1:Q3!B2)";
    QTest::newRow("quoted sheet") << "='A1 sheet'!A1" << "='A1 sheet'!B2";
    QTest::newRow("table") << "=Table1[Col1]+[@Qty2]" << "=Table1[Col1]+[@Qty2]";
    QTest::newRow("external") << "=[1]Sheet1!A1" << "=[1]Sheet1!B2";
    // A whole column can move only sideways and a whole row only downwards, so 1:1 becomes 2:2 and
    // A:A becomes B:B.
    QTest::newRow("whole lines") << "=SUM(A:A,$C:$C,1:1)" << "=SUM(B:B,$C:$C,2:2)";
    QTest::newRow("function names") << "=LOG10(A1)+ATAN2(1,1)" << "=LOG10(B2)+ATAN2(1,1)";
    // XFD is the last column, so nothing lies to its right. Only that reference becomes #REF!; the
    // rest of the formula moves on normally.
    QTest::newRow("off the sheet") << "=XFD1+A1" << "=#REF!+B2";
}

void FormulaCoreTest::moves()
{
    QFETCH(QString, formula);
    QFETCH(QString, shifted);
    QCOMPARE(shiftFormula(formula, 1, 1), shifted);
    // Transposing swaps distances: B1, one column to the right of A1, becomes A2, one row below
    // it, while $A$1 stays. The check does not use the table's row and simply repeats for each.
    QCOMPARE(transposeFormula("=B1+$A$1", 1, 1, 1, 1), QStringLiteral("=A2+$A$1"));
}

// The evaluator needs no windows, so a main without a GUI application is enough. The generated moc
// code is included below because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(FormulaCoreTest)
#include "tst_formula_core.moc"
