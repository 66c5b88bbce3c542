// The hide-sheets and show-sheets pages as a user drives them, offscreen: workbooks dropped, the sheet dialog
// answered, the export folder chosen, the task run in call mode under both suites, cancelled, or not started; the
// files written read back by openpyxl and checked by the xlsx lint tool.
#include "tools/sheets/HideSheet.h"
#include "tools/sheets/ShowSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace SheetFixtures;
using TablePageTest::onNextModal;

namespace {

// Looks the record up by id, since the pages are built from an AppInfo rather than from a number.
// An unknown id ends the run in qFatal, so a mistyped id cannot build some other tool's page; the
// return after it only satisfies the signature.
const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

// What the sheet dialog showed when it opened.
struct DialogSeen
{
    QString title;
    QString question;
    // Text of the checked radio button; stays empty if none is checked.
    QString checked;
    QString keyword;
};

// Answers the next sheet dialog: records what it shows, then accepts `answer` (or closes it unanswered).
void answerSheetDialog(DialogSeen *seen, const SheetFilterInfo &answer, bool accept = true)
{
    // Has to be armed before the click that opens the dialog. `seen` is kept as a pointer, so it
    // must outlive the dialog; `answer` is copied into the callback.
    onNextModal([seen, answer, accept](QWidget *modal) {
        seen->title = modal->windowTitle();
        seen->question = modal->findChild<QLabel *>(QStringLiteral("label"))->text();
        auto *widget = modal->findChild<SheetFilterWidget *>();
        for (QRadioButton *button : widget->findChildren<QRadioButton *>()) {
            if (button->isChecked())
                seen->checked = button->text();
        }
        // Read before the answer is set below, so this is the keyword the dialog opened with, not
        // the one the test enters.
        seen->keyword = widget->findChildren<QLineEdit *>().first()->text();
        // Closing comes before the answer is applied, so with `accept` false the value of `answer`
        // has no effect.
        if (!accept) {
            modal->close();
            return;
        }
        widget->setSheetFilterInfo(answer);
        modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
    });
}

// A page whose task's worker can be held at its first open line until the user has pressed "取消".
template <typename Page>
class HeldPage : public Page
{
public:
    explicit HeldPage(int id)
        : Page(toolRecord(id))
    {
    }

    // Connects before the base class gets the worker, so no log line can slip past. The direct
    // connection runs the lambda in the thread that emits the line, which is what lets the sleep
    // loop hold up the worker while the page stays responsive.
    void startWorker(QObject *worker, QThread *thread) override
    {
        auto *task = static_cast<Worker *>(worker);
        if (hold) {
            QObject::connect(
                task, &Worker::workerShowLog, task,
                [this, task](const QString &text) {
                    // Other lines pass through. The hold comes at a line starting "关闭：", so with
                    // two inputs the first has been handled and the second not yet opened.
                    if (!text.startsWith(QStringLiteral("关闭：")))
                        return;
                    // Set before the loop, so the test can see that the worker waits. Once
                    // `running` is false the loop ends, and later closing lines do not block
                    // either.
                    held = true;
                    while (task->running)
                        QThread::msleep(5);
                },
                Qt::DirectConnection);
        }
        Page::startWorker(worker, thread);
    }

    // Read once, in startWorker, so it has to be set before the export button is pressed.
    bool hold = false;
    // Atomic because the worker's thread writes it while the test's thread polls it.
    std::atomic<bool> held{false};
};

} // namespace

class TestSheetVisibilityPages : public QObject
{
    Q_OBJECT

private:
    BookCache m_books;
    PageTest::Folders m_in;
    QTemporaryDir m_root;
    // Names the export folders "1", "2" and so on, one per init(), so the checks for an empty
    // folder never meet files of an earlier row.
    int m_count = 0;
    QString m_out;

private slots:
    // Qt Test calls this before every test function and again before every data row.
    void init()
    {
        m_in.next();
        m_out = m_root.filePath(QString::number(++m_count));
        QDir().mkpath(m_out);
        // Must follow mkpath: canonicalFilePath() returns an empty string for a path that does not
        // exist. Resolving links matters where the temporary folder lies behind one, as the
        // closing box's text is compared with m_out.
        m_out = QFileInfo(m_out).canonicalFilePath();
    }

