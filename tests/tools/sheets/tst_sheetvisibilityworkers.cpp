// The hide-sheets and show-sheets workers in normal mode and in call mode under both suites' call forms (the office
// engine answering as Microsoft Excel and as WPS), and the per-workbook loop they walk: the files they leave in
// the export folder are read back by openpyxl (xlrd for xls) and checked by the xlsx lint tool.
#include "tools/sheets/HideSheet.h"
#include "tools/sheets/ShowSheet.h"

#include "tests/tools/sheets/SheetFixtures.h"

#include <officetestseam.h>

using namespace SheetFixtures;

namespace {

enum class Tool { Hide, Show };

const QStringList Modes{QStringLiteral("normal"), QStringLiteral("Excel"), QStringLiteral("WPS")};

struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    QStringList logs;
    QStringList messages;
    QList<int> progress;
    QStringList targets;
};

template <typename Task>
Outcome runTask(typename Run<Task>::Slot slot, const QString &mode, const QString &folder, const QStringList &inputs,
                const SheetFilterInfo &filter, bool cover, const QString &cancelAfter)
{
    const bool callMode = mode != QLatin1String("normal");
    WorkerCom::defaultOffice = callMode ? mode : QString();
    Run<Task> run(folder);
    if (!cancelAfter.isEmpty())
        run.cancelAfterLog(cancelAfter);
    run.run(slot, inputs, filter, callMode, cover);
    return {textsOf(run.errors),   textsOf(run.warnings), textsOf(run.finished),  textsOf(run.logs),
            textsOf(run.messages), numbersOf(run.progress), run.targets};
}

Outcome runTool(Tool tool, const QString &mode, const QString &folder, const QStringList &inputs,
                const SheetFilterInfo &filter, bool cover = false, const QString &cancelAfter = QString())
{
    const bool callMode = mode != QLatin1String("normal");
    if (tool == Tool::Hide) {
        return callMode ? runTask<WorkerHideSheetCom>(&WorkerHideSheetCom::slotToHideSheet, mode, folder, inputs,
                                                      filter, cover, cancelAfter)
                        : runTask<WorkerHideSheetXlsx>(&WorkerHideSheetXlsx::slotToHideSheet, mode, folder, inputs,
                                                       filter, cover, cancelAfter);
    }
    return callMode ? runTask<WorkerShowSheetCom>(&WorkerShowSheetCom::slotToShowSheet, mode, folder, inputs, filter,
                                                  cover, cancelAfter)
                    : runTask<WorkerShowSheetXlsx>(&WorkerShowSheetXlsx::slotToShowSheet, mode, folder, inputs,
                                                   filter, cover, cancelAfter);
}

QStringList plainNames(const QStringList &marked)
{
    QStringList names;
    for (QString name : marked) {
        if (name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1Char('!')))
            name.remove(0, 1);
        if (name.startsWith(QLatin1Char('#')))
            name.remove(0, 1);
        names.append(name);
    }
    return names;
}

const QStringList ThreeShown{"Sheet1", "data", "Sheet3"};

} // namespace

Q_DECLARE_METATYPE(Tool)

class TestSheetVisibilityWorkers : public QObject
{
    Q_OBJECT

private:
    BookCache m_books;
    TaskFolders m_folders;
    QString m_in;
    QString m_out;

    QString input(const QString &name) const { return m_in + QLatin1Char('/') + name; }

    QString finishedText() const { return QStringLiteral("任务完成，导出位置：") + m_out; }

private slots:
    void init()
    {
        m_folders.next();
        m_in = m_folders.in;
        m_out = m_folders.out;
    }

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // One workbook "a.xlsx" through either tool: the sheet states and the active sheet written, or no output for a
    // skipped workbook (no expected sheets), and the warnings on the way.
    void changesSheetStates_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<int>("active");
        QTest::addColumn<SheetFilterInfo>("filter");
        QTest::addColumn<QStringList>("expected"); // empty: skipped, no output
        QTest::addColumn<int>("expectedActive");   // -1: not checked
        QTest::addColumn<QStringList>("warnings");

