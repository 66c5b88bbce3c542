// The template-and-files page as a user drives it: the template row and the batch below it take drops by
// height, the pre-start refusals name the two kinds, and the task cycle locks "浏览" and "清空".
#include "Base/ExcelBaseMult.h"
#include "PageTestSupport.h"
#include "workers/FileAccess.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace PageTest;

namespace {

AppInfo tool()
{
    return toolInfo(QStringLiteral("InsertHead"), QStringLiteral("批量添加表头"), QStringLiteral("单元格"));
}

class MultTool : public ExcelBaseMult
{
public:
    explicit MultTool(const AppInfo &info)
        : ExcelBaseMult(info)
    {
        suffixList = QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")};
    }

    void slotOnPushButtonStartClicked() override
    {
        if (pushButtonStart->text() == QStringLiteral("取消")) {
            emit signalToQuitWorker();
            return;
        }
        if (!checkBeforeStart(QStringLiteral("表头"), QStringLiteral("待处理")))
            return;
        QString directory;
        QStringList exportPaths;
        if (!chooseExportFolder(directory, exportPaths))
            return;
        worker = startScriptedTask(this, false);
    }

    QPointer<ScriptedWorker> worker;
};


QPoint centreIn(QWidget *page, QWidget *widget)
{
    return widget->mapTo(page, widget->rect().center());
}

} // namespace

class TestExcelBaseMult : public QObject
{
    Q_OBJECT

private:
    Folders folders;
    QString &folder = folders.path;

    QString file(const QString &name, const QByteArray &content = "data") { return folders.file(name, content); }

    void showPage(MultTool &page)
    {
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }

private slots:
    void init() { folders.next(); }

    void newPage()
    {
        MultTool page(tool());
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
        QCOMPARE(page.pushButtonTemplate->text(), QStringLiteral("浏览"));
        QCOMPARE(page.lineEditTemplate->toolTip(), QStringLiteral("支持拖拽文件"));
        QCOMPARE(page.dropLabel->text(), QStringLiteral("框选待处理的文件，拖入窗口"));
        QCOMPARE(page.labelMessage->text(), QStringLiteral("日志窗口"));
        QVERIFY(page.listWidget->isHidden());
        QVERIFY(!page.dropLabel->isHidden());
        QVERIFY(!page.checkBoxCover->isHidden());
        QVERIFY(!page.comboBoxMode->isHidden());
        QVERIFY(page.templatePath.isEmpty());
    }

    // A drop on the template row or the "第二步" row sets the template; one below adds to the batch.
    void dropsByHeight()
    {
        Prompt::Script script;
        MultTool page(tool());
        showPage(page);
        const QString head = file(QStringLiteral("head.xlsx"));
        const QString a = file(QStringLiteral("a.xlsx"));
        const QString b = file(QStringLiteral("b.xls"));

        drop(&page, {head, a}, centreIn(&page, page.lineEditTemplate));
        QCOMPARE(page.templatePath, head);
        QCOMPARE(page.lineEditTemplate->text(), head);
        QVERIFY(page.filePathList.isEmpty());
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|只处理第一个文件：head.xlsx")})));
        script.clearRequests();

        drop(&page, {a, b}, centreIn(&page, page.dropLabel));
        QCOMPARE(page.filePathList, QStringList({a, b}));
        QCOMPARE(page.templatePath, head);
        QVERIFY(!page.listWidget->isHidden());

        drop(&page, {b}, centreIn(&page, page.pushButtonClear));
        QCOMPARE(page.templatePath, b);

        // A folder on the template row: its first file is the template.
        const QString only = makeFile(folder + QStringLiteral("/tpl/only.xlsx"));
        drop(&page, {folder + QStringLiteral("/tpl")}, centreIn(&page, page.labelStepOne));
        QCOMPARE(page.templatePath, only);

        // A template of a type the tool does not take.
        const QString doc = file(QStringLiteral("c.docx"));
        drop(&page, {doc}, centreIn(&page, page.lineEditTemplate));
        QCOMPARE(page.templatePath, only);
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|文件类型不支持：c.docx\n此处只接受：xlsx、xls文件")})));
    }

