// The hide-rows-and-columns and show-rows-and-columns workers in normal mode and in call mode under both suites'
// call forms (the office engine answering as Microsoft Excel and as WPS): the rows and columns the files in the
// export folder have hidden, read back by openpyxl and checked by the xlsx lint tool, the office calls made, and
// the log.
#include "tools/cells/HideCell.h"
#include "tools/cells/ShowCell.h"

#include "tests/tools/cells/LineFixtures.h"
#include "tests/tools/sheets/SheetFixtures.h"

#include <officetestseam.h>
#include <xlsx_global.h>

using LineFixtures::Sheet;
using LineFixtures::span;

namespace {

// Chooses the worker pair in runTool and the action verb in rule(). Passed as a test data column,
// so it also needs the metatype declaration below.
enum class Tool { Hide, Show };

// The spelling matters: "normal" is compared literally in runTask and runTool, and the other two
// go unchanged into WorkerCom::defaultOffice as the suite to answer.
const QStringList Modes{QStringLiteral("normal"), QStringLiteral("Excel"), QStringLiteral("WPS")};

// What one worker run left behind, copied out of the signal spies before the worker goes out of
// scope, so a test can compare it after runTask has returned. Each list keeps the order in which
// the texts or calls came.
struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    QStringList logs;
    QStringList lineCalls; // the "Rows(...)" and "Columns(...)" calls on sheets
    // One path per input, in the same order, filled in before the run. An entry says where the
    // worker was told to write, not that the file exists: a blank workbook or a cancelled task
    // leaves none there.
    QStringList targets;
};

// Runs one worker from start to end. The slot is called directly rather than through a thread or
// an event loop, so it has returned by the time the trace and the spies are read. Task is the
// worker class and Slot the pointer to its member; both tools' slots take the same arguments,
// which lets one template serve all four classes.
template <typename Task, typename Slot>
Outcome runTask(Slot slot, const QString &mode, const QString &folder, const QStringList &inputs,
                const SheetFilterInfo &filter, const RowTeamRange &set, const QString &cancelAfter)
{
    const bool callMode = mode != QLatin1String("normal");
    // Set before the worker is constructed. Normal mode clears it, so a suite chosen by an earlier
    // run does not carry over.
    WorkerCom::defaultOffice = callMode ? mode : QString();
    Task worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    // Cancels from inside the run: the worker and this connection live on the same thread, so the
    // lambda runs while the log signal is being emitted and stop() takes effect in the middle of
    // the slot. The text must equal the whole log line. The logs spy was connected first, so the
    // triggering line is recorded too.
    if (!cancelAfter.isEmpty()) {
        QObject::connect(&worker, &Worker::workerShowLog, &worker, [&worker, cancelAfter](const QString &text) {
            if (text == cancelAfter)
                worker.stop();
        });
    }
    Outcome outcome;
    // The mode is passed along because it can change the name: in normal mode old.xls is exported
    // as old.xlsx.
    for (const QString &input : inputs)
        outcome.targets.append(SheetFixtures::exportPathFor(folder, input, callMode));
    // Started right before the slot and taken right after it, so the trace holds the office calls
    // of this run and not those made while preparing the fixtures.
    Office::TestSeam::startTrace();
    (worker.*slot)(inputs, outcome.targets, folder, false, filter, set);
    // Other office calls are dropped, so the expected lists name only line ranges and do not break
    // when a worker opens or saves differently. Order and repeats are kept, which the overlapping
    // runs case relies on.
    for (const QString &call : Office::TestSeam::takeTrace()) {
        if (call.startsWith(QLatin1String("Worksheet.Rows(")) || call.startsWith(QLatin1String("Worksheet.Columns(")))
            outcome.lineCalls.append(call);
    }
    outcome.errors = SheetFixtures::textsOf(errors);
    outcome.warnings = SheetFixtures::textsOf(warnings);
    outcome.finished = SheetFixtures::textsOf(finished);
    outcome.logs = SheetFixtures::textsOf(logs);
    return outcome;
}

