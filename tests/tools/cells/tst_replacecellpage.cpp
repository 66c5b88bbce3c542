// The replace-cells page as a user drives it offscreen: the table file picked with "浏览", the batch dropped,
// "开始" pressed, the range dialog filled, the folder picked; the table file's refusals and notices; the outputs
// read back by openpyxl and checked by the lint.
#include "tools/cells/ReplaceCell.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "tests/support/awkwardbook.h"
#include "workers/CellRangeText.h"
#include "widgets/SheetFilterWidget.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>

using namespace SheetFixtures;
using TablePageTest::onNextModal;

namespace {

// Returns a reference into appInfoList, so nothing is copied. If no record has id 36 the first
// record is handed back instead, which needs a list that is not empty.
const AppInfo &replaceRecord()
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == 36)
            return info;
    }
    return appInfoList.first();
}

// A page that records the pairs each task is sent.
class RecordingPage : public ReplaceCell
{
public:
    // Built from the same record the catalogue test uses, so the tests drive the page with its
    // real settings.
    RecordingPage()
        : ReplaceCell(replaceRecord())
    {
        // The tests create this page on the stack. With the attribute left on, closing the page
        // would make Qt delete an object it does not own.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

    // Hooks a recorder onto the task signal and then lets the real page start its worker, so a
    // test sees the arguments and the workbooks are still changed.
    void startWorker(QObject *worker, QThread *thread) override
    {
        // Connected before the base call, so the recorder is in place whenever the signal comes.
        // Each call adds one more connection; a repeated run then stores the same values more than
        // once, which does no harm.
        connect(this, &ReplaceCell::signalToReplaceCell, this,
                [this](QStringList, QStringList, QString, bool, SheetFilterInfo, QList<Xlsx::CellRange> ranges,
                       QList<QVariantList> pairs, bool) {
                    sentRanges = ranges;
                    sentPairs = pairs;
                });
        ReplaceCell::startWorker(worker, thread);
    }

    // Stays empty until a task is sent.
    QList<Xlsx::CellRange> sentRanges;
    // One entry per pair sent. Stays empty when the page refuses the table file, which
    // readsTheTableFile() uses to show that no task was started.
    QList<QVariantList> sentPairs;
};

// A table file from python rows: "sheet:<name>" starts a sheet, other entries are "|"-separated rows whose fields
// are python literals.
void writeTable(const QString &path, const QStringList &rows)
{
    // The default sheet is removed first, so the first entry has to be a "sheet:" one; a row
    // before it would find no sheet to append to. Fields are split at "|" before they are
    // evaluated, so a value cannot contain that sign. "5|'X'" gives the number 5 and the text X,
    // and None leaves a cell empty.
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.remove(wb.active)
ws = None
for entry in sys.argv[2:]:
    if entry.startswith("sheet:"):
        ws = wb.create_sheet(entry[6:])
        continue
    ws.append([eval(field) for field in entry.split("|")])
wb.save(sys.argv[1])
)"),
                   QStringList{path} + rows);
}

// Three cells for three cases: a number that can equal a pair's value, a text that holds the same
// digit as a part, and a plain text for a second pair.
void writeBatchBook(const QString &path)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Sheet1"
ws["A1"] = 5; ws["A2"] = "5元"; ws["B1"] = "旧"
wb.save(sys.argv[1])
)"),
                   {path});
}

// Reads the sheet that is active in the saved file and gives one "type:value" entry per reference,
// in the order asked. The type tells a number from a text that looks like it: "int:5" against
// "str:5". The output is split at line ends, so it suits only values without line breaks.
QStringList cellsOf(const QString &path, const QStringList &refs)
{
    return TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in sys.argv[2:]:
    print("%s:%s" % (type(ws[ref].value).__name__, ws[ref].value))
)"),
                                  QStringList{path} + refs)
        .output.trimmed()
        .split('\n');
}

// Finds the layout that directly holds the widget, since indexOf() gives -1 for one that is not an
// item of that layout. Returns null when no box layout holds it, so the caller checks the result
// before using it.
QBoxLayout *statusRowOf(QWidget *page, QWidget *member)
{
    for (QBoxLayout *row : page->findChildren<QBoxLayout *>()) {
        if (row->indexOf(member) >= 0)
            return row;
    }
    return nullptr;
}

} // namespace

