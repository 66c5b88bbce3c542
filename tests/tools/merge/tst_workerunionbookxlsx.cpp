// Merging workbooks in normal mode, run as the page runs it: the listed workbooks and their ranges in, one xlsx
// workbook out, read back by openpyxl and checked by the xlsx lint tool.
#include "tools/merge/WorkerUnionBookXlsx.h"

#include "tests/support/farcellbook.h"
#include "tests/tools/merge/MergeFixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/resource.h>

using namespace MergeFixtures;

using Task = TaskRun<WorkerUnionBookXlsx>;

class TestWorkerUnionBookXlsx : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString input(const QString &name) const { return m_dir.filePath(name); }

    // Merges the first sheet of an input narrowed to `range` (first row, last row, first column, last column)
    // and reads that output sheet back.
    void mergeNarrowed(const QString &name, const QList<int> &range, QJsonObject &sheetOut)
    {
        BookList list({input(name)});
        list.books[0]->sheets = {list.books[0]->sheets.first()};
        SheetInfo &sheet = list.books[0]->sheets[0];
        sheet.firstRow = range.at(0);
        sheet.lastRow = range.at(1);
        sheet.firstCol = range.at(2);
        sheet.lastCol = range.at(3);
        Task task;
        task.run(list, NameType::SheetName);

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        TABULON_VERIFY_LINT(task.target);
        sheetOut = sheetOf(describe(task.target), sheet.name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeInputs(m_dir.path());
        writeSparseAndMergedInputs(m_dir.path());
    }

    // A sheet whose formats reach far past its data (one formatted empty cell at XFD1048576, XFD1 or A1048576)
    // merges into the same cells as the same sheet without that cell, within the same 2 GB of address space.
    void farFormattedCell_data()
    {
        QTest::addColumn<QString>("far");
        for (const char *far : {"XFD1048576", "XFD1", "A1048576"})
            QTest::newRow(far) << QString::fromLatin1(far);
    }

    void farFormattedCell()
    {
        QFETCH(QString, far);
        QTemporaryDir dir;
        const QString clean = dir.filePath("clean.xlsx"), stray = dir.filePath("far.xlsx");
        QVERIFY(FarCellBook::write(clean, "none", 300));
        QVERIFY(FarCellBook::write(stray, far, 300));
        Task expected(QStringLiteral("clean-merged.xlsx"));
        expected.run(BookList({clean}), NameType::SheetName);
        QVERIFY2(expected.errors.isEmpty(), qPrintable(expected.errorText()));
        Task task;
        {
            struct rlimit before;
            getrlimit(RLIMIT_AS, &before);
            FarCellBook::limitMemory();
            task.run(BookList({stray}), NameType::SheetName);
            setrlimit(RLIMIT_AS, &before);
        }
        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(task.finished.size(), 1);
        TABULON_VERIFY_LINT(task.target);
        QCOMPARE(cellDifferences(expected.target, task.target), QString());
    }

    // Values in A1:A30001 and one cell in XFD1: the copy walks the stored cells, not the 491 million of the
    // rectangle. First of the cases, so the process's peak memory is this task's.
    void copiesSparseSheetByItsCells()
    {
        BookList list({input("sparse.xlsx")});
        QCOMPARE(list.books[0]->sheets.at(0).colCount, 16384);
        Task task;
        task.run(list, NameType::SheetName);

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(task.finished.size(), 1);
        struct rusage usage;
        QCOMPARE(getrusage(RUSAGE_SELF, &usage), 0);
        QVERIFY2(usage.ru_maxrss < 300 * 1024, qPrintable(QString::number(usage.ru_maxrss / 1024) + " MB"));
        TABULON_VERIFY_LINT(task.target);
        QCOMPARE(cellDifferences(input("sparse.xlsx"), task.target), QString());
    }

    // A merged range follows the copied range by one rule in every copy: kept when inside, cut at an edge it
    // crosses, and left out when all it brings is the range's first row or column.
    void mergedRangesFollowTheCopiedRange_data()
    {
        QTest::addColumn<QList<int>>("range"); // first row, last row, first column, last column
        QTest::addColumn<QStringList>("merges");
        QTest::newRow("whole") << QList<int>{1, 10, 1, 3} << QStringList{"A1:B2", "A4:A8"};
        QTest::newRow("first five rows") << QList<int>{1, 5, 1, 3} << QStringList{"A1:B2", "A4:A5"};
        QTest::newRow("from row 2 on") << QList<int>{2, 10, 1, 3} << QStringList{"A3:A7"};
        QTest::newRow("from column 2 on") << QList<int>{1, 10, 2, 3} << QStringList();
    }

    void mergedRangesFollowTheCopiedRange()
    {
        QFETCH(QList<int>, range);
        QFETCH(QStringList, merges);
        QJsonObject sheetOut;
        mergeNarrowed("merged.xlsx", range, sheetOut);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(stringsOf(sheetOut.value("merges")), merges);
        // The range's last cell in column C lands at its place.
        const QString last = QStringLiteral("%1%2").arg(QChar('A' + 3 - range.at(2))).arg(range.at(1) - range.at(0) + 1);
        QCOMPARE(sheetOut.value("cells").toObject().value(last).toString(), QStringLiteral("C%1").arg(range.at(1)));
    }

    void namesOutputSheets_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<NameType>("nameType");
        QTest::addColumn<QStringList>("expected");

        const QString longName(31, QLatin1Char('L'));
        QTest::newRow("same sheet names") << QStringList{"same1.xlsx", "same2.xlsx"} << NameType::SheetName
                                          << QStringList{"Sheet1", "Sheet1-1"};
        QTest::newRow("three same sheet names")
            << QStringList{"same1.xlsx", "same2.xlsx", "same3.xlsx"} << NameType::SheetName
            << QStringList{"Sheet1", "Sheet1-1", "Sheet1-2"};
        QTest::newRow("file name of three sheets")
            << QStringList{"data.xlsx"} << NameType::FileName << QStringList{"data", "data-1", "data-2"};
        QTest::newRow("file and sheet name") << QStringList{"a.xlsx", "c.csv"} << NameType::FileSheetName
                                             << QStringList{"a-Sheet1", "a-数据", "c-c"};
        QTest::newRow("31 characters twice") << QStringList{"long.xlsx", "long2.xlsx"} << NameType::SheetName
                                             << QStringList{longName, QString(29, QLatin1Char('L')) + "-1"};
        QTest::newRow("file and sheet name cut to 31")
            << QStringList{"long.xlsx", "long2.xlsx"} << NameType::FileSheetName
            << QStringList{"long-" + QString(26, QLatin1Char('L')), "long2-" + QString(25, QLatin1Char('L'))};
        QTest::newRow("csv name that is no sheet name")
            << QStringList{"weird [name].csv", "c.csv"} << NameType::SheetName << QStringList{"weird name", "c"};
    }

    void namesOutputSheets()
    {
        QFETCH(QStringList, inputs);
        QFETCH(NameType, nameType);
        QFETCH(QStringList, expected);

        QStringList paths;
        for (const QString &name : inputs)
            paths.append(input(name));
        BookList list(paths);
        Task task;
        task.run(list, nameType);

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(textsOf(task.finished), QStringList{QStringLiteral("任务完成，导出位置：") + task.target});
        TABULON_VERIFY_LINT(task.target);
        const QJsonObject output = describe(task.target);
        QCOMPARE(sheetNamesOf(output), expected);
        QCOMPARE(output.value("active").toInt(), 0);
    }

    // Every kind of input keeps what normal mode carries: values, formats, merges, sizes and hidden lines (also past
    // the last cell) of xlsx and xls, the values of csv; sheets in list order, the first one active.
    void copiesEachKindOfInput()
    {
        BookList list({input("a.xlsx"), input("b.xls"), input("c.csv")});
        Task task;
        task.run(list, NameType::SheetName);

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(task.finished.size(), 1);
        QCOMPARE(textsOf(task.messages).last(), QStringLiteral("工作表 5 / 5"));
        QVERIFY(textsOf(task.logs).contains(QStringLiteral("提取：a - Sheet1")));
        QVERIFY(textsOf(task.logs).contains(QStringLiteral("提取：b - 第二页")));
        QCOMPARE(task.progress.last().at(0).toInt(), 100);
        TABULON_VERIFY_LINT(task.target);

        const QJsonObject output = describe(task.target);
        QCOMPARE(sheetNamesOf(output), (QStringList{"Sheet1", "数据", "Sheet1-1", "第二页", "c"}));
        QCOMPARE(output.value("active").toInt(), 0);

        const QJsonObject a = sheetOf(output, "Sheet1");
        const QJsonObject aCells = a.value("cells").toObject();
        QCOMPARE(aCells.value("A1").toString(), QStringLiteral("标题"));
        QCOMPARE(aCells.value("B2").toString(), QStringLiteral("数量"));
        QCOMPARE(aCells.value("B3").toDouble(), 1.5);
        QCOMPARE(aCells.value("C7").toString(), QStringLiteral("2024-01-05T00:00:00"));
        QCOMPARE(aCells.value("A7").toString(), QStringLiteral("项目5"));
        QCOMPARE(stringsOf(a.value("merges")), QStringList{"A1:C1"});
        QVERIFY(stringsOf(a.value("bold")).contains("A1"));
        QCOMPARE(a.value("fills").toObject().value("A1").toString(), QStringLiteral("FFFFFF00"));
        QCOMPARE(a.value("formats").toObject().value("B3").toString(), QStringLiteral("0.00"));
        QCOMPARE(a.value("widths").toObject().value("A").toDouble(), 20.0);
        QCOMPARE(a.value("widths").toObject().value("B").toDouble(), 12.5);
        QCOMPARE(a.value("heights").toObject().value("2").toDouble(), 30.0);
        QCOMPARE(a.value("maxRow").toInt(), 7);
        QCOMPARE(sheetOf(output, "数据").value("cells").toObject().value("B2").toDouble(), 4.0);

        const QJsonObject b = sheetOf(output, "Sheet1-1");
        QCOMPARE(b.value("cells").toObject().value("A1").toString(), QStringLiteral("xls标题"));
        QCOMPARE(b.value("cells").toObject().value("B5").toDouble(), 40.0);
        QCOMPARE(stringsOf(b.value("merges")), QStringList{"A1:B1"});
        QVERIFY(stringsOf(b.value("bold")).contains("A1"));
        QCOMPARE(b.value("widths").toObject().value("A").toDouble(), 20.0);
        TABULON_PYTHON(hidden, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Sheet1-1"]
print([r for r, d in sorted(ws.row_dimensions.items()) if d.hidden], [c for c, d in sorted(ws.column_dimensions.items()) if d.hidden])
)"),
                       {task.target});
        QCOMPARE(hidden.output.trimmed(), QStringLiteral("[3, 10] ['E']"));
        QCOMPARE(sheetOf(output, "第二页").value("cells").toObject().value("A1").toString(), QStringLiteral("孤"));

        const QJsonObject c = sheetOf(output, "c").value("cells").toObject();
        QCOMPARE(c.value("A1").toString(), QStringLiteral("名称"));
        QCOMPARE(c.value("A3").toString(), QStringLiteral("梨"));
        QCOMPARE(c.value("B2").toVariant().toString(), QStringLiteral("3"));
    }

    // Reports merged whole under file and sheet names: pictures, notes (inside and beside the table), charts and
    // chart sheets come along, each chart reading its own file's 数据 under the new name, never the other file's;
    // hidden and very hidden sheets stay so, protection keeps its hash.
    void wholeWorkbooksKeepObjectsAndStates()
    {
        mergeReportsWhole<Task>(input("x_a.xlsx"), input("x_b.xlsx"));
    }

    // xls workbooks merged whole keep their sheets' protection and states.
    void xlsSheetsKeepProtectionAndStates() { mergeGuardedXls<Task>(input("g_a.xls"), input("g_b.xls")); }

    void copiesNarrowedRange_data()
    {
        QTest::addColumn<QList<int>>("range"); // first row, last row, first column, last column
        QTest::addColumn<QString>("topLeft");
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<double>("widthA");
        QTest::addColumn<int>("maxRow");
        QTest::addColumn<int>("maxCol");
        QTest::addColumn<QString>("tallRow"); // where source row 2 (30 points) lands, empty when outside

        QTest::newRow("rows from 3") << QList<int>{3, 7, 1, 3} << "项目1" << QStringList() << 20.0 << 5 << 3 << "";
        QTest::newRow("columns from 2, merge clipped")
            << QList<int>{1, 4, 2, 3} << "" << QStringList{"A1:B1"} << 12.5 << 4 << 2 << "2";
        QTest::newRow("middle block") << QList<int>{2, 5, 2, 2} << "数量" << QStringList() << 12.5 << 4 << 1 << "1";
    }

    void copiesNarrowedRange()
    {
        QFETCH(QList<int>, range);
        QFETCH(QString, topLeft);
        QFETCH(QStringList, merges);
        QFETCH(double, widthA);
        QFETCH(int, maxRow);
        QFETCH(int, maxCol);
        QFETCH(QString, tallRow);

        QJsonObject sheetOut;
        mergeNarrowed("a.xlsx", range, sheetOut);
        if (QTest::currentTestFailed())
            return;
        const QJsonObject cells = sheetOut.value("cells").toObject();
        if (topLeft.isEmpty())
            QVERIFY(!cells.contains("A1"));
        else
            QCOMPARE(cells.value("A1").toString(), topLeft);
        QCOMPARE(stringsOf(sheetOut.value("merges")), merges);
        QCOMPARE(sheetOut.value("widths").toObject().value("A").toDouble(), widthA);
        QCOMPARE(sheetOut.value("maxRow").toInt(), maxRow);
        QCOMPARE(sheetOut.value("maxCol").toInt(), maxCol);
        const QJsonObject heights = sheetOut.value("heights").toObject();
        if (!tallRow.isEmpty())
            QCOMPARE(heights.value(tallRow).toDouble(), 30.0);
        for (const QString &row : heights.keys())
            QVERIFY2(row == tallRow || heights.value(row).toDouble() != 30.0, qPrintable(row));
    }

    // More than 30000 rows: values only, in groups of 5000 with a last group of up to 5500; the large sheet
    // being the last one, the first sheet is still made active.
    void copiesLargeSheetInGroups()
    {
        QTemporaryDir bigDir;
        writeBigInput(bigDir.path(), 30001);
        BookList list({input("same1.xlsx"), bigDir.filePath("big.xlsx")});
        QCOMPARE(list.books[1]->sheets.at(0).rowCount, 30001);
        Task task;
        task.run(list, NameType::SheetName);

        QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
        QCOMPARE(task.finished.size(), 1);
        const QStringList logs = textsOf(task.logs);
        QVERIFY(logs.contains(QStringLiteral("分组个数：6")));
        QVERIFY(logs.contains(QStringLiteral("第1组：1 ~ 5000")));
        QVERIFY(logs.contains(QStringLiteral("第5组：20001 ~ 25000")));
        QVERIFY(logs.contains(QStringLiteral("第6组：25001 ~ 30001")));
        QVERIFY(!logs.contains(QStringLiteral("第7组：30001 ~ 30001")));
        QCOMPARE(task.progress.last().at(0).toInt(), 100);
        TABULON_VERIFY_LINT(task.target);

        const QJsonObject output = describe(task.target);
        QCOMPARE(sheetNamesOf(output), (QStringList{"Sheet1", "大表"}));
        QCOMPARE(output.value("active").toInt(), 0);
        const QJsonObject big = sheetOf(output, "大表");
        QCOMPARE(big.value("maxRow").toInt(), 30001);
        QCOMPARE(big.value("cells").toObject().value("A30001").toDouble(), 30001.0);
        QCOMPARE(big.value("cells").toObject().value("B12").toString(), QStringLiteral("r12"));
        QCOMPARE(big.value("cells").toObject().value("C30001").toString(), QStringLiteral("b"));
        QVERIFY(stringsOf(big.value("bold")).isEmpty()); // values only: the output's body format
        QCOMPARE(big.value("fonts").toObject().value("C1").toString(), QStringLiteral("宋体"));
    }

    void cancelInTheMiddleLeavesNoOutput()
    {
        BookList list({input("same1.xlsx"), input("data.xlsx"), input("same2.xlsx")});
        Task task;
        task.cancelAt(QStringLiteral("工作表 3 / 5"));
        task.run(list, NameType::SheetName);
        task.verifyCancelled(QStringLiteral("工作表 4 / 5"));
    }

    // A listed workbook that no longer opens ends the task with its file and sheet named; the output keeps the
    // sheets copied before it, or is not written when there were none.
    void inputThatFailsToOpen_data()
    {
        QTest::addColumn<bool>("brokenFirst");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("second input") << false << QStringList{"Sheet1", "数据"};
        QTest::newRow("first input") << true << QStringList();
    }

    void inputThatFailsToOpen()
    {
        QFETCH(bool, brokenFirst);
        QFETCH(QStringList, kept);

        QTemporaryDir work;
        const QString broken = work.filePath(QStringLiteral("broken.xlsx"));
        QVERIFY(QFile::copy(input("same1.xlsx"), broken));
        BookList list(brokenFirst ? QStringList{broken, input("a.xlsx")} : QStringList{input("a.xlsx"), broken});
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is no workbook any more");
        file.close();

        Task task;
        task.run(list, NameType::SheetName);

        QVERIFY(task.finished.isEmpty());
        QVERIFY2(textsOf(task.errors).contains(QStringLiteral("打开工作表失败：\nbroken.xlsx\nSheet1")),
                 qPrintable(textsOf(task.errors).join('|')));
        if (kept.isEmpty()) {
            QVERIFY(!QFile::exists(task.target));
            return;
        }
        TABULON_VERIFY_LINT(task.target);
        QCOMPARE(sheetNamesOf(describe(task.target)), kept);
    }
};

QTEST_GUILESS_MAIN(TestWorkerUnionBookXlsx)
#include "tst_workerunionbookxlsx.moc"
