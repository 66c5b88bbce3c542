// The file-list page as a user drives it: drops and imports, removing and clearing, the pre-start refusals, the
// export folder, and the task cycle with a worker that reports, fails, is cancelled or outlives its page.
#include "Base/ExcelBaseList.h"
#include "PageTestSupport.h"
#include "workers/FileAccess.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace PageTest;

namespace {

// The class name can be chosen because the base page behaves differently by it: "CsvConvert" may
// overwrite its inputs in normal mode, and the help entries vary with it.
AppInfo tool(const QString &className = QStringLiteral("UnionBook"))
{
    return toolInfo(className, QStringLiteral("合并工作簿"), QStringLiteral("合并"));
}

// The smallest tool: it runs the tool's half of the task cycle with a scripted worker.
class ListTool : public ExcelBaseList
{
public:
    explicit ListTool(const AppInfo &info)
        : ExcelBaseList(info)
    {
        // Decides what addFiles() takes and what the import dialog offers. Tests that need other
        // types change it after construction and before they add files.
        suffixList = QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")};
    }

    // The press that starts a task goes through check, folder, worker, and each step can end it.
    // During a task the button reads "取消", and the same slot only asks the worker to quit.
    void slotOnPushButtonExportClicked() override
    {
        if (pushButtonExport->text() == QStringLiteral("取消")) {
            emit signalToQuitWorker();
            return;
        }
        // The check comes before the folder dialog, so a refused list never costs the user a
        // choice of folder.
        if (!checkBeforeStart())
            return;
        QString directory;
        QStringList exportPaths;
        // Both variables are filled by reference. A false result covers a cancelled dialog as well
        // as a refused folder, and in either case no worker is started.
        if (!chooseExportFolder(directory, exportPaths))
            return;
        lastExportPaths = exportPaths;
        // The worker gets its ending at this moment, so failNext has to be set before the button
        // is pressed. The last argument points to a member that the helper fills in and a test
        // reads afterwards.
        worker = startScriptedTask(this, failNext, &threadRanBeforeRequest);
    }

    bool failNext = false;
    bool threadRanBeforeRequest = false;
    QStringList lastExportPaths;
    QPointer<ScriptedWorker> worker;
};


// Reads the list from top to bottom, so a comparison covers the order of the items as well as
// their names.
QStringList itemNames(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

} // namespace

class TestExcelBaseList : public QObject
{
    Q_OBJECT

private:
    Folders folders;
    QString &folder = folders.path;

    // The name may include a sub-folder, as in "x/a.xlsx", which lets a test import two files of
    // the same name.
    QString file(const QString &name, const QByteArray &content = "data") { return folders.file(name, content); }

private slots:
    void init() { folders.next(); }

    void newPage()
    {
        ListTool page(tool());
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
        QCOMPARE(page.labelMessage->text(), QStringLiteral("日志窗口"));
        QCOMPARE(page.labelMessage->styleSheet(), linkStyle);
        QCOMPARE(page.dropLabel->text(), QStringLiteral("将表格文件或文件夹拖入窗口"));
        QCOMPARE(page.textBrowserLog->placeholderText(), QStringLiteral("日志窗口"));
        // The drop label and the list take turns: the label is shown while no file is imported,
        // and the list replaces it with the first one. Clearing the list swaps them back.
        QVERIFY(!page.dropLabel->isHidden());
        QVERIFY(page.listWidget->isHidden());
        QVERIFY(page.progressBar->isHidden());
        QVERIFY(!page.comboBoxMode->isHidden());
        QVERIFY(!page.checkBoxCover->isHidden());
    }

    void dropFilesReportsUnsupportedAndRepeated()
    {
        ListTool page(tool());
        const QString a = file(QStringLiteral("a.xlsx"));
        // The capitals in b.XLS show that suffixes are compared without regard to case, while the
        // item keeps the name as it is on disk.
        const QString b = file(QStringLiteral("b.XLS"));
        const QString c = file(QStringLiteral("c.docx"));
        drop(&page, {a, b, c});
        QCOMPARE(page.filePathList, QStringList({a, b}));
        QCOMPARE(itemNames(page.listWidget), QStringList({QStringLiteral("a.xlsx"), QStringLiteral("b.XLS")}));
        QCOMPARE(page.listWidget->item(0)->toolTip(), a);
        QCOMPARE(page.listWidget->item(0)->sizeHint(), QSize(120, 60));
        QVERIFY(page.dropLabel->isHidden());
        QVERIFY(!page.listWidget->isHidden());
        // The refused file is reported in the log under a heading, and its presence does not hold
        // back the two good ones from the same drop.
        QCOMPARE(logTexts(page.textBrowserLog), QStringList({QStringLiteral("以下文件类型不支持："), QStringLiteral("c.docx")}));
        QVERIFY(page.textBrowserLog->toHtml().contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive));