// Each test writes its own table file and batch, readies the page through prepare() and registers
// a handler for the range dialog before pressing the start button. Functions ending in _data
// supply the rows that the function of the same name fetches.
class TestReplaceCellPage : public QObject
{
    Q_OBJECT

private:
    // Gives the in and out folders of the current test. Tests reuse names such as t.xlsx and
    // a.xlsx, so init() moves on before each test and each data row.
    TaskFolders m_folders;

    // The page with the table file picked and the batch dropped, shown.
    void prepare(RecordingPage &page, Prompt::Script &script, const QString &table, const QStringList &batch,
                 const QString &mode)
    {
        page.comboBoxMode->setCurrentText(mode);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The answer has to be queued before the click, because the click itself opens the file
        // question.
        script.answerPath(table);
        page.pushButtonTemplate->click();
        QCOMPARE(page.templatePath, table);
        // The drop point is given in the page's coordinates, so the centre of the label is mapped
        // from the label to the page first.
        PageTest::drop(&page, batch, page.dropLabel->mapTo(&page, page.dropLabel->rect().center()));
        QCOMPARE(page.filePathList.size(), batch.size());
        // Forgets the question about the table file, so what a test reads later holds only the
        // prompts that follow the start button.
        script.clearRequests();
    }

private slots:
    void init() { m_folders.next(); }
    // The office name is shared by the whole process. Without clearing it, the choice of one row
    // would reach the next test.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    // The page as the catalogue opens it.
    void opensFromTheCatalogue()
    {
        // The smart pointer owns the page, which is why delete-on-close is checked first and then
        // taken off: a close would otherwise delete the page a second time.
        std::unique_ptr<QWidget> created(createToolPage(replaceRecord()));
        auto *page = qobject_cast<ReplaceCell *>(created.get());
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(page->comboBoxMode->isEnabled());
        QVERIFY(page->isCom);
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
        QCOMPARE(page->labelStepOne->text(), QStringLiteral("第一步：选择一个两列的表格（标题行：修改前、修改后）"));
        QCOMPARE(page->labelTemplate->text(), QStringLiteral("两列表格："));
        QCOMPARE(page->labelStepTwo->text(), QStringLiteral("第二步：拖入需要批量处理的表格"));
        QCOMPARE(page->aboutList.at(0).title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(page->aboutList.at(1).title, QStringLiteral("修改后的单元格日期时间格式不对？"));
        QCOMPARE(page->aboutList.at(2).title, QStringLiteral("单元格匹配选项"));
        QCOMPARE(page->aboutList.at(2).lines,
                 (QStringList{"勾选：代表整个单元格完整匹配。", "不勾选：代表模糊匹配，能修改单元格的部分文字。"}));
        QCOMPARE(page->checkBoxFullCell->text(), QStringLiteral("单元格匹配"));
        QCOMPARE(page->checkBoxFullCell->toolTip(),
                 QStringLiteral("勾选就是整个单元格匹配替换，不勾选就是替换单元格部分内容"));
        QVERIFY(!page->checkBoxFullCell->isChecked());
        // Both boxes have to sit in the same row for the comparison of positions below to mean
        // anything, so the row is looked up through one box and asked about the other.
        QBoxLayout *row = statusRowOf(page, page->checkBoxCover);
        QVERIFY(row);
        // The tool's own box leads the options, just before 覆盖原文件.
        QCOMPARE(row->indexOf(page->checkBoxFullCell) + 1, row->indexOf(page->checkBoxCover));
        // Ticking the box has to reach the page's own flag, not just change what is shown.
        page->checkBoxFullCell->setChecked(true);
        QVERIFY(page->fullCell);
    }

    // The whole task in each mode: an empty range box, the folder picked, the batch changed.
    void pageRunsTheTask_data()
    {
        // The mode is the text chosen in the combo box and the office is the name put into
        // WorkerCom::defaultOffice, empty for normal mode. pageKeepsTheRest_data() calls this
        // function too, so a changed column or row affects both tests.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("office");
        QTest::newRow("normal") << "普通模式" << "";
        QTest::newRow("Excel") << "调用模式" << "Excel";
        QTest::newRow("WPS") << "调用模式" << "WPS";
    }

    void pageRunsTheTask()
    {
        QFETCH(QString, mode);
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString table = m_folders.in + "/t.xlsx";
        const QString input = m_folders.in + "/a.xlsx";
        // The first pair has a number before and a text after, so it can match the number in A1 as
        // a whole and the digit in A2 as a part.
        writeTable(table, {"sheet:表", "'修改前'|'修改后'", "5|'X'", "'旧'|'新'"});
        writeBatchBook(input);

        RecordingPage page;
        Prompt::Script script;
        prepare(page, script, table, {input}, mode);
        QString title, rangeText, placeholder;
        // Registered before the start button is clicked, because the click opens the modal dialog
        // and the handler has to act while it is up. What the handler sees is copied into locals
        // and compared once the task is over.
        onNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            auto *box = modal->findChild<QLineEdit *>("lineEditRange");
            placeholder = box->placeholderText();
            rangeText = box->text();
            // Queued before the dialog is accepted, since accepting it leads on to the folder
            // question.
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonStart->click();
        // The button shows this text again when the task has ended. The wait keeps the event loop
        // running and gives up after 60 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);

        QCOMPARE(title, QStringLiteral("设置匹配范围"));
        QCOMPARE(placeholder, QStringLiteral("什么都不填代表不限制范围"));
        QCOMPARE(rangeText, QString());
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        // An empty range box does not send an empty list: it becomes the one range that stands for
        // the whole sheet, both in the signal and in the page's own list.
        QCOMPARE(page.sentRanges, QList<Xlsx::CellRange>{wholeSheetRange});
        QCOMPARE(page.cellRangeList, QList<Xlsx::CellRange>{wholeSheetRange});
        const QString target = m_folders.out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        // The number 5 equals the first pair and becomes the text X, "5元" has only its digit
        // replaced and becomes "X元", and B1 follows the second pair. These are the three changes
        // the log line below counts.
        QCOMPARE(cellsOf(target, {"A1", "A2", "B1"}), (QStringList{"str:X", "str:X元", "str:新"}));
        const QStringList log = PageTest::logLines(page.textBrowserLog);
        // Compared by its ending, so whatever the log puts in front of the message does not
        // matter.
        QVERIFY(std::any_of(log.cbegin(), log.cend(),
                            [](const QString &line) { return line.endsWith("【a.xlsx】【Sheet1】修改单元格3个"); }));
    }

    // With "覆盖原文件" the end box names the workbooks rewritten, not a folder.
    void coverNamesTheRewrittenFiles_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void coverNamesTheRewrittenFiles()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString table = m_folders.in + "/t.xlsx";
        const QString a = m_folders.in + "/甲.xlsx";
        const QString b = m_folders.in + "/乙.xlsx";
        writeTable(table, {"sheet:表", "'修改前'|'修改后'", "'旧'|'新'"});
        writeBatchBook(a);
        writeBatchBook(b);
        RecordingPage page;
        Prompt::Script script;
        prepare(page, script, table, {a, b}, QStringLiteral("调用模式"));
        page.checkBoxCover->setChecked(true);
        // No folder answer is queued here, as the results go back into the inputs.
        onNextModal([](QWidget *modal) { modal->findChild<QPushButton *>("pushButtonAccept")->click(); });
        page.pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
        // The notice gives the number of files and then their names without folders, in the order
        // they were dropped.
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成\n已覆盖原文件2个：\n甲.xlsx\n乙.xlsx"));
        // The inputs themselves are read back, as there is no separate output.
        for (const QString &path : {a, b})
            QCOMPARE(cellsOf(path, {"B1"}), QStringList{"str:新"});
    }

