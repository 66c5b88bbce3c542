// Renaming and deleting a sheet in the xlsx library: every reference to it follows, as the suites' own commands
// do it. The workbook is made by openpyxl with three sheets (A, Lists, C): cross-sheet formulas, a defined name, a
// list validation, a conditional format, an internal hyperlink, a print area and a chart whose series live on
// Lists; after the change openpyxl reads every reference back.
#include "testsupport.h"

#include <xlsxcellreference.h>
#include <xlsxdocument.h>
#include <xlsxlines.h>
#include <xlsxworksheet.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const MakeBook = R"PY(
import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.formatting.rule import FormulaRule
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.hyperlink import Hyperlink
wb = Workbook()
a = wb.active
a.title = 'A'
lists = wb.create_sheet('Lists')
c = wb.create_sheet('C')
for r, v in enumerate(['x', 'y', 'z'], 1):
    lists.cell(r, 1, v)
    lists.cell(r, 2, r * 10)
a['A1'] = 'x'
a['B1'] = '=Lists!B1*2'
a['B2'] = "=SUM('Lists'!B1:B3)+C!A1"
c['A1'] = 5
c['B1'] = '=Lists!A1&A1'
dv = DataValidation(type='list', formula1='Lists!$A$1:$A$3')
a.add_data_validation(dv)
dv.add('A1:A5')
a.conditional_formatting.add('C1:C5', FormulaRule(formula=['C1>Lists!$B$1']))
a['D1'] = 'go'
a['D1'].hyperlink = Hyperlink(ref='D1', location="'Lists'!A1")
wb.defined_names.append(DefinedName('opts', attr_text='Lists!$A$1:$A$3'))
lists.print_area = 'A1:B3'
chart = BarChart()
chart.add_data(Reference(lists, min_col=2, min_row=1, max_row=3))
c.add_chart(chart, 'D2')
wb.save(sys.argv[1])
)PY";

const char *const ReadBook = R"PY(
import sys, zipfile, re
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
a = wb['A']
c = wb['C']
print('names', wb.sheetnames)
print('B1', a['B1'].value)
print('B2', a['B2'].value)
print('C.B1', c['B1'].value)
print('dv', [d.formula1 for d in a.data_validations.dataValidation])
print('cf', [r.formula for rng in a.conditional_formatting for r in rng.rules])
print('link', a['D1'].hyperlink.location if a['D1'].hyperlink else None)
print('opts', [d.attr_text for d in wb.defined_names.definedName if d.name == 'opts'][0])
z = zipfile.ZipFile(sys.argv[1])
area = re.findall(r'<definedName name=\x22_xlnm.Print_Area\x22[^>]*>([^<]*)<', z.read('xl/workbook.xml').decode())
print('area', area[0].replace('&apos;', chr(39)) if area else None)
charts = [n for n in z.namelist() if n.startswith('xl/charts/chart')]
print('chart', [re.findall(r'<(?:c:)?f>([^<]*)</', z.read(n).decode()) for n in charts])
)PY";

QMap<QString, QString> readBack(const QString &path)
{
    QMap<QString, QString> seen;
    const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(ReadBook), {path});
    if (!result.ok())
        qWarning("%s", qPrintable(result.errors));
    for (const QString &line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        seen.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    return seen;
}

} // namespace

class TestXlsxSheetReferences : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_book;

