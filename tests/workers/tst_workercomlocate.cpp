// The locate rules in call mode, on the same workbook as normal mode: both must select the same rows and columns
// and give the same warnings; a few rules are also checked against their expected runs.
#include "workers/RowTeamRange.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>
#include <officetestseam.h>
#include <xlsxdocument.h>

#include "signaltexts.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Runs = QList<RowTeam>;

namespace {

// Every builder below starts here and then sets only the fields its rule reads. The posType picks
// the rule: 1 positions, 2 tail, 3 filter, 4 blocks, 5 cell type.
RowTeamRange rule(const QString &unit, int posType)
{
    RowTeamRange range;
    range.unit = unit;
    range.posType = posType;
    return range;
}

// Runs are 1-based and include both ends. They may reach beyond the sheet, because clipping is one
// of the things under test.
RowTeamRange positions(const QString &unit, const Runs &runs)
{
    RowTeamRange range = rule(unit, 1);
    range.positions = runs;
    return range;
}

// Selects the last count lines. With four columns a count of 3 gives 2-4, and a count above the
// sheet's size gives the whole sheet.
RowTeamRange tail(const QString &unit, int count)
{
    RowTeamRange range = rule(unit, 2);
    range.tailCount = count;
    return range;
}

// The indexes name lines of the other direction: a row rule looks in these columns, a column rule
// in these rows.
RowTeamRange filter(const QString &unit, const Runs &indexes, OperType logic, const QString &keyword)
{
    RowTeamRange range = rule(unit, 3);
    range.filterIndexes = indexes;
    range.filterLogic = logic;
    range.filterKeyword = keyword;
    return range;
}

// The endType decides how a block closes: 1 at a line whose endIndex cell equals endKeyword, 2
// after totalCount lines, 3 at the last line of the sheet. The arguments a given endType does not
// need keep their defaults.
RowTeamRange blocks(const QString &unit, int beginIndex, const QString &beginKeyword, int endType, int endIndex = 0,
                    const QString &endKeyword = QString(), int totalCount = 10)
{
    RowTeamRange range = rule(unit, 4);
    range.beginIndex = beginIndex;
    range.beginLogic = OperType::Equal;
    range.beginKeyword = beginKeyword;
    range.endType = endType;
    range.endIndex = endIndex;
    range.endLogic = OperType::Equal;
    range.endKeyword = endKeyword;
    range.totalCount = totalCount;
    return range;
}

// Here type 1 stands for numbers, 2 for dates and times, 3 for texts. As in filter(), the indexes
// are columns for a row rule and rows for a column rule.
RowTeamRange cellType(const QString &unit, const Runs &indexes, int type)
{
    RowTeamRange range = rule(unit, 5);
    range.cellTypeIndexes = indexes;
    range.cellType = type;
    return range;
}

} // namespace


class TestWorkerComLocate : public QObject
{
    Q_OBJECT

private:
    // Deletes its folder when the test object goes, together with the workbooks saved in it.
    QTemporaryDir dir;
    QString book;

private slots:
    void initTestCase()
    {
        // Ten rows of names, numbers, dates and times, notes that open and close blocks, a boolean and blanks.
        const QVariantList rows[] = {
            {"姓名", "数量", "日期", "备注"},
            {"张三", 3, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "开始"},
            {"李四", 4.5, QDateTime(QDate(1900, 1, 1), QTime(12, 30)), QVariant()},
            {"合计", 7.5, QVariant(), "结束"},
            {QVariant(), true, QVariant(), QVariant()},
            {"王五", 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "开始"},
            {"赵六", 2, QVariant(), "中间"},
            {"合计", 3, QVariant(), "结束"},
            {"小结", QVariant(), QVariant(), "结束"},
            {"尾", 9, QVariant(), "尾行"},
        };
        Xlsx::Document document;
        document.addSheet("S");
        // Invalid variants are skipped, so those cells are never written and count as blank. Sheet
        // cells are numbered from 1, hence the + 1 on both indexes.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 4; ++c)
                if (rows[r].at(c).isValid())
                    QVERIFY(document.write(r + 1, c + 1, rows[r].at(c)));
        book = dir.filePath("locate.xlsx");
        QVERIFY(document.saveAs(book));
    }

