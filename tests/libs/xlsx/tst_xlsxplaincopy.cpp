// Copying a sheet's common cells record by record must store what writing each cell with Worksheet::writeCopy
// stores: the same values (dates moved between date systems), the same formats, texts found in a target string
// table that already holds others, and rows of other cells left to the caller in order.
#include "testsupport.h"
#include "xlsxcell.h"
#include "xlsxcellformula.h"
#include "xlsxdocument.h"
#include "xlsxplaincopy.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"

#include <QColor>
#include <QDate>

using namespace Xlsx;

class TestXlsxPlainCopy : public QObject
{
    Q_OBJECT
private slots:
    void sameAsCellByCell_data();
    void sameAsCellByCell();
    void refusesATargetWithCells();
    void pastedValuesSameAsCellByCell_data();
    void pastedValuesSameAsCellByCell();
};

namespace {

// A sheet of every kind of cell: rows 3 to 5 hold cells the record copy leaves to its caller.
void fillSource(Worksheet &sheet)
{
    Format bold;
    bold.setFontBold(true);
    Format money;
    money.setNumberFormat(QStringLiteral("0.00"));
    Format date;
    date.setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    Format filled;
    filled.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    sheet.write(1, 1, QStringLiteral("名称"), bold);
    sheet.write(1, 2, QStringLiteral("金额"), bold);
    sheet.writeBlank(1, 3, filled);
    sheet.writeBlank(1, 4); // no format of its own: not copied
    sheet.write(1, 6, QStringLiteral("右边"));
    sheet.write(2, 1, QStringLiteral("00123"));
    sheet.write(2, 2, 1234.5, money);
    sheet.write(2, 3, QDate(2024, 3, 1), date);
    sheet.write(2, 4, true);
    sheet.write(2, 5, 0.1);
    sheet.writeFormula(3, 1, CellFormula(QStringLiteral("B2*2")), money, 2469.0);
    sheet.writeFormula(3, 2, CellFormula(QStringLiteral("A2&\"x\"")), Format(), QStringLiteral("00123x"));
    sheet.writeError(4, 2, QStringLiteral("#N/A"));
    sheet.write(4, 3, QStringLiteral("名称"));
    sheet.writeFormula(5, 1, CellFormula(QStringLiteral("B2+1")), money, QVariant()); // no stored result
    sheet.write(7, 1, QStringLiteral("金额"));
    sheet.write(7, 2, QStringLiteral("已有"));
    sheet.write(7, 3, QDate(1999, 12, 31), date);
    sheet.writeFormula(7, 4, CellFormula(QStringLiteral("B2-1")), money, 1233.5);
    sheet.write(7, 5, false, bold);
}

// What the caller does with a cell the record copy leaves to it.
bool copyCell(const Worksheet &source, Worksheet &target, int row, int column, int rowShift, int columnShift)
{
    const Cell *cell = source.cellAt(row, column);
    const Format format = source.cellFormat(row, column);
    if (cell->cellType() == Cell::EmptyType)
        return !format.isValid() || target.writeBlank(row + rowShift, column + columnShift, format);
    return target.writeCopy(row + rowShift, column + columnShift, *cell, format);
}

// The cells of a sheet as text: position, kind, value as read, the format's number format, bold and fill.
QStringList cellsOf(const Worksheet &sheet)
{
    QStringList out;
    for (const CellReference &ref : sheet.storedCells(CellRange())) {
        const Cell *cell = sheet.cellAt(ref.row(), ref.column());
        const Format format = cell->format();
        out.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(ref.toString())
                       .arg(int(cell->cellType()))
                       .arg(sheet.read(ref.row(), ref.column()).toString(), cell->value().toString(),
                            format.numberFormat())
                       .arg(format.fontBold())
                       .arg(format.patternBackgroundColor().name()));
    }
    return out;
}

} // namespace

