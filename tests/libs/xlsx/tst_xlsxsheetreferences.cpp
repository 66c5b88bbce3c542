// Renaming and deleting a sheet in the xlsx library: every reference to it follows, as the suites' own commands
// do it. The workbook (tests/support/crosssheetbook.h) is made by openpyxl with three sheets (A, Lists, C) pointing
// at Lists in every way a workbook can; after the change openpyxl reads every reference back.
#include "crosssheetbook.h"
#include "testsupport.h"

#include <xlsxcellreference.h>
#include <xlsxdocument.h>
#include <xlsxlines.h>
#include <xlsxworksheet.h>

#include <QTemporaryDir>
#include <QtTest>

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
        QVERIFY(CrossSheetBook::make(m_book));
    }

    void follow_data()
    {
        QTest::addColumn<QString>("change"); // "rename" or "delete"
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        for (const auto &[key, value] : CrossSheetBook::renamed())
            QTest::addRow("rename, %s", qPrintable(key)) << "rename" << key << value;
        for (const auto &[key, value] : CrossSheetBook::deleted())
            QTest::addRow("delete, %s", qPrintable(key)) << "delete" << key << value;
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
        QCOMPARE(CrossSheetBook::readBack(out).value(key), expected);
    }

    // Rows inserted and deleted on Lists: what points at its cells from the other sheets moves with them, and what
    // pointed at a deleted cell becomes #REF! there, as the suites write it.
    void followLinesOfTheSheet_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        for (const bool insert : {true, false}) {
            for (const auto &[key, value] : CrossSheetBook::linesOfLists(insert))
                QTest::addRow("%s, %s", insert ? "insert" : "delete", qPrintable(key)) << insert << key << value;
        }
    }

    void followLinesOfTheSheet()
    {
        QFETCH(bool, insert);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString out = m_dir.filePath(insert ? QStringLiteral("inserted.xlsx") : QStringLiteral("deleted.xlsx"));
        if (!QFileInfo::exists(out)) {
            Xlsx::Document document(m_book);
            QVERIFY(document.isLoadPackage());
            auto *lists = dynamic_cast<Xlsx::Worksheet *>(document.sheet(QStringLiteral("Lists")));
            QVERIFY(lists);
            QVERIFY(insert ? Xlsx::insertRows(lists, 1, 1) : Xlsx::removeRows(lists, 1, 1));
            QVERIFY(document.saveAs(out));
            TABULON_VERIFY_LINT(out);
        }
        QCOMPARE(CrossSheetBook::readBack(out).value(key), expected);
    }

    // The same on a workbook Excel wrote (names of the workbook and of each sheet, one sheet's print area): a
    // rename moves what names the sheet, a delete takes the sheet's own names along and renumbers the others.
    void excelMadeNamesFollow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rename Sheet1")
            << "rename"
            << "['First', 'Sheet2', 'Sheet 3'] [['$A$1:$E$6'], None, None] [('Abc', 'First!$A$1', 'None'), "
               "('Bar', \"'Sheet 3'!$A$1\", '2'), ('Bar', 'First!$A$1', '0'), ('Bar', 'Sheet2!$A$1', '1'), "
               "('Baz', '0.98', 'None'), ('_Egg', 'First!$A$1', 'None'), ('_Fog', 'First!$A$1', 'None'), "
               "('aaa', 'Sheet2!$A$1', '1')]";
        QTest::newRow("delete Sheet2")
            << "delete"
            << "['Sheet1', 'Sheet 3'] [['$A$1:$E$6'], None] [('Abc', 'Sheet1!$A$1', 'None'), "
               "('Bar', \"'Sheet 3'!$A$1\", '1'), ('Bar', 'Sheet1!$A$1', '0'), ('Baz', '0.98', 'None'), "
               "('_Egg', 'Sheet1!$A$1', 'None'), ('_Fog', 'Sheet1!$A$1', 'None')]";
    }

    void excelMadeNamesFollow()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        const QString out = m_dir.filePath(QStringLiteral("names-%1.xlsx").arg(change));
        {
            Xlsx::Document document(TestSupport::testDataDir() + QStringLiteral("/excel-made/defined_name01.xlsx"));
            QVERIFY(document.isLoadPackage());
            QVERIFY(change == QLatin1String("rename") ? document.renameSheet(QStringLiteral("Sheet1"), QStringLiteral("First"))
                                                      : document.deleteSheet(QStringLiteral("Sheet2")));
            QVERIFY(document.saveAs(out));
        }
        TABULON_VERIFY_LINT(out);
        TABULON_PYTHON(read, QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                            "print(wb.sheetnames, [ws.print_area for ws in wb], sorted((d.name, "
                                            "d.attr_text, str(d.localSheetId)) for d in wb.defined_names.definedName))\n"),
                       {out});
        QCOMPARE(read.output.trimmed(), expected);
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