    // The awkward workbook through the page in each mode: a text and a priced number are replaced, and nothing
    // else a user keeps changes (kinds, values, the 1904 dates, formats, formulas without results, hidden rows,
    // columns and sheets).
    void pageKeepsTheRest_data() { pageRunsTheTask_data(); }

    void pageKeepsTheRest()
    {
        QFETCH(QString, mode);
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString table = m_folders.in + "/t.xlsx";
        const QString input = m_folders.in + "/awkward.xlsx";
        writeTable(table, {"sheet:表", "'修改前'|'修改后'", "'好'|'佳'", "459|499"});
        QVERIFY(AwkwardBook::write(input));
        // The expected content is taken from the input before the task runs, and just the two
        // entries that should change are edited. Any other difference in the output then fails the
        // comparison.
        QStringList expected = AwkwardBook::content(input);
        expected.replaceInStrings("F4 s '好' General", "F4 s '佳' General");
        // The entry keeps its kind "n", so the replaced price has to stay a number. The blank
        // after 459 keeps the search from matching a longer number that begins with the same
        // digits.
        expected.replaceInStrings("D2 n 459 ", "D2 n 499 ");
        RecordingPage page;
        Prompt::Script script;
        prepare(page, script, table, {input}, mode);
        onNextModal([&](QWidget *modal) {
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        const QString target = m_folders.out + "/awkward.xlsx";
        TABULON_VERIFY_LINT(target);
        AWKWARD_COMPARE(AwkwardBook::content(target), expected);
    }

    // The table file: refusals before any folder is asked, notices, and the pairs sent.
    void readsTheTableFile_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("fullCell");
        QTest::addColumn<QStringList>("prompts"); // before the folder is asked
        QTest::addColumn<int>("pairsSent");       // -1: refused
        QTest::addColumn<int>("duplicateLines");

        // Titles are compared as they stand, without trimming, so " 修改前" does not count as the
        // title and the file is refused.
        QTest::newRow("title with a leading space")
            << QStringList{"sheet:Sheet1", "' 修改前'|'修改后'", "'a'|'b'"} << false
            << QStringList{"提示|工作表【Sheet1】的标题行没有找到“修改前”，“修改后”，请检查第一步导入的表格"} << -1 << 0;
        // Pairs whose two values are equal would change nothing and are dropped. Here that leaves
        // no pair at all, which is refused.
        QTest::newRow("every pair unchanged")
            << QStringList{"sheet:Sheet1", "'修改前'|'修改后'", "'a'|'a'", "5|5"} << false
            << QStringList{"提示|没有读取到需要修改的值，请检查第一步导入的表格"} << -1 << 0;
        // The columns are found by their titles, not by position, and a column with another title
        // is ignored.
        QTest::newRow("titles in another order, with another column")
            << QStringList{"sheet:Sheet1", "'修改后'|'备注'|'修改前'", "'b'|'x'|'a'"} << false << QStringList() << 1
            << 0;
        // Repeated values are reported but not removed: all three pairs are sent and the log has
        // one line for each of the three, not just for the second and third.
        QTest::newRow("one value three times")
            << QStringList{"sheet:Sheet1", "'修改前'|'修改后'", "5|'a'", "5|'b'", "5|'c'"} << false << QStringList()
            << 3 << 3;
        // This is a notice, not a refusal. Reading goes on with S1, and the missing titles in S2
        // do no harm because that sheet is not read.
        QTest::newRow("two sheets: the first is read")
            << QStringList{"sheet:S1", "'修改前'|'修改后'", "'a'|'b'", "sheet:S2", "'x'|'y'"} << false
            << QStringList{"提示|【t.xlsx】该表格内有多个工作表，程序从第1个工作表【S1】读取修改值"} << 1 << 0;
        // An empty text cannot be searched for inside a cell, so one of the two pairs is left. The
        // next row has the same table with whole-cell matching and sends both.
        QTest::newRow("empty before dropped for parts")
            << QStringList{"sheet:Sheet1", "'修改前'|'修改后'", "None|'b'", "'a'|'c'"} << false << QStringList() << 1
            << 0;
        QTest::newRow("empty before kept for whole cells")
            << QStringList{"sheet:Sheet1", "'修改前'|'修改后'", "None|'b'", "'a'|'c'"} << true << QStringList() << 2
            << 0;
    }

    void readsTheTableFile()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, fullCell);
        QFETCH(QStringList, prompts);
        QFETCH(int, pairsSent);
        QFETCH(int, duplicateLines);
        const QString table = m_folders.in + "/t.xlsx";
        const QString input = m_folders.in + "/a.xlsx";
        writeTable(table, rows);
        writeBatchBook(input);