void TestXlsxPlainCopy::sameAsCellByCell_data()
{
    QTest::addColumn<bool>("source1904");
    QTest::addColumn<int>("rowShift");
    QTest::addColumn<int>("columnShift");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QList<int>>("expectedOtherRows");
    QTest::newRow("whole sheet in place") << false << 0 << 0 << "A1:F7" << QList<int>{3, 4, 5};
    QTest::newRow("1904 source into a 1900 workbook") << true << 0 << 0 << "A1:F7" << QList<int>{3, 4, 5};
    QTest::newRow("part of the sheet moved") << false << 3 << 2 << "B2:D7" << QList<int>{3, 4};
}

void TestXlsxPlainCopy::sameAsCellByCell()
{
    QFETCH(bool, source1904);
    QFETCH(int, rowShift);
    QFETCH(int, columnShift);
    QFETCH(QString, range);
    QFETCH(QList<int>, expectedOtherRows);
    const CellRange copied(range);

    Document source;
    source.workbook()->setDate1904(source1904);
    QVERIFY(source.addSheet(QStringLiteral("源")));
    fillSource(*source.currentWorksheet());
    const Worksheet &from = *source.currentWorksheet();

    // Two targets whose string tables already hold texts, one of them a text the source holds too.
    Document byCell, byRecord;
    for (Document *target : {&byCell, &byRecord}) {
        QVERIFY(target->addSheet(QStringLiteral("原有")));
        target->write(1, 1, QStringLiteral("已有"));
        target->write(2, 1, QStringLiteral("别的"));
        QVERIFY(target->addSheet(QStringLiteral("复制")));
    }
    Worksheet &cellTarget = *byCell.currentWorksheet();
    for (const CellReference &ref : from.storedCells(copied))
        QVERIFY(copyCell(from, cellTarget, ref.row(), ref.column(), rowShift, columnShift));

    Worksheet &recordTarget = *byRecord.currentWorksheet();
    QVERIFY(plainCopyTarget(recordTarget));
    int formatsAsked = 0;
    QList<int> otherRows;
    const auto formatFor = [&](int row, int column) {
        ++formatsAsked;
        return from.cellFormat(row, column);
    };
    const auto otherRow = [&](int row) {
        otherRows.append(row);
        for (const CellReference &ref : from.storedCells(CellRange(row, copied.firstColumn(), row, copied.lastColumn())))
            if (!copyCell(from, recordTarget, ref.row(), ref.column(), rowShift, columnShift))
                return false;
        return true;
    };
    QVERIFY(copyPlainCells(from, recordTarget, copied, rowShift, columnShift, formatFor, otherRow));

    QCOMPARE(cellsOf(recordTarget), cellsOf(cellTarget));
    QVERIFY(!cellsOf(recordTarget).isEmpty());
    QCOMPARE(otherRows, expectedOtherRows);
    QVERIFY2(formatsAsked <= 5, qPrintable(QString::number(formatsAsked))); // once per source style
    // The texts of both copies have the same numbers in their workbooks' tables.
    for (const CellReference &ref : recordTarget.storedCells(CellRange())) {
        if (recordTarget.cellAt(ref.row(), ref.column())->cellType() == Cell::SharedStringType)
            QCOMPARE(recordTarget.cellAt(ref.row(), ref.column())->value(),
                     cellTarget.cellAt(ref.row(), ref.column())->value());
    }
    QByteArray recordPackage;
    QVERIFY(byRecord.saveToData(&recordPackage));
    Document reread;
    QVERIFY(reread.loadFromData(recordPackage));
    QVERIFY(reread.selectSheet(QStringLiteral("复制")));
    QCOMPARE(cellsOf(*reread.currentWorksheet()), cellsOf(cellTarget));
}

void TestXlsxPlainCopy::refusesATargetWithCells()
{
    Document source;
    QVERIFY(source.addSheet(QStringLiteral("源")));
    fillSource(*source.currentWorksheet());
    Document target;
    QVERIFY(target.addSheet(QStringLiteral("有值")));
    target.write(9, 9, 1);
    bool asked = false;
    const auto formatFor = [&](int, int) {
        asked = true;
        return Format();
    };
    QVERIFY(!plainCopyTarget(*target.currentWorksheet()));
    QVERIFY(!copyPlainCells(*source.currentWorksheet(), *target.currentWorksheet(), CellRange("A1:F7"), 0, 0,
                            formatFor, [](int) { return true; }));
    QVERIFY(!asked);
    QCOMPARE(target.currentWorksheet()->storedCells(CellRange()).size(), 1);
}

