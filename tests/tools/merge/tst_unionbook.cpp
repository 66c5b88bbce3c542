// The merge-workbooks page as a user drives it, offscreen: workbooks dropped, the working mode chosen, a sheet's
// range narrowed in the range dialog, the naming chosen in the name dialog, the output file chosen, the task run,
// cancelled or refused; the output read back by openpyxl and checked by the xlsx lint tool.
#include "tools/merge/UnionBook.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/merge/MergeFixtures.h"
#include "workers/WorkerCom.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextBrowser>
#include <QThread>

using namespace MergeFixtures;
using TablePageTest::onNextModal;

namespace {

// Both texts must equal the entries of the mode box to the letter: on a box that can't be edited,
// setCurrentText ignores a text it doesn't find, and the page would stay in the mode it had.
const QString NormalMode = QStringLiteral("普通模式");
const QString CallMode = QStringLiteral("调用模式");

using HeldUnionBook = HeldPage<UnionBook>;

// Column 6 of the sheet table holds the range button and column 7 the removal button. The cast
// gives null where the cell holds no QPushButton, and the callers use the result unchecked, so
// `row` must be a listed row that offers a range.
QPushButton *rangeButton(UnionBook *page, int row)
{
    return qobject_cast<QPushButton *>(page->m_tableWidget->cellWidget(row, 6));
}

// One text per row from top to bottom, so comparing the list checks the number of listed sheets
// along with the labels.
QStringList rangeButtonTexts(UnionBook *page)
{
    QStringList texts;
    for (int row = 0; row < page->m_tableWidget->rowCount(); ++row)
        texts.append(rangeButton(page, row)->text());
    return texts;
}

} // namespace

