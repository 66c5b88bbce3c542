// One table of formula forms and shown numbers, read three ways from a workbook whose formulas carry no stored
// results (as openpyxl writes them): the evaluator itself, SheetDoc's readers (normal mode) and the office engine's
// Range.Value2 and Range.Text (call mode). Every way must give the suites' result: 3-D references, tables by column
// and by bare name, defined names, array formulas over a block and in one cell, criteria over empty texts, lookups
// of an empty key, whole columns, numbers turned into text and General shown in a cell.
#include "testsupport.h"

#include <QAxObject>
#include <SheetDoc.h>
#include <formulaevaluator.h>
#include <officetestseam.h>
#include <xlsxdocument.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *FixtureScript = R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table
try:
    from openpyxl.worksheet.formula import ArrayFormula
except ImportError:  # openpyxl before 3.1 marks array formulas in formula_attributes
    ArrayFormula = None
wb = openpyxl.Workbook()
data = wb.active
data.title = "Data"
for r in range(1, 6):
    data.cell(r, 1, r)
# C: blank, "" from a formula, blank, "", "x", 0 (rows 2..7); D: amounts
for r, v in ((3, '=""'), (5, '=""'), (6, "x"), (7, 0)):
    data.cell(r, 3, v)
for r in range(2, 8):
    data.cell(r, 4, r)
for i, name in enumerate(("S1", "S2", "S3")):
    wb.create_sheet(name)["A1"] = i + 1
tab = wb.create_sheet("Tab")
for row in (("Item", "Qty"), ("a", 1), ("b", 2), ("c", 3)):
    tab.append(row)
tab.add_table(Table(displayName="T", ref="A1:B4"))
rate = DefinedName("Rate", attr_text="0.5")
nums = DefinedName("Nums", attr_text="Data!$A$1:$A$5")
for name in (rate, nums):
    if hasattr(wb.defined_names, "append"):
        wb.defined_names.append(name)
    else:
        wb.defined_names[name.name] = name
f = wb.create_sheet("F")
cases = sys.argv[2].split("\n")
for r, formula in enumerate(cases, start=1):
    if formula.startswith("{"):
        block, text = formula[1:].split("}", 1)
        block = block.replace("#", str(r))
        if ArrayFormula:
            f.cell(r, 1).value = ArrayFormula(block, text)
        else:
            f.cell(r, 1).value = text
            f.formula_attributes["A%d" % r] = {"t": "array", "ref": block}
    elif formula.startswith("'"):
        value, code = formula[1:].split("|", 1)
        f.cell(r, 1, float(value)).number_format = code
    elif formula:
        f.cell(r, 1, formula)
wb.save(sys.argv[1])
)";

struct Case
{
    const char *name;
    const char *formula; // "{A#:A#}=..." an array formula over a block from this row; "'number|format" a value
    QVariant value; // what Value gives
    const char *text; // what the cell shows
    int column = 1; // 2 with no formula: the member to the right of the array formula on the row above
};

