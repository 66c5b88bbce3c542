// The workbook's change log (which blocks of which sheet count as changed after each kind of change, and which
// changes do not count) and the data extent of a sheet: the last row and column holding a value or a formula,
// whatever formats lie beyond them.
#include "testsupport.h"
#include "xlsxchanges.h"
#include "xlsxdocument.h"
#include "xlsxlines.h"
#include "xlsxworksheetrows.h"
#include <QTemporaryDir>

#include <functional>

using namespace Xlsx;

class TestXlsxChanges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void blocksAfterChange_data();
    void blocksAfterChange();
    void nearChangesJoin();
    void readCopiedAndCleared();
    void extentBeyondFormats_data();
    void extentBeyondFormats();
    void extentFollowsChanges();

private:
    QTemporaryDir m_dir;
    QString m_base; // A1:C20 of values, a formula at E1 reading them, a second sheet "Other"
};

namespace {

using Change = std::function<void(Document &doc, Worksheet *sheet)>;

QString blocksText(const Worksheet &sheet)
{
    QStringList out;
    for (const CellRange &block : changedBlocks(sheet))
        out.append(block.toString());
    return out.join(QLatin1Char(' '));
}

Format filled()
{
    Format f;
    f.setPatternBackgroundColor(QColor(Qt::yellow));
    return f;
}

} // namespace

Q_DECLARE_METATYPE(Change)

void TestXlsxChanges::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = m_dir.filePath(QStringLiteral("base.xlsx"));
    Document doc;
    doc.addSheet(QStringLiteral("Sheet1"));
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 3; ++c)
            doc.write(r, c, r * 10 + c);
    doc.write(2, 2, QStringLiteral("00123"));
    doc.currentWorksheet()->writeError(3, 3, QStringLiteral("#N/A"));
    doc.writeFormula(1, 5, CellFormula(QStringLiteral("SUM(A1:C20)")), Format(), 42);
    doc.addSheet(QStringLiteral("Other"));
    doc.write(1, 1, QStringLiteral("x"));
    doc.selectSheet(0);
    QVERIFY(doc.saveAs(m_base));
}

void TestXlsxChanges::blocksAfterChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("blocks"); // of the first sheet after the change
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("sheets"); // sheetsChanged

    const auto row = [](const char *name, Change change, const char *blocks, bool counted, bool sheets = false) {
        QTest::newRow(name) << change << QString::fromLatin1(blocks) << counted << sheets;
    };
    row("value", [](Document &, Worksheet *s) { s->write(5, 2, 7.5); }, "B5", true);
    row("same value again", [](Document &, Worksheet *s) { s->write(5, 2, 52); }, "", false);
    row("same text again", [](Document &, Worksheet *s) { s->write(2, 2, QStringLiteral("00123")); }, "", false);
    row("number as text", [](Document &, Worksheet *s) { s->write(5, 2, QStringLiteral("52")); }, "B5", true);
    row("formula", [](Document &, Worksheet *s) { s->writeFormula(30, 1, CellFormula(QStringLiteral("A1*2"))); },
        "A30", true);
    row("formula over formula", [](Document &, Worksheet *s) {
        s->writeFormula(1, 5, CellFormula(QStringLiteral("SUM(A1:C20)")), Format(), 42);
    }, "E1", true);
    row("value over formula", [](Document &, Worksheet *s) { s->write(1, 5, 42); }, "E1", true);
    row("error", [](Document &, Worksheet *s) { s->writeError(4, 1, QStringLiteral("#DIV/0!")); }, "A4", true);
    row("same error again", [](Document &, Worksheet *s) { s->writeError(3, 3, QStringLiteral("#N/A")); }, "", false);
    row("copy", [](Document &, Worksheet *s) { s->writeCopy(40, 3, *s->cellAt(2, 2)); }, "C40", true);
    row("cleared", [](Document &, Worksheet *s) { s->writeBlank(6, 1); }, "A6", true);
    row("blank on blank", [](Document &, Worksheet *s) { s->writeBlank(60, 6, filled()); }, "", false);
    row("result only", [](Document &, Worksheet *s) { s->setFormulaResult(1, 5, 99); }, "", false);
    row("cell format", [](Document &, Worksheet *s) { s->setCellFormat(2, 2, filled()); }, "", false);
    row("sizes and hiding", [](Document &, Worksheet *s) {
        s->setRowHeight(3, 30);
        s->setColumnWidth(2, 20);
        s->setRowHidden(4, true);
        s->setColumnHidden(3, true);
        s->setRowFormat(7, 8, filled());
        s->setColumnFormat(9, 9, filled());
    }, "", false);
    row("sheet hidden", [](Document &doc, Worksheet *) { doc.sheet(QStringLiteral("Other"))->setHidden(true); }, "",
        false);
    row("merge over values", [](Document &, Worksheet *s) { s->mergeCells(CellRange(QStringLiteral("A10:B11"))); },
        "A10:B11", true);
    row("merge over blanks", [](Document &, Worksheet *s) { s->mergeCells(CellRange(QStringLiteral("H1:J2"))); }, "",
        false);
    row("rows inserted", [](Document &, Worksheet *s) { insertRows(s, 8, 2); }, "A8:XFD1048576", true);
    row("rows deleted past the data", [](Document &, Worksheet *s) { removeRows(s, {{35, 1}, {29, 2}}); },
        "A29:XFD1048576", true);
    // E1 sums over the deleted rows: its formula changes, and it counts as changed too.
    row("rows deleted", [](Document &, Worksheet *s) { removeRows(s, {{15, 1}, {9, 2}}); }, "A1:XFD1048576", true);
    row("columns inserted", [](Document &, Worksheet *s) { insertColumns(s, 2, 1); }, "B1:XFD1048576", true);
    row("columns deleted", [](Document &, Worksheet *s) { removeColumns(s, 3, 1); }, "C1:XFD1048576", true);
    row("rows streamed", [](Document &, Worksheet *s) {
        RowWriter writer(s);
        for (int r = 100; r < 110; ++r) {
            writer.beginRow(r);
            writer.write(1, r);
            writer.write(4, QStringLiteral("t"));
        }
    }, "A100:D109", true);
    row("sheet added", [](Document &doc, Worksheet *) { doc.addSheet(QStringLiteral("New")); }, "", true, true);
    row("sheet renamed", [](Document &doc, Worksheet *) {
        doc.renameSheet(QStringLiteral("Other"), QStringLiteral("Renamed"));
    }, "", true, true);
    row("sheet removed", [](Document &doc, Worksheet *) { doc.deleteSheet(QStringLiteral("Other")); }, "", true, true);
    row("sheet moved", [](Document &doc, Worksheet *) { doc.moveSheet(QStringLiteral("Other"), 0); }, "", true, true);
}

