// The locate rules on small sheets: each mode for rows and, on the transposed sheet, for columns.
#include "workers/RowTeamRange.h"
#include "testsupport.h"
#include "workers/Worker.h"

#include <SheetDoc.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Runs = QList<RowTeam>;

namespace {

// Only the fields mode 1 needs are set; the rest keep the record's defaults. Positions are 1-based
// runs with both ends included, and they may reach past the sheet: the tests hand in 8-20 for ten
// lines on purpose.
RowTeamRange absolute(const Runs &positions)
{
    RowTeamRange range;
    range.posType = 1;
    range.positions = positions;
    return range;
}

RowTeamRange lastLines(int count)
{
    RowTeamRange range;
    range.posType = 2;
    range.tailCount = count;
    return range;
}

// The indexes name cells inside a line, so they are columns when rows are located and rows when
// columns are. One matching cell among them is enough to select the line.
RowTeamRange filter(const Runs &indexes, OperType logic, const QString &keyword)
{
    RowTeamRange range;
    range.posType = 3;
    range.filterIndexes = indexes;
    range.filterLogic = logic;
    range.filterKeyword = keyword;
    return range;
}

// A block from the line whose cell at `beginIndex` is "姓名" to the block of lines whose cell at `endIndex`
// satisfies the end comparison (end type 1), or `totalCount` lines (2), or the last line (3).
RowTeamRange blocks(int endType, int endIndex = 1, OperType endLogic = OperType::Equal,
                    const QString &endKeyword = QStringLiteral("合计"), int totalCount = 10, int beginIndex = 1)
{
    // The begin side is fixed to "equals 姓名"; only its index can vary. End keyword and count are
    // filled in whatever the end type, so a row that tests the count can pass an empty keyword as
    // filler.
    RowTeamRange range;
    range.posType = 4;
    range.beginIndex = beginIndex;
    range.beginLogic = OperType::Equal;
    range.beginKeyword = QStringLiteral("姓名");
    range.endType = endType;
    range.endIndex = endIndex;
    range.endLogic = endLogic;
    range.endKeyword = endKeyword;
    range.totalCount = totalCount;
    return range;
}

// The tests use type 1 for numbers, 2 for dates and times, and 3 for texts; type 4 is expected to
// match nothing.
RowTeamRange cellTypes(const Runs &indexes, int cellType)
{
    RowTeamRange range;
    range.posType = 5;
    range.cellTypeIndexes = indexes;
    range.cellType = cellType;
    return range;
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("v%1,w%1").arg(i);
    return lines;
}

// Lines of a sheet as csv rows; the columns form swaps rows and columns.
QByteArray csvOf(const QStringList &lines, bool transpose)
{
    QList<QStringList> cells;
    int width = 0;
    // split() keeps empty parts, so "a," counts as two cells, the second one blank. The widest
    // line sets the width of the sheet.
    for (const QString &line : lines) {
        cells << line.split(QLatin1Char(','));
        width = std::max(width, int(cells.last().size()));
    }
    // Short lines are padded to the full width, because the transposing loop below reads line[c]
    // for each c under the width and would run past the end of a short one.
    for (QStringList &row : cells) {
        while (row.size() < width)
            row << QString();
    }
    QStringList out;
    if (!transpose) {
        for (const QStringList &row : cells)
            out << row.join(QLatin1Char(','));
    } else {
        // Cell c of each line goes into csv row c: the lines "a," and "b,c" become "a,b" and ",c".
        for (int c = 0; c < width; ++c) {
            QStringList row;
            for (const QStringList &line : cells)
                row << line[c];
            out << row.join(QLatin1Char(','));
        }
    }
    // Cells are written without quoting, so the test data must not hold commas, quotes or line
    // breaks inside a cell.
    return out.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace

// The runs travel through QVariant in the data tables, so the list type is declared to the
// meta-type system, at global scope and ahead of its first use in the class.
Q_DECLARE_METATYPE(Runs)

class TestLocateRowTeams : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    // Counted up before each sheet is written, so the row pass and the column pass get files of
    // their own and neither reads what the other wrote.
    int fileNumber = 0;

    // Applies the rule to a csv sheet and returns the runs; warnings are collected into `warnings`.
    Runs locateInCsv(const QStringList &lines, bool columns, RowTeamRange range, QStringList &warnings)
    {
        const QString path = folder.filePath(QStringLiteral("sheet%1.csv").arg(++fileNumber));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(csvOf(lines, columns));
        // Closing flushes the buffered bytes to disk before SheetDoc opens the same path.
        file.close();
        // Encoding and separator are passed explicitly and must match what csvOf writes.
        SheetDoc doc(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        if (!doc.openSheet(0))
            return {};
        // The range is a by-value copy, so setting the unit here does not leak into the caller's
        // record, which is used again for the other direction.
        range.unit = columns ? QStringLiteral("列") : QStringLiteral("行");
        Worker worker;
        // A spy records only what is emitted after it is created, so it has to exist before the
        // locate call.
        QSignalSpy spy(&worker, &Worker::workerWarning);
        const Runs runs = worker.locateRowTeams(&doc, range);
        for (const QList<QVariant> &arguments : spy)
            warnings << arguments.at(0).toString();
        return runs;
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    // Each row states the expected runs once, since the transposed sheet must give the same
    // numbers, but the warnings twice: messages about rows use digits and those about columns use
    // letters.
    void rules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<RowTeamRange>("range");
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<QStringList>("rowWarnings");
        QTest::addColumn<QStringList>("columnWarnings");

        const QStringList ten = numberedLines(10);
        // The run 8-20 starts inside the ten lines and is cut to 8-10. In the column message H, T
        // and J are 8, 20 and 10.
        QTest::newRow("absolute: cut at the last line")
            << ten << absolute({{1, 5}, {8, 20}}) << Runs{{1, 5}, {8, 10}}
            << QStringList{"要提取的行号：8-20 超过当前表格总行数：10，调整为提取：10"}
            << QStringList{"要提取的列号：H-T 超过当前表格总列数：J，调整为提取：J"};
        // A run that starts after the last line is dropped with a warning, and the other runs are
        // kept.
        QTest::newRow("absolute: beyond the sheet skipped")
            << ten << absolute({{2, 2}, {12, 15}}) << Runs{{2, 2}}
            << QStringList{"要提取的行号：12-15 超过当前表格总行数：10，跳过"}
            << QStringList{"要提取的列号：L-O 超过当前表格总列数：J，跳过"};
        // Counted back from the end with the last line included: 10 - 3 + 1 = 8, so the run is
        // 8-10.
        QTest::newRow("last lines") << ten << lastLines(3) << Runs{{8, 10}} << QStringList() << QStringList();
        QTest::newRow("last lines: none") << ten << lastLines(0) << Runs{} << QStringList() << QStringList();
        // Asking for 20 of 15 lines falls back to the whole sheet and warns, whereas a count of 0
        // above selects nothing silently.
        QTest::newRow("last lines: more than the sheet")
            << numberedLines(15) << lastLines(20) << Runs{{1, 15}}
            << QStringList{"表格总行数不足以减去20行，调整为：提取整表"}
            << QStringList{"表格总列数不足以减去20列，调整为：提取整表"};

        const QStringList words{"a,", "合计x,", ",合计", "合计,合计", "b,c", ",", "总合计,"};
        QTest::newRow("filter: contains")
            << words << filter({{1, 2}}, OperType::Contains, "合计") << Runs{{2, 4}, {7, 7}} << QStringList()
            << QStringList();
        QTest::newRow("filter: empty keyword equal matches blank cells")
            << words << filter({{1, 2}}, OperType::Equal, "") << Runs{{1, 3}, {6, 7}} << QStringList()
            << QStringList();
        QTest::newRow("filter: empty keyword contained everywhere")
            << words << filter({{1, 2}}, OperType::Contains, "") << Runs{{1, 7}} << QStringList() << QStringList();
        QTest::newRow("filter: starts with")
            << words << filter({{2, 2}}, OperType::StartsWith, "合计") << Runs{{3, 4}} << QStringList()
            << QStringList();
        QTest::newRow("filter: ends with")
            << words << filter({{1, 1}}, OperType::EndsWith, "计") << Runs{{4, 4}, {7, 7}} << QStringList()
            << QStringList();
        // The filter mode is expected to return nothing for this operator, although most of these
        // lines hold a cell other than "a".
        QTest::newRow("filter: other comparisons select nothing")
            << words << filter({{1, 2}}, OperType::NotEqual, "a") << Runs{} << QStringList() << QStringList();
        // The indexes are limited by the other dimension, two cells per line here: 2-5 is cut to 2
        // and 7 is skipped, with the warnings in the order of the indexes.
        QTest::newRow("filter: indexes cut and skipped")
            << words << filter({{2, 5}, {7, 7}}, OperType::Equal, "c") << Runs{{5, 5}}
            << QStringList{"要筛选的列号：B-E 超过当前表格总列数：B，调整为筛选：B",
                           "要筛选的列号：G 超过当前表格总列数：B，跳过"}
            << QStringList{"要筛选的行号：2-5 超过当前表格总行数：2，调整为筛选：2",
                           "要筛选的行号：7 超过当前表格总行数：2，跳过"};

        const QStringList form{"标题,", "姓名,", "张三,", "合计,", "合计,", "x,", "姓名,", "王五,", "合计,", "y,"};
        // The end is a whole block of matching lines: 4 and 5 both hold 合计, so the first run
        // closes at 5. The search then goes on and finds 7-9.
        QTest::newRow("blocks: end keyword, two blocks")
            << form << blocks(1) << Runs{{2, 5}, {7, 9}} << QStringList() << QStringList();
        // The end block has no differing line after it and must still be closed at the end of the
        // sheet.
        QTest::newRow("blocks: end block reaches the last line")
            << QStringList{"姓名", "a", "合计", "合计"} << blocks(1) << Runs{{1, 4}} << QStringList()
            << QStringList();
        QTest::newRow("blocks: end never found gives no run and no warning")
            << QStringList{"姓名", "a", "b"} << blocks(1) << Runs{} << QStringList() << QStringList();
        QTest::newRow("blocks: empty end keyword ends at a blank cell")
            << QStringList{"姓名,x", "a,x", "b,", "c,x"} << blocks(1, 2, OperType::Equal, "") << Runs{{1, 3}}
            << QStringList() << QStringList();
        // A begin in the last line does not count as found, even with "to the last line" as the
        // end.
        QTest::newRow("blocks: begin only in the last line")
            << QStringList{"a", "b", "姓名"} << blocks(3) << Runs{} << QStringList{"没有定位到起始行"}
            << QStringList{"没有定位到起始列"};
        QTest::newRow("blocks: one-line sheet")
            << QStringList{"姓名"} << blocks(3) << Runs{} << QStringList{"没有定位到起始行"}
            << QStringList{"没有定位到起始列"};
        // The count includes the begin line: 2 + 3 - 1 = 4 and 7 + 3 - 1 = 9.
        QTest::newRow("blocks: count") << form << blocks(2, 1, OperType::Equal, "", 3) << Runs{{2, 4}, {7, 9}}
                                       << QStringList() << QStringList();
        // The second block is 7 + 5 - 1 = 11 on a sheet of ten lines. Unlike the absolute mode,
        // the run is returned uncut and only a warning tells of the excess.
        QTest::newRow("blocks: count beyond the last line")
            << form << blocks(2, 1, OperType::Equal, "", 5) << Runs{{2, 6}, {7, 11}}
            << QStringList{"要提取的行7-11超过当前表格总行数：10"} << QStringList{"要提取的列7-11超过当前表格总列数：10"};
        QTest::newRow("blocks: to the last line") << form << blocks(3) << Runs{{2, 10}} << QStringList()
                                                  << QStringList();
        // Each line has two cells, so index 3 points at nothing: the mode gives up with a warning
        // and no runs. An end index out of range, in the next row, does the same.
        QTest::newRow("blocks: begin index beyond the sheet")
            << form << blocks(3, 1, OperType::Equal, "合计", 10, 3) << Runs{}
            << QStringList{"当前表格总列数：B，起始行定位设置的列号C，超出范围，跳过"}
            << QStringList{"当前表格总行数：2，起始列定位设置的行号3，超出范围，跳过"};
        QTest::newRow("blocks: end index beyond the sheet")
            << form << blocks(1, 4) << Runs{}
            << QStringList{"当前表格总列数：B，结束行定位设置的列号D，超出范围，跳过"}
            << QStringList{"当前表格总行数：2，结束列定位设置的行号4，超出范围，跳过"};
        QTest::newRow("cell type: csv cells are text")
            << QStringList{"12,a", ",b", "x,c"} << cellTypes({{1, 1}}, 3) << Runs{{1, 1}, {3, 3}} << QStringList()
            << QStringList();
        QTest::newRow("cell type: csv has no numbers")
            << QStringList{"12", "3.5"} << cellTypes({{1, 1}}, 1) << Runs{} << QStringList() << QStringList();
    }
    void rules()
    {
        QFETCH(QStringList, lines);
        QFETCH(RowTeamRange, range);
        QFETCH(Runs, runs);
        QFETCH(QStringList, rowWarnings);
        QFETCH(QStringList, columnWarnings);
        // A failed QCOMPARE leaves the function, so the column pass runs only after the row pass
        // has succeeded.
        for (const bool columns : {false, true}) {
            QStringList warnings;
            // This call also fills the warnings, so it must come before they are compared.
            QCOMPARE(locateInCsv(lines, columns, range, warnings), runs);
            QCOMPARE(warnings, columns ? columnWarnings : rowWarnings);
        }
    }

    void cellTypesInXlsx_data()
    {
        QTest::addColumn<RowTeamRange>("range");
        QTest::addColumn<Runs>("runs");
        // Cells A2 and A3. The TRUE in A6 does not count as a number, and B7 lies outside the
        // checked column.
        QTest::newRow("numbers") << cellTypes({{1, 1}}, 1) << Runs{{2, 3}};
        QTest::newRow("texts") << cellTypes({{1, 1}}, 3) << Runs{{1, 1}};
        QTest::newRow("dates, times and date-formatted numbers") << cellTypes({{1, 2}}, 2) << Runs{{4, 5}, {7, 7}};
        QTest::newRow("other types") << cellTypes({{1, 1}}, 4) << Runs{};
    }
    void cellTypesInXlsx()
    {
        QFETCH(RowTeamRange, range);
        QFETCH(Runs, runs);
        const QString path = folder.filePath(QStringLiteral("types.xlsx"));
        // The workbook is built for the first data row and reused by the later ones, since the
        // folder lives as long as the test object.
        if (!QFile::exists(path)) {
            TABULON_PYTHON(made, QStringLiteral(R"(
import sys, datetime, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet['A1'] = 'text'
sheet['A2'] = 12
sheet['A3'] = 3.5
sheet['A4'] = datetime.date(2023, 5, 1)
sheet['A5'] = datetime.time(8, 30)
sheet['A6'] = True
sheet['B7'] = 45047
sheet['B7'].number_format = 'yyyy-mm-dd'
sheet['A8'] = None
sheet['B8'] = 'x'
book.save(sys.argv[1])
)"),
                           {path});
            Q_UNUSED(made);
        }
        SheetDoc doc(path);
        QVERIFY(doc.openSheet(0));
        Worker worker;
        QCOMPARE(worker.locateRowTeams(&doc, range), runs);
    }
};

QTEST_GUILESS_MAIN(TestLocateRowTeams)
#include "tst_locaterowteams.moc"