// The four worker classes share no slot pointer type, so each combination of tool and mode is
// spelled out. An empty `cancelAfter` lets the task run to its end.
Outcome runTool(Tool tool, const QString &mode, const QString &folder, const QStringList &inputs,
                const SheetFilterInfo &filter, const RowTeamRange &set, const QString &cancelAfter = QString())
{
    const bool callMode = mode != QLatin1String("normal");
    if (tool == Tool::Hide) {
        return callMode ? runTask<WorkerHideCellCom>(&WorkerHideCellCom::slotToHideCell, mode, folder, inputs, filter,
                                                     set, cancelAfter)
                        : runTask<WorkerHideCellXlsx>(&WorkerHideCellXlsx::slotToHideCell, mode, folder, inputs,
                                                      filter, set, cancelAfter);
    }
    return callMode ? runTask<WorkerShowCellCom>(&WorkerShowCellCom::slotToShowCell, mode, folder, inputs, filter,
                                                 set, cancelAfter)
                    : runTask<WorkerShowCellXlsx>(&WorkerShowCellXlsx::slotToShowCell, mode, folder, inputs, filter,
                                                  set, cancelAfter);
}

RowTeamRange rule(Tool tool, const QString &unit, const QList<RowTeam> &runs)
{
    RowTeamRange set;
    set.action = tool == Tool::Hide ? QStringLiteral("隐藏") : QStringLiteral("取消隐藏");
    set.unit = unit;
    set.posType = 1;
    set.positions = runs;
    return set;
}

// Rows whose column B equals `keyword`.
RowTeamRange keywordRule(Tool tool, const QString &keyword)
{
    // Starts without runs, since the rows are to be found in the sheet: posType 3 goes with the
    // filter fields, as posType 1 goes with `positions`. RowTeam(2, 2) is a run of one column, B,
    // so a match in another column does not count.
    RowTeamRange set = rule(tool, QStringLiteral("行"), {});
    set.posType = 3;
    set.filterIndexes = {RowTeam(2, 2)};
    set.filterLogic = OperType::Equal;
    set.filterKeyword = keyword;
    return set;
}

// The units handed to rule(). They are declared after keywordRule, which therefore writes the row
// unit out itself.
const QString Rows = QStringLiteral("行");
const QString Columns = QStringLiteral("列");

} // namespace

// Both types travel through QTest::addColumn and QFETCH, which store them in a QVariant. The macro
// has to stand outside the unnamed namespace and before the first use as a column.
Q_DECLARE_METATYPE(Tool)
Q_DECLARE_METATYPE(Sheet)

class TestHideCellWorkers : public QObject
{
    Q_OBJECT

private:
    // input() reads the current `in` folder when called, so a path for a new round must be built
    // after next(), not kept from before it.
    SheetFixtures::TaskFolders m_folders;

    QString input(const QString &name) const { return m_folders.in + QLatin1Char('/') + name; }

private slots:
    // Qt Test calls this before each data row, not once per test function, so the same file name
    // a.xlsx can be used by every row.
    void init() { m_folders.next(); }