void TestXlsxChanges::blocksAfterChange()
{
    QFETCH(Change, change);
    QFETCH(QString, blocks);
    QFETCH(bool, counted);
    QFETCH(bool, sheets);
    Document doc(m_base);
    Worksheet *sheet = static_cast<Worksheet *>(doc.workbook()->sheet(0));
    QCOMPARE(changeCount(*doc.workbook()), quint64(0));
    change(doc, sheet);
    QCOMPARE(blocksText(*sheet), blocks);
    QCOMPARE(changeCount(*doc.workbook()) > 0, counted);
    QCOMPARE(sheetsChanged(*doc.workbook()), sheets);
    // Other sheets keep no blocks of what happened on this one.
    for (int i = 1; i < doc.workbook()->sheetCount(); ++i)
        if (const auto *other = dynamic_cast<Worksheet *>(doc.workbook()->sheet(i)); other && other != sheet)
            QCOMPARE(blocksText(*other), QString());
}

// Writes down a column or along rows make one block; changes scattered past the bound make the whole sheet one.
void TestXlsxChanges::nearChangesJoin()
{
    Document doc;
    doc.addSheet(QStringLiteral("Sheet1"));
    Worksheet *sheet = doc.currentWorksheet();
    for (int r = 1; r <= 5000; ++r)
        sheet->write(r, 2, r);
    for (int r = 2; r <= 300; r += 3) // every third row of three columns further right
        for (int c = 20; c <= 22; ++c)
            sheet->write(r, c, r);
    sheet->write(900000, 16000, 1);
    QCOMPARE(blocksText(*sheet), QStringLiteral("B1:B5000 T2:V299 WQJ900000"));
    QCOMPARE(changeCount(*doc.workbook()), quint64(1 + 5000 + 100 * 3 + 1)); // the sheet added, then the cells

    for (int i = 0; i < 200; ++i) // far apart from each other
        sheet->write(20000 + i * 1000, 1 + (i % 50) * 100, i);
    QCOMPARE(blocksText(*sheet), QStringLiteral("A1:XFD1048576"));
    const quint64 count = changeCount(*doc.workbook());
    clearChanges(*doc.workbook());
    QCOMPARE(blocksText(*sheet), QString());
    QCOMPARE(changeCount(*doc.workbook()), count); // never back to a count something was kept against
    QVERIFY(!sheetsChanged(*doc.workbook()));
}