// Rows of sheet F; an array formula's block takes the rows below it, left empty here ("").
const QVector<Case> &cases()
{
    static const QVector<Case> all = {
        {"3-D sum", "=SUM(S1:S3!A1)", 6.0, "6"},
        {"table column", "=SUM(T[Qty])", 6.0, "6"},
        {"bare table name", "=SUM(T)", 6.0, "6"},
        {"rows of a bare table name", "=ROWS(T)", 3.0, "3"},
        {"lookup in a bare table name", "=VLOOKUP(\"b\",T,2,FALSE)", 2.0, "2"},
        {"structured reference in INDIRECT", "=SUM(INDIRECT(\"T[Qty]\"))", 6.0, "6"},
        {"defined constant", "=Rate*10", 5.0, "5"},
        {"defined range", "=SUM(Nums)", 15.0, "15"},
        {"array over a block", "{A#:B#}=TRANSPOSE(Data!A1:A2)*2", 2.0, "2"},
        {"member of an array block", "", 4.0, "4", 2},
        {"single-cell array", "{A#}=SUM(Data!A1:A5*Data!A1:A5)", 55.0, "55"},
        {"criterion =", "=COUNTIF(Data!C2:C7,\"=\")", 2.0, "2"},
        {"criterion <>", "=COUNTIF(Data!C2:C7,\"<>\")", 4.0, "4"},
        {"criterion empty", "=COUNTIF(Data!C2:C7,\"\")", 4.0, "4"},
        {"sum over non-empty", "=SUMIF(Data!C2:C7,\"<>\",Data!D2:D7)", 21.0, "21"},
        {"approximate lookup of an empty key", "=VLOOKUP(Data!C2,Data!A1:A5,1)", "#N/A", "#N/A"},
        {"approximate match of an empty key", "=MATCH(Data!C2,Data!A1:A5)", "#N/A", "#N/A"},
        {"last used row", "=SUMPRODUCT(MAX((Data!A:A<>\"\")*ROW(Data!A:A)))", 5.0, "5"},
        {"huge number as text", "=1E+20&\"\"", "1E+20", "1E+20"},
        {"2^53 as text", "=2^53&\"\"", "9.00719925474099E+15", "9.00719925474099E+15"},
        {"TEXT General", "=TEXT(110000000000,\"General\")", "1.1E+11", "1.1E+11"},
        {"General ID in a cell", "'110101199003071234|General", 110101199003071234.0, "1.10101E+17"},
        {"General small in a cell", "'0.000012345|General", 0.000012345, "1.2345E-05"},
        {"fraction of a huge number", "'1E+20|# ?/?", 1e20, "100000000000000000000    "},
        {"elapsed hours with text", "'2.5|[h]\" hours\"", 2.5, "60 hours"},
        {"later function", "=_xlfn.CONCAT(\"a\",\"b\")", "ab", "ab"},
    };
    return all;
}

QString cellName(int row, int column)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(char('A' + column - 1))).arg(row);
}

} // namespace

class FormulaModesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString workbook;