        RecordingPage page;
        Prompt::Script script;
        prepare(page, script, table, {input}, "普通模式");
        // Set after the batch is dropped and before the start, as the choice decides which pairs
        // are kept when the table is read.
        page.checkBoxFullCell->setChecked(fullCell);
        onNextModal([&](QWidget *modal) {
            // One answer per expected prompt is queued ahead of the folder. In a refused row the
            // folder answer is left over, because that question is not reached.
            for (int i = 0; i < prompts.size(); ++i)
                script.answerButton(QMessageBox::Ok);
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);

        const QList<Prompt::Request> requests = script.requests();
        QStringList before;
        // Collects only what was shown before the folder was asked for, which leaves the closing
        // notice of a finished task out of the comparison.
        for (const Prompt::Request &request : requests) {
            if (request.kind == Prompt::Kind::ExistingFolder)
                break;
            before << request.title + '|' + request.text;
        }
        QCOMPARE(before, prompts);
        // For a refusal, the equal count shows that nothing followed the expected prompt, so no
        // folder was asked for, and the empty pairs show that no task was sent.
        if (pairsSent < 0) {
            QCOMPARE(requests.size(), prompts.size());
            QVERIFY(page.sentPairs.isEmpty());
            return;
        }
        QCOMPARE(page.sentPairs.size(), pairsSent);
        const QString log = page.textBrowserLog->toPlainText();
        QCOMPARE(log.count(QStringLiteral("您导入了重复的修改值：5")), duplicateLines);
    }