    // Also runs when a comparison has failed and left the test early, so neither the test seam's
    // state nor the chosen suite reaches the next row.
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // One sheet "Sheet1" of a.xlsx, active, through either tool: the rows and columns hidden afterwards, the line
    // calls made in call mode, the log lines and the warnings.
    void hidesAndShowsRuns_data()
    {
        // The order of the columns is the order in which values are streamed into a row; `mode`
        // comes first because the `row` helper below streams it itself.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<RowTeamRange>("set");
        QTest::addColumn<QList<int>>("hiddenRows");
        QTest::addColumn<QList<int>>("hiddenColumns");
        QTest::addColumn<QStringList>("lineCalls");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QStringList>("warnings");

        // The default sheet has 20 rows, which the cut-off cases count on. `wide` has 30 columns
        // so that columns 27 to 29 exist. `hiddenLines` has both rows and columns hidden, so
        // showing one kind proves that the other is left alone. `keywords` marks two neighbouring
        // rows and a separate one.
        const Sheet plain{QStringLiteral("Sheet1")};
        Sheet wide = plain;
        wide.columns = 30;
        Sheet hiddenLines = plain;
        hiddenLines.hiddenRows = {4, 9};
        hiddenLines.hiddenColumns = {3, 4, 5};
        Sheet keywords = plain;
        keywords.keywordRows = {4, 5, 9};
        keywords.keyword = QStringLiteral("删");
        // One sentence for both tools and all modes; what differs is whether it arrives as a
        // warning or as a log line.
        const QString nothing = QStringLiteral("【a.xlsx】【Sheet1】根据指定的条件没有定位到行范围，跳过该工作表");

        // Each case is repeated for all three modes with the same hidden lines expected, so a
        // difference between the normal and the call mode workers shows up as a failing row.
        for (const QString &mode : Modes) {
            const bool call = mode != QLatin1String("normal");
            // Normal mode works on the file without the office engine, so there the expected call
            // list is empty.
            const auto calls = [call](const QStringList &list) { return call ? list : QStringList(); };
            // The reference in the return type is needed: QTestData cannot be copied, and a plain
            // deduced return type would drop the reference.
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name) << mode;
            };
            row("hide rows 3-7") << Tool::Hide << plain << rule(Tool::Hide, Rows, {RowTeam(3, 7)}) << span(3, 7)
                                 << QList<int>() << calls({"Worksheet.Rows(3:7)"})
                                 << QStringList{"【Sheet1】隐藏第 3-7 行成功"} << QStringList();
            // A run of one line is logged as "5", not "5-5", while the office call still takes the
            // full form 5:5.
            row("hide row 5") << Tool::Hide << plain << rule(Tool::Hide, Rows, {RowTeam(5, 5)}) << QList<int>{5}
                              << QList<int>() << calls({"Worksheet.Rows(5:5)"})
                              << QStringList{"【Sheet1】隐藏第 5 行成功"} << QStringList();
            // Past column Z the letters double: 27 is 26 + 1, so AA, and 29 is AC. The call uses
            // letters, the log keeps the numbers.
            row("hide columns 27-29 as letters") << Tool::Hide << wide << rule(Tool::Hide, Columns, {RowTeam(27, 29)})
                                                 << QList<int>() << span(27, 29) << calls({"Worksheet.Columns(AA:AC)"})
                                                 << QStringList{"【Sheet1】隐藏第 27-29 列成功"} << QStringList();
            // Runs are neither merged nor skipped when one lies inside another: 5-8 gets its own
            // call and log line although 1-10 already hid it, and the hidden rows are still just 1
            // to 10.
            row("overlapping runs") << Tool::Hide << plain
                                    << rule(Tool::Hide, Rows, {RowTeam(1, 10), RowTeam(5, 8)}) << span(1, 10)
                                    << QList<int>() << calls({"Worksheet.Rows(1:10)", "Worksheet.Rows(5:8)"})
                                    << QStringList{"【Sheet1】隐藏第 1-10 行成功", "【Sheet1】隐藏第 5-8 行成功"}
                                    << QStringList();
            // The end is cut to the sheet's 20 rows before the lines are touched, so both the call
            // and the log say 15-20; the warning names the range as typed, 15-30, and the new end.
            row("run cut at the last row") << Tool::Hide << plain << rule(Tool::Hide, Rows, {RowTeam(15, 30)})
                                           << span(15, 20) << QList<int>() << calls({"Worksheet.Rows(15:20)"})
                                           << QStringList{"【Sheet1】隐藏第 15-20 行成功"}
                                           << QStringList{"要隐藏的行号：15-30 超过当前表格总行数：20，调整为隐藏：20"};
            // Matching rows are gathered into runs: 4 and 5 are neighbours and become 4:5, 9
            // stands alone, so three matches make two calls and two log lines.
            row("hide by keyword") << Tool::Hide << keywords << keywordRule(Tool::Hide, QStringLiteral("删"))
                                   << QList<int>{4, 5, 9} << QList<int>()
                                   << calls({"Worksheet.Rows(4:5)", "Worksheet.Rows(9:9)"})
                                   << QStringList{"【Sheet1】隐藏第 4-5 行成功", "【Sheet1】隐藏第 9 行成功"}
                                   << QStringList();
            // No match is no error: the sheet is passed over with a warning, no line call is made,
            // and the task still finishes and writes the file.
            row("hide, keyword matching nothing") << Tool::Hide << plain
                                                  << keywordRule(Tool::Hide, QStringLiteral("无此词")) << QList<int>()
                                                  << QList<int>() << QStringList() << QStringList()
                                                  << QStringList{nothing};
            // The whole-sheet run 1 to 1048576 is cut to 1-20 in the same way. Rows 4 and 9 become
            // visible, while columns 3 to 5 stay hidden.
            row("show every row") << Tool::Show << hiddenLines
                                  << rule(Tool::Show, Rows, {RowTeam(1, Xlsx::MaxRows)}) << QList<int>()
                                  << QList<int>{3, 4, 5} << calls({"Worksheet.Rows(1:20)"})
                                  << QStringList{"【Sheet1】取消隐藏第 1-20 行成功"}
                                  << QStringList{"要取消隐藏的行号：1-1048576 超过当前表格总行数：20，调整为取消隐藏：20"};
            // The counterpart for columns: C to E are shown, and the hidden rows 4 and 9 must
            // survive.
            row("show columns 3-5 as letters") << Tool::Show << hiddenLines << rule(Tool::Show, Columns, {RowTeam(3, 5)})
                                               << QList<int>{4, 9} << QList<int>() << calls({"Worksheet.Columns(C:E)"})
                                               << QStringList{"【Sheet1】取消隐藏第 3-5 列成功"} << QStringList();
            // Call mode logs a sheet without runs as a plain line, normal mode warns.
            row("show, keyword matching nothing")
                << Tool::Show << hiddenLines << keywordRule(Tool::Show, QStringLiteral("无此词")) << QList<int>{4, 9}
                << QList<int>{3, 4, 5} << QStringList() << (call ? QStringList{nothing} : QStringList())
                << (call ? QStringList() : QStringList{nothing});
        }
    }

    void hidesAndShowsRuns()
    {
        QFETCH(QString, mode);
        QFETCH(Tool, tool);
        QFETCH(Sheet, sheet);
        QFETCH(RowTeamRange, set);
        QFETCH(QList<int>, hiddenRows);
        QFETCH(QList<int>, hiddenColumns);
        QFETCH(QStringList, lineCalls);
        QFETCH(QStringList, done);
        QFETCH(QStringList, warnings);

        // The only sheet of the book, so choosing the active sheet is sure to pick it.
        LineFixtures::writeBook(input("a.xlsx"), {sheet});
        const Outcome outcome = runTool(tool, mode, m_folders.out, {input("a.xlsx")},
                                        SheetFixtures::ofType(SheetFilterType::ActiveSheet), set);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, warnings);
        QCOMPARE(outcome.finished, QStringList{QStringLiteral("任务完成，导出位置：") + m_folders.out});
        QCOMPARE(outcome.lineCalls, lineCalls);
        // Sheet results start with "【"; progress lines such as "打开：a.xlsx" do not and are left
        // out. The no-match sentence also starts that way, so where it is logged instead of warned
        // it belongs in `done`.
        QStringList logged;
        for (const QString &line : outcome.logs) {
            if (line.startsWith(QStringLiteral("【")))
                logged.append(line);
        }
        QCOMPARE(logged, done);

        const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        // Both kinds are compared in every row, so hiding rows that disturbed the columns, or the
        // reverse, would be caught.
        QCOMPARE(seen.sheets.first().hiddenRows, hiddenRows);
        QCOMPARE(seen.sheets.first().hiddenColumns, hiddenColumns);
        // Lines are hidden, not deleted: column A must still have a cell for each row of the
        // source sheet.
        QCOMPARE(seen.sheets.first().columnA.size(), sheet.rows);
        TABULON_VERIFY_LINT(outcome.targets.first());
    }

    // Every sheet of a workbook whose second sheet is blank and whose third is active: the blank one is passed
    // over with a warning, the others done; hiding makes the first chosen sheet active, showing leaves it.
    void blankSheetAndActiveSheet_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Tool>("tool");
        for (const QString &mode : Modes) {
            QTest::addRow("%s: hide", qPrintable(mode)) << mode << Tool::Hide;
            QTest::addRow("%s: show", qPrintable(mode)) << mode << Tool::Show;
        }
    }

    void blankSheetAndActiveSheet()
    {
        QFETCH(QString, mode);
        QFETCH(Tool, tool);
        Sheet first{QStringLiteral("Sheet1")};
        // Zero rows and zero columns make the sheet blank.
        Sheet blank{QStringLiteral("Sheet2"), 0, 0};
        Sheet third{QStringLiteral("Sheet3")};
        // Only rows 3 and 4 start hidden while the rule covers 3 to 7, so showing also runs over
        // rows that are already visible.
        if (tool == Tool::Show)
            first.hiddenRows = third.hiddenRows = {3, 4};
        // The last argument is the active sheet counted from 0, so 2 is Sheet3, the same count as
        // `seen.active` below.
        LineFixtures::writeBook(input("a.xlsx"), {first, blank, third}, 2);
        const Outcome outcome = runTool(tool, mode, m_folders.out, {input("a.xlsx")},
                                        SheetFixtures::ofType(SheetFilterType::AllSheets),
                                        rule(tool, Rows, {RowTeam(3, 7)}));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList{QStringLiteral("跳过空白的工作表【Sheet2】")});
        QCOMPARE(outcome.finished.size(), 1);
        const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        const QList<int> expected = tool == Tool::Hide ? span(3, 7) : QList<int>();
        // The sheets on both sides of the blank one are checked: passing over Sheet2 must not end
        // the loop before Sheet3.
        QCOMPARE(seen.sheets.at(0).hiddenRows, expected);
        QCOMPARE(seen.sheets.at(2).hiddenRows, expected);
        QCOMPARE(seen.active, tool == Tool::Hide ? 0 : 2);
        TABULON_VERIFY_LINT(outcome.targets.first());

        // A workbook whose chosen sheets are all blank is passed, named with its reason and not written: a batch of
        // it alone ends as nothing done.
        m_folders.next();
        // The blank sheet is the only one here, so nothing remains to be done once it is passed
        // over.
        LineFixtures::writeBook(input("blank.xlsx"), {blank}, 0);
        const Outcome passed = runTool(tool, mode, m_folders.out, {input("blank.xlsx")},
                                       SheetFixtures::ofType(SheetFilterType::AllSheets), rule(tool, Rows, {RowTeam(3, 7)}));
        // This comes second, after the warning about the sheet itself. The same reason appears
        // again in the closing error, there with the file name before a colon.
        const QString reason = QStringLiteral("【blank.xlsx】选中的工作表都没有可处理的内容（空白的工作表【Sheet2】），跳过该文件");
        QCOMPARE(passed.warnings, (QStringList{QStringLiteral("跳过空白的工作表【Sheet2】"), reason}));
        QVERIFY(passed.finished.isEmpty());
        // With no file handled, the task ends through the error signal rather than the finished
        // one, and the message lists each file left undone with its reason.
        QCOMPARE(passed.errors, QStringList{QStringLiteral("没有处理任何文件\n未处理的文件1个：\n"
                                                           "blank.xlsx：选中的工作表都没有可处理的内容（空白的工作表【Sheet2】）")});
        QVERIFY(!QFileInfo::exists(passed.targets.first()));
    }

    // Sheet numbers 2 and 9 of a three-sheet workbook: 9 is reported, 2 is done and becomes active when hiding.
    void sheetNumberBeyondTheWorkbook_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void sheetNumberBeyondTheWorkbook()
    {
        QFETCH(QString, mode);
        LineFixtures::writeBook(input("a.xlsx"), {Sheet{"S1"}, Sheet{"S2"}, Sheet{"S3"}});
        // Sheet numbers count from 1, so 2 means S2, which is index 1 in the book read back.
        // Number 9 is beyond the three sheets and gives a warning without stopping the task.
        const Outcome outcome = runTool(Tool::Hide, mode, m_folders.out, {input("a.xlsx")},
                                        SheetFixtures::byNumbers({2, 9}), rule(Tool::Hide, Rows, {RowTeam(2, 3)}));
        QCOMPARE(outcome.warnings, QStringList{QStringLiteral("输入的工作表编号：9，大于当前文件的工作表个数：3")});
        QVERIFY(outcome.logs.contains(QStringLiteral("【S2】隐藏第 2-3 行成功")));
        const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
        QCOMPARE(seen.sheets.at(0).hiddenRows, QList<int>());
        QCOMPARE(seen.sheets.at(1).hiddenRows, span(2, 3));
        QCOMPARE(seen.active, 1);
    }

    // Normal mode turns an xls input into an xlsx working copy and hides its rows there.
    void legacyInputBecomesXlsx()
    {
        LineFixtures::writeBook(input("old.xls"), {Sheet{QStringLiteral("旧表")}});
        const Outcome outcome = runTool(Tool::Hide, QStringLiteral("normal"), m_folders.out, {input("old.xls")},
                                        SheetFixtures::ofType(SheetFilterType::AllSheets),
                                        rule(Tool::Hide, Columns, {RowTeam(2, 3)}));
        QCOMPARE(outcome.errors, QStringList());
        // The target comes from the fixture; reading it back below shows that the worker really
        // wrote an xlsx there.
        QCOMPARE(outcome.targets.first(), m_folders.out + QStringLiteral("/old.xlsx"));
        const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        QCOMPARE(seen.sheets.first().hiddenColumns, span(2, 3));
        QVERIFY(outcome.logs.contains(QStringLiteral("【旧表】隐藏第 2-3 列成功")));
        TABULON_VERIFY_LINT(outcome.targets.first());
    }

    // Normal mode reads a macro workbook as the package it is and writes it back as one: the output keeps the
    // .xlsm name, the VBA project byte for byte and the macro-enabled content type.
    void macroWorkbookStaysOne()
    {
        const QString book = input(QStringLiteral("宏.xlsm"));
        LineFixtures::writeBook(book, {Sheet{QStringLiteral("Sheet1")}});
        // Turns the plain workbook into a macro workbook by rewriting its package: the main part's
        // content type, a default type for "bin", a relationship and the project part itself. All
        // entries are read into memory first, because opening the same path for writing empties
        // it. The project is filler holding every byte value, so a text conversion or a cut on the
        // way would show.
        const QString makeScript = QString::fromUtf8(
            "import sys, zipfile\n"
            "p = sys.argv[1]\n"
            "with zipfile.ZipFile(p) as src:\n"
            "    items = {i.filename: src.read(i.filename) for i in src.infolist()}\n"
            "items[\"[Content_Types].xml\"] = items[\"[Content_Types].xml\"].replace(\n"
            "    b\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\",\n"
            "    b\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\").replace(\n"
            "    b\"<Default \", b\"<Default Extension=\\\"bin\\\" ContentType=\\\"application/vnd.ms-office.vbaProject\\\"/><Default \", 1)\n"
            "items[\"xl/_rels/workbook.xml.rels\"] = items[\"xl/_rels/workbook.xml.rels\"].replace(\n"
            "    b\"</Relationships>\", b\"<Relationship Id=\\\"rIdVba\\\" Type=\\\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\\\" Target=\\\"vbaProject.bin\\\"/></Relationships>\")\n"
            "items[\"xl/vbaProject.bin\"] = bytes(range(256)) * 3 + b\"\\xd0\\xcf\\x11\\xe0macro\"\n"
            "with zipfile.ZipFile(p, \"w\", zipfile.ZIP_DEFLATED) as z:\n"
            "    for name, data in items.items():\n"
            "        z.writestr(name, data)\n");
        TABULON_PYTHON(made, makeScript, {book});
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken after the script has rewritten the file, so it is exactly what the worker is
        // given. The comparison at the end proves that the task left its input untouched.
        const QByteArray before = file.readAll();
        file.close();

        const Outcome outcome = runTool(Tool::Hide, QStringLiteral("normal"), m_folders.out, {book},
                                        SheetFixtures::ofType(SheetFilterType::AllSheets),
                                        rule(Tool::Hide, Columns, {RowTeam(2, 3)}));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.targets.first(), m_folders.out + QStringLiteral("/宏.xlsm"));
        TABULON_VERIFY_LINT(outcome.targets.first());
        const LineFixtures::Seen seen = LineFixtures::readBook(outcome.targets.first());
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        QCOMPARE(seen.sheets.first().hiddenColumns, span(2, 3));
        // keep_vba is needed for openpyxl to hold on to the macro archive; without it
        // `vba_archive` would be None. The content type is matched as text, so PartName has to
        // come before ContentType in the written element. A failing assert ends the script before
        // it prints the sheet name, which is compared below.
        const QString keptScript = QString::fromUtf8(
            "import sys, zipfile, openpyxl\n"
            "book = openpyxl.load_workbook(sys.argv[1], keep_vba=True)\n"
            "with zipfile.ZipFile(sys.argv[1]) as z:\n"
            "    assert z.read(\"xl/vbaProject.bin\") == bytes(range(256)) * 3 + b\"\\xd0\\xcf\\x11\\xe0macro\"\n"
            "    types = z.read(\"[Content_Types].xml\").decode()\n"
            "    assert \"PartName=\\\"/xl/workbook.xml\\\" ContentType=\\\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\\\"\" in types, types\n"
            "    assert \"vbaProject\" in z.read(\"xl/_rels/workbook.xml.rels\").decode()\n"
            "assert book.vba_archive is not None\n"
            "print(book.sheetnames[0])\n");
        TABULON_PYTHON(kept, keptScript, {outcome.targets.first()});
        QCOMPARE(kept.output.trimmed(), QStringLiteral("Sheet1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A cancel while the second of three workbooks is in hand: that one is saved without its sheet done, the third
    // not begun, every copy removed and no finish shown.
    void cancelRemovesTheCopies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Tool>("tool");
        for (const QString &mode : Modes) {
            QTest::addRow("%s: hide", qPrintable(mode)) << mode << Tool::Hide;
            QTest::addRow("%s: show", qPrintable(mode)) << mode << Tool::Show;
        }
    }

    void cancelRemovesTheCopies()
    {
        QFETCH(QString, mode);
        QFETCH(Tool, tool);
        QStringList inputs;
        for (const QString &name : QStringList{"a.xlsx", "b.xlsx", "c.xlsx"}) {
            inputs.append(input(name));
            LineFixtures::writeBook(inputs.last(), {Sheet{QStringLiteral("Sheet1")}});
        }
        // The stop comes at the log line for opening b.xlsx: a.xlsx is finished by then, b.xlsx is
        // open with no row touched, and c.xlsx is still waiting.
        const Outcome outcome =
            runTool(tool, mode, m_folders.out, inputs, SheetFixtures::ofType(SheetFilterType::ActiveSheet),
                    rule(tool, Rows, {RowTeam(2, 2)}), QStringLiteral("打开：b.xlsx"));
        // A cancel is neither a failure nor a completion, so both lists stay empty.
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished, QStringList());
        QVERIFY(!outcome.logs.contains(QStringLiteral("打开：c.xlsx")));
        // The text leaves out the verb, so it matches the log of either tool. The one hit belongs
        // to a.xlsx.
        QCOMPARE(outcome.logs.filter(QStringLiteral("第 2 行成功")).size(), 1);
        // The finished copy of a.xlsx has to go as well, not just the one in hand.
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
    }
};

// The workers are driven without a page or a dialog, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestHideCellWorkers)
#include "tst_hidecellworkers.moc"