private slots:
    void initTestCase()
    {
        QStringList lines;
        for (const Case &c : cases())
            lines << QString::fromUtf8(c.formula);
        workbook = dir.filePath(QStringLiteral("forms.xlsx"));
        const TestSupport::ProcessResult made =
            TestSupport::runPython(QString::fromUtf8(FixtureScript), {workbook, lines.join(QLatin1Char('\n'))});
        QVERIFY2(made.ok(), qPrintable(made.errors));
    }

    void init() { Office::TestSeam::reset(); }

    void cells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        int row = 1;
        for (const Case &c : cases()) {
            QTest::newRow(c.name) << (c.column == 1 ? row : row - 1) << c.column << c.value << QString::fromUtf8(c.text);
            ++row;
        }
    }

    void cells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, text);

        Xlsx::Document document(workbook);
        QVERIFY(document.selectSheet(QStringLiteral("F")));
        QCOMPARE(Formula::cellValue(document.currentWorksheet(), row, column, 0, false), value);

        SheetDoc doc(workbook);
        QVERIFY(doc.openSheet(QStringLiteral("F")));
        // SheetDoc reads a number in a date or time format as a date-time.
        const QVariant read = doc.read(row, column);
        QCOMPARE(read.userType() == QMetaType::QDateTime ? QVariant(Formula::dateToSerial(read)) : read, value);
        QCOMPARE(doc.readShown(row, column), text);

        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", workbook);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(const QString &)", "F");
        QVERIFY(sheet);
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", cellName(row, column));
        QCOMPARE(cell->property("Value2"), value); // Value2: dates as their serials
        QCOMPARE(cell->property("Text").toString(), text);
        book->dynamicCall("Close(const QVariant &)", false);
    }

    // A circular reference met while reading is named in the log, with its cells, once; its cells read as 0.
    void circularReferencesAreNamedOnce()
    {
        const QString source = dir.filePath(QStringLiteral("circular.xlsx"));
        {
            Xlsx::Document document;
            QVERIFY(document.addSheet(QStringLiteral("C")));
            Xlsx::Worksheet *sheet = document.currentWorksheet();
            QVERIFY(sheet->writeFormula(1, 1, Xlsx::CellFormula(QStringLiteral("B1+1")), Xlsx::Format(), QVariant()));
            QVERIFY(sheet->writeFormula(1, 2, Xlsx::CellFormula(QStringLiteral("A1+1")), Xlsx::Format(), QVariant()));
            QVERIFY(sheet->writeFormula(1, 3, Xlsx::CellFormula(QStringLiteral("5*2")), Xlsx::Format(), QVariant()));
            QVERIFY(document.saveAs(source));
        }
        SheetDoc doc(source);
        QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
        QVERIFY(doc.openSheet(0));
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(doc.read(1, 3), QVariant(10.0));
            QVERIFY(doc.read(1, 1).toDouble() >= 0);
            QVERIFY(doc.read(1, 2).toDouble() >= 0);
        }
        QStringList said;
        for (const QList<QVariant> &warning : qAsConst(warnings))
            said << warning.first().toString();
        QVERIFY2(!said.isEmpty(), "the circular reference goes unnamed");
        QCOMPARE(said.removeDuplicates(), 0);
        const QString all = said.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("循环引用")) && all.contains(QStringLiteral("circular.xlsx"))
                     && all.contains(QStringLiteral("【C】")) && all.contains(QStringLiteral("=B1+1")),
                 qPrintable(all));
    }

    // Later functions keep the prefix the suites need through a normal-mode sheet copy and the engine's save,
    // whether the source file wrote them with it or the formula was written without it.
    void laterFunctionsKeepTheirPrefix()
    {
        const QString source = dir.filePath(QStringLiteral("later.xlsx"));
        {
            Xlsx::Document document;
            QVERIFY(document.addSheet(QStringLiteral("L")));
            Xlsx::Worksheet *sheet = document.currentWorksheet();
            sheet->write(1, 1, 3.0);
            QVERIFY(sheet->writeFormula(1, 2, Xlsx::CellFormula(QStringLiteral("_xlfn.CONCAT(A1,\"x\")")),
                                        Xlsx::Format(), QVariant(QStringLiteral("3x"))));
            QVERIFY(sheet->writeFormula(2, 2, Xlsx::CellFormula(QStringLiteral("_xlfn.STDEV.S(A1,4)")), Xlsx::Format(),
                                        QVariant(0.707106781186548)));
            QVERIFY(sheet->writeFormula(3, 2, Xlsx::CellFormula(QStringLiteral("IFS(A1>2,\"big\",TRUE,\"small\")")),
                                        Xlsx::Format(), QVariant(QStringLiteral("big"))));
            // One the evaluator does not know, without a stored result: a values copy keeps it as a formula.
            QVERIFY(sheet->writeFormula(4, 2, Xlsx::CellFormula(QStringLiteral("_xlfn.REGEXTEST(A1,\"3\")")), Xlsx::Format(),
                                        QVariant()));
            QVERIFY(document.saveAs(source));
        }
        const QString copied = dir.filePath(QStringLiteral("copied.xlsx"));
        QVERIFY(SheetDoc::createXlsx(copied, {QStringLiteral("Sheet1")}));
        {
            SheetDoc from(source);
            SheetDoc to(copied);
            QVERIFY(to.addSheetCopy(&from, 0, QStringLiteral("L")));
            QVERIFY(to.save());
        }
        const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
        {
            QAxObject app("Excel.Application");
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", source);
            QVERIFY(book);
            QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
            book->dynamicCall("Close(const QVariant &)", false);
        }
        // The formulas as the file stores them, read by openpyxl.
        const QString formulas = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(sorted(c.value for ws in wb.worksheets for row in ws.iter_rows() for c in row if c.data_type == "f"))
)");
        const auto formulasOf = [&formulas](const QString &file) {
            const TestSupport::ProcessResult read = TestSupport::runPython(formulas, {file});
            return read.ok() ? read.output.trimmed() : read.errors;
        };
        QCOMPARE(formulasOf(copied), QStringLiteral("['=_xlfn.REGEXTEST(A1,\"3\")']"));
        QCOMPARE(formulasOf(saved), QStringLiteral("['=_xlfn.CONCAT(A1,\"x\")', '=_xlfn.IFS(A1>2,\"big\",TRUE,\"small\")', "
                                                   "'=_xlfn.REGEXTEST(A1,\"3\")', '=_xlfn.STDEV.S(A1,4)']"));
    }
};

QTEST_MAIN(FormulaModesTest)
#include "tst_formula_modes.moc"
