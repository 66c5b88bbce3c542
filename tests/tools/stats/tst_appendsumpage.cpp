// The totals page and its settings dialog as a user drives them, offscreen: the dialog's defaults, table and
// checks, what it sends and shows again; the page's sheet question, the xls refusal in normal mode, the export
// folder, a task from the page in each mode, and "取消" during a task.
#include "tools/stats/AppendSum.h"
#include "tools/stats/AppendSumDialog.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "tests/tools/stats/TotalsFixtures.h"
#include "tests/support/awkwardbook.h"
#include "widgets/ComboBoxStat.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using TablePageTest::onNextModal;
using namespace TotalsFixtures;
using SheetFixtures::ofType;

using PageTest::toolRecord;

namespace {

// Finds a descendant by its object name and widget type together, searching nested containers too.
// The result is null when either does not match, and the tests use the pointer at once, so a
// renamed widget in the dialog must be renamed here as well.
template <typename Widget>
Widget *child(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QLatin1String(name));
}

// The table holds its contents as cell widgets, not items: column 0 is a line edit with the column
// entry, column 1 a combo box with the statistic, column 2 the button that deletes the row.
QTableWidget *tableOf(QWidget *dialog)
{
    return child<QTableWidget>(dialog, "tableWidget");
}

// Reads each row as "entry:statistic", top to bottom, so one comparison covers row count, order,
// column text and chosen statistic, such as "A:合计".
QStringList tableEntries(QWidget *dialog)
{
    QStringList entries;
    QTableWidget *table = tableOf(dialog);
    for (int row = 0; row < table->rowCount(); ++row) {
        entries.append(qobject_cast<QLineEdit *>(table->cellWidget(row, 0))->text() + QLatin1Char(':')
                       + qobject_cast<QComboBox *>(table->cellWidget(row, 1))->currentText());
    }
    return entries;
}

// Types the entries into the first rows, clicking "添加" until there are enough. Rows are never
// removed, so calling it again with an equally long list replaces the earlier text, while a
// shorter list leaves the later rows as they were.
void setEntries(QWidget *dialog, const QStringList &entries)
{
    QTableWidget *table = tableOf(dialog);
    while (table->rowCount() < entries.size())
        child<QPushButton>(dialog, "pushButtonAdd")->click();
    for (int row = 0; row < entries.size(); ++row)
        qobject_cast<QLineEdit *>(table->cellWidget(row, 0))->setText(entries.at(row));
}

// Presses "提交" as a user would, so the dialog's own checks run before anything is sent.
void accept(QWidget *dialog)
{
    child<QPushButton>(dialog, "pushButtonAccept")->click();
}