        // The log is emptied first so that the lines of the second drop can be compared alone. The
        // repeated file adds no second entry and is listed as already imported.
        page.textBrowserLog->clear();
        drop(&page, {a});
        QCOMPARE(page.filePathList.size(), 2);
        QCOMPARE(logTexts(page.textBrowserLog), QStringList({QStringLiteral("以下文件已导入："), QStringLiteral("a.xlsx")}));
    }

    // What a drop brings: a folder's own files (not those of sub-folders, not hidden ones), a link's target under
    // the target's name; dangling links and loops of links bring nothing.
    void dropFoldersAndLinks()
    {
        ListTool page(tool());
        const QString inner = folder + QStringLiteral("/in");
        // Only this file should come out of the folder. The hidden one and the one a level deeper
        // both have an accepted suffix, so nothing but their place or their leading dot can keep
        // them out.
        const QString top = makeFile(inner + QStringLiteral("/top.xlsx"));
        makeFile(inner + QStringLiteral("/.hidden.xlsx"));
        makeFile(inner + QStringLiteral("/sub/deep.xlsx"));
        const QString target = file(QStringLiteral("target.xls"));
        const QString link = folder + QStringLiteral("/link.xlsx");
        QVERIFY(QFile::link(target, link));
        QVERIFY(QFile::link(folder + QStringLiteral("/missing.xlsx"), folder + QStringLiteral("/dangling.xlsx")));
        // The two links point at each other, so following them never ends at a file. The first can
        // be made before the second because on Unix a link's target need not exist.
        QVERIFY(QFile::link(folder + QStringLiteral("/loopB.xlsx"), folder + QStringLiteral("/loopA.xlsx")));
        QVERIFY(QFile::link(folder + QStringLiteral("/loopA.xlsx"), folder + QStringLiteral("/loopB.xlsx")));
        const QString folderLink = folder + QStringLiteral("/folderlink");
        QVERIFY(QFile::link(inner, folderLink));

        drop(&page, {inner, link, folder + QStringLiteral("/dangling.xlsx"), folder + QStringLiteral("/loopA.xlsx")});
        QCOMPARE(page.filePathList, QStringList({top, target}));
        QCOMPARE(itemNames(page.listWidget), QStringList({QStringLiteral("top.xlsx"), QStringLiteral("target.xls")}));
        // Files skipped inside a folder and links that lead nowhere leave the log empty. They are
        // not reported as unsupported types.
        QCOMPARE(page.textBrowserLog->toPlainText(), QString());

        // The same files again through a linked folder and directly: both count as already imported.
        drop(&page, {folderLink, target});
        QCOMPARE(page.filePathList.size(), 2);
        QCOMPARE(logTexts(page.textBrowserLog),
                 QStringList({QStringLiteral("以下文件已导入："), QStringLiteral("top.xlsx"), QStringLiteral("target.xls")}));
    }

    // A dropped folder lists its files the way a file manager shows them, whatever order the file system keeps:
    // numbers by value, letters in any case.
    void dropFolderListsInNaturalOrder()
    {
        ListTool page(tool());
        const QString branches = folder + QStringLiteral("/branches");
        QStringList expected;
        // The files are created out of order, so a list that merely kept the order of creation
        // would fail.
        for (int number : {5, 12, 1, 10, 3, 9, 2, 11, 7, 4, 8, 6})
            makeFile(branches + QStringLiteral("/分公司%1.xlsx").arg(number));
        for (int number = 1; number <= 12; ++number)
            expected.append(QStringLiteral("分公司%1.xlsx").arg(number));
        makeFile(branches + QStringLiteral("/Zhang.xlsx"));
        makeFile(branches + QStringLiteral("/an.xlsx"));
        // The expected order is an, Zhang, then 分公司1 to 分公司12. A plain comparison of characters
        // would put Zhang first, since capitals come before small letters, and 分公司10 ahead of
        // 分公司2.
        expected.prepend(QStringLiteral("an.xlsx"));
        expected.insert(1, QStringLiteral("Zhang.xlsx"));
        drop(&page, {branches});
        QCOMPARE(itemNames(page.listWidget), expected);
    }