    void templateDialog()
    {
        Prompt::Script script;
        MultTool page(tool());
        const QString head = file(QStringLiteral("head.xlsx"));
        script.answerPath(head);
        page.pushButtonTemplate->click();
        QCOMPARE(page.templatePath, head);
        QCOMPARE(page.lineEditTemplate->text(), head);
        const Prompt::Request request = script.requests().first();
        QCOMPARE(request.kind, Prompt::Kind::OpenFile);
        QCOMPARE(request.title, QStringLiteral("选择文件"));
        QCOMPARE(request.directory, desktopPath);
        QCOMPARE(request.filter, QStringLiteral("(*.xlsx *.xls )"));
        page.pushButtonTemplate->click(); // cancelled: both cleared
        QVERIFY(page.templatePath.isEmpty());
        QVERIFY(page.lineEditTemplate->text().isEmpty());
    }

    void checkBeforeStartRefusals_data()
    {
        QTest::addColumn<QString>("templateName"); // empty: none chosen; "=a.xlsx": the batch file itself
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<bool>("callMode");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("no template") << QString() << QStringList{"a.xlsx"} << false << false << QString()
                                     << QStringLiteral("提示|请选择表头文件");
        QTest::newRow("empty batch") << "head.xlsx" << QStringList() << false << false << QString()
                                     << QStringLiteral("提示|请拖入待处理的文件到窗口中间");
        QTest::newRow("normal mode overwrite")
            << "head.xlsx" << QStringList{"a.xlsx"} << false << true << QString()
            << QStringLiteral("提示|普通模式对文件的操作是有损的，不能勾选覆盖原文件\n如需覆盖原文件，请勾选调用模式\n"
                              "如需另存，请不要勾选覆盖，可以选择一个空白文件夹导出");
        QTest::newRow("template in batch") << "=a.xlsx" << QStringList{"a.xlsx"} << false << false << QString()
                                           << QStringLiteral("错误|表头文件和待处理文件重复");
        QTest::newRow("template unreadable") << "head.xlsx" << QStringList{"a.xlsx"} << false << false << "head.xlsx"
                                             << QStringLiteral("错误|文件读取失败：\n%1/head.xlsx\n请检查文件路径是否正确\n文件是否被其他程序占用");
        QTest::newRow("batch file unreadable") << "head.xlsx" << QStringList{"a.xlsx"} << false << false << "a.xlsx"
                                               << QStringLiteral("错误|文件读取失败：\n%1/a.xlsx\n请检查文件路径是否正确\n文件是否被其他程序占用");
        QTest::newRow("same base name") << "head.xlsx" << QStringList{"x/a.xlsx", "y/a.xls"} << false << false
                                        << QString()
                                        << QStringLiteral("提示|导入的文件中存在相同文件名，无法将两个同名文件导出到同一个文件夹：\na");
        QTest::newRow("call mode") << "head.xlsx" << QStringList{"x/a.xlsx", "y/a.xls"} << true << true << QString()
                                   << QString();
    }
    void checkBeforeStartRefusals()
    {
        QFETCH(QString, templateName);
        QFETCH(QStringList, batch);
        QFETCH(bool, callMode);
        QFETCH(bool, cover);
        QFETCH(QString, unreadable);
        QFETCH(QString, prompt);
        Prompt::Script script;
        MultTool page(tool());
        QStringList paths;
        for (const QString &name : batch)
            paths.append(file(name));
        page.addFiles(paths);
        if (templateName.startsWith(QLatin1Char('=')))
            page.templatePath = folder + QLatin1Char('/') + templateName.mid(1);
        else if (!templateName.isEmpty())
            page.templatePath = file(templateName);
        // A typed path is not a chosen template.
        page.lineEditTemplate->setText(file(QStringLiteral("typed.xlsx")));
        page.comboBoxMode->setCurrentText(callMode ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
        page.checkBoxCover->setChecked(cover);
        if (!unreadable.isEmpty()) {
            const QString refused = folder + QLatin1Char('/') + unreadable;
            FileAccess::setOverrides({[refused](const QString &path) { return path != refused; }, {}, {}});
        }
        const bool passed = page.checkBeforeStart(QStringLiteral("表头"), QStringLiteral("待处理"));
        FileAccess::setOverrides({});
        QCOMPARE(passed, prompt.isEmpty());
        const QStringList expected =
            prompt.isEmpty() ? QStringList() : QStringList{QString(prompt).replace(QStringLiteral("%1"), folder)};
        QCOMPARE(joined(promptTexts(script)), joined(expected));
    }

    // The folder's choice gives names only: an old output there, even one the trash would refuse, stays as it is
    // (it goes once the new output is saved whole).
    void oldOutputStaysAtChoice()
    {
        Prompt::Script script;
        MultTool page(tool());
        page.addFiles({makeFile(folder + QStringLiteral("/in/a.xlsx"))});
        const QString old = makeFile(folder + QStringLiteral("/out/a.xlsx"), "busy");
        FileAccess::setOverrides({{}, {}, [](const QString &) { return false; }});
        script.answerPath(folder + QStringLiteral("/out"));
        QString directory;
        QStringList exportPaths;
        QVERIFY(page.chooseExportFolder(directory, exportPaths));
        FileAccess::setOverrides({});
        QCOMPARE(exportPaths, QStringList{QDir::toNativeSeparators(old)});
        QFile kept(old);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("busy"));
    }