    // The range box: a text that does not parse is refused as a whole and the dialog stays; a good one is sent and
    // shown again next time.
    void rangeBoxIsChecked()
    {
        const QString table = m_folders.in + "/t.xlsx";
        const QString input = m_folders.in + "/a.xlsx";
        writeTable(table, {"sheet:Sheet1", "'修改前'|'修改后'", "'旧'|'新'"});
        writeBatchBook(input);
        RecordingPage page;
        Prompt::Script script;
        prepare(page, script, table, {input}, "普通模式");
        QStringList refusals;
        bool stayed = false;
        onNextModal([&](QWidget *modal) {
            auto *box = modal->findChild<QLineEdit *>("lineEditRange");
            auto *accept = modal->findChild<QPushButton *>("pushButtonAccept");
            // A1 alone would parse, but ":B2" does not. The refusal quotes the whole text, and the
            // good part is not used on its own.
            box->setText("A1;:B2");
            accept->click();
            refusals = PageTest::promptTexts(script);
            // Noted while the handler runs, since the dialog is accepted a few lines further on.
            stayed = modal->isVisible();
            box->setText("B1:B2;A1");
            script.answerPath(m_folders.out);
            accept->click();
        });
        page.pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
        QCOMPARE(refusals, QStringList{"提示|范围解析失败请检查：\nA1;:B2\n\n可填写：单元格 A1，区域 A1:C10，整行 1:5，整列 A:C，"
                                         "多个范围用分号隔开（如 A1:C10;E:F）；行号 1 至 1048576，列 A 至 XFD"});
        QVERIFY(stayed);
        // The ranges keep the order they were typed in; B1:B2 is not sorted behind A1.
        QCOMPARE(rangeListToString(page.sentRanges), QStringLiteral("B1:B2;A1"));
        // A1 lies in the second range but holds 5, which the only pair does not match, so only B1
        // changes.
        QCOMPARE(cellsOf(m_folders.out + "/a.xlsx", {"A1", "A2", "B1"}), (QStringList{"int:5", "str:5元", "str:新"}));

        QString shown;
        // The same page is started again to see what its box holds. The dialog is closed without
        // accepting, so no second task has to be waited for.
        onNextModal([&](QWidget *modal) {
            shown = modal->findChild<QLineEdit *>("lineEditRange")->text();
            modal->close();
        });
        page.pushButtonStart->click();
        QCOMPARE(shown, QStringLiteral("B1:B2;A1"));
    }

    // Normal mode, 活动工作表 and an xls in the batch: refused before the table file is read.
    void activeSheetWithXlsRefused()
    {
        const QString table = m_folders.in + "/t.xlsx";
        const QString a = m_folders.in + "/a.xlsx";
        const QString b = m_folders.in + "/b.xls";
        writeTable(table, {"sheet:S1", "'x'|'y'", "sheet:S2", "'z'|'w'"}); // no titles, two sheets
        writeBatchBook(a);
        // The old format is written with xlwt, as openpyxl does not write xls files.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
book = xlwt.Workbook(); book.add_sheet("A").write(0, 0, "a"); book.save(sys.argv[1])
)"),
                       {b});
        RecordingPage page;
        Prompt::Script script;
        prepare(page, script, table, {a, b}, "普通模式");
        onNextModal([](QWidget *modal) {
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(ofType(SheetFilterType::ActiveSheet));
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonStart->click();
        // The whole list is compared. The table file lacks its titles and has two sheets, so
        // either message would show up here if it had been read first.
        QCOMPARE(PageTest::promptTexts(script),
                 QStringList{"提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                             "或者先使用批量转换格式功能另存为xlsx格式"});
        // The refusal does not reset the choice made in the dialog; the page still holds it
        // afterwards.
        QCOMPARE(page.sheetFilter.type, SheetFilterType::ActiveSheet);
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
    }
};

QTEST_MAIN(TestReplaceCellPage)
#include "tst_replacecellpage.moc"