private slots:
    void initTestCase()
    {
        m_book = m_dir.filePath(QStringLiteral("refs.xlsx"));
        TABULON_PYTHON(made, QString::fromUtf8(MakeBook), {m_book});
    }

    void follow_data()
    {
        QTest::addColumn<QString>("change"); // "rename" or "delete"
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QStringList renamed = {
            "names", "['A', 'My Lists', 'C']",
            "B1", "='My Lists'!B1*2",
            "B2", "=SUM('My Lists'!B1:B3)+C!A1",
            "C.B1", "='My Lists'!A1&A1",
            "dv", "[\"'My Lists'!$A$1:$A$3\"]",
            "cf", "[[\"C1>'My Lists'!$B$1\"]]",
            "link", "'My Lists'!A1",
            "opts", "'My Lists'!$A$1:$A$3",
            "area", "'My Lists'!$A$1:$B$3",
            "chart", "[[\"'My Lists'!$B$1:$B$3\"]]",
        };
        for (int i = 0; i < renamed.size(); i += 2)
            QTest::addRow("rename, %s", qPrintable(renamed[i])) << "rename" << renamed[i] << renamed[i + 1];
        const QStringList deleted = {
            "names", "['A', 'C']",
            "B1", "=#REF!B1*2",
            "B2", "=SUM(#REF!B1:B3)+C!A1",
            "C.B1", "=#REF!A1&A1",
            "dv", "['#REF!$A$1:$A$3']",
            "cf", "[['C1>#REF!$B$1']]",
            "link", "#REF!A1",
            "opts", "#REF!$A$1:$A$3",
            "chart", "[['#REF!$B$1:$B$3']]",
        };
        for (int i = 0; i < deleted.size(); i += 2)
            QTest::addRow("delete, %s", qPrintable(deleted[i])) << "delete" << deleted[i] << deleted[i + 1];
    }

    void follow()
    {
        QFETCH(QString, change);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString out = m_dir.filePath(change + QStringLiteral(".xlsx"));
        if (!QFileInfo::exists(out)) {
            Xlsx::Document document(m_book);
            QVERIFY(document.isLoadPackage());
            if (change == QLatin1String("rename"))
                QVERIFY(document.renameSheet(QStringLiteral("Lists"), QStringLiteral("My Lists")));
            else
                QVERIFY(document.deleteSheet(QStringLiteral("Lists")));
            QVERIFY(document.saveAs(out));
            TABULON_VERIFY_LINT(out);
        }
        QCOMPARE(readBack(out).value(key), expected);
    }

    // A filter's criteria follow their columns (one on a deleted column goes); manual page breaks follow their
    // rows and columns; the frozen pane keeps the same lines frozen and the selection follows its cells.
    void filtersAndBreaksFollowLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete column B") << "-B" << "A1:C5 [1] [3, 6] [3] B3 1 2 B4 B4:C5";
        QTest::newRow("insert a column at A") << "+A" << "B1:E5 [1, 2] [3, 6] [3, 5] C3 2 2 D4 D4:E5";
        QTest::newRow("delete row 3") << "-3" << "A1:D4 [1, 2] [5] [2, 4] B3 1 2 C3 C3:D4";
        QTest::newRow("insert a row at 1") << "+1" << "A2:D6 [1, 2] [4, 7] [2, 4] B4 1 3 C5 C5:D6";
        QTest::newRow("delete rows 1 and 2") << "-1:2" << "A1:D3 [1, 2] [1, 4] [2, 4] B2 1 1 C2 C2:D3";
    }

    void filtersAndBreaksFollowLines()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        const QString file = m_dir.filePath(QStringLiteral("filter%1.xlsx").arg(QString(change).replace('+', 'p')));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.pagebreak import Break
wb = openpyxl.Workbook(); ws = wb.active
for r in range(1, 6):
    for c in range(1, 5): ws.cell(r, c, r * c)
ws.auto_filter.ref = 'A1:D5'
ws.auto_filter.add_filter_column(1, ['2'])
ws.auto_filter.add_filter_column(2, ['3'])
ws.row_breaks.append(Break(id=3)); ws.row_breaks.append(Break(id=6))
ws.col_breaks.append(Break(id=2)); ws.col_breaks.append(Break(id=4))
ws.freeze_panes = 'B3'
ws.sheet_view.selection[-1].activeCell = 'C4'; ws.sheet_view.selection[-1].sqref = 'C4:D5'
wb.save(sys.argv[1])
)PY"),
                       {file});
        {
            Xlsx::Document document(file);
            QVERIFY(document.isLoadPackage());
            Xlsx::Worksheet *sheet = document.currentWorksheet();
            const bool insert = change.startsWith('+');
            const QString what = change.mid(1).section(QLatin1Char(':'), 0, 0);
            bool isRow = false;
            const int row = what.toInt(&isRow);
            const int rows = change.contains(QLatin1Char(':')) ? change.section(QLatin1Char(':'), 1).toInt() - row + 1 : 1;
            const bool ok = isRow ? (insert ? Xlsx::insertRows(sheet, row, 1) : Xlsx::removeRows(sheet, row, rows))
                                  : (insert ? Xlsx::insertColumns(sheet, Xlsx::CellReference::columnNumber(what), 1)
                                            : Xlsx::removeColumns(sheet, Xlsx::CellReference::columnNumber(what), 1));
            QVERIFY(ok);
            QVERIFY(document.save());
        }
        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
pane = ws.sheet_view.pane; chosen = ws.sheet_view.selection[-1]
print(ws.auto_filter.ref, [f.colId for f in ws.auto_filter.filterColumn], [b.id for b in ws.row_breaks.brk],
      [b.id for b in ws.col_breaks.brk], pane.topLeftCell, int(pane.xSplit), int(pane.ySplit), chosen.activeCell,
      chosen.sqref)
)PY"),
                       {file});
        QCOMPARE(read.output.trimmed(), expected);
    }
};

QTEST_MAIN(TestXlsxSheetReferences)
#include "tst_xlsxsheetreferences.moc"