    // The template is read by the task too: in the export folder it stays where it is, and the output of a
    // listed file of its name takes "-1".
    void templateInTheExportFolderStays()
    {
        Prompt::Script script;
        MultTool page(tool());
        page.templatePath = makeFile(folder + QStringLiteral("/F/T.xlsx"), "template");
        page.addFiles({makeFile(folder + QStringLiteral("/G/T.xlsx")), makeFile(folder + QStringLiteral("/G/U.xlsx"))});
        script.answerPath(folder + QStringLiteral("/F"));
        QString directory;
        QStringList exportPaths;
        QVERIFY(page.chooseExportFolder(directory, exportPaths));
        QCOMPARE(exportPaths, (QStringList{QDir::toNativeSeparators(folder + QStringLiteral("/F/T-1.xlsx")),
                                           QDir::toNativeSeparators(folder + QStringLiteral("/F/U.xlsx"))}));
        QFile kept(page.templatePath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("template"));
    }

    // "清空" on the batch's row empties the batch only: the template stays chosen.
    void clearEmptiesTheBatchOnly()
    {
        MultTool page(tool());
        const QString head = file(QStringLiteral("head.xlsx"));
        page.templatePath = head;
        page.lineEditTemplate->setText(page.templatePath);
        page.addFiles({file(QStringLiteral("a.xlsx"))});
        page.textBrowserLog->setPlainText(QStringLiteral("old"));
        Prompt::Script script;
        script.answerButton(QMessageBox::Yes);
        page.pushButtonClear->click();
        QCOMPARE(page.templatePath, head);
        QCOMPARE(page.lineEditTemplate->text(), head);
        QVERIFY(page.filePathList.isEmpty());
        QCOMPARE(page.listWidget->count(), 0);
        QVERIFY(page.listWidget->isHidden());
        QVERIFY(!page.dropLabel->isHidden());
        QCOMPARE(page.labelMessage->text(), QStringLiteral("日志窗口"));
        QVERIFY(page.progressBar->isHidden());
        QVERIFY(page.textBrowserLog->toPlainText().isEmpty());
    }