void TestXlsxPlainCopy::pastedValuesSameAsCellByCell_data()
{
    QTest::addColumn<bool>("source1904");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("targetChange"); // what is done to the target before the paste
    QTest::addColumn<bool>("applies");
    QTest::newRow("common cells over their copy") << false << "A1:F2" << "" << true;
    QTest::newRow("1904 source into a 1900 workbook") << true << "A1:F2" << "" << true;
    QTest::newRow("changed values come back") << false << "A1:F2" << "values" << true;
    QTest::newRow("a formula in the block") << false << "A1:F3" << "" << false;
    QTest::newRow("a target cell missing") << false << "A1:F2" << "missing" << false;
    QTest::newRow("a target cell more") << false << "A1:F2" << "more" << false;
    QTest::newRow("a formula in the target") << false << "A1:F2" << "formula" << false;
}

// The values paste of a block onto its copy in another workbook: what writing each value with writeCopy (the
// target's format kept) stores, or, where it does not apply, nothing changed.
void TestXlsxPlainCopy::pastedValuesSameAsCellByCell()
{
    QFETCH(bool, source1904);
    QFETCH(QString, range);
    QFETCH(QString, targetChange);
    QFETCH(bool, applies);
    const CellRange block(range);
    constexpr int rowShift = 2, columnShift = 1;
    Document source;
    source.workbook()->setDate1904(source1904);
    QVERIFY(source.addSheet(QStringLiteral("源")));
    fillSource(*source.currentWorksheet());
    const Worksheet &from = *source.currentWorksheet();

    Document byCell, byRecord;
    Format italic;
    italic.setFontItalic(true);
    for (Document *target : {&byCell, &byRecord}) {
        QVERIFY(target->addSheet(QStringLiteral("原有")));
        target->write(1, 1, QStringLiteral("已有"));
        QVERIFY(target->addSheet(QStringLiteral("粘贴")));
        Worksheet &to = *target->currentWorksheet();
        // The copy the values land on: every cell there, in a format of its own.
        for (const CellReference &ref : from.storedCells(block))
            if (targetChange != QLatin1String("missing") || ref != CellReference(1, 2))
                QVERIFY(to.write(ref.row() + rowShift, ref.column() + columnShift, QStringLiteral("旧"), italic));
        if (targetChange == QLatin1String("values"))
            QVERIFY(to.write(1 + rowShift, 1 + columnShift, 99));
        else if (targetChange == QLatin1String("more"))
            QVERIFY(to.write(2 + rowShift, 6 + columnShift, 7));
        else if (targetChange == QLatin1String("formula"))
            QVERIFY(to.writeFormula(2 + rowShift, 2 + columnShift, CellFormula(QStringLiteral("1+1")), Format(), 2.0));
    }
    Worksheet &cellTarget = *byCell.currentWorksheet();
    Worksheet &recordTarget = *byRecord.currentWorksheet();
    const QStringList before = cellsOf(recordTarget);
    QCOMPARE(pastePlainValues(from, recordTarget, block, rowShift, columnShift), applies);
    if (!applies) {
        QCOMPARE(cellsOf(recordTarget), before);
        return;
    }
    for (const CellReference &ref : from.storedCells(block))
        QVERIFY(cellTarget.writeCopy(ref.row() + rowShift, ref.column() + columnShift, *from.cellAt(ref.row(), ref.column())));
    QCOMPARE(cellsOf(recordTarget), cellsOf(cellTarget));
    QVERIFY(cellsOf(recordTarget) != before);
    QByteArray package;
    QVERIFY(byRecord.saveToData(&package));
    Document reread;
    QVERIFY(reread.loadFromData(package));
    QVERIFY(reread.selectSheet(QStringLiteral("粘贴")));
    QCOMPARE(cellsOf(*reread.currentWorksheet()), cellsOf(cellTarget));
}

QTEST_MAIN(TestXlsxPlainCopy)
#include "tst_xlsxplaincopy.moc"