// Runs `act` on the next modal window that opens above `below`, as long as `below` is open: a question the page
// never asks leaves nothing behind.
void onModalAbove(QWidget *below, const std::function<void(QWidget *)> &act)
{
    // Polling is needed because the window does not exist yet when this is called. The timer has
    // no parent and therefore deletes itself on both ways out: when `below` is gone or hidden, and
    // when a modal has been found.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The guarded pointer turns null if the window is destroyed between two ticks, so the lambda
    // can test it without touching a deleted widget.
    QPointer<QWidget> guard(below);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, guard] {
        if (!guard || !guard->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        // While `below` is itself the active modal window, the next one has not opened yet; keep
        // polling.
        if (!modal || modal == guard)
            return;
        // Stopped before `act` runs, because `act` may open or close windows and so run an event
        // loop, in which a live timer would fire again. The deletion is deferred since this lambda
        // is still running on the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// A page whose task can be held at the first close line until the user has pressed "取消".
class HeldPage : public AppendSum
{
public:
    HeldPage()
        : AppendSum(toolRecord(40))
    {
    }

    // Hooks the worker's log signal before handing it to the base class, so that the first close
    // line cannot pass unnoticed.
    void startWorker(QObject *worker, QThread *thread) override
    {
        auto *task = static_cast<Worker *>(worker);
        // The direct connection runs the lambda inside the emitting call, so the sleep loop holds
        // the task exactly at that log line. A queued connection would let the task run on past
        // it.
        QObject::connect(
            task, &Worker::workerShowLog, task,
            [this, task](const QString &text) {
                if (!text.startsWith(QStringLiteral("关闭：")))
                    return;
                held = true;
                // The loop ends once the task's `running` flag is cleared, which is what the test
                // waits for after "取消". Later close lines find the flag already false and pass
                // straight through.
                while (task->running)
                    QThread::msleep(5);
            },
            Qt::DirectConnection);
        AppendSum::startWorker(worker, thread);
    }

    // Atomic because the lambda sets it from the thread that emits the log line while the test
    // polls it from its own. It is never set back, so a page serves for one held task.
    std::atomic<bool> held{false};
};

} // namespace

// Each test builds its own page or dialog and drives it through the real widgets. Modal windows
// are answered by callbacks that must be registered before the click that opens them, and message
// prompts are collected by a Prompt::Script that must exist before the prompt appears.
class TestAppendSumPage : public QObject
{
    Q_OBJECT

private:
    // Supplies the `in` and `out` folders of the current test; inputs are written to the first,
    // and the second is what the scripted folder question answers.
    SheetFixtures::TaskFolders m_folders;

    // Answers the sheet question with `filter` and then the settings dialog by `settings` (which accepts or
    // closes it); records the sheet question's title and the filter it opened with.
    void answerBoth(const SheetFilterInfo &filter, const std::function<void(QWidget *)> &settings,
                    QString *title = nullptr, SheetFilterInfo *shown = nullptr)
    {
        // Everything is captured by value because the lambda runs after this method has returned.
        // `title` and `shown` are copied as pointers, so the variables they point to must live
        // until the modal has been answered.
        onNextModal([=](QWidget *modal) {
            if (title)
                *title = modal->findChild<QLabel *>(QStringLiteral("label"))->text();
            auto *widget = modal->findChild<SheetFilterWidget *>();
            if (shown) {
                // The filter is read after checkInput and before the answer is set below; reading
                // it later would give back the test's own answer instead of what the page
                // proposed.
                widget->checkInput();
                *shown = widget->sheetFilter;
            }
            widget->setSheetFilterInfo(filter);
            // Registered before the click, since the settings dialog opens as a result of it,
            // above the sheet question.
            onModalAbove(modal, settings);
            modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so the rows
    // of one table do not share files.
    void init() { m_folders.next(); }
    // The office choice is static and would carry over into the next test. Clearing it here also
    // covers a failed test, as a failing check returns from the test function early.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    // The cast yields null if the factory builds some other class for this record, so it is
    // checked before the fields are read. The page has no parent, hence the unique_ptr.
    void factoryMakesThePage()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(40)));
        auto *page = qobject_cast<AppendSum *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("批量添加合计"));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
        QCOMPARE(page->aboutList.value(0).title, QStringLiteral("功能说明"));
        QCOMPARE(page->aboutList.value(1).title, QStringLiteral("特别提示（计算有误？）"));
        QCOMPARE(page->sheetFilter.type, SheetFilterType::ActiveSheet);
        QCOMPARE(page->appendSumInfo.funcName, QStringLiteral("Sum"));
    }

    // The defaults as the dialog shows them; "提交" at once asks for a column.
    void dialogDefaults()
    {
        AppendSumDialog dialog{AppendSumInfo()};
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置窗口"));
        QVERIFY(child<QRadioButton>(&dialog, "radioButtonAppendRow")->isChecked());
        QCOMPARE(child<QSpinBox>(&dialog, "spinBoxFirstRow")->value(), 3);
        QCOMPARE(child<QSpinBox>(&dialog, "spinBoxFirstCol")->value(), 2);
        QCOMPARE(child<ComboBoxStat>(&dialog, "comboBox")->currentText(), QStringLiteral("合计"));
        QCOMPARE(tableOf(&dialog)->rowCount(), 0);
        QVERIFY(child<QCheckBox>(&dialog, "checkBoxFontBold")->isChecked());
        // The chosen colour is visible only as the button's icon, so the icon is drawn at 16 x 16
        // and its middle pixel read, away from any edge.
        const QImage swatch = child<QPushButton>(&dialog, "pushButtonFontColor")->icon().pixmap(16, 16).toImage();
        QCOMPARE(QColor(swatch.pixel(8, 8)), QColor(Qt::black));
        QCOMPARE(child<QComboBox>(&dialog, "comboBoxHor")->currentText(), QStringLiteral("居中"));
        QCOMPARE(child<QComboBox>(&dialog, "comboBoxVer")->currentText(), QStringLiteral("居中"));
        QCOMPARE(child<QSpinBox>(&dialog, "spinBoxFirstRow")->maximum(), 99);
        QCOMPARE(child<QSpinBox>(&dialog, "spinBoxFirstCol")->maximum(), 99);
        QVERIFY(!child<QLabel>(&dialog, "labelImage")->pixmap(Qt::ReturnByValue).isNull());

        QSignalSpy accepted(&dialog, &AppendSumDialog::signalOnDialogAccept);
        Prompt::Script script;
        // The table is still empty here, so the check must refuse: one message and no signal.
        accept(&dialog);
        QCOMPARE(TablePageTest::messages(script), QStringList{"提示|请至少设置一个需要统计的列"});
        QVERIFY(accepted.isEmpty());
    }

    // "添加" takes the next free column; a deleted row frees nothing below the largest.
    void addingRows()
    {
        AppendSumDialog dialog{AppendSumInfo()};
        for (int i = 0; i < 3; ++i)
            child<QPushButton>(&dialog, "pushButtonAdd")->click();
        QCOMPARE(tableEntries(&dialog), (QStringList{"A:合计", "B:合计", "C:合计"}));
        // Deletes the middle row, B. The next "添加" must then give D, one past the largest entry C,
        // and not fill the gap at B.
        qobject_cast<QPushButton *>(tableOf(&dialog)->cellWidget(1, 2))->click();
        QCOMPARE(tableEntries(&dialog), (QStringList{"A:合计", "C:合计"}));
        child<QPushButton>(&dialog, "pushButtonAdd")->click();
        QCOMPARE(tableEntries(&dialog).last(), QStringLiteral("D:合计"));
        auto *box = qobject_cast<QComboBox *>(tableOf(&dialog)->cellWidget(0, 1));
        QCOMPARE(box->count(), 5);
        QVERIFY(!box->isEditable());
    }

    // The entries of the table as the check reads them.
    void columnEntries_data()
    {
        // Each row gives the typed entries, the expected prompt as "title|text", and the column
        // numbers expected when accepted. Letters count in base 26 without a zero: "aa" is 1 * 26
        // + 1 = 27, and "xfd" is 24 * 676 + 6 * 26 + 4 = 16384, so XFE and 16385 are the first
        // ones refused.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QList<int>>("columns");
        const QString twice = "提示|每一列每次只能添加一行合计\n如需同时统计求和、计数，请分多次使用本功能";
        QTest::newRow("c and 3") << QStringList{"c", "3"} << twice << QList<int>{};
        // Duplicates are found by column number, not by text: "c" and "3" both mean column 3. The
        // next row does the same with case, as B, b and 2 are all column 2.
        QTest::newRow("B, b and 2") << QStringList{"B", "b"} << twice << QList<int>{};
        QTest::newRow("A1") << QStringList{"A1"} << "错误|获取输入的列编号失败：A1" << QList<int>{};
        QTest::newRow("0") << QStringList{"0"} << "错误|获取输入的列编号失败：0" << QList<int>{};
        QTest::newRow("nothing") << QStringList{""} << "错误|获取输入的列编号失败：" << QList<int>{};
        QTest::newRow("AA and 3") << QStringList{"aa", "3"} << "" << QList<int>{27, 3};
        QTest::newRow("XFD, the last") << QStringList{"xfd"} << "" << QList<int>{16384};
        QTest::newRow("past XFD") << QStringList{"XFE"} << "错误|获取输入的列编号失败：XFE" << QList<int>{};
        QTest::newRow("16385") << QStringList{"16385"} << "错误|获取输入的列编号失败：16385" << QList<int>{};
    }

    // Checks both sides of each case: a refused entry gives exactly its message and no signal, an
    // accepted one no message and one signal.
    void columnEntries()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QFETCH(QList<int>, columns);
        AppendSumDialog dialog{AppendSumInfo()};
        setEntries(&dialog, entries);
        QSignalSpy accepted(&dialog, &AppendSumDialog::signalOnDialogAccept);
        Prompt::Script script;
        accept(&dialog);
        QCOMPARE(TablePageTest::messages(script), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(accepted.size(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            return;
        QList<int> found;
        // The signal's argument carries the whole settings record. The columns are collected in
        // table order, so "aa" then "3" must arrive as 27, 3 and not sorted.
        for (const StatInfo &stat : accepted.first().at(0).value<AppendSumInfo>().columnStats)
            found.append(stat.col);
        QCOMPARE(found, columns);
    }

    // Total-column mode: the function box, the custom name, and the hidden table still checked.
    void totalColumnChecks()
    {
        AppendSumDialog dialog{AppendSumInfo()};
        child<QRadioButton>(&dialog, "radioButtonAppendCol")->click();
        // The dialog is never shown in this test, so isVisible would be false for both groups.
        // isVisibleTo tells whether each would appear if the dialog did.
        QVERIFY(child<QWidget>(&dialog, "groupBoxStat")->isVisibleTo(&dialog));
        QVERIFY(!child<QWidget>(&dialog, "groupBoxCols")->isVisibleTo(&dialog));
        QSignalSpy accepted(&dialog, &AppendSumDialog::signalOnDialogAccept);
        Prompt::Script script;
        auto *box = child<ComboBoxStat>(&dialog, "comboBox");

        // Typing over the text does not select the custom item, so even a real function name is
        // refused at this point.
        box->setEditText(QStringLiteral("SUM"));
        accept(&dialog);
        QCOMPARE(TablePageTest::messages(script).last(),
                 QStringLiteral("提示|如需自定义统计函数，请先在下拉框选择最后一个项目"));

        // Now the custom item is selected but no name has been typed, which gives a different
        // message.
        box->setCurrentIndex(box->findText(QStringLiteral("自定义")));
        accept(&dialog);
        QCOMPARE(TablePageTest::messages(script).last(), QStringLiteral("提示|请填写函数名"));

        box->setEditText(QStringLiteral("PRODUCT"));
        // A bad row left in the hidden table still blocks.
        child<QRadioButton>(&dialog, "radioButtonAppendRow")->click();
        // The rows can only be edited as a user would in total-row mode, so the test switches
        // there, leaves "A1" behind and switches back.
        setEntries(&dialog, {"A1"});
        child<QRadioButton>(&dialog, "radioButtonAppendCol")->click();
        accept(&dialog);
        QCOMPARE(TablePageTest::messages(script).last(), QStringLiteral("错误|获取输入的列编号失败：A1"));
        // Replaces the text of the one existing row, so the accepted record holds a single column.
        setEntries(&dialog, {"C"});
        accept(&dialog);
        // "提交" was pressed four times by now; only this last press may have sent a record.
        QCOMPARE(accepted.size(), 1);
        const AppendSumInfo info = accepted.first().at(0).value<AppendSumInfo>();
        QCOMPARE(info.appendType, 2);
        QCOMPARE(info.statType, StatType::Custom);
        QCOMPARE(info.funcName, QStringLiteral("PRODUCT"));
        QCOMPARE(info.columnStats.size(), 1);

        // Shown again as accepted.
        AppendSumDialog again(info);
        QVERIFY(child<QRadioButton>(&again, "radioButtonAppendCol")->isChecked());
        QCOMPARE(child<ComboBoxStat>(&again, "comboBox")->currentText(), QStringLiteral("PRODUCT"));
    }

    // A name typed under 自定义 and confirmed with Enter stays the custom choice; choosing the shown type again
    // leaves the dialog's size as it is, and a type shown again gets back its size.
    void customNameAndSize()
    {
        AppendSumDialog dialog{AppendSumInfo()};
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Sizes are taken only after the window is exposed, so that the layout has settled. This
        // one is compared again at the end with that of a second dialog.
        const QSize rowSize = dialog.size();
        child<QRadioButton>(&dialog, "radioButtonAppendRow")->click();
        QCOMPARE(dialog.size(), rowSize);
        child<QRadioButton>(&dialog, "radioButtonAppendCol")->click();
        const QSize columnSize = dialog.size();
        child<QRadioButton>(&dialog, "radioButtonAppendCol")->click();
        QCOMPARE(dialog.size(), columnSize);

        auto *box = child<ComboBoxStat>(&dialog, "comboBox");
        // By default an editable combo box adds typed text as a new item when Enter is pressed.
        // The count is kept to prove that "PRODUCT" does not become an item, which would move the
        // choice away from 自定义.
        const int items = box->count();
        box->setCurrentIndex(box->findText(QStringLiteral("自定义")));
        box->lineEdit()->setFocus();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("PRODUCT"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(box->count(), items);
        QCOMPARE(box->currentText(), QStringLiteral("PRODUCT"));
        QSignalSpy accepted(&dialog, &AppendSumDialog::signalOnDialogAccept);
        Prompt::Script script;
        accept(&dialog);
        QCOMPARE(TablePageTest::messages(script), QStringList());
        QCOMPARE(accepted.size(), 1);
        const AppendSumInfo info = accepted.first().at(0).value<AppendSumInfo>();
        QCOMPARE(info.statType, StatType::Custom);
        QCOMPARE(info.funcName, QStringLiteral("PRODUCT"));

        // Opens in total-column mode, as the record says. Switching to total rows must give the
        // same size as the first dialog, which had started in that mode.
        AppendSumDialog again(info);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        child<QRadioButton>(&again, "radioButtonAppendRow")->click();
        QCOMPARE(again.size(), rowSize);
    }

    // A total-row record shows its rows in order; the colour dialog's choice is sent; 最大值 in a row is sent.
    void reopenAndColour()
    {
        AppendSumInfo info;
        StatInfo c;
        c.col = 3;
        c.type = StatType::Max;
        StatInfo a;
        a.col = 1;
        a.type = StatType::Count;
        // Column 3 comes before column 1 on purpose: the table must keep the record's order, and
        // sorting would show A first.
        info.columnStats = {c, a};
        // This value appears as "向上" in the vertical alignment box and must come back unchanged
        // when the dialog is accepted.
        info.verAlign = -4160;
        AppendSumDialog dialog(info);
        QCOMPARE(tableEntries(&dialog), (QStringList{"C:最大值", "A:计数"}));
        QCOMPARE(child<QComboBox>(&dialog, "comboBoxVer")->currentText(), QStringLiteral("向上"));
        QString title;
        // Must be set up before the colour button is clicked, because the click returns only after
        // the colour dialog has closed; the title can therefore be compared straight after it.
        onNextModal([&title](QWidget *modal) {
            title = modal->windowTitle();
            auto *colours = qobject_cast<QColorDialog *>(modal);
            colours->setCurrentColor(QColor("#123456"));
            colours->accept();
        });
        child<QPushButton>(&dialog, "pushButtonFontColor")->click();
        QCOMPARE(title, QStringLiteral("选择差异单元格字体颜色"));
        QSignalSpy accepted(&dialog, &AppendSumDialog::signalOnDialogAccept);
        accept(&dialog);
        QCOMPARE(accepted.size(), 1);
        const AppendSumInfo sent = accepted.first().at(0).value<AppendSumInfo>();
        QCOMPARE(sent.color, QStringLiteral("#123456"));
        // value(0) gives a default entry when the list is empty, so a missing row shows up as a
        // failed comparison and not as an out-of-range access.
        QCOMPARE(sent.columnStats.value(0).type, StatType::Max);
        QCOMPARE(sent.verAlign, -4160);
    }

    // Normal mode with the active sheet and an xls among five files: refused before the settings; call mode goes
    // on to them.
    void xlsWithActiveSheet_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << "普通模式";
        QTest::newRow("call") << "调用模式";
    }

    void xlsWithActiveSheet()
    {
        QFETCH(QString, mode);
        QStringList files;
        // The xls stands third of five, so a check that looked only at the first or last file
        // would miss it.
        for (const char *name : {"a.xlsx", "b.xlsx", "c.xls", "d.xlsx", "e.xlsx"})
            files.append(PageTest::makeFile(m_folders.in + "/" + name));
        AppendSum page(toolRecord(40));
        page.comboBoxMode->setCurrentText(mode);
        PageTest::drop(&page, files);
        Prompt::Script script;
        bool settingsOpened = false;
        // Notes whether the window that followed was really the settings dialog, then closes it so
        // that no task starts.
        answerBoth(ofType(SheetFilterType::ActiveSheet), [&settingsOpened](QWidget *modal) {
            settingsOpened = qobject_cast<AppendSumDialog *>(modal) != nullptr;
            modal->close();
        });
        page.pushButtonExport->click();
        if (mode == QStringLiteral("普通模式")) {
            QCOMPARE(TablePageTest::messages(script),
                     QStringList{"提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                                 "或者先使用批量转换格式功能另存为xlsx格式"});
            // onModalAbove looks every 5 ms, so 50 ms leaves time for about ten looks; a settings
            // dialog opened by mistake would have set the flag by then.
            QTest::qWait(50);
            QVERIFY(!settingsOpened);
        } else {
            // On failure the prompts seen so far are printed, which shows whether a refusal came
            // up in place of the settings.
            QTRY_VERIFY2(settingsOpened, qPrintable(PageTest::joined(PageTest::promptTexts(script))));
            QVERIFY(TablePageTest::messages(script).isEmpty());
        }
    }

    // Closing the settings starts nothing; the next start asks the sheet question with the choice just made.
    void settingsClosed()
    {
        const QString a = m_folders.in + "/a.xlsx";
        QVERIFY(makeBook(a, "grid(ws, 4, 3)"));
        AppendSum page(toolRecord(40));
        PageTest::drop(&page, {a});
        Prompt::Script script;
        QString title;
        SheetFilterInfo shown;
        answerBoth(ofType(SheetFilterType::AllSheets), [](QWidget *modal) { modal->close(); }, &title, &shown);
        page.pushButtonExport->click();
        // The first question opens with the page's default, the active sheet, although the answer
        // given to it is all sheets.
        QCOMPARE(shown.type, SheetFilterType::ActiveSheet);
        QCOMPARE(title, QStringLiteral("在每个文件的哪些工作表添加合计？"));
        // No prompt at all means the folder question was not reached either, and the button still
        // reading "执行" means no task is running.
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
        // The sheet choice is kept as soon as the question is answered, even though the settings
        // were then closed. The second start below reads it back from the question itself.
        QCOMPARE(page.sheetFilter.type, SheetFilterType::AllSheets);
        answerBoth(ofType(SheetFilterType::AllSheets), [](QWidget *modal) { modal->close(); }, nullptr, &shown);
        page.pushButtonExport->click();
        QCOMPARE(shown.type, SheetFilterType::AllSheets);
    }

    // A task from the page: normal mode asks a folder; call mode overwriting asks none and changes the input.
    void taskFromPage_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cover");
        QTest::newRow("normal") << "normal" << false;
        QTest::newRow("Excel, overwriting") << "Excel" << true;
        QTest::newRow("WPS") << "WPS" << false;
    }

    void taskFromPage()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cover);
        const bool normal = mode == QLatin1String("normal");
        // Call mode takes the office program from this static, so it is set before the page is
        // used and left empty for normal mode.
        WorkerCom::defaultOffice = normal ? QString() : mode;
        const QString a = m_folders.in + "/a.xlsx";
        QVERIFY(makeBook(a, "grid(ws, 6, 4)"));
        AppendSum page(toolRecord(40));
        page.comboBoxMode->setCurrentText(normal ? QStringLiteral("普通模式") : QStringLiteral("调用模式"));
        page.checkBoxCover->setChecked(cover);
        PageTest::drop(&page, {a});
        Prompt::Script script;
        // The answer is prepared in every case; whether the folder question was really asked is
        // checked from the prompts further down.
        script.answerPath(m_folders.out);
        answerBoth(ofType(SheetFilterType::AllSheets), [](QWidget *modal) {
            setEntries(modal, {"B", "D"});
            accept(modal);
        });
        page.pushButtonExport->click();
        // The button reads "取消" during a task and "执行" again once it has ended, so its text serves
        // as the end signal.
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        const QStringList prompts = PageTest::promptTexts(script);
        // Compares two truths: the folder question must come first when the input is not
        // overwritten, and must be absent when it is.
        QCOMPARE(prompts.first() == QStringLiteral("选择位置|"), !cover);
        QCOMPARE(prompts.last(), cover ? QStringLiteral("提示|任务完成\n已覆盖原文件1个：\na.xlsx")
                                       : QStringLiteral("提示|任务完成，导出位置：") + m_folders.out);
        const QString target = cover ? a : m_folders.out + "/a.xlsx";
        const QJsonObject sheet = sheetOf(readBook(target));
        // The sheet has 6 rows and the first row to count is 3 by default, so the total lands in
        // row 7 and covers rows 3 to 6; row 2 stays out. The label goes one column left of the
        // first total, B, hence A7.
        QCOMPARE(textOf(sheet, "B7"), QStringLiteral("=Sum(B3:B6)"));
        QCOMPARE(textOf(sheet, "D7"), QStringLiteral("=Sum(D3:D6)"));
        QCOMPARE(textOf(sheet, "A7"), QStringLiteral("合计"));
        QCOMPARE(page.appendSumInfo.columnStats.size(), 2);
    }

    // The awkward workbook through the page in each mode: a totals row is added under the amounts (its label beside
    // the first total) and nothing a user keeps changes (kinds, values, the 1904 dates, formats, formulas without
    // results, hidden rows, columns and sheets).
    void pageKeepsTheRest_data()
    {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"normal", "Excel", "WPS"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }

    void pageKeepsTheRest()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        WorkerCom::defaultOffice = normal ? QString() : mode;
        const QString input = m_folders.in + "/awkward.xlsx";
        QVERIFY(AwkwardBook::write(input));
        // Taken before the task, as the list everything except the new row is measured against.
        const QStringList before = AwkwardBook::content(input);
        AppendSum page(toolRecord(40));
        page.comboBoxMode->setCurrentText(normal ? QStringLiteral("普通模式") : QStringLiteral("调用模式"));
        PageTest::drop(&page, {input});
        Prompt::Script script;
        script.answerPath(m_folders.out);
        answerBoth(SheetFixtures::byName(QStringLiteral("数据")), [](QWidget *modal) {
            // Sets the first row to 2 in place of the default 3, so the total covers D2:D4 and
            // lands in D5.
            child<QSpinBox>(modal, "spinBoxFirstRow")->setValue(2);
            setEntries(modal, {"D"});
            accept(modal);
        });
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_folders.out);
        const QString target = m_folders.out + "/awkward.xlsx";
        TABULON_VERIFY_LINT(target);
        QStringList after = AwkwardBook::content(target);
        // Picks the lines of row 5 in the one-letter columns: "C5 " and "D5 " match, "C15 " and
        // "AA5 " do not. Exactly two may exist, the label and the total.
        const QStringList totals = after.filter(QRegularExpression("^[A-Z]5 "));
        QCOMPARE(totals.size(), 2);
        QVERIFY2(totals.at(0).startsWith(QStringLiteral("C5 s '合计' ")), qPrintable(totals.at(0)));
        QVERIFY2(totals.at(1).startsWith(QStringLiteral("D5 f '=Sum(D2:D4)'")), qPrintable(totals.at(1)));
        // Takes out one line for each new cell, so a second identical line would remain and make
        // the comparison below fail.
        for (const QString &line : totals)
            after.removeOne(line);
        AWKWARD_COMPARE(after, before);
    }

    // "取消" while a task runs cancels it: no dialog, no closing box, the copies removed.
    void cancelDuringTask()
    {
        WorkerCom::defaultOffice = "Excel";
        const QString a = m_folders.in + "/a.xlsx";
        const QString b = m_folders.in + "/b.xlsx";
        QVERIFY(makeBook(a, "grid(ws, 4, 3)"));
        QVERIFY(makeBook(b, "grid(ws, 4, 3)"));
        // Without the hold, two such small files could be finished before the second click, and
        // that click would then start a new task instead of cancelling. The page is left in call
        // mode, its default.
        HeldPage page;
        PageTest::drop(&page, {a, b});
        Prompt::Script script;
        script.answerPath(m_folders.out);
        answerBoth(ofType(SheetFilterType::AllSheets), [](QWidget *modal) {
            setEntries(modal, {"B"});
            accept(modal);
        });
        page.pushButtonExport->click();
        // The wait keeps the event loop turning while the worker sleeps, so the page stays able to
        // take the click.
        QTRY_VERIFY_WITH_TIMEOUT(page.held, 30000);
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("取消"));
        // The folder question from the start has already been recorded. It is dropped here so that
        // the check below sees only what the cancel brought up.
        script.clearRequests();
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 30000);
        // Leaves time for a box that might open just after the button has changed back.
        QTest::qWait(100);
        QVERIFY2(script.requests().isEmpty(), qPrintable(PageTest::joined(PageTest::promptTexts(script))));
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. The moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestAppendSumPage)
#include "tst_appendsumpage.moc"