    void helpEntries_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("progressEntry");
        QTest::newRow("header tool") << "InsertHead" << "批量添加表头" << "单元格" << true;
        QTest::newRow("csv tool gets no csv entries") << "CsvHead" << "CSV表头" << "CSV" << true;
        QTest::newRow("word tool") << "CreateWord" << "批量生成WORD" << "生成" << false;
        QTest::newRow("sheet tool") << "InsertSheet" << "批量插入工作表" << "工作表" << false;
    }
    void helpEntries()
    {
        QFETCH(QString, className);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(bool, progressEntry);
        MultTool page(toolInfo(className, name, group));
        page.getAboutList();
        QStringList titles;
        for (const AboutInfo &entry : page.aboutList)
            titles.append(entry.title);
        QStringList expected{QStringLiteral("B站演示视频地址"),
                             QStringLiteral("调用模式报错：提示未安装办公软件？打开工作簿失败？"),
                             QStringLiteral("Office 2007下载地址"), QStringLiteral("WPS 官方下载地址")};
        if (progressEntry)
            expected.prepend(QStringLiteral("进度条完全不动，速度慢到离谱？"));
        QCOMPARE(titles, expected);
    }

    void taskCycleLocksTheInputs()
    {
        Prompt::Script script;
        MultTool page(tool());
        page.templatePath = file(QStringLiteral("head.xlsx"));
        page.addFiles({makeFile(folder + QStringLiteral("/in/a.xlsx"))});
        QDir().mkpath(folder + QStringLiteral("/out"));
        script.answerPath(folder + QStringLiteral("/out"));
        page.pushButtonStart->click();
        QVERIFY(page.worker);
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("取消"));
        QVERIFY(!page.pushButtonTemplate->isEnabled());
        QVERIFY(!page.pushButtonClear->isEnabled());
        QVERIFY(!page.progressBar->isHidden());
        QTRY_COMPARE(logLines(page.textBrowserLog).size(), 2);
        QVERIFY(isStamped(logLines(page.textBrowserLog).first(), QStringLiteral("读取 <a.xlsx> & 完成")));
        page.worker->released = true;
        QTRY_COMPARE(script.requests().size(), 2);
        QCOMPARE(promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：/导出"));
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
        QVERIFY(page.pushButtonTemplate->isEnabled());
        QVERIFY(page.pushButtonClear->isEnabled());
        QCOMPARE(page.progressBar->value(), 100);
        QCOMPARE(page.labelMessage->text(), QStringLiteral("任务完成，导出位置：/导出"));

        // Cancel with the same button.
        script.clearRequests();
        script.answerPath(folder + QStringLiteral("/out"));
        page.pushButtonStart->click();
        QPointer<ScriptedWorker> worker = page.worker;
        page.pushButtonStart->click();
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("正在取消…"));
        QTRY_COMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
        QVERIFY(page.pushButtonTemplate->isEnabled());
        QVERIFY(isStamped(logLines(page.textBrowserLog).last(), QStringLiteral("任务已取消")));
        QCOMPARE(page.labelMessage->text(), QStringLiteral("任务已取消"));
        QTRY_VERIFY(!worker);
        QTest::qWait(50);
        QCOMPARE(script.requests().size(), 1);
    }

    void closeDuringTask()
    {
        Prompt::Script script;
        auto *page = new MultTool(tool());
        QPointer<MultTool> alive(page);
        page->show();
        page->templatePath = file(QStringLiteral("head.xlsx"));
        page->addFiles({makeFile(folder + QStringLiteral("/in/a.xlsx"))});
        QDir().mkpath(folder + QStringLiteral("/out"));
        script.answerPath(folder + QStringLiteral("/out"));
        page->pushButtonStart->click();
        QPointer<ScriptedWorker> worker = page->worker;
        QVERIFY(worker);
        QVERIFY(page->close());
        QTRY_VERIFY(!alive);
        QTRY_VERIFY(!worker);
        QCOMPARE(script.requests().size(), 1);
    }
};

QTEST_MAIN(TestExcelBaseMult)
#include "tst_excelbasemult.moc"