    void anySuffixAndFoldersGivenDirectly()
    {
        ListTool page(tool());
        page.suffixList = QStringList{QStringLiteral("*")};
        const QString doc = file(QStringLiteral("notes.docx"));
        // Folders are opened up by the drop, not by addFiles(): given directly, a folder is passed
        // over without a word, even though "*" accepts any suffix.
        page.addFiles({doc, folder});
        QCOMPARE(page.filePathList, QStringList({doc}));
        QCOMPARE(page.textBrowserLog->toPlainText(), QString());
    }

    void importThroughTheDialog()
    {
        Prompt::Script script;
        ListTool page(tool());
        const QString a = file(QStringLiteral("a.xlsx"));
        // The dialog takes one queued answer. The second press below finds none left and so
        // behaves as if the user had cancelled.
        script.answerPaths({a});
        page.pushButtonImport->click();
        QCOMPARE(page.filePathList, QStringList({a}));
        QCOMPARE(script.requests().size(), 1);
        const Prompt::Request request = script.requests().first();
        QCOMPARE(request.kind, Prompt::Kind::OpenFiles);
        QCOMPARE(request.title, QStringLiteral("选择文件"));
        QCOMPARE(request.directory, desktopPath);
        QCOMPARE(request.filter, QStringLiteral("(*.xlsx *.xls )"));

        // Cancelled: nothing changes.
        page.pushButtonImport->click();
        QCOMPARE(page.filePathList, QStringList({a}));

        // No accepted suffixes: no dialog at all.
        page.suffixList.clear();
        script.clearRequests();
        page.pushButtonImport->click();
        QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
    }