    // QtTest runs this before each data row as well as each plain test, so seam state cannot pass
    // from one case to the next.
    void init() { Office::TestSeam::reset(); }

    void sameRunsAsNormalMode_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<RowTeamRange>("range");
        QTest::addColumn<QString>("expected");
        const QString rows = QStringLiteral("行"), columns = QStringLiteral("列");
        for (const QString flavour : {"Excel", "WPS"}) {
            // Starts a data row with its flavour already filled in. The caller must then stream
            // the range and the expected text, in the order of the columns above.
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(flavour + ": " + name)) << flavour; };
            // With ten rows, 8-20 is cut to 8-10 and 12-15 drops out entirely.
            row("positions clipped") << positions(rows, {{1, 5}, {8, 20}, {12, 15}}) << "1-5,8-10";
            // Touching runs given as positions stay separate: 1-2 and 3-4 are not merged into 1-4.
            row("column positions") << positions(columns, {{1, 2}, {3, 6}, {8, 9}}) << "1-2,3-4";
            row("tail longer than the sheet") << tail(rows, 20) << "1-10";
            row("tail") << tail(columns, 3) << "2-4";
            row("filter equal") << filter(rows, {{1, 1}}, OperType::Equal, "合计") << "4,8";
            row("filter blank") << filter(rows, {{3, 3}}, OperType::Equal, "") << "4-5,7-10";
            // An empty keyword with Contains matches every row, even row 5, which is blank in both
            // columns 3 and 4. Columns 5 and 6 lie outside the sheet.
            row("filter any") << filter(rows, {{3, 6}}, OperType::Contains, "") << "1-10";
            row("filter starts") << filter(rows, {{4, 4}}, OperType::StartsWith, "开") << "2,6";
            row("filter columns") << filter(columns, {{1, 2}, {12, 14}}, OperType::Contains, "日") << "3";
            // Plenty of cells differ from "x", yet the expected result is empty: this rule selects
            // nothing for NotEqual.
            row("filter other comparison") << filter(rows, {{1, 4}}, OperType::NotEqual, "x") << "";
            // Adjacent end lines all belong to the block: rows 8 and 9 both hold the end keyword,
            // so the second block is 6-9. A separate later match does not stretch a block, as the
            // next case shows: 合计 is in rows 4 and 8, but the block stays 2-4.
            row("blocks by keyword") << blocks(rows, 4, "开始", 1, 4, "结束") << "2-4,6-9";
            row("blocks same line") << blocks(rows, 1, "张三", 1, 1, "合计") << "2-4";
            row("blocks by count") << blocks(rows, 4, "开始", 2, 0, QString(), 3) << "2-4,6-8";
            // A counted block is not clipped: 4 + 8 - 1 = 11, one row more than the sheet has. The
            // 合计 in row 8 lies inside that block and opens no second one.
            row("blocks past the end") << blocks(rows, 1, "合计", 2, 0, QString(), 8) << "4-11";
            row("blocks to the end") << blocks(rows, 1, "李四", 3) << "3-10";
            row("begin not found") << blocks(rows, 1, "无", 3) << "";
            // Row 10 does match, but a begin found only on the last line yields no block.
            row("begin only on the last line") << blocks(rows, 1, "尾", 3) << "";
            row("begin index too large") << blocks(rows, 9, "无", 3) << "";
            row("end index too large") << blocks(columns, 1, "数量", 1, 12, "x") << "";
            row("column blocks") << blocks(columns, 1, "数量", 3) << "2-4";
            // Row 5 holds a boolean, which does not count as a number, and row 9 is blank in this
            // column.
            row("numbers") << cellType(rows, {{2, 2}}, 1) << "2-4,6-8,10";
            row("dates and times") << cellType(rows, {{3, 3}}, 2) << "2-3,6";
            row("texts") << cellType(rows, {{1, 4}}, 3) << "1-4,6-10";
            // Row 5 has only the boolean, rows 9 and 10 have text in columns 1 and 4, and row 11
            // is outside the sheet.
            row("column texts") << cellType(columns, {{5, 5}, {9, 11}}, 3) << "1,4";
        }
    }

    // Normal mode runs first on the saved file and serves as the reference; call mode then opens
    // the same file. Both spies must exist before their locate call, or its warnings would be
    // missed.
    void sameRunsAsNormalMode()
    {
        QFETCH(QString, flavour);
        QFETCH(RowTeamRange, range);
        QFETCH(QString, expected);

        SheetDoc document(book);
        QVERIFY(document.openSheet(0));
        Worker normal;
        QSignalSpy normalWarnings(&normal, &Worker::workerWarning);
        const Runs normalRuns = normal.locateRowTeams(&document, range);

        WorkerCom::defaultOffice = flavour;
        WorkerCom worker;
        QVERIFY(worker.startExcel());
        QAxObject *sheet = worker.workBooks->querySubObject("Open(Variant)", book)->querySubObject("ActiveSheet");
        int rowCount = 0, colCount = 0;
        // Both modes must agree on the sheet's size first, since clipping and "to the end" depend
        // on it.
        worker.getUsedRange(sheet, rowCount, colCount, true);
        QCOMPARE(rowCount, document.m_rows);
        QCOMPARE(colCount, document.m_cols);
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        // Objects returned by querySubObject are children of the object asked, so an unchanged
        // child count shows that none was left behind.
        const int childrenBefore = sheet->children().size();
        const Runs runs = worker.locateRowTeamsCom(sheet, range, rowCount, colCount);
        // Every cell object taken from the sheet is released.
        QCOMPARE(sheet->children().size(), childrenBefore);

        QCOMPARE(runs, normalRuns);
        QCOMPARE(texts(warnings), texts(normalWarnings));
        // Comparing the two modes is not enough, as both could be wrong in the same way; the
        // expected text settles it.
        QCOMPARE(rowTeamListToString(runs, 1), expected);
    }

    // A begin or end line that is blank throughout ends the rule before any cell is compared.
    void blankSearchLines_data()
    {
        QTest::addColumn<int>("beginIndex");
        QTest::addColumn<int>("endIndex");
        QTest::addColumn<QString>("warning");
        // Index 2 is the column that blankSearchLines() leaves unwritten; index 1 is filled in
        // every row.
        QTest::newRow("begin") << 2 << 1 << QStringLiteral("起始行要定位的列是空白列");
        QTest::newRow("end") << 1 << 2 << QStringLiteral("结束行要定位的列是空白列");
    }

    void blankSearchLines()
    {
        QFETCH(int, beginIndex);
        QFETCH(int, endIndex);
        QFETCH(QString, warning);
        Xlsx::Document document;
        document.addSheet("S");
        // Column 3 is filled so that the blank column 2 lies inside the used area of 4 rows by 3
        // columns, not beyond its edge.
        for (int r = 1; r <= 4; ++r) {
            document.write(r, 1, r == 1 ? QStringLiteral("开始") : QStringLiteral("x"));
            document.write(r, 3, r);
        }
        const QString file = dir.filePath("blank-line.xlsx");
        QVERIFY(document.saveAs(file));
        WorkerCom worker;
        QVERIFY(worker.startExcel());
        QAxObject *sheet = worker.workBooks->querySubObject("Open(Variant)", file)->querySubObject("ActiveSheet");
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        // Tracing starts after the workbook is open, so the trace holds only what the locate call
        // does. No entry in it may mention "Value", which would mean a cell had been read.
        Office::TestSeam::startTrace();
        const Runs runs = worker.locateRowTeamsCom(
            sheet, blocks(QStringLiteral("行"), beginIndex, "开始", 1, endIndex, "x"), 4, 3);
        QVERIFY(runs.isEmpty());
        QCOMPARE(texts(warnings), QStringList{warning});
        QVERIFY(Office::TestSeam::takeTrace().filter("Value").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWorkerComLocate)
#include "tst_workercomlocate.moc"