// Each test, and each data row of it, gets its own page from init(), while the input workbooks are
// made once and shared. A test that damages or risks an input therefore works on a copy in a
// directory of its own.
class TestUnionBook : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase() and removed with the test object.
    // chartOnlyWorkbookListedAndMerged() adds c_only.xlsx to it.
    QTemporaryDir m_inputs;
    // Made by init() and deleted by cleanup(). factoryMakesPageInCallMode() leaves it alone and
    // looks at a second page, which it deletes itself.
    HeldUnionBook *page = nullptr;

    // Only builds the path and doesn't look for the file, so it can also name a workbook that is
    // still to be made.
    QString input(const QString &name) const { return m_inputs.filePath(name); }

    // Dropping only starts the listing; the rows can be relied on once the list is no longer in
    // use. A timeout here marks the test as failed but leaves only load(), so the calling test
    // goes on to its next line.
    void load(const QStringList &paths)
    {
        PageTest::drop(page, paths);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isListInUse(), 30000);
    }

    // Presses "执行", picks the naming choice at `choice` in the name dialog and lets the task run to its end.
    void runTask(int choice)
    {
        // The handler has to be set before the click below, because the name dialog opens while
        // that click is being handled and would otherwise wait for a user.
        onNextModal([choice](QWidget *modal) {
            // findChildren returns the radio buttons in the order of the dialog's object tree, so
            // `choice` counts along that order: 0 sheet name, 1 file name, 2 both.
            const QList<QRadioButton *> choices = modal->findChildren<QRadioButton *>();
            choices.at(choice)->click();
            modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
        page->pushButtonExport->click();
        // The button reads "取消" while a task runs and "执行" otherwise, so its text marks the end of
        // the task. When the page refuses to start one, the text is already "执行" and the wait ends
        // at once.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

private slots:
    // A failure in here makes Qt Test skip the tests, which couldn't do without the input files.
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeInputs(m_inputs.path());
    }

    void init() { page = new HeldUnionBook(0); }

    // Runs after a failed test too. The suite choice and the file access overrides are global and
    // outlive the page, so without the reset one data row would change the outcome of the next.
    void cleanup()
    {
        delete page;
        page = nullptr;
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
    }

    void factoryMakesPageInCallMode()
    {
        QWidget *made = createToolPage(appInfoList.at(0));
        QVERIFY(qobject_cast<UnionBook *>(made));
        QCOMPARE(made->windowTitle(), QStringLiteral("合并工作簿"));
        // The attribute takes effect when the widget is closed. This page is never closed, so the
        // test deletes it at the end.
        QVERIFY(made->testAttribute(Qt::WA_DeleteOnClose));
        // The qobject_cast checked above has proved the type, which the static_cast relies on.
        auto *book = static_cast<UnionBook *>(made);
        QCOMPARE(book->comboBoxMode->currentText(), CallMode);
        QVERIFY(book->isCom);
        QCOMPARE(book->rangeButtonText, QStringLiteral("详情"));
        QCOMPARE(book->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(book->aboutList.first().lines.size(), 2);
        QCOMPARE(book->aboutList.at(1).title, QStringLiteral("表格导入后顺序不对怎么调整？"));
        delete made;
    }

    // The range buttons read "详情" in call mode and "调整" in normal mode, for rows listed before and after the
    // switch.
    void modeRelabelsRangeButtons()
    {
        // a.xlsx brings two sheets and so two rows. The page starts in call mode, hence "详情"
        // before any switch.
        load({input("a.xlsx")});
        QCOMPARE(rangeButtonTexts(page), (QStringList{"详情", "详情"}));
        page->comboBoxMode->setCurrentText(NormalMode);
        QVERIFY(!page->isCom);
        QCOMPARE(rangeButtonTexts(page), (QStringList{"调整", "调整"}));
        // Loaded while normal mode is on, so the third row shows that new rows take the label of
        // the current mode and not that of the start.
        load({input("same1.xlsx")});
        QCOMPARE(rangeButtonTexts(page), (QStringList{"调整", "调整", "调整"}));
        page->comboBoxMode->setCurrentText(CallMode);
        QCOMPARE(rangeButtonTexts(page), (QStringList{"详情", "详情", "详情"}));
    }

    // Each row gives the inputs in the order they are dropped and the sheet names expected in that
    // same order. Names that would clash get a counter: the second "Sheet1" becomes "Sheet1-1".
    void mergesListedSheets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("office"); // call mode: the suite tried first
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("choice"); // 0 原工作表名, 1 原文件名, 2 原文件名+原工作表名
        QTest::addColumn<bool>("narrowFirst"); // the first listed sheet from row 3 on, set in normal mode
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("firstA1");

        QTest::newRow("normal, two xlsx, sheet names")
            << NormalMode << "" << QStringList{"same1.xlsx", "same2.xlsx"} << 0 << false
            << QStringList{"Sheet1", "Sheet1-1"} << "1";
        // With file names, a workbook of several sheets repeats its own name: a.xlsx has two
        // sheets and gives "a" and "a-1", c.csv has one and gives "c".
        QTest::newRow("normal, xlsx xls csv, file names")
            << NormalMode << "" << QStringList{"a.xlsx", "b.xls", "c.csv"} << 1 << false
            << QStringList{"a", "a-1", "b", "b-1", "c"} << "标题";
        // Narrowing the first sheet to row 3 and below drops its title and header rows, so row 3
        // of a.xlsx lands in row 1 of the output and A1 reads "项目1".
        QTest::newRow("normal, three, file and sheet names, narrowed")
            << NormalMode << "" << QStringList{"a.xlsx", "b.xls", "same1.xlsx"} << 2 << true
            << QStringList{"a-Sheet1", "a-数据", "b-Sheet1", "b-第二页", "same1-Sheet1"} << "项目1";
        QTest::newRow("call Excel, two xlsx, sheet names")
            << CallMode << "Excel" << QStringList{"same1.xlsx", "same2.xlsx"} << 0 << false
            << QStringList{"Sheet1", "Sheet1-1"} << "1";
        // The range is narrowed in normal mode before the switch to call mode, which copies whole
        // sheets: A1 is still the title "标题", not "项目1".
        QTest::newRow("call WPS, three, file and sheet names, range not applied")
            << CallMode << "WPS" << QStringList{"a.xlsx", "data.xlsx", "same1.xlsx"} << 2 << true
            << QStringList{"a-Sheet1", "a-数据", "data-一", "data-二", "data-三", "same1-Sheet1"} << "标题";
        // The three sheets of data.xlsx become "data", "data-1" and "data-2"; the counter belongs
        // to the name, so "same2" after them has none.
        QTest::newRow("call Excel, three, file names")
            << CallMode << "Excel" << QStringList{"same1.xlsx", "data.xlsx", "same2.xlsx"} << 1 << false
            << QStringList{"same1", "data", "data-1", "data-2", "same2"} << "1";
    }

    void mergesListedSheets()
    {
        QFETCH(QString, mode);
        QFETCH(QString, office);
        QFETCH(QStringList, inputs);
        QFETCH(int, choice);
        QFETCH(bool, narrowFirst);
        QFETCH(QStringList, names);
        QFETCH(QString, firstA1);

        WorkerCom::defaultOffice = office;
        QStringList paths;
        for (const QString &name : inputs)
            paths.append(input(name));
        load(paths);

        if (narrowFirst) {
            // Only normal mode lets the range be changed. The page is still in call mode after
            // loading, so the mode under test is set after the range dialog has closed.
            page->comboBoxMode->setCurrentText(NormalMode);
            onNextModal([](QWidget *modal) {
                modal->findChild<QSpinBox *>(QStringLiteral("spinBoxFirstRow"))->setValue(3);
                modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
            });
            rangeButton(page, 0)->click();
            // The first sheet of a.xlsx has 7 rows. Only the first row was set in the dialog, so
            // the last one stays at 7.
            QCOMPARE(page->m_tableWidget->item(0, 4)->text(), QStringLiteral("3~7"));
        }
        page->comboBoxMode->setCurrentText(mode);

        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("合并结果.xlsx"));
        Prompt::Script prompts;
        // The advice comes up during the run and not while loading, so its answer must be ready
        // before runTask().
        if (inputs.contains("c.csv"))
            prompts.answerButton(QMessageBox::Ok); // the advice on csv inputs
        prompts.answerPath(target);
        runTask(choice);

        const QList<Prompt::Request> &asked = prompts.requests();
        // Counted from the end, since the csv advice may come before it: the last request is the
        // closing message and the one before it the save dialog.
        const Prompt::Request &save = asked.at(asked.size() - 2);
        QCOMPARE(save.kind, Prompt::Kind::SaveFile);
        QCOMPARE(save.title, QStringLiteral("选择位置"));
        QCOMPARE(save.filter, QStringLiteral("Microsoft Excel 2007(*.xlsx)"));
        // The proposed name carries today's date, for instance 合并工作簿-20240501.xlsx on 1 May 2024,
        // and lies on the desktop whatever folder the inputs came from.
        QCOMPARE(save.directory, desktopPath + QStringLiteral("/合并工作簿-")
                                     + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ".xlsx");
        QCOMPARE(asked.last().title + '|' + asked.last().text,
                 QStringLiteral("提示|任务完成，导出位置：") + target);

        TABULON_VERIFY_LINT(target);
        const QJsonObject output = describe(target);
        QCOMPARE(sheetNamesOf(output), names);
        QCOMPARE(output.value("active").toInt(), 0);
        const QJsonObject first = sheetOf(output, names.first());
        QCOMPARE(first.value("cells").toObject().value("A1").toVariant().toString(), firstA1);
        // "标题" in A1 tells that the first output sheet is a.xlsx's uncut first sheet. Its merge,
        // bold font, column width, row height and number format must then survive the copy; in the
        // narrowed case the merged title row is gone, so these checks don't apply.
        if (firstA1 == QStringLiteral("标题")) { // the whole sheet of a.xlsx, in either mode
            QCOMPARE(stringsOf(first.value("merges")), QStringList{"A1:C1"});
            QVERIFY(stringsOf(first.value("bold")).contains("A1"));
            QCOMPARE(first.value("widths").toObject().value("A").toDouble(), 20.0);
            QCOMPARE(first.value("heights").toObject().value("2").toDouble(), 30.0);
            QCOMPARE(first.value("formats").toObject().value("B3").toString(), QStringLiteral("0.00"));
        }
        // The merge reads its inputs and must leave each of them in place.
        for (const QString &path : paths)
            QVERIFY(QFileInfo::exists(path));
    }

    // Cancelling while the second of three sheets is copied leaves no output file, in both modes.
    void cancelInTheMiddle_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << NormalMode;
        QTest::newRow("call") << CallMode;
    }

    void cancelInTheMiddle()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        load({input("same1.xlsx"), input("data.xlsx")});
        page->comboBoxMode->setCurrentText(mode);
        // same1.xlsx has one sheet and data.xlsx three, so the progress counts to 4. Stopping at 2
        // means one sheet is already copied and the first of data.xlsx is under way.
        page->holdAt = QStringLiteral("工作表 2 / 4");

        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("取消.xlsx"));
        Prompt::Script prompts;
        prompts.answerPath(target);
        onNextModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click(); });
        page->pushButtonExport->click();
        // The click on "取消" must not come before the task has reached the held step, or it would
        // test a cancel at the start instead of one in the middle.
        QTRY_VERIFY_WITH_TIMEOUT(page->held, 30000);
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("取消"));
        // Forgets the save dialog already answered, so the check for no requests covers just what
        // the cancel brings up.
        prompts.clearRequests();
        page->pushButtonExport->click();

        QTRY_COMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(prompts.requests().isEmpty()); // no dialog, no box
        QVERIFY(!QFileInfo::exists(target));
        // Hidden files are listed as well, so a temporary file left beside the target would fail
        // the test, not only a half-written output.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A listed workbook that no longer opens ends the task with an error box and no "任务完成".
    void inputThatFailsToOpen_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("said");
        // The two modes open workbooks in different ways and so report the same broken file in
        // different words.
        QTest::newRow("normal") << NormalMode << QStringLiteral("文件类型不支持：broken.xlsx");
        QTest::newRow("call") << CallMode << QStringLiteral("打开工作簿失败：\nbroken.xlsx");
    }

    void inputThatFailsToOpen()
    {
        QFETCH(QString, mode);
        QFETCH(QString, said);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        QTemporaryDir work;
        const QString broken = work.filePath(QStringLiteral("broken.xlsx"));
        // The copy is a good workbook while it is being listed. Its content is replaced only after
        // load(), so the failure happens when the task opens it and not at the drop.
        QVERIFY(QFile::copy(input("same1.xlsx"), broken));
        load({broken, input("same2.xlsx")});
        PageTest::makeFile(broken, "no longer a workbook");
        page->comboBoxMode->setCurrentText(mode);

        const QString target = work.filePath(QStringLiteral("合并.xlsx"));
        Prompt::Script prompts;
        prompts.answerPath(target);
        runTask(0);

        const Prompt::Request &box = prompts.requests().last();
        QCOMPARE(box.kind, Prompt::Kind::Warning);
        // Only the start is compared, which leaves room for details after the file name.
        QVERIFY2(box.text.startsWith(said), qPrintable(box.text));
        for (const Prompt::Request &request : prompts.requests())
            QVERIFY(!request.text.startsWith(QStringLiteral("任务完成")));
        // The reason must also stand in the page's log, where it can still be read after the box
        // is closed.
        QVERIFY(PageTest::logTexts(page->textBrowserLog).join('\n').contains(said));
    }

    // A file at the chosen path goes to the trash first; one that cannot, or a folder that takes no file, is
    // reported and no task starts; a listed workbook chosen as the output is never touched: the output takes the
    // next free name; a name without the suffix gets it.
    void existingTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another file") << "other";
        QTest::newRow("cannot be moved to the trash") << "stuck";
        QTest::newRow("folder cannot be written") << "unwritable";
        QTest::newRow("a listed workbook") << "input";
        QTest::newRow("no suffix") << "bare";
    }

    void existingTarget()
    {
        QFETCH(QString, kind);
        QTemporaryDir work;
        const QString listed = work.filePath(QStringLiteral("甲.xlsx"));
        QVERIFY(QFile::copy(input("a.xlsx"), listed));
        load({listed, input("same1.xlsx")});
        page->comboBoxMode->setCurrentText(NormalMode);

        // For "input" the chosen path is the first listed workbook itself. The other kinds get a
        // name of their own, so the trash can be searched for exactly that file.
        const QString target = kind == "input" ? listed : work.filePath(QStringLiteral("结果-%1.xlsx").arg(kind));
        if (kind != "input" && kind != "bare")
            PageTest::makeFile(target, "an earlier file");
        // The third override answers for removing the earlier file and says no for every path. The
        // empty ones are left unset.
        if (kind == "stuck")
            FileAccess::setOverrides({{}, {}, [](const QString &) { return false; }});
        const QString folder = QFileInfo(work.path()).absoluteFilePath();
        // Refuses only the output folder itself. The path is made absolute first because the
        // override compares it as plain text.
        if (kind == "unwritable")
            FileAccess::setOverrides({{}, [folder](const QString &path) { return path != folder; }, {}});
        Prompt::Script prompts;
        // ".xlsx" has five characters, so "结果-bare.xlsx" is answered as "结果-bare". The page has to
        // put the suffix back for the output to be found at `target`.
        prompts.answerPath(kind == "bare" ? target.chopped(5) : target);
        runTask(0);

        // On a freedesktop system the home trash lies in Trash/files under XDG_DATA_HOME, and a
        // trashed file keeps its name if none there has it yet.
        const QString trashed = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/结果-%1.xlsx").arg(kind);
        const QMap<QString, QString> refusals{
            {"stuck", QStringLiteral("提示|导出失败：导出位置存在同名文件且无法删除：\n") + target},
            {"unwritable", QStringLiteral("提示|文件无写入权限，请检查是否占用，或是否只读：\n") + target}};
        // Kinds listed in the map must end without a task: the button is ready again, the earlier
        // file still has its bytes and the trash holds nothing of that name. The other kinds go on
        // to the checks of the output.
        if (refusals.contains(kind)) {
            QCOMPARE(prompts.requests().last().title + '|' + prompts.requests().last().text, refusals.value(kind));
            QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("an earlier file"));
            QVERIFY(!QFileInfo::exists(trashed));
            return;
        }
        // The listed 甲.xlsx is taken, so the first free name is 甲-1.xlsx.
        const QString written = kind == "input" ? work.filePath(QStringLiteral("甲-1.xlsx")) : target;
        QCOMPARE(prompts.requests().last().text, QStringLiteral("任务完成，导出位置：") + written);
        TABULON_VERIFY_LINT(written);
        // a.xlsx gives "Sheet1" and "数据"; the "Sheet1" of same1.xlsx clashes with the first and
        // becomes "Sheet1-1".
        QCOMPARE(sheetNamesOf(describe(written)), (QStringList{"Sheet1", "数据", "Sheet1-1"}));
        if (kind == "bare")
            return;
        if (kind == "other") {
            QFile earlier(trashed);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("an earlier file"));
        } else {
            // The listed workbook still has its own two sheets, not the three of the merge.
            QCOMPARE(sheetNamesOf(describe(listed)), (QStringList{"Sheet1", "数据"}));
        }
    }

    // A workbook holding only a chart sheet and a sheet holding a chart is listed beside an ordinary one, its rows
    // saying what they are and offering no range; adjusting every range passes them by; a removal, a second drop
    // and 清空 keep the table and the list in step; the merge takes its sheets in every mode.
    void chartOnlyWorkbookListedAndMerged_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        // The office text doubles as the row's name. An empty one can't serve as a name, so it is
        // shown as "normal".
        for (const char *office : {"", "Excel", "WPS"})
            QTest::newRow(*office ? office : "normal") << QString::fromLatin1(office);
    }
    void chartOnlyWorkbookListedAndMerged()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString charts = input(QStringLiteral("c_only.xlsx"));
        const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xlsx/make_chart_only.py"), {charts});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        Prompt::Script prompts;
        load({input("a.xlsx"), charts});
        // 2 becomes the first row of the ordinary sheets, and the zeros leave the other bounds at
        // the sheet's own size: 7 rows and 3 columns give 2~7 and 1~3. The chart rows must come
        // out unchanged.
        page->slotOnRangeDialogMuliAccept(2, 0, 0, 0);
        const QStringList chartRows{"图表|图表工作表|||", "图|仅含对象|||"};
        QCOMPARE(TablePageTest::sheetRows(page->m_tableWidget),
                 QStringList({"Sheet1|7|3|2~7|1~3|调整", "数据|2|2|2~2|1~2|调整"}) + chartRows);
        // Removes the row of "数据". Dropping c_only.xlsx again afterwards adds no second pair of
        // rows, so two workbooks stay listed.
        qobject_cast<QPushButton *>(page->m_tableWidget->cellWidget(1, 7))->click();
        load({charts});
        QCOMPARE(TablePageTest::sheetRows(page->m_tableWidget), QStringList{"Sheet1|7|3|2~7|1~3|调整"} + chartRows);
        QCOMPARE(page->workBookList.size(), 2);

        page->comboBoxMode->setCurrentText(office.isEmpty() ? NormalMode : CallMode);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("合并结果.xlsx"));
        prompts.answerPath(target);
        runTask(2);
        QCOMPARE(prompts.requests().last().text, QStringLiteral("任务完成，导出位置：") + target);
        TABULON_VERIFY_LINT(target);
        // The sheet "图" is named "c_only-图" in the output, so the charts that read its cells B2 to
        // B4 must refer to the new name. This holds for the chart sheet as well as for the chart
        // on the sheet.
        const QString read = QStringLiteral("'c_only-图'!$B$2:$B$4");
        QCOMPARE(objectLines(target), (QStringList{"a-Sheet1 visible 0 - - -", "c_only-图表 visible 0 - " + read + " -",
                                                   "c_only-图 visible 0 - " + read + " -"}));
        // The log joins file and sheet name with " - " in normal mode and " ~ " in call mode,
        // which shows that the intended mode really did the work.
        const QString extracted = office.isEmpty() ? QStringLiteral("提取：c_only - 图表") : QStringLiteral("提取：c_only ~ 图表");
        QVERIFY2(page->textBrowserLog->toPlainText().contains(extracted), qPrintable(page->textBrowserLog->toPlainText()));

        // Clearing the table asks for confirmation first, so the answer is set before the click.
        prompts.answerButton(QMessageBox::Yes);
        page->pushButtonClear->click();
        QCOMPARE(page->m_tableWidget->rowCount(), 0);
        QVERIFY(page->workBookList.isEmpty());
        // Would add nothing if clearing had emptied only the table and still counted the workbook
        // as listed, as the second drop above did.
        load({charts});
        QCOMPARE(TablePageTest::sheetRows(page->m_tableWidget), chartRows);
        // The script has been recording since before the first drop, so this covers each load and
        // the merge: sheets without cells must not be reported as empty.
        for (const Prompt::Request &asked : prompts.requests())
            QVERIFY2(!asked.text.contains(QStringLiteral("为空")), qPrintable(asked.text));
    }

    void closingTheNameDialogStartsNothing()
    {
        load({input("same1.xlsx")});
        Prompt::Script prompts;
        // The name dialog comes before the save dialog. Cancelling it must end the matter, so no
        // path is asked for and no answer is prepared.
        onNextModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click(); });
        page->pushButtonExport->click();
        // Compared at once, without waiting: no task may have started, so there is nothing to wait
        // for.
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(prompts.requests().isEmpty());
    }
};

QTEST_MAIN(TestUnionBook)
#include "tst_unionbook.moc"