    void removeOneAndClear()
    {
        ListTool page(tool());
        page.resize(800, 480);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString a = file(QStringLiteral("a.xlsx"));
        const QString b = file(QStringLiteral("b.xlsx"));
        page.addFiles({a, b});
        // The items must be laid out before their rectangles can be asked for. Without this the
        // point could miss the second item.
        QCoreApplication::processEvents();
        const QPoint onSecond = page.listWidget->visualItemRect(page.listWidget->item(1)).center();

        // The slot does not return while its menu is open, so the code that operates the menu is
        // queued beforehand and runs inside the menu's own event loop. Without it the call below
        // would wait for a user.
        QTimer::singleShot(0, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("删除"));
            menu->actions().first()->trigger();
            // Triggering an action from code does not close the menu, so it is closed by hand to
            // let the slot return.
            menu->close();
        });
        page.slotOnListWidgetMenu(onSecond);
        QCOMPARE(page.filePathList, QStringList({a}));
        QCOMPARE(itemNames(page.listWidget), QStringList({QStringLiteral("a.xlsx")}));

        // Off any item: no menu.
        page.slotOnListWidgetMenu(QPoint(790, 470));
        QCOMPARE(page.filePathList.size(), 1);

        // The log and the status are filled with leftovers, so that the checks after clearing show
        // a real reset and not values that were still the initial ones.
        page.textBrowserLog->setPlainText(QStringLiteral("old"));
        page.labelMessage->setText(QStringLiteral("x"));
        Prompt::Script script;
        // The question is answered No first and Yes second. The count in its text, 1, is the
        // number of files still listed after the removal above.
        script.answerButton(QMessageBox::No);
        page.pushButtonClear->click();
        QCOMPARE(page.filePathList, QStringList({a})); // answered no: the list stays
        QCOMPARE(promptTexts(script), QStringList{QStringLiteral("提示|清空后，列表中的 1 个文件将从本页移除，确定清空吗？")});
        script.answerButton(QMessageBox::Yes);
        page.pushButtonClear->click();
        QVERIFY(page.filePathList.isEmpty());
        QCOMPARE(page.listWidget->count(), 0);
        QVERIFY(page.listWidget->isHidden());
        QVERIFY(!page.dropLabel->isHidden());
        QCOMPARE(page.labelMessage->text(), QStringLiteral("日志窗口"));
        QVERIFY(page.textBrowserLog->toPlainText().isEmpty());
    }

    void helpEntries_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("titles");
        const QString progress = QStringLiteral("进度条完全不动，速度慢到离谱？");
        const QString video = QStringLiteral("B站演示视频地址");
        // These three entries close every list below. The tools differ in what comes before them:
        // the workbook tool has the progress entry and the video, the csv tool adds two questions
        // of its own in front, and the word and sheet tools have the video alone.
        const QStringList callMode{QStringLiteral("调用模式报错：提示未安装办公软件？打开工作簿失败？"),
                                   QStringLiteral("Office 2007下载地址"), QStringLiteral("WPS 官方下载地址")};
        QTest::newRow("workbook tool") << QStringLiteral("UnionBook") << QStringLiteral("合并工作簿") << QStringLiteral("合并") << (QStringList{progress, video} + callMode);
        QTest::newRow("csv tool") << QStringLiteral("CsvConvert") << QStringLiteral("CSV转换") << QStringLiteral("CSV")
                                  << (QStringList{QStringLiteral("怎么选择字符编码？"),
                                                  QStringLiteral("CSV行数未识别到？比如1万行的CSV只识别到2行"), progress,
                                                  video}
                                      + callMode);
        QTest::newRow("word tool") << QStringLiteral("ExtrWordTable") << QStringLiteral("提取word表格") << QStringLiteral("提取") << (QStringList{video} + callMode);
        QTest::newRow("sheet tool") << QStringLiteral("HideSheet") << QStringLiteral("隐藏工作表") << QStringLiteral("工作表") << (QStringList{video} + callMode);
    }
    void helpEntries()
    {
        QFETCH(QString, className);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QStringList, titles);
        ListTool page(toolInfo(className, name, group));
        page.getAboutList();
        QStringList got;
        // Only the titles are compared, but in order, so an entry that moved fails the test as
        // much as one that is absent.
        for (const AboutInfo &entry : page.aboutList)
            got.append(entry.title);
        QCOMPARE(got, titles);
    }

    // The pre-start refusals, each with its box; the first refusal ends the check.
    void checkBeforeStartRefusals_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("callMode");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("prompt"); // title|text, with %1 for the folder; empty = passes
        const QString lossy = QStringLiteral(
            "提示|普通模式对文件的操作是有损的，不能勾选覆盖原文件\n如需覆盖原文件，请勾选调用模式\n"
            "如需另存，请不要勾选覆盖，可以选择一个空白文件夹导出");
        QTest::newRow("empty") << QStringList() << "UnionBook" << false << false << QString()
                               << QStringLiteral("错误|请先导入（拖入）待处理文件");
        QTest::newRow("normal mode overwrite") << QStringList{"a.xlsx"} << "UnionBook" << false << true << QString() << lossy;
        // The same flags as in the row above, with another class name: the rule against
        // overwriting in normal mode does not apply to this tool.
        QTest::newRow("csv tool may overwrite") << QStringList{"a.xlsx"} << "CsvConvert" << false << true << QString()
                                                << QString();
        QTest::newRow("call mode overwrite") << QStringList{"a.xlsx"} << "UnionBook" << true << true << QString()
                                             << QString();
        // The first file is readable and the second is not, so the check has to go through the
        // whole list. The box names the failing file only.
        QTest::newRow("unreadable") << QStringList{"a.xlsx", "b.xlsx"} << "UnionBook" << false << false << "b.xlsx"
                                    << QStringLiteral("错误|文件读取失败：\n%1/b.xlsx\n请检查文件路径是否正确\n文件是否被其他程序占用");
        // In normal mode an xls is exported as xlsx, so a.xlsx and A.xls would both become one
        // output where case is ignored. The box names the later of the two, "A".
        QTest::newRow("same base name") << QStringList{"x/a.xlsx", "y/A.xls"} << "UnionBook" << false << false
                                        << QString()
                                        << QStringLiteral("提示|导入的文件中存在相同文件名，无法将两个同名文件导出到同一个文件夹：\nA");
        // Call mode keeps an xls as it is, so a.xlsx and a.xls are two different outputs and the
        // list passes.
        QTest::newRow("call mode keeps suffixes") << QStringList{"x/a.xlsx", "y/a.xls"} << "UnionBook" << true << false
                                                  << QString() << QString();
        // When overwriting, each output is its own input, so equal names in different folders do
        // not meet.
        QTest::newRow("same name, overwriting") << QStringList{"x/a.xlsx", "y/a.xlsx"} << "UnionBook" << true << true
                                                << QString() << QString();
    }
    void checkBeforeStartRefusals()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, className);
        QFETCH(bool, callMode);
        QFETCH(bool, cover);
        QFETCH(QString, unreadable);
        QFETCH(QString, prompt);
        Prompt::Script script;
        ListTool page(tool(className));
        QStringList paths;
        for (const QString &name : names)
            paths.append(file(name));
        page.addFiles(paths);
        // Makes sure that each file was taken. A rejected one would shorten the list, and the
        // refusal under test might then come from another cause or not at all.
        QCOMPARE(page.filePathList.size(), names.size());
        page.comboBoxMode->setCurrentText(callMode ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
        page.checkBoxCover->setChecked(cover);
        if (!unreadable.isEmpty()) {
            const QString refused = folder + QLatin1Char('/') + unreadable;
            FileAccess::setOverrides({[refused](const QString &path) { return path != refused; }, {}, {}});
        }
        const bool passed = page.checkBeforeStart();
        // Removed right after the call, before any comparison can leave the function: the hooks
        // are global and would otherwise stay in force for the rows that follow.
        FileAccess::setOverrides({});
        QCOMPARE(passed, prompt.isEmpty());
        // The folder differs from row to row and is unknown when the data is built, so it replaces
        // %1 here. A prompt without %1 stays as it is.
        const QStringList expected = prompt.isEmpty() ? QStringList() : QStringList{QString(prompt).replace(QStringLiteral("%1"), folder)};
        QCOMPARE(joined(promptTexts(script)), joined(expected));
    }

    void exportPathsByMode_data()
    {
        QTest::addColumn<bool>("callMode");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        // Normal mode changes only the old format: b.xls becomes b.xlsx, while c.xlsm keeps its
        // suffix. In d.e.xlsx just the last part counts as the suffix, so the dot inside the name
        // survives.
        QTest::newRow("normal") << false << QStringList{"b.xls", "c.xlsm", "d.e.xlsx"}
                                << QStringList{"b.xlsx", "c.xlsm", "d.e.xlsx"};
        // A suite's working copy keeps the format of an xls or a macro workbook.
        QTest::newRow("call") << true << QStringList{"b.xls", "c.xlsm", "d.XLS", "e.XLSM", "f.csv"}
                              << QStringList{"b.xls", "c.xlsm", "d.XLS", "e.XLSM", "f.xlsx"};
        // Two inputs that map to one output name: the later one takes the next free name.
        QTest::newRow("call, one output name") << true << QStringList{"a.xlsx", "a.csv", "A.xlsx", "a.xlsm"}
                                               << QStringList{"a.xlsx", "a-1.xlsx", "A-2.xlsx", "a.xlsm"};
    }
    void exportPathsByMode()
    {
        QFETCH(bool, callMode);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        Prompt::Script script;
        ListTool page(tool());
        // Has to happen before addFiles(), which would otherwise turn down the xlsm and csv
        // inputs.
        page.suffixList.append({QStringLiteral("xlsm"), QStringLiteral("csv")});
        page.comboBoxMode->setCurrentText(callMode ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
        QStringList paths;
        // Each input gets a folder of its own (in0, in1 and so on), so names that differ only in
        // case can exist side by side on any file system, and the output folder is never the
        // folder of an input.
        for (int i = 0; i < inputs.size(); ++i)
            paths.append(makeFile(QStringLiteral("%1/in%2/%3").arg(folder).arg(i).arg(inputs.at(i))));
        page.addFiles(paths);
        const QString out = folder + QStringLiteral("/out");
        QDir().mkpath(out);
        script.answerPath(out);
        QString directory;
        // The entry put in beforehand shows that the method appends to the list it is given and
        // does not clear it. A caller that uses one list twice has to empty it itself.
        QStringList exportPaths{QStringLiteral("kept")};
        QVERIFY(page.chooseExportFolder(directory, exportPaths));
        QCOMPARE(page.filePathList, paths);
        QCOMPARE(directory, out);
        QStringList expected{QStringLiteral("kept")};
        for (const QString &name : outputs)
            expected.append(out + QLatin1Char('/') + name);
        QCOMPARE(exportPaths, expected);
        const Prompt::Request request = script.requests().first();
        QCOMPARE(request.kind, Prompt::Kind::ExistingFolder);
        QCOMPARE(request.title, QStringLiteral("选择位置"));
        QCOMPARE(request.directory, desktopPath);
    }

    void exportFolderRefusals()
    {
        Prompt::Script script;
        ListTool page(tool());
        // The inputs lie in two folders, so the rule against exporting next to the originals has
        // to look at every input and not just the first.
        const QString a = makeFile(folder + QStringLiteral("/one/a.xlsx"));
        const QString b = makeFile(folder + QStringLiteral("/two/b.xlsx"));
        page.addFiles({a, b});
        QString directory;
        QStringList exportPaths;

        // Cancelled dialog.
        QVERIFY(!page.chooseExportFolder(directory, exportPaths));
        QVERIFY(script.requests().size() == 1);

        // The folder of one input, reached through a link.
        const QString linkToTwo = folder + QStringLiteral("/two-link");
        // As text the link's path differs from the folder of b.xlsx. The refusal only works when
        // both are resolved to the real folder before they are compared.
        QVERIFY(QFile::link(folder + QStringLiteral("/two"), linkToTwo));
        script.clearRequests();
        script.answerPath(linkToTwo);
        QVERIFY(!page.chooseExportFolder(directory, exportPaths));
        QCOMPARE(promptTexts(script).last(),
                 QStringLiteral("提示|导出位置不能选择原文件所在的文件夹，请重新选择导出位置"));
        // A refused folder leaves the caller's list untouched, so the user can choose again
        // without outputs from the failed attempt in it.
        QVERIFY(exportPaths.isEmpty());

        // Names only: an old output of a name, even one the trash would refuse, stays where it is (it goes once
        // the new output is saved whole).
        const QString out = folder + QStringLiteral("/out");
        const QString oldOutput = makeFile(out + QStringLiteral("/a.xlsx"), "old");
        // The third hook stands in for moving a file to the trash, and here it always refuses.
        // That the call still succeeds shows that choosing a folder does not depend on removing
        // old outputs.
        FileAccess::setOverrides({{}, {}, [](const QString &) { return false; }});
        script.clearRequests();
        script.answerPath(out);
        QVERIFY(page.chooseExportFolder(directory, exportPaths));
        FileAccess::setOverrides({});
        QCOMPARE(exportPaths, QStringList({out + QStringLiteral("/a.xlsx"), out + QStringLiteral("/b.xlsx")}));
        // The folder still holds just the old a.xlsx: b.xlsx is only a name so far, and no file
        // has been created for it.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.xlsx")});
        QFile kept(oldOutput);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));

        // Overwriting: no dialog, the outputs are the inputs.
        page.checkBoxCover->setChecked(true);
        // The list still holds the two names from the step before, and new ones would be added
        // behind them.
        exportPaths.clear();
        script.clearRequests();
        QVERIFY(page.chooseExportFolder(directory, exportPaths));
        QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
        QCOMPARE(exportPaths, QStringList({a, b}));
    }

    void hasXlsFile()
    {
        ListTool page(tool());
        // An empty list has no xls. One xls among other files is enough for a true result, and its
        // suffix may be in capitals.
        QVERIFY(!page.hasXlsFile());
        page.addFiles({file(QStringLiteral("a.xlsx"))});
        QVERIFY(!page.hasXlsFile());
        page.addFiles({file(QStringLiteral("b.XLS"))});
        QVERIFY(page.hasXlsFile());
    }

    // A task from start to its closing notice, as the user sees it.
    void taskRunsToItsEnd()
    {
        Prompt::Script script;
        ListTool page(tool());
        page.addFiles({file(QStringLiteral("a.xlsx"))});
        script.answerPath(folder + QStringLiteral("/out"));
        QDir().mkpath(folder + QStringLiteral("/out"));
        page.textBrowserLog->setPlainText(QStringLiteral("previous task"));
        page.labelMessage->setText(QStringLiteral("previous"));
        // The spy is set up before the press so that it sees each change. valueChanged is emitted
        // only when the value really changes, so the two entries expected at the end, 50 and 100,
        // also mean that the bar already stood at 0.
        QSignalSpy values(page.progressBar, &QProgressBar::valueChanged);

        page.pushButtonExport->click();
        QVERIFY(page.worker);
        QVERIFY(page.threadRanBeforeRequest);
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("取消"));
        QVERIFY(!page.pushButtonImport->isEnabled());
        QVERIFY(!page.pushButtonClear->isEnabled());
        // The export button is the one that has to stay enabled, since it is now the only way to
        // cancel. The other two are locked because they change the list the task works on.
        QVERIFY(page.pushButtonExport->isEnabled());
        QVERIFY(!page.progressBar->isHidden());
        QCOMPARE(page.progressBar->value(), 0);
        QCOMPARE(page.labelMessage->text(), QString());
        QCOMPARE(page.textBrowserLog->toPlainText(), QString());

        // Mid-task: the status text, the stamped log line and the red warning, shown literally.
        QTRY_COMPARE(logLines(page.textBrowserLog).size(), 2);
        QCOMPARE(page.labelMessage->text(), QStringLiteral("正在处理 <b>第1个</b>"));
        const QStringList lines = logLines(page.textBrowserLog);
        QVERIFY2(isStamped(lines.at(0), QStringLiteral("读取 <a.xlsx> & 完成")), qPrintable(lines.at(0)));
        QVERIFY2(isStamped(lines.at(1), QStringLiteral("第2行为空")), qPrintable(lines.at(1)));
        QVERIFY(page.textBrowserLog->toHtml().contains(QStringLiteral("color:#ff0000"), Qt::CaseInsensitive));
        // The single request is the folder dialog: neither the progress messages nor the warning
        // opened a box.
        QVERIFY(script.requests().size() == 1);

        // The task reads the file list: a drop now is refused where the user sees it, and the list stays.
        PageTest::drop(&page, {file(QStringLiteral("b.xlsx"))});
        const QString refusal = QStringLiteral("任务进行中，不能添加文件，请等任务结束后再添加");
        QCOMPARE(page.filePathList.size(), 1);
        QCOMPARE(page.listWidget->count(), 1);
        QCOMPARE(page.labelMessage->text(), refusal);
        QVERIFY(isStamped(logLines(page.textBrowserLog).last(), refusal));

        page.worker->released = true;
        // The second request is the closing notice. Its text goes to three places, the box, the
        // last log line and the status label, and each of them is checked.
        QTRY_COMPARE(script.requests().size(), 2);
        QCOMPARE(promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：/导出"));
        QCOMPARE(script.requests().last().kind, Prompt::Kind::Information);
        QVERIFY(isStamped(logLines(page.textBrowserLog).last(), QStringLiteral("任务完成，导出位置：/导出")));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0).first().toInt(), 50);
        QCOMPARE(values.at(1).first().toInt(), 100);
        // The end state stays until the next task: a full bar and the closing notice's first line.
        QVERIFY(!page.progressBar->isHidden());
        QCOMPARE(page.progressBar->value(), 100);
        QCOMPARE(page.labelMessage->text(), QStringLiteral("任务完成，导出位置：/导出"));
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(page.pushButtonImport->isEnabled());
        QVERIFY(page.pushButtonClear->isEnabled());
        QTRY_VERIFY(!page.worker); // worker and thread are deleted

        // A second task starts with an empty log and ends on its own.
        script.clearRequests();
        script.answerPath(folder + QStringLiteral("/out"));
        page.pushButtonExport->click();
        QCOMPARE(page.textBrowserLog->toPlainText(), QString());
        // The second task is released at once, without waiting for its first messages, so it runs
        // through to its end without a stop in the middle.
        page.worker->released = true;
        QTRY_COMPARE(script.requests().size(), 2);
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
    }

    void taskEndsWithAnError()
    {
        Prompt::Script script;
        ListTool page(tool());
        // Read when the worker is created, so it must be set before the press.
        page.failNext = true;
        page.addFiles({file(QStringLiteral("a.xlsx"))});
        QDir().mkpath(folder + QStringLiteral("/out"));
        script.answerPath(folder + QStringLiteral("/out"));
        page.pushButtonExport->click();
        page.worker->released = true;
        QTRY_COMPARE(script.requests().size(), 2);
        const Prompt::Request box = script.requests().last();
        // An error ends the task with a warning box, where a completed task shows an information
        // box. The page goes back to idle in both cases.
        QCOMPARE(box.kind, Prompt::Kind::Warning);
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.text, QStringLiteral("出错了"));
        QVERIFY(isStamped(logLines(page.textBrowserLog).last(), QStringLiteral("出错了")));
        // The page is idle again and shows how the task ended: the error, the bar where it stopped.
        QVERIFY(!page.progressBar->isHidden());
        QCOMPARE(page.labelMessage->text(), QStringLiteral("出错了"));
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(page.pushButtonImport->isEnabled());
        QTRY_VERIFY(!page.worker);
    }

    // Pressing "取消": the button says at once that the cancel is under way and takes no second press; the window
    // does not wait. When the worker has left its task the page is idle, the log says the task was cancelled (after
    // the lines the worker wrote on its way out) and the worker's late closing notice shows no box.
    void cancelMidTask()
    {
        Prompt::Script script;
        ListTool page(tool());
        // Counts the cancel requests the page sends. The signal is taken from ExcelBase, where it
        // is declared, and the count later proves that the second press sent nothing.
        QSignalSpy cancels(&page, &ExcelBase::signalToQuitWorker);
        page.addFiles({file(QStringLiteral("a.xlsx"))});
        QDir().mkpath(folder + QStringLiteral("/out"));
        script.answerPath(folder + QStringLiteral("/out"));
        page.pushButtonExport->click();
        // A separate pointer is needed because page.worker is replaced when the last part of this
        // test starts a new task.
        QPointer<ScriptedWorker> worker = page.worker;
        QTRY_COMPARE(logLines(page.textBrowserLog).size(), 2);
        QVERIFY(!page.progressBar->isHidden());

        QElapsedTimer clock;
        clock.start();
        page.pushButtonExport->click();
        // The limit shows that the press returns without waiting for the worker's thread. The
        // return to idle is awaited separately below.
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("正在取消…"));
        QVERIFY(!page.pushButtonExport->isEnabled());
        QVERIFY(!page.pushButtonImport->isEnabled());
        page.pushButtonExport->click(); // a disabled button takes no press
        QCOMPARE(cancels.count(), 1);

        QTRY_COMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(page.pushButtonExport->isEnabled());
        QVERIFY(page.pushButtonImport->isEnabled());
        QVERIFY(page.progressBar->value() < 100);
        QCOMPARE(page.labelMessage->text(), QStringLiteral("任务已取消"));
        QTRY_VERIFY(!worker);
        // A late closing notice would arrive through the event loop, so the test gives it some
        // time to show up before counting the boxes.
        QTest::qWait(50);
        QCOMPARE(script.requests().size(), 1); // only the folder dialog
        const QStringList lines = logLines(page.textBrowserLog);
        // Two lines were there before the cancel. The third is what the worker wrote on its way
        // out, and the page's own "任务已取消" has to come after it as the last one.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(isStamped(lines.at(2), QStringLiteral("取消后的消息")), qPrintable(lines.at(2)));
        QVERIFY2(isStamped(lines.at(3), QStringLiteral("任务已取消")), qPrintable(lines.at(3)));

        // The page still works: a new task runs to its end.
        script.clearRequests();
        script.answerPath(folder + QStringLiteral("/out"));
        page.pushButtonExport->click();
        // page.worker is the new worker by now; the cancelled one is gone, and its pointer in this
        // test is null.
        page.worker->released = true;
        QTRY_COMPARE(script.requests().size(), 2);
        QCOMPARE(promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：/导出"));
    }

    void closeDuringTask()
    {
        Prompt::Script script;
        // The page deletes itself after closing, so it has to live on the heap and be watched
        // through a QPointer.
        auto *page = new ListTool(tool());
        QPointer<ListTool> alive(page);
        page->show();
        page->addFiles({file(QStringLiteral("a.xlsx"))});
        QDir().mkpath(folder + QStringLiteral("/out"));
        script.answerPath(folder + QStringLiteral("/out"));
        page->pushButtonExport->click();
        QPointer<ScriptedWorker> worker = page->worker;
        QVERIFY(worker);
        QVERIFY(page->close());
        // Checked straight after close(), with no waiting in between: by then the worker has
        // either been deleted or left its task. It must not go on working for a page that is about
        // to be destroyed.
        QVERIFY(!worker || !worker->running);
        // The deletion itself comes later, through the event loop, which is why both objects are
        // awaited and not checked at once.
        QTRY_VERIFY(!alive);
        QTRY_VERIFY(!worker);
        // The only request is the folder dialog. Closing the page cancels the task without a
        // question and without a closing notice.
        QCOMPARE(script.requests().size(), 1);
    }

    void closeIdlePage()
    {
        auto *page = new ListTool(tool());
        QPointer<ListTool> alive(page);
        page->show();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(page->close());
        // With no task running there is no worker to wait for, so closing has to be quick. The
        // limit is generous enough for a slow machine.
        QVERIFY(clock.elapsed() < 1000);
        QTRY_VERIFY(!alive);
    }
};

// The moc file has to be included after the class, because the class with Q_OBJECT is defined in
// this source file.
QTEST_MAIN(TestExcelBaseList)
#include "tst_excelbaselist.moc"