        const QString onlyOneShown = QStringLiteral("【a.xlsx】中只有1个可见工作表，已跳过该文件");
        const QString notAll = QStringLiteral("【a.xlsx】不能隐藏所有工作表，已跳过该文件");
        const QString noneHidden = QStringLiteral("【a.xlsx】中所有工作表都未隐藏，已跳过该文件");
        for (const QString &mode : Modes) {
            const auto row = [&mode](const char *name) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(mode), name); };
            row("hide by name, letter case ignored")
                << mode << Tool::Hide << ThreeShown << 0 << byName("DATA") << QStringList{"Sheet1", "~data", "Sheet3"}
                << 0 << QStringList();
            row("hide by numbers, one beyond the workbook")
                << mode << Tool::Hide << ThreeShown << 0 << byNumbers({2, 9}) << QStringList{"Sheet1", "~data", "Sheet3"}
                << 0 << QStringList{"输入的工作表编号：9，大于当前文件的工作表个数：3"};
            row("hide, nothing matches")
                << mode << Tool::Hide << ThreeShown << 0 << byName("zz") << QStringList() << -1
                << QStringList{"【a.xlsx】没有匹配到满足条件的工作表，跳过该文件"};
            row("hide, one shown sheet left")
                << mode << Tool::Hide << QStringList{"S1", "~H", "!V"} << 0 << byName("S1") << QStringList() << -1
                << QStringList{onlyOneShown};
            row("hide all sheets")
                << mode << Tool::Hide << ThreeShown << 0 << ofType(SheetFilterType::AllSheets) << QStringList() << -1
                << QStringList{notAll};
            row("hide every shown sheet beside a hidden one")
                << mode << Tool::Hide << QStringList{"S1", "S2", "~H"} << 0 << byNumbers({1, 2}) << QStringList() << -1
                << QStringList{notAll};
            row("hide a very hidden sheet: merely hidden")
                << mode << Tool::Hide << QStringList{"S1", "!V", "S3"} << 0 << byNumbers({2})
                << QStringList{"S1", "~V", "S3"} << 0 << QStringList();
            row("hide a hidden and a shown sheet")
                << mode << Tool::Hide << QStringList{"S1", "~H", "S3", "S4"} << 0 << byNumbers({2, 3})
                << QStringList{"S1", "~H", "~S3", "S4"} << 0 << QStringList();
            row("hide every sheet, a chart sheet among them")
                << mode << Tool::Hide << QStringList{"S1", "#图表"} << 0 << ofType(SheetFilterType::AllSheets)
                << QStringList() << -1 << QStringList{notAll};
            row("hide a chart sheet")
                << mode << Tool::Hide << QStringList{"S1", "S2", "#图表"} << 0 << byNumbers({3})
                << QStringList{"S1", "S2", "~#图表"} << 0 << QStringList();
            row("hide the active chart sheet by name")
                << mode << Tool::Hide << QStringList{"S1", "#图表", "S3"} << 1 << byName("图表")
                << QStringList{"S1", "~#图表", "S3"} << -1 << QStringList();
            row("hide the active sheet")
                << mode << Tool::Hide << ThreeShown << 1 << ofType(SheetFilterType::ActiveSheet)
                << QStringList{"Sheet1", "~data", "Sheet3"} << -1 << QStringList();
            row("show, nothing hidden")
                << mode << Tool::Show << ThreeShown << 0 << ofType(SheetFilterType::AllSheets) << QStringList() << -1
                << QStringList{noneHidden};
            row("show all")
                << mode << Tool::Show << QStringList{"S1", "~H", "!V"} << 0 << ofType(SheetFilterType::AllSheets)
                << QStringList{"S1", "H", "V"} << 0 << QStringList();
            row("show by numbers, the first beyond the workbook")
                << mode << Tool::Show << QStringList{"S1", "~H", "S3"} << 2 << byNumbers({5, 2})
                << QStringList{"S1", "H", "S3"} << 2 << QStringList{"输入的工作表编号：5，大于当前文件的工作表个数：3"};
            row("show a shown sheet: it becomes the active one")
                << mode << Tool::Show << QStringList{"S1", "~H", "S3"} << 0 << byName("s3")
                << QStringList{"S1", "~H", "S3"} << 2 << QStringList();
            row("show a hidden sheet by name")
                << mode << Tool::Show << QStringList{"S1", "!V", "S3"} << 0 << byName("v", 2)
                << QStringList{"S1", "V", "S3"} << 1 << QStringList();
        }
    }

    void changesSheetStates()
    {
        QFETCH(QString, mode);
        QFETCH(Tool, tool);
        QFETCH(QStringList, sheets);
        QFETCH(int, active);
        QFETCH(SheetFilterInfo, filter);
        QFETCH(QStringList, expected);
        QFETCH(int, expectedActive);
        QFETCH(QStringList, warnings);

        const QString path = input(QStringLiteral("a.xlsx"));
        m_books.place({{path, sheets, active}});
        const Outcome outcome = runTool(tool, mode, m_out, {path}, filter);

        QCOMPARE(outcome.warnings, warnings);
        QCOMPARE(outcome.progress, QList<int>{100});
        const QString target = outcome.targets.first();
        if (expected.isEmpty()) {
            // The only workbook skipped: the task ends as an error naming it, nothing in the export folder.
            QCOMPARE(outcome.errors.size(), 1);
            QVERIFY2(outcome.errors.first().startsWith("没有处理任何文件\n未处理的文件1个：\na.xlsx："),
                     qPrintable(outcome.errors.first()));
            QVERIFY(outcome.finished.isEmpty());
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.finished.first().section('\n', 0, 0), finishedText());
        TABULON_VERIFY_LINT(target);
        const Seen seen = readBook(target);
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        QCOMPARE(seen.sheets, expected);
        QCOMPARE(seen.firstCells, plainNames(expected));
        if (expectedActive >= 0)
            QCOMPARE(seen.active, expectedActive);
        // The active sheet of a saved workbook is always one that shows.
        QVERIFY(!seen.sheets.at(seen.active).startsWith('~') && !seen.sheets.at(seen.active).startsWith('!'));
    }

    // Three workbooks: the open and close lines of each, the progress after each, the status lines.
    void reportsEachWorkbook_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void reportsEachWorkbook()
    {
        QFETCH(QString, mode);
        QStringList paths;
        for (const QString name : {"a.xlsx", "b.xlsx", "c.xlsx"})
            paths.append(input(name));
        m_books.place({{paths[0], ThreeShown}, {paths[1], {"S1"}}, {paths[2], ThreeShown}});
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, paths, byName("data"));

        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(outcome.progress, (QList<int>{33, 66, 100}));
        QCOMPARE(outcome.warnings, QStringList{"【b.xlsx】中只有1个可见工作表，已跳过该文件"});
        QStringList expectedLogs;
        if (mode != "normal")
            expectedLogs << (mode == "WPS" ? "启动WPS表格成功" : "启动Office Excel成功");
        for (const QString name : {"a.xlsx", "b.xlsx", "c.xlsx"})
            expectedLogs << "打开：" + name << "关闭：" + name + "\n";
        // The closing notice names the workbook passed and why.
        expectedLogs << finishedText() + "\n未处理的文件1个：\nb.xlsx：只有1个可见工作表";
        QCOMPARE(outcome.logs, expectedLogs);
        QCOMPARE(outcome.messages,
                 (mode == "normal" ? QStringList{"批量作业"} : QStringList{"启动办公软件", "批量作业"}));
        QCOMPARE(readBook(outcome.targets[2]).sheets, (QStringList{"Sheet1", "~data", "Sheet3"}));
    }

    // Overwriting works on the inputs themselves: no copy anywhere, "任务完成" naming the rewritten workbook.
    void overwritesInPlace_data() { reportsEachWorkbook_data(); }

    void overwritesInPlace()
    {
        QFETCH(QString, mode);
        const QString path = input(QStringLiteral("a.xlsx"));
        m_books.place({{path, ThreeShown}});
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {path}, byNumbers({3}), true);

        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(outcome.finished, QStringList{"任务完成\n已覆盖原文件1个：\na.xlsx"});
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(m_in).entryList(QDir::Files), QStringList{"a.xlsx"});
        QCOMPARE(readBook(path).sheets, (QStringList{"Sheet1", "data", "~Sheet3"}));
    }

    // No inputs: the closing notice at once (call mode still starts and quits the suite).
    void emptyListFinishesAtOnce_data() { reportsEachWorkbook_data(); }

    void emptyListFinishesAtOnce()
    {
        QFETCH(QString, mode);
        Office::TestSeam::startTrace();
        const Outcome outcome = runTool(Tool::Show, mode, m_out, {}, ofType(SheetFilterType::AllSheets));
        const QStringList trace = Office::TestSeam::takeTrace();

        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(outcome.finished, QStringList{finishedText()});
        QVERIFY(outcome.progress.isEmpty());
        QCOMPARE(trace.filter("Open(").size(), 0);
        QCOMPARE(trace.filter("Quit").size(), mode == "normal" ? 0 : 1);
    }

    // A cancel after the first workbook: the copies this task made are removed, nothing more is opened, no closing
    // notice; with overwriting the inputs stay (changed as far as the task got).
    void cancelRemovesCopies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cover");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, copies", qPrintable(mode)) << mode << false;
            QTest::addRow("%s, overwriting", qPrintable(mode)) << mode << true;
        }
    }

    void cancelRemovesCopies()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cover);
        const QString a = input(QStringLiteral("a.xlsx"));
        const QString b = input(QStringLiteral("b.xlsx"));
        m_books.place({{a, ThreeShown}, {b, ThreeShown}});
        // A file of an input's name that was in the export folder before the task is not this task's to remove.
        const QString foreign = m_out + QStringLiteral("/foreign.xlsx");
        QFile::copy(a, foreign);
        const QByteArray bBefore = digest(b);
        const Outcome outcome =
            runTool(Tool::Hide, mode, m_out, {a, b}, byName("data"), cover, QStringLiteral("关闭：a.xlsx\n"));

        QVERIFY(outcome.errors.isEmpty());
        QVERIFY(outcome.finished.isEmpty());
        QVERIFY(!outcome.logs.contains("打开：b.xlsx"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList{"foreign.xlsx"});
        QCOMPARE(QDir(m_in).entryList(QDir::Files), (QStringList{"a.xlsx", "b.xlsx"}));
        QCOMPARE(digest(b), bBefore);
        QCOMPARE(readBook(a).sheets, (cover ? QStringList{"Sheet1", "~data", "Sheet3"} : ThreeShown));
    }

    // The loop's own stops: each reports its error and ends the task without its closing notice.
    void stops_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("failing"); // an office member made to fail once
        QTest::addColumn<QString>("said");    // %1: the target path

        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: open", qPrintable(office)) << office << "Open" << "打开工作簿失败：\na.xlsx";
            QTest::addRow("%s: sheets", qPrintable(office)) << office << "Sheets" << "打开工作表集合失败：\na.xlsx";
            QTest::addRow("%s: save", qPrintable(office)) << office << "Save" << "保存失败：\n%1";
            QTest::addRow("%s: starting the suite", qPrintable(office))
                << office << "CoInitializeEx" << "初始化多线程环境失败！";
        }
        for (const QString &mode : Modes) {
            // Overwriting an input that has gone since it was listed: there is nothing to write to.
            QTest::addRow("%s: input gone, overwriting", qPrintable(mode))
                << mode << "" << "文件无写入权限，请检查是否占用，或是否只读：\na.xlsx";
        }
    }

    void stops()
    {
        QFETCH(QString, mode);
        QFETCH(QString, failing);
        QFETCH(QString, said);
        const QString a = input(QStringLiteral("a.xlsx"));
        const QString b = input(QStringLiteral("b.xlsx"));
        m_books.place({{a, ThreeShown}, {b, ThreeShown}});
        const bool cover = failing.isEmpty();
        if (cover)
            QVERIFY(QFile::remove(a));
        else
            Office::TestSeam::failNext(failing);
        const QByteArray bBefore = digest(b);
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {a, b}, byName("data"), cover);

        // A stop inside the loop names what it left: nothing done, b.xlsx not reached.
        const QString left = failing == QLatin1String("CoInitializeEx") ? QString()
            : cover ? QStringLiteral("\n\n已完成0个（已覆盖原文件）\n未处理1个：b.xlsx\n出错的文件和未处理的文件保持原样")
                    : QStringLiteral("\n\n已完成0个\n未处理1个：b.xlsx");
        QCOMPARE(outcome.errors, QStringList{(said.contains("%1") ? said.arg(m_out + "/a.xlsx") : said) + left});
        QVERIFY(outcome.finished.isEmpty());
        QVERIFY(!outcome.logs.contains("打开：b.xlsx"));
        QVERIFY(!QFileInfo::exists(m_out + "/b.xlsx"));
        QCOMPARE(digest(b), bBefore);
    }

    // A file of the output's name in the export folder is no obstacle: the new output takes its place once saved
    // whole, and nothing is left beside it.
    void oldOutputReplacedWhenDone_data() { reportsEachWorkbook_data(); }

    void oldOutputReplacedWhenDone()
    {
        QFETCH(QString, mode);
        const QString a = input(QStringLiteral("a.xlsx"));
        m_books.place({{a, ThreeShown}});
        const QString target = m_out + "/a.xlsx";
        QFile::copy(a, target);
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {a}, byName("data"));

        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QVERIFY(digest(target) != digest(a));
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
    }

    // Normal mode turns an xls input into an xlsx working copy first, and its messages name the xls the user gave;
    // a damaged one stops the task.
    void normalModeConvertsXls()
    {
        const QString good = input(QStringLiteral("a.xls"));
        m_books.place({{good, ThreeShown}});
        const Outcome outcome = runTool(Tool::Hide, "normal", m_out, {good}, byName("data"));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.targets, QStringList{m_out + "/a.xlsx"});
        QVERIFY2(outcome.logs.contains("打开：a.xls") && outcome.logs.contains("关闭：a.xls\n"),
                 qPrintable(outcome.logs.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        QCOMPARE(readBook(outcome.targets.first()).sheets, (QStringList{"Sheet1", "~data", "Sheet3"}));

        init();
        const QString shown = input(QStringLiteral("丙.xls"));
        m_books.place({{shown, ThreeShown}});
        const Outcome passed = runTool(Tool::Show, "normal", m_out, {shown}, ofType(SheetFilterType::AllSheets));
        QCOMPARE(passed.warnings, QStringList{"【丙.xls】中所有工作表都未隐藏，已跳过该文件"});
        QCOMPARE(passed.errors, QStringList{"没有处理任何文件\n未处理的文件1个：\n丙.xls：所有工作表都未隐藏"});

        init();
        const QString damaged = input(QStringLiteral("a.xls"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        const Outcome stopped = runTool(Tool::Hide, "normal", m_out, {damaged}, byName("data"));
        // The stop names the file and what was left after it.
        QCOMPARE(stopped.errors.size(), 1);
        QVERIFY2(stopped.errors.first().startsWith(
                     "转换文件失败：\na.xls普通模式下转换为xlsx格式失败，请使用批量转换格式功能另存为xlsx后再导入\n"),
                 qPrintable(stopped.errors.first()));
        QVERIFY(stopped.finished.isEmpty());
        QVERIFY(!QFileInfo::exists(m_out + "/a.xlsx"));
    }

    // A workbook that does not open ends the task in both modes; the next input is not touched.
    void damagedWorkbookStops_data() { reportsEachWorkbook_data(); }

    void damagedWorkbookStops()
    {
        QFETCH(QString, mode);
        const QString bad = input(QStringLiteral("bad.xlsx"));
        const QString b = input(QStringLiteral("b.xlsx"));
        m_books.place({{b, ThreeShown}});
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no workbook");
        file.close();
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {bad, b}, byName("data"));

        QVERIFY(!outcome.errors.isEmpty());
        if (mode != "normal")
            QCOMPARE(outcome.errors, QStringList{"打开工作簿失败：\nbad.xlsx：不是表格文件\n\n已完成0个\n未处理1个：b.xlsx"});
        QVERIFY(outcome.finished.isEmpty());
        QVERIFY(!outcome.logs.contains("打开：b.xlsx"));
    }

    // Call mode keeps an xls input xls.
    void callModeKeepsXls_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void callModeKeepsXls()
    {
        QFETCH(QString, mode);
        const QString path = input(QStringLiteral("a.xls"));
        m_books.place({{path, ThreeShown}});
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {path}, byName("data"));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.targets, QStringList{m_out + "/a.xls"});
        QCOMPARE(readBook(outcome.targets.first()).sheets, (QStringList{"Sheet1", "~data", "Sheet3"}));
    }

    // An xls holding a picture, a note, charts (one in a sheet, a chart sheet), page setup, a validation, a
    // conditional format, a hyperlink, protection and a VBA project keeps every one of them through call mode: the
    // records and streams the engine does not own come out byte for byte. A save the engine refuses says why,
    // under the path.
    void callModeKeepsXlsObjects_data() { callModeKeepsXls_data(); }

    void callModeKeepsXlsObjects()
    {
        QFETCH(QString, mode);
        for (const char *maker : {"make_kept.py", "make_crafted.py"}) {
            const TestSupport::ProcessResult made = SheetFixtures::runXlsScript(QString::fromLatin1(maker), {m_in});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }
        const auto kept = [](const QString &file) { return SheetFixtures::xlsKeptRecords({file}); };
        const QString path = input(QStringLiteral("kept.xls"));
        const QStringList records = kept(path);
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {path}, byName("Plain"));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished, QStringList{finishedText()});
        QCOMPARE(outcome.targets, QStringList{m_out + "/kept.xls"});
        QCOMPARE(kept(outcome.targets.first()), records);
        QCOMPARE(readBook(outcome.targets.first()).sheets, (QStringList{"Data", "~Plain"}));

        init();
        const QString header = m_in + QStringLiteral("/longheader.xls");
        QVERIFY(QFile::copy(QFileInfo(path).absolutePath() + QStringLiteral("/longheader.xls"), header));
        const Outcome refused = runTool(Tool::Hide, mode, m_out, {header}, byName("Data"));
        QCOMPARE(refused.errors,
                 QStringList{QStringLiteral("保存失败：\n%1/longheader.xls\n【Data】的页眉超过255个字符").arg(m_out)});
        QVERIFY(refused.finished.isEmpty());
    }

    // A report's sheets keep everything they hold through hiding 图 and the chart sheet, in every mode: pictures,
    // notes, each chart reading 数据, the hidden, very hidden and protected sheets as they were.
    void reportKeepsItsObjects_data() { reportsEachWorkbook_data(); }

    void reportKeepsItsObjects()
    {
        QFETCH(QString, mode);
        const QString path = input(QStringLiteral("report.xlsx"));
        QVERIFY(writeReport(path));
        const Outcome outcome = runTool(Tool::Hide, mode, m_out, {path}, byNumbers({2, 3}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.warnings, QStringList());
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QString data = QStringLiteral("'数据'!");
        QCOMPARE(objectLines(outcome.targets.first()),
                 (QStringList{"数据 visible 1 B2,E9 " + data + "$B$2:$B$6," + data + "B1 -",
                              "图 hidden 0 - " + data + "$A$2:$A$6," + data + "$B$2:$B$6," + data + "B1 -",
                              "图表 hidden 0 - " + data + "$B$2:$B$6 -", "藏 hidden 0 - - -", "密 veryHidden 0 - - -",
                              "保护 visible 0 - - CC1A", "明细 visible 0 - - -"}));
    }
};

QTEST_GUILESS_MAIN(TestSheetVisibilityWorkers)
#include "tst_sheetvisibilityworkers.moc"