    // The suite is a static setting; clearing it here, which also happens after a failed row,
    // keeps one row's choice from reaching the next test.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void factoryMakesCallModePages_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("hide") << 50 << "批量隐藏工作表";
        QTest::newRow("show") << 51 << "批量取消隐藏";
    }

    void factoryMakesCallModePages()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QWidget *made = createToolPage(toolRecord(id));
        // qobject_cast gives null for another class, so this proves which page was made before the
        // static_cast below relies on it.
        QVERIFY(id == 50 ? qobject_cast<HideSheet *>(made) != nullptr : qobject_cast<ShowSheet *>(made) != nullptr);
        auto *page = static_cast<ExcelBaseList *>(made);
        QCOMPARE(page->windowTitle(), title);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QVERIFY(page->isCom);
        QCOMPARE(page->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
        QVERIFY(!page->aboutList.isEmpty());
        // The page would delete itself only on being closed, which never happens here, so the test
        // deletes it.
        delete made;
    }

    // A whole task from each page, under each suite: the dialog's question and first choice, the files written,
    // the closing box; the next dialog opens on the choice accepted last.
    void pageRunsTask_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("office");
        // In sheet lists "~" marks a hidden sheet, "!" a very hidden one, and no mark a shown one.
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<SheetFilterInfo>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("firstChoice");
        QTest::addColumn<QString>("laterChoice");
        QTest::addColumn<QStringList>("expected");

        for (const QString office : {"Excel", "WPS"}) {
            // "DATA" picks the sheet "data", as letter case is ignored. The first and later
            // choices are the same here, so only the show rows prove that the choice is
            // remembered.
            QTest::addRow("hide, %s", qPrintable(office))
                << 50 << office << QStringList{"Sheet1", "data", "Sheet3"} << byName("DATA")
                << "隐藏每个文件中的哪些工作表？" << "工作表名称" << "工作表名称"
                << QStringList{"Sheet1", "~data", "Sheet3"};
            // Numbers count from 1: 2 and 3 pick H and V, and both lose their marks. The dialog
            // opens on all sheets first, then on sheet numbers, the kind of answer just accepted.
            QTest::addRow("show, %s", qPrintable(office))
                << 51 << office << QStringList{"S1", "~H", "!V"} << byNumbers({2, 3})
                << "取消隐藏每个文件中的哪些工作表？" << "所有工作表" << "工作表编号"
                << QStringList{"S1", "H", "V"};
        }
    }

    void pageRunsTask()
    {
        QFETCH(int, id);
        QFETCH(QString, office);
        QFETCH(QStringList, sheets);
        QFETCH(SheetFilterInfo, answer);
        QFETCH(QString, question);
        QFETCH(QString, firstChoice);
        QFETCH(QString, laterChoice);
        QFETCH(QStringList, expected);

        WorkerCom::defaultOffice = office;
        const QString a = m_in.path + "/a.xlsx";
        const QString b = m_in.path + "/b.xlsx";
        m_books.place({{a, sheets}, {b, sheets}});
        // The page also has WA_DeleteOnClose, so it must not be closed while the unique_ptr owns
        // it, or it would be deleted twice.
        std::unique_ptr<ExcelBaseList> page(static_cast<ExcelBaseList *>(createToolPage(toolRecord(id))));
        PageTest::drop(page.get(), {a, b});
        QCOMPARE(page->filePathList.size(), 2);

        Prompt::Script script;
        script.answerPath(m_out);
        DialogSeen seen;
        answerSheetDialog(&seen, answer);
        page->pushButtonExport->click();
        // The button reads "执行" before a start as well as after the end, so this wait alone does
        // not prove that a task ran; the closing box and the files below do.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);

        QCOMPARE(seen.title, QStringLiteral("筛选工作表"));
        QCOMPARE(seen.question, question);
        QCOMPARE(seen.checked, firstChoice);
        const QStringList prompts = PageTest::promptTexts(script);
        QCOMPARE(prompts.last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);
        for (const QString name : {"a.xlsx", "b.xlsx"}) {
            const QString target = m_out + "/" + name;
            TABULON_VERIFY_LINT(target);
            QCOMPARE(readBook(target).sheets, expected);
        }
        QCOMPARE(PageTest::logLines(page->textBrowserLog).filter("关闭：").size(), 2);

        // Again: the dialog shows the last choice; closing it starts nothing.
        DialogSeen again;
        answerSheetDialog(&again, answer, false);
        // Forgets the first run's prompts, so the empty list below means that neither a folder
        // dialog nor a box followed the closed sheet dialog.
        script.clearRequests();
        page->pushButtonExport->click();
        QCOMPARE(again.checked, laterChoice);
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    // The end box says what happened: a batch where the tool refused every workbook ends as an error naming each
    // with its reason (nothing written); one that rewrote its inputs names them.
    void endBoxesTellWhatHappened_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<SheetFilterInfo>("answer");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("expected"); // the inputs' sheets after the task
        const QStringList two{"S1", "S2"};
        // arg() replaces both %1 marks, so one reason appears after a.xlsx and after b.xlsx.
        const auto refused = [](const QString &reason) {
            return QStringLiteral("没有处理任何文件\n未处理的文件2个：\na.xlsx：%1\nb.xlsx：%1").arg(reason);
        };
        const QString rewritten = QStringLiteral("任务完成\n已覆盖原文件2个：\na.xlsx\nb.xlsx");
        const SheetFilterInfo all = ofType(SheetFilterType::AllSheets);
        // Id 49 is the remove tool, which shares these end boxes. In the refused rows the expected
        // sheets equal the inputs, as nothing may change.
        QTest::newRow("remove, every sheet") << 49 << two << all << false
                                             << refused("所有工作表都满足匹配条件，无法删除全部工作表") << two;
        QTest::newRow("hide, every sheet") << 50 << two << all << false << refused("不能隐藏所有工作表") << two;
        QTest::newRow("show, none hidden") << 51 << two << all << false << refused("所有工作表都未隐藏") << two;
        QTest::newRow("remove, 覆盖原文件") << 49 << two << byName("S2") << true << rewritten << QStringList{"S1"};
        QTest::newRow("hide, 覆盖原文件") << 50 << two << byName("S2") << true << rewritten
                                          << QStringList{"S1", "~S2"};
        QTest::newRow("show, 覆盖原文件") << 51 << QStringList{"S1", "~H"} << all << true << rewritten
                                          << QStringList{"S1", "H"};
    }

    void endBoxesTellWhatHappened()
    {
        QFETCH(int, id);
        QFETCH(QStringList, sheets);
        QFETCH(SheetFilterInfo, answer);
        QFETCH(bool, cover);
        QFETCH(QString, box);
        QFETCH(QStringList, expected);

        WorkerCom::defaultOffice = "Excel";
        const QString a = m_in.path + "/a.xlsx";
        const QString b = m_in.path + "/b.xlsx";
        m_books.place({{a, sheets}, {b, sheets}});
        std::unique_ptr<ExcelBaseList> page(static_cast<ExcelBaseList *>(createToolPage(toolRecord(id))));
        PageTest::drop(page.get(), {a, b});
        page->checkBoxCover->setChecked(cover);
        Prompt::Script script;
        script.answerPath(m_out);
        DialogSeen seen;
        answerSheetDialog(&seen, answer);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);

        QCOMPARE(PageTest::promptTexts(script).last(), "提示|" + box);
        // Holds for both kinds of row: a refused batch leaves no copies behind, and an overwriting
        // one writes to the inputs, which are read back next.
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
        QCOMPARE(readBook(a).sheets, expected);
        QCOMPARE(readBook(b).sheets, expected);
    }

    // A choice whose export folder is then cancelled is kept for the next dialog; nothing is started.
    void cancelledFolderKeepsChoice()
    {
        const QString a = m_in.path + "/a.xlsx";
        m_books.place({{a, {"S1", "S2"}}});
        HideSheet page(toolRecord(50));
        PageTest::drop(&page, {a});
        Prompt::Script script; // the folder dialog is cancelled
        DialogSeen seen;
        answerSheetDialog(&seen, byName("S2", 2));
        page.pushButtonExport->click();
        // Compares the whole filter, including the second argument, which the keyword check
        // further down would not notice.
        QCOMPARE(page.sheetFilter, byName("S2", 2));
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());

        DialogSeen again;
        // This answer is never applied, because the dialog is closed; the "S2" seen comes from the
        // choice kept by the page.
        answerSheetDialog(&again, byName("S2"), false);
        page.pushButtonExport->click();
        QCOMPARE(again.keyword, QStringLiteral("S2"));
    }

    // "取消" while a task runs cancels it: no dialog, no closing box, the copies removed.
    void cancelDuringTask()
    {
        WorkerCom::defaultOffice = "Excel";
        const QString a = m_in.path + "/a.xlsx";
        const QString b = m_in.path + "/b.xlsx";
        m_books.place({{a, {"S1", "~H"}}, {b, {"S1", "~H"}}});
        HeldPage<ShowSheet> page(51);
        page.hold = true;
        PageTest::drop(&page, {a, b});
        Prompt::Script script;
        script.answerPath(m_out);
        DialogSeen seen;
        answerSheetDialog(&seen, ofType(SheetFilterType::AllSheets));
        page.pushButtonExport->click();
        // Waiting for `held` makes the cancel land at a fixed point, after a.xlsx is handled and
        // before b.xlsx is opened, however fast the machine is.
        QTRY_VERIFY_WITH_TIMEOUT(page.held, 30000);
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("取消"));

        script.clearRequests();
        // The same button now cancels, which lets the held worker go on and stop.
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 30000);
        // Keeps the event loop running a little longer, so a box that arrives late would still be
        // caught by the next check.
        QTest::qWait(100);
        QVERIFY2(script.requests().isEmpty(), qPrintable(PageTest::joined(PageTest::promptTexts(script))));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
        QCOMPARE(readBook(a).sheets, (QStringList{"S1", "~H"}));
    }
};

// The pages are widgets and need the QApplication that QTEST_MAIN creates; the moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSheetVisibilityPages)
#include "tst_sheetvisibilitypages.moc"
