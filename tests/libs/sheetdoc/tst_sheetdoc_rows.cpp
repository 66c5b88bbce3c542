// Reading a sheet row by row gives every cell exactly what SheetDoc::read gives by role, whatever the file kind,
// the mix of looks in a column, blank and missing cells, and sheets of more looks than a reader keeps.
#include "sheetdoc_rows.h"
#include "sheetdoctest.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// Checks SheetRowReader in two ways: against SheetDoc::read on the same open document, and against
// a hand-written list of expected cells. The first test works on fixtures built once in
// initTestCase; the second generates its own workbook for each data row by running a Python
// script. In both, the document is opened and a sheet selected before the reader is made, and one
// cell vector is then passed to it row after row. Rows and columns count from 1, the vector from
// 0, hence the col - 1 lookups.
class TestSheetDocRows : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, and a failed check here keeps them from running,
    // so a missing script is not mistaken for a reading error.
    void initTestCase()
    {
        QFile script(TestSupport::testDataDir() + QStringLiteral("/sheetdoc/row_looks.py"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        const QString error = makeFixtures(text.constData());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void rowsReadAsEachRole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "looks.xlsx";
        QTest::newRow("xls") << "looks.xls";
        QTest::newRow("csv") << "looks.csv";
    }

    // Records the first difference in fault instead of checking inside the loops. All three loops
    // test fault.isEmpty(), so the first mismatch ends them and one message gives its row, column
    // and role.
    void rowsReadAsEachRole()
    {
        QFETCH(QString, file);
        SheetDoc doc(path(file));
        QVERIFY(doc.openSheet(0));
        // Guards against a fixture that opens almost empty, where the comparison would pass having
        // looked at hardly anything.
        QVERIFY(doc.m_rows > 3);
        SheetRowReader reader(doc);
        // One column and one row past the used range: cells that do not exist read as read() gives them too.
        QVector<SheetRowReader::Cell> cells(doc.m_cols + 1);
        QString fault;
        for (int row = 1; row <= doc.m_rows + 1 && fault.isEmpty(); ++row) {
            // The vector is not cleared between rows, so a value left over from the row before can
            // show up as a mismatch.
            reader.read(row, cells);
            for (int col = 1; col <= cells.size() && fault.isEmpty(); ++col) {
                const SheetRowReader::Cell &cell = cells.at(col - 1);
                // The order must match roles below, since both are indexed by the same i.
                const QVariantList got{cell.value, cell.fill, cell.text, cell.alignment, cell.font};
                const int roles[] = {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::TextAlignmentRole,
                                     Qt::FontRole};
                for (int i = 0; i < 5 && fault.isEmpty(); ++i) {
                    const QVariant expected = doc.read(row, col, roles[i]);
                    if (!SheetDocTest::sameRoleValue(got.at(i), expected))
                        fault = QStringLiteral("row %1 column %2 role %3: %4 != %5")
                                    .arg(row)
                                    .arg(col)
                                    .arg(roles[i])
                                    .arg(SheetDocTest::describe(got.at(i)), SheetDocTest::describe(expected));
                }
            }
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // What a table keeps beside read()'s value: an error value is marked (a text of the same letters is not), a
    // formula that brought no result comes computed (a date formula as a date, in a 1904 workbook too; one the
    // evaluator cannot compute comes empty with a warning naming the cell), and hidden rows and columns are told.
    void cellsKeepWhatTheyWere_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("script");
        // openpyxl stores the text '#N/A' as an error; resetting data_type to 's' turns A3 back
        // into plain text. It writes formulas without results, so column C has to be computed.
        QTest::newRow("xlsx, 1904") << "kept.xlsx"
                                    << "import sys, datetime, openpyxl\n"
                                       "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
                                       "b = openpyxl.Workbook(); b.epoch = CALENDAR_MAC_1904; s = b.active\n"
                                       "s.append(['id', 'v', 'f'])\n"
                                       "s['A2'] = '#N/A'; s['B2'] = 5; s['C2'] = '=B2*2'\n"
                                       "s['A3'] = '#N/A'; s['A3'].data_type = 's'\n"
                                       "s['B3'] = datetime.datetime(2024, 3, 1); s['B3'].number_format = 'yyyy-mm-dd'\n"
                                       "s['C3'] = '=B3+1'; s['C3'].number_format = 'yyyy-mm-dd'\n"
                                       "s['C4'] = '=GETPIVOTDATA(\"x\",B2:B3)'; s['C5'] = '=1/0'\n"
                                       "s.row_dimensions[3].hidden = True; s.column_dimensions['B'].hidden = True\n"
                                       "b.save(sys.argv[1])\n";
        // Lays out the same cells as the xlsx row, because both are held to one expected list.
        // xlwt counts from 0: write(1, 2) is C2, row(2) is sheet row 3 and col(1) is column B.
        QTest::newRow("xls by xlwt") << "kept.xls"
                                     << "import sys, datetime, xlwt\n"
                                        "b = xlwt.Workbook(); s = b.add_sheet('S')\n"
                                        "day = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
                                        "for c, t in enumerate(['id', 'v', 'f']): s.write(0, c, t)\n"
                                        "s.row(1).set_cell_error(0, 42); s.write(1, 1, 5)\n"
                                        "s.write(1, 2, xlwt.Formula('B2*2')); s.write(2, 0, '#N/A')\n"
                                        "s.write(2, 1, datetime.datetime(2024, 3, 1), day)\n"
                                        "s.write(2, 2, xlwt.Formula('B3+1'), day)\n"
                                        "s.write(3, 2, xlwt.Formula('GETPIVOTDATA(\"x\",B2:B3)'))\n"
                                        "s.write(4, 2, xlwt.Formula('1/0'))\n"
                                        "s.row(2).hidden = True; s.col(1).hidden = True\n"
                                        "b.save(sys.argv[1])\n";
    }

    // Flattens twelve cells (rows 2 to 5, columns A to C) into strings and compares them as one
    // list, so value, error mark and hidden flags are checked together.
    void cellsKeepWhatTheyWere()
    {
        QFETCH(QString, file);
        QFETCH(QString, script);
        TABULON_PYTHON(made, script, {path(file)});
        SheetDoc doc(path(file));
        // Connected before the sheet is opened, so a warning raised during opening counts as well
        // as one raised while reading rows.
        QSignalSpy warnings(&doc, &SheetDoc::signExcelWarning);
        QVERIFY(doc.openSheet(0));
        SheetRowReader reader(doc);
        QVector<SheetRowReader::Cell> cells(3);
        QStringList seen;
        for (int row = 2; row <= 5; ++row) {
            reader.read(row, cells);
            for (int col = 1; col <= 3; ++col) {
                const SheetRowReader::Cell &cell = cells.at(col - 1);
                // For row 3, column 2 this gives "B3", the described date, then " row hidden
                // column hidden". The last four texts go into one arg() call, so a percent sign in
                // a value is not taken for a placeholder.
                seen.append(QStringLiteral("%1%2 %3%4%5%6")
                                .arg(QChar('A' + col - 1))
                                .arg(row)
                                .arg(SheetDocTest::describe(cell.value), cell.error ? QStringLiteral(" error") : QString(),
                                     cell.rowHidden ? QStringLiteral(" row hidden") : QString(),
                                     cell.columnHidden ? QStringLiteral(" column hidden") : QString()));
            }
        }
        // C3 is B3+1: 1 March 2024 plus one day.
        const QString day = SheetDocTest::describe(QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
        const QString none = SheetDocTest::describe(QVariant());
        // Listed in reading order, row by row from A to C. C2 is 5*2 = 10. A2 and A3 show the same
        // letters, but only A2 carries the error mark.
        const QStringList expected{
            "A2 " + SheetDocTest::describe(QStringLiteral("#N/A")) + " error",
            "B2 " + SheetDocTest::describe(5.0) + " column hidden",
            "C2 " + SheetDocTest::describe(10.0),
            "A3 " + SheetDocTest::describe(QStringLiteral("#N/A")) + " row hidden",
            "B3 " + SheetDocTest::describe(QDateTime(QDate(2024, 3, 1), QTime(0, 0))) + " row hidden column hidden",
            "C3 " + day + " row hidden",
            "A4 " + none, "B4 " + none + " column hidden", "C4 " + none,
            "A5 " + none, "B5 " + none + " column hidden",
            "C5 " + SheetDocTest::describe(QStringLiteral("#DIV/0!")) + " error"};
        QCOMPARE(seen, expected);
        // Only C4 may warn: 1/0 in C5 does compute, its result being the error #DIV/0!. This check
        // also protects the at(0) calls below from an empty spy.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.at(0).at(0).toString().contains(QStringLiteral("单元格C4的公式“=GETPIVOTDATA(\"x\",B2:B3)”")),
                 qPrintable(warnings.at(0).at(0).toString()));
    }
};

// The class with Q_OBJECT lives in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestSheetDocRows)
#include "tst_sheetdoc_rows.moc"