// A file read counts nothing as changed; a copy of a document takes its changes along, and clearing them makes
// what it holds count as read.
void TestXlsxChanges::readCopiedAndCleared()
{
    Document doc(m_base);
    QCOMPARE(changeCount(*doc.workbook()), quint64(0));
    doc.write(3, 1, QStringLiteral("changed"));
    doc.addSheet(QStringLiteral("Third"));
    Document copy(m_dir.filePath(QStringLiteral("copy.xlsx")), doc);
    QCOMPARE(changeCount(*copy.workbook()), changeCount(*doc.workbook()));
    QVERIFY(sheetsChanged(*copy.workbook()));
    QCOMPARE(blocksText(*static_cast<Worksheet *>(copy.workbook()->sheet(0))), QStringLiteral("A3"));
    clearChanges(*copy.workbook());
    QVERIFY(!sheetsChanged(*copy.workbook()));
    QCOMPARE(blocksText(*static_cast<Worksheet *>(copy.workbook()->sheet(0))), QString());
    // The source keeps its own.
    QCOMPARE(blocksText(*static_cast<Worksheet *>(doc.workbook()->sheet(0))), QStringLiteral("A3"));
    QVERIFY(copy.save());
    Document again(copy.path());
    QCOMPARE(changeCount(*again.workbook()), quint64(0));
}

void TestXlsxChanges::extentBeyondFormats_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("XFD1048576") << 1048576 << 16384;
    QTest::newRow("XFD1") << 1 << 16384;
    QTest::newRow("A1048576") << 1048576 << 1;
    QTest::newRow("none") << 0 << 0;
}

// A 2,000-row table with one formatted empty cell far from it: the data extent is the table's, read the same from
// the sheet as written and as read back; the used range (dimension) still counts the format.
void TestXlsxChanges::extentBeyondFormats()
{
    QFETCH(int, row);
    QFETCH(int, column);
    const QString path = m_dir.filePath(QStringLiteral("far-%1-%2.xlsx").arg(row).arg(column));
    {
        Document doc;
        doc.addSheet(QStringLiteral("Sheet1"));
        Worksheet *sheet = doc.currentWorksheet();
        for (int r = 1; r <= 2000; ++r) {
            sheet->write(r, 1, QStringLiteral("ID%1").arg(r, 5, 10, QLatin1Char('0')));
            sheet->write(r, 2, r * 1.5);
            if (r % 100 == 0)
                sheet->writeFormula(r, 3, CellFormula(QStringLiteral("B%1*2").arg(r)));
            sheet->writeBlank(r, 5, filled()); // formatted blanks right of the data count for nothing
        }
        if (row)
            sheet->setCellFormat(row, column, filled());
        QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 2000, 3));
        QVERIFY(doc.saveAs(path));
    }
    Document doc(path);
    const Worksheet *sheet = doc.currentWorksheet();
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 2000, 3));
    QCOMPARE(sheet->lastValidRow(), 2000);
    QCOMPARE(sheet->lastValidCol(), 3);
    QCOMPARE(sheet->dimension(), CellRange(1, 1, qMax(row, 2000), qMax(column, 5)));
    QCOMPARE(doc.cellAt(row ? row : 1, column ? column : 1) != nullptr, true);
}

// The extent known between questions follows every change of the cells: written beyond it, cleared at its edge,
// moved by inserted and deleted lines, blanked by a merge.
void TestXlsxChanges::extentFollowsChanges()
{
    Document doc;
    doc.addSheet(QStringLiteral("Sheet1"));
    Worksheet *sheet = doc.currentWorksheet();
    QVERIFY(!dataExtent(*sheet).isValid());
    QVERIFY(!sheet->dimension().isValid());
    sheet->setCellFormat(50, 50, filled());
    QVERIFY(!dataExtent(*sheet).isValid());
    QCOMPARE(sheet->dimension(), CellRange(50, 50, 50, 50));
    sheet->write(3, 2, 1);
    sheet->write(10, 4, QStringLiteral("x"));
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 10, 4));
    QCOMPARE(sheet->dimension(), CellRange(3, 2, 50, 50));
    sheet->writeFormula(12, 1, CellFormula(QStringLiteral("B3")));
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 12, 4));
    sheet->writeBlank(12, 1); // the last row's only value goes: the extent moves back
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 10, 4));
    sheet->write(10, 4, QVariant(), filled());
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 3, 2));
    sheet->write(10, 4, 5);
    insertRows(sheet, 5, 3);
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 13, 4));
    removeColumns(sheet, 3, 1);
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 13, 3));
    QCOMPARE(sheet->dimension(), CellRange(3, 1, 53, 49)); // A15 stays a blank cell
    sheet->mergeCells(CellRange(3, 2, 13, 3)); // the merge keeps only B3's value
    QCOMPARE(dataExtent(*sheet), CellRange(1, 1, 3, 2));
    QCOMPARE(sheet->lastValidRow(), 3);
    QCOMPARE(sheet->lastValidCol(), 2);
}

QTEST_GUILESS_MAIN(TestXlsxChanges)
#include "tst_xlsxchanges.moc"
