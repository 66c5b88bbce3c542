// The sheet-table page as a user drives it: workbooks of each format and folders dropped, the listed sheets, sizes,
// ranges and spans, loading again, the range dialog for one sheet and for all, removing sheets by button and by
// name, the pre-start check; and the loader's own reports.
#include "Base/ExcelBaseSheet.h"
#include "dialogs/Prompt.h"
#include "Base/WorkerBaseSheetXlsx.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextBrowser>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <new>

using namespace TablePageTest;

namespace {

// Run once by initTestCase, with the fixture folder as its argument. The sheet names and sizes
// written here come back as literals in the expected rows, ranges and messages of the tests, so a
// change to a sheet means changing those too. The in folder mixes an empty sheet, a hidden one, an
// unsupported extension, a file name starting with a dot and an upper-case extension, so that one
// drop meets all these cases.
const char *fixtureScript = R"(
import sys, openpyxl, xlwt
d = sys.argv[1]

def sheet(ws, rows, cols):
    for r in range(1, rows + 1):
        ws.append(['r%dc%d' % (r, c) for c in range(1, cols + 1)])

wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S1'; sheet(ws, 3, 2)
wb.create_sheet('空')
h = wb.create_sheet('隐'); sheet(h, 2, 4); h.sheet_state = 'hidden'
wb.save(d + '/in/a.xlsx')

book = xlwt.Workbook(); s = book.add_sheet('表')
for r in range(4):
    for c in range(3):
        s.write(r, c, 'v%d%d' % (r, c))
book.save(d + '/in/b.xls')
open(d + '/in/c.csv', 'w', encoding='utf-8').write('x,y\n1,2\n3,4\n')
open(d + '/in/d.txt', 'w').write('text')
wb = openpyxl.Workbook(); sheet(wb.active, 1, 1); wb.save(d + '/in/.hidden.xlsx')
wb = openpyxl.Workbook(); sheet(wb.active, 2, 2); wb.save(d + '/in/UPPER.XLSX')

wb = openpyxl.Workbook(); ws = wb.active; ws.title = '十'; sheet(ws, 10, 2)
sheet(wb.create_sheet('三十'), 30, 3)
sheet(wb.create_sheet('二十'), 20, 2)
wb.save(d + '/ranges.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '三'; sheet(ws, 3, 2); wb.save(d + '/small.xlsx')

wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'; sheet(ws, 2, 2)
sheet(wb.create_sheet('sheet2'), 2, 2)
sheet(wb.create_sheet('数据'), 2, 2)
wb.save(d + '/names.xlsx')
wb = openpyxl.Workbook(); wb.save(d + '/blank.xlsx')
)";

// Workers of a tool's two modes: the normal one runs out of memory, the call one finishes.
class StarvedWorker : public Worker
{
public:
    // The exception leaves the slot before finishTask is reached, so the task has to be ended by
    // whoever called the slot.
    void slotToRun(const QString &) { throw std::bad_alloc(); }
};
class FinishingWorker : public Worker
{
public:
    // Hands back the path it was launched with, which lets the test recognise that path in the
    // closing message.
    void slotToRun(const QString &exportPath) { finishTask(exportPath); }
};

// Needs Q_OBJECT for its own signal, which launchTask uses to reach the worker. The class lives in
// a source file, which is why the moc output is included at the very end.
class LaunchingTool : public ExcelBaseSheet
{
    Q_OBJECT
public:
    LaunchingTool() : ExcelBaseSheet(PageTest::toolInfo("UnionSheet", QStringLiteral("合并工作表"), QStringLiteral("合并"))) {}
    void slotOnPushButtonExportClicked() override
    {
        // The two worker slots stand for the two entries of comboBoxMode: the test gets
        // StarvedWorker with "普通模式" and FinishingWorker with "调用模式". The last argument is the path
        // the slot receives.
        launchTask(&LaunchingTool::signalToRun, &StarvedWorker::slotToRun, &FinishingWorker::slotToRun,
                   QStringLiteral("/导出"));
    }
signals:
    void signalToRun(const QString &exportPath);
};

// Its export button runs the pre-start check and nothing more, so a test can see the verdict
// without a worker being started.
class SheetTool : public ExcelBaseSheet
{
public:
    SheetTool() : ExcelBaseSheet(PageTest::toolInfo("UnionSheet", QStringLiteral("合并工作表"), QStringLiteral("合并"))) {}
    // Overwritten by each click, so it tells the verdict of the latest one and needs no reset
    // between clicks.
    void slotOnPushButtonExportClicked() override { started = checkBeforeStart(); }
    bool started = false;
};

// One line per table row: workbook file, sheet, sizes, ranges, index.
QStringList rows(const QTableWidget *table)
{
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        // Columns 6 and 7 are left out because they hold the range and remove buttons. Column 8 is
        // the hidden sheet index. Each cell read here must have an item, also the first cells that
        // a workbook's row span covers.
        for (int column : {0, 1, 2, 3, 4, 5, 8})
            cells.append(table->item(row, column)->text());
        lines.append(cells.join(QLatin1Char(' ')));
    }
    return lines;
}

// Reads the stored records instead of the table, one line per sheet as "name firstRow~lastRow
// firstCol~lastCol". Tests compare it beside rows() to prove that both were changed.
QStringList sheetRanges(const QList<WorkBookInfo *> &list)
{
    QStringList lines;
    for (const WorkBookInfo *book : list) {
        // Lines come in workbook order, then in sheet order within the workbook. Tests that pick a
        // line with at(1) depend on this.
        for (const SheetInfo &sheet : book->sheets)
            lines.append(QStringLiteral("%1 %2~%3 %4~%5")
                             .arg(sheet.name)
                             .arg(sheet.firstRow)
                             .arg(sheet.lastRow)
                             .arg(sheet.firstCol)
                             .arg(sheet.lastCol));
    }
    return lines;
}

} // namespace

// Each test, and each data row of a test, gets a page of its own from init(), while the fixture
// files are made once and shared. A test must therefore not change or remove a fixture; it works
// on a copy in a folder of its own.
class ExcelBaseSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The script writes into this subfolder without creating it, so it has to exist before
        // Python runs.
        QVERIFY(QDir(fixtures.path()).mkpath(QStringLiteral("in")));
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init() { page = new SheetTool; }
    // Deleting a null pointer does nothing, so a test may delete the page itself if it then sets
    // page to null.
    void cleanup() { delete page; }

    void droppedFolderListsSheetsOfEveryFormat();
    void loadingAgainRestoresWholeRanges();
    void dropsDuringALoadFollowIt();
    void rangeDialogDetailAndAdjust();
    void batchAdjustment_data();
    void batchAdjustment();
    void removeByName_data();
    void removeByName();
    void removeButtonTakesItsSheet();
    void preStartCheck();
    void columnWidthsFollowTheWindow();
    void loaderProgressAndMerging();
    void taskHoldsTheListUntilItEnds();
    void unreadableInputsAreToldApart();
    void folderOfBranchesInNaturalOrder();
    void importOffersWhatThePageTakes();
    void launchedWorkerThatThrowsEndsItsTask();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // Drops the paths and waits until the page has drawn the load.
    void load(const QStringList &paths)
    {
        // The load is not over when the drop returns; the wait below runs the event loop until the
        // page releases its list.
        PageTest::drop(page, paths);
        // On a timeout this macro returns from load() and not from the calling test, which then
        // goes on with whatever the page holds. The first failure reported is the one to look at.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isListInUse(), 30000);
    }

    // The folder and its files are removed when the test object is destroyed.
    QTemporaryDir fixtures;
    SheetTool *page = nullptr;
};

void ExcelBaseSheetTest::droppedFolderListsSheetsOfEveryFormat()
{
    // Set up ahead of the load, because the messages compared below are raised while the load
    // runs.
    Prompt::Script script;
    load({fixture(QStringLiteral("in"))});
    QTableWidget *table = page->m_tableWidget;
    QVERIFY(table->isVisibleTo(page));
    QVERIFY(!page->dropLabel->isVisibleTo(page));

    // The folder's files in the order a file manager shows them.
    QCOMPARE(rows(table), (QStringList{"a.xlsx S1 3 2 1~3 1~2 0", "a.xlsx 隐 2 4 1~2 1~4 2", "b.xls 表 4 3 1~4 1~3 0",
                                       "c.csv c 3 2 1~3 1~2 0", "UPPER.XLSX Sheet 2 2 1~2 1~2 0"}));
    // The rows are those of a.xlsx (3 and 2), b.xls (4), c.csv (3) and UPPER.XLSX (2), which makes
    // 14 over 5 sheets. The columns add up the same way: 2 + 4 + 3 + 2 + 2 = 13. The empty sheet
    // of a.xlsx adds nothing but keeps its place, so the hidden sheet after it has index 2.
    QCOMPARE(countSheets(page->workBookList), 5);
    QCOMPARE(countRows(page->workBookList), 14);
    QCOMPARE(countColumns(page->workBookList), 13);
    QCOMPARE(countCsvFiles(page->workBookList), 1);
    for (int row = 0; row < table->rowCount(); ++row) {
        // The cell shows just the file name, so the full path has to be found in the tool tip.
        const QString path = table->item(row, 0)->toolTip();
        QVERIFY(QFileInfo(path).isAbsolute());
        QCOMPARE(QFileInfo(path).fileName(), table->item(row, 0)->text());
        // A hidden sheet is listed like the others and marked in three ways: italic type, a tool
        // tip and dark red. An ordinary sheet must have an empty tip.
        const bool hidden = table->item(row, 1)->text() == QStringLiteral("隐");
        QCOMPARE(table->item(row, 1)->font().italic(), hidden);
        QCOMPARE(table->item(row, 1)->toolTip(), hidden ? QStringLiteral("隐藏的工作表\n本提示只支持xlsx格式表格") : QString());
        if (hidden)
            QCOMPARE(table->item(row, 1)->foreground().color(), QColor(Qt::darkRed));
        // The workbook of two listed sheets spans its first cell over both rows.
        if (table->item(row, 1)->text() == QStringLiteral("S1"))
            QCOMPARE(table->rowSpan(row, 0), 2);
        QCOMPARE(static_cast<QPushButton *>(table->cellWidget(row, 6))->text(), QStringLiteral("详情"));
    }
    // The two skipped items are told in separate boxes, unsupported files first. The file starting
    // with a dot appears neither here nor in the table.
    QCOMPARE(messages(script), (QStringList{"提示|以下文件扩展名不支持（已跳过）：\nd.txt",
                                            "提示|以下工作表为空（已跳过）：\na.xlsx - 空"}));
    QVERIFY(!page->progressBar->isVisibleTo(page));
    // The four files are those with listed sheets; d.txt and the dot file are not counted.
    QCOMPARE(page->labelMessage->text(), QStringLiteral("已加载4个文件，5个工作表"));

    // A workbook without any data is reported by name and not listed.
    script.clearRequests();
    load({fixture(QStringLiteral("blank.xlsx"))});
    QCOMPARE(messages(script), QStringList{"提示|以下工作表为空（已跳过）：\nblank.xlsx"});
    // The five rows of the first load stay, since a drop adds to the list and does not replace it.
    QCOMPARE(table->rowCount(), 5);
}

void ExcelBaseSheetTest::loadingAgainRestoresWholeRanges()
{
    load({fixture(QStringLiteral("ranges.xlsx")), fixture(QStringLiteral("small.xlsx"))});
    // The record is copied, changed and handed to the accept slot, as the range dialog would do.
    // Changing the copy alone alters nothing on the page.
    SheetInfo sheet = locateSheetInfo(page->workBookList, fixture(QStringLiteral("ranges.xlsx")), QStringLiteral("三十"));
    sheet.firstRow = 5;
    sheet.lastRow = 9;
    // The slot takes the workbook path together with the sheet record, because the record alone
    // does not say which workbook it belongs to.
    page->slotOnRangeDialogAccept(fixture(QStringLiteral("ranges.xlsx")), sheet);
    QCOMPARE(rows(page->m_tableWidget).at(1), QStringLiteral("ranges.xlsx 三十 30 3 5~9 1~3 1"));
    QCOMPARE(sheetRanges(page->workBookList).at(1), QStringLiteral("三十 5~9 1~3"));

    // The same file twice in one drop, and again: still one workbook, its rows updated in place.
    load({fixture(QStringLiteral("ranges.xlsx")), fixture(QStringLiteral("ranges.xlsx"))});
    // Still two workbooks, although ranges.xlsx has now been named three times: a path already
    // listed is matched to its record.
    QCOMPARE(page->workBookList.size(), 2);
    QCOMPARE(rows(page->m_tableWidget),
             (QStringList{"ranges.xlsx 十 10 2 1~10 1~2 0", "ranges.xlsx 三十 30 3 1~30 1~3 1",
                          "ranges.xlsx 二十 20 2 1~20 1~2 2", "small.xlsx 三 3 2 1~3 1~2 0"}));
    // The first three rows belong to ranges.xlsx, so small.xlsx starts at row 3 and its single
    // sheet needs no span.
    QCOMPARE(page->m_tableWidget->rowSpan(0, 0), 3);
    QCOMPARE(page->m_tableWidget->rowSpan(3, 0), 1);
}

void ExcelBaseSheetTest::dropsDuringALoadFollowIt()
{
    Prompt::Script script;
    // Three drops without waiting in between. The later ones must be kept and loaded afterwards,
    // and the list must count as in use until the last of them is drawn.
    PageTest::drop(page, {fixture(QStringLiteral("names.xlsx"))});
    PageTest::drop(page, {fixture(QStringLiteral("blank.xlsx"))});
    PageTest::drop(page, {fixture(QStringLiteral("small.xlsx"))});
    QVERIFY(page->isListInUse());
    QVERIFY(!page->pushButtonClear->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isListInUse(), 30000);
    // The drop in the middle adds no workbook, as blank.xlsx has no data. The table gets three
    // rows from names.xlsx and one from small.xlsx, so the sheet 三 is in row 3.
    QCOMPARE(page->workBookList.size(), 2);
    QCOMPARE(page->m_tableWidget->rowCount(), 4);
    QCOMPARE(page->m_tableWidget->item(3, 1)->text(), QStringLiteral("三"));
    QCOMPARE(messages(script), QStringList{"提示|以下工作表为空（已跳过）：\nblank.xlsx"});
    QVERIFY(page->pushButtonClear->isEnabled());
}

void ExcelBaseSheetTest::rangeDialogDetailAndAdjust()
{
    load({fixture(QStringLiteral("ranges.xlsx"))});
    QTableWidget *table = page->m_tableWidget;
    QString title;
    bool readOnly = false;
    // The callback is registered before the click, because the dialog is modal and the checks
    // after the click read what the callback stored. It has to close the dialog itself.
    onNextModal([&](QWidget *modal) {
        title = modal->windowTitle();
        readOnly = modal->findChild<QSpinBox *>(QStringLiteral("spinBoxFirstRow"))->isReadOnly();
        modal->close();
    });
    // Column 6 holds the range button of the row, and row 1 is the sheet 三十.
    static_cast<QPushButton *>(table->cellWidget(1, 6))->click();
    QCOMPARE(title, QStringLiteral("工作表详情"));
    QVERIFY(readOnly);

    // Editable: rows 2 to -3 (three left out at the end) of the 30-row sheet.
    page->rangeButtonText = QStringLiteral("调整");
    // The rows were drawn before rangeButtonText changed and are not drawn again, so the same
    // button must pick up the new mode when it is clicked.
    onNextModal([&](QWidget *modal) {
        title = modal->windowTitle();
        modal->findChild<QSpinBox *>(QStringLiteral("spinBoxFirstRow"))->setValue(2);
        // A negative last row counts back from the end of the sheet: 30 - 3 = 27.
        modal->findChild<QSpinBox *>(QStringLiteral("spinBoxLastRow"))->setValue(-3);
        modal->findChild<QSpinBox *>(QStringLiteral("spinBoxLastCol"))->setValue(2);
        modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
    });
    static_cast<QPushButton *>(table->cellWidget(1, 6))->click();
    QCOMPARE(title, QStringLiteral("调整提取范围"));
    QCOMPARE(rows(table).at(1), QStringLiteral("ranges.xlsx 三十 30 3 2~27 1~2 1"));
    QCOMPARE(sheetRanges(page->workBookList).at(1), QStringLiteral("三十 2~27 1~2"));

    // The same dialog in batch: two rows left out at the end of every sheet.
    onNextModal([&](QWidget *modal) {
        // Ticking this box makes the accept button apply the values to all listed sheets instead
        // of the one whose button was clicked.
        modal->findChild<QCheckBox *>(QStringLiteral("checkBoxMult"))->click();
        modal->findChild<QSpinBox *>(QStringLiteral("spinBoxLastRow"))->setValue(-2);
        modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
    });
    static_cast<QPushButton *>(table->cellWidget(0, 6))->click();
    // The -2 is taken from the sheet's full size and not from its current last row: 三十 ended at 27
    // and now ends at 30 - 2 = 28. Its first row 2 and last column 2 stay, so fields that were not
    // touched in the dialog leave each sheet's own setting alone.
    QCOMPARE(sheetRanges(page->workBookList), (QStringList{"十 1~8 1~2", "三十 2~28 1~2", "二十 1~18 1~2"}));
    QCOMPARE(rows(table).at(2), QStringLiteral("ranges.xlsx 二十 20 2 1~18 1~2 2"));
}

void ExcelBaseSheetTest::batchAdjustment_data()
{
    // The four values are first row, last row, first column and last column. A 0 leaves that bound
    // as it is, and a negative last value counts back from the sheet's end.
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<bool>("withSmall");
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QString>("said");

    // Ten, thirty and twenty rows end at 8, 28 and 18. The first row 10 that the test gave to 二十
    // beforehand is kept, because the first value is 0.
    QTest::newRow("leave out two rows")
        << QList<int>{0, -2, 0, 0} << false << QStringList{"十 1~8 1~2", "三十 1~28 1~3", "二十 10~18 1~2"} << "";
    // Sheet 十 has ten rows, so the asked 20 is cut to 10 for it. The explicit first row 3 also
    // replaces the 10 set on 二十.
    QTest::newRow("a last row beyond one sheet keeps its own")
        << QList<int>{3, 20, 0, 0} << false << QStringList{"十 3~10 1~2", "三十 3~20 1~3", "二十 3~20 1~2"} << "";
    // For 十 the end is 10 - 5 = 5, equal to the first row. A range of one row is still valid.
    QTest::newRow("lower first row with a negative end")
        << QList<int>{5, -5, 0, 0} << false << QStringList{"十 5~5 1~2", "三十 5~25 1~3", "二十 5~15 1~2"} << "";
    // The said text is a marker for the test and not a message. The test returns early for it, so
    // the ranges listed here are never compared; they show the sums, with 2 - 1 = 1 as last column
    // on the two-column sheets.
    QTest::newRow("columns") << QList<int>{0, 0, 2, -1} << false
                             << QStringList{"十 1~10 2~1", "三十 1~30 2~2", "二十 10~20 2~1"} << "refused";
    // Row 5 would fit the three larger sheets, but small.xlsx ends at row 3. One misfit refuses
    // the whole batch, so the other sheets keep their ranges too.
    QTest::newRow("first row beyond a small sheet is refused")
        << QList<int>{5, 0, 0, 0} << true << QStringList{"十 1~10 1~2", "三十 1~30 1~3", "二十 10~20 1~2", "三 1~3 1~2"}
        << "提示|批量调整设置错误：\nsmall.xlsx\n三\n起始行 5 不能大于终止行 3 ";
}

void ExcelBaseSheetTest::batchAdjustment()
{
    QFETCH(QList<int>, values);
    QFETCH(bool, withSmall);
    QFETCH(QStringList, ranges);
    QFETCH(QString, said);

    QStringList paths{fixture(QStringLiteral("ranges.xlsx"))};
    if (withSmall)
        paths.append(fixture(QStringLiteral("small.xlsx")));
    load(paths);
    // 二十 starts at row 10.
    SheetInfo twenty = locateSheetInfo(page->workBookList, paths.first(), QStringLiteral("二十"));
    twenty.firstRow = 10;
    // Gives one sheet a start of its own, which shows whether a batch value of 0 keeps a sheet's
    // own setting or resets it.
    page->slotOnRangeDialogAccept(paths.first(), twenty);

    Prompt::Script script;
    // The slot is called directly, so these cases cover the sums and the refusal without going
    // through the dialog's spin boxes.
    page->slotOnRangeDialogMuliAccept(values.at(0), values.at(1), values.at(2), values.at(3));
    if (said == QLatin1String("refused")) {
        // A first column 2 after a last column 1 on the two-column sheets: nothing changes.
        QCOMPARE(messages(script),
                 QStringList{"提示|批量调整设置错误：ranges.xlsx\n十\n\n起始列 2 不能大于终止列 1 "});
        // The middle sheet has three columns and could have taken 2~2, yet it stays as it was.
        QCOMPARE(sheetRanges(page->workBookList),
                 (QStringList{"十 1~10 1~2", "三十 1~30 1~3", "二十 10~20 1~2"}));
        return;
    }
    QCOMPARE(messages(script), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(sheetRanges(page->workBookList), ranges);
    // What is stored is what is shown.
    QStringList shown;
    for (int row = 0; row < page->m_tableWidget->rowCount(); ++row)
        shown.append(page->m_tableWidget->item(row, 1)->text() + QLatin1Char(' ')
                     + page->m_tableWidget->item(row, 4)->text() + QLatin1Char(' ')
                     + page->m_tableWidget->item(row, 5)->text());
    // The table's columns 4 and 5 already hold the ranges in the "first~last" form, so sheet name,
    // rows and columns joined by blanks match the lines of sheetRanges().
    QCOMPARE(shown, ranges);
}

void ExcelBaseSheetTest::removeByName_data()
{
    // The rules run over four sheets: Sheet1, sheet2 and 数据 of names.xlsx and 三 of small.xlsx. The
    // numbers in the closing message are the total, the removed and the remaining rows, so removed
    // and remaining must add up to 4.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("said");

    QTest::newRow("contains, any case") << "删除工作表名称包含" << "sheet" << QStringList{"数据", "三"}
                                        << "总行数4行\n删除2行\n剩余2行";
    QTest::newRow("equals, any case") << "删除工作表名称等于" << "SHEET1" << QStringList{"sheet2", "数据", "三"}
                                      << "总行数4行\n删除1行\n剩余3行";
    QTest::newRow("starts with") << "删除工作表名称开头是" << "数" << QStringList{"Sheet1", "sheet2", "三"}
                                 << "总行数4行\n删除1行\n剩余3行";
    QTest::newRow("ends with") << "删除工作表名称结尾是" << "2" << QStringList{"Sheet1", "数据", "三"}
                               << "总行数4行\n删除1行\n剩余3行";
    // None of the four names is "x", so all of them go, and both workbooks with them.
    QTest::newRow("not equal empties the page") << "删除工作表名称不等于" << "x" << QStringList()
                                                << "总行数4行\n删除4行\n剩余0行";
    // The negated rules ignore case as well: "sheet" keeps Sheet1, and 数据 and 三 are removed.
    QTest::newRow("not contains") << "删除工作表名称不包含" << "sheet" << QStringList{"Sheet1", "sheet2"}
                                  << "总行数4行\n删除2行\n剩余2行";
    // When nothing matches, a message of its own replaces the three counts.
    QTest::newRow("no match") << "删除工作表名称等于" << "无" << QStringList{"Sheet1", "sheet2", "数据", "三"}
                              << "没有匹配到符合条件的工作表";
}

void ExcelBaseSheetTest::removeByName()
{
    QFETCH(QString, entry);
    QFETCH(QString, word);
    QFETCH(QStringList, left);
    QFETCH(QString, said);

    load({fixture(QStringLiteral("names.xlsx")), fixture(QStringLiteral("small.xlsx"))});
    QHeaderView *header = page->m_tableWidget->horizontalHeader();
    page->resize(960, 600);
    page->show();
    // The menu is asked for by a position in the header, so the window has to be shown and laid
    // out before the section positions are read.
    QVERIFY(QTest::qWaitForWindowExposed(page));

    // Only the sheet-name column has the menu.
    page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(2) + 5, 5));
    QVERIFY(!openMenu(header));
    page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(1) + 5, 5));
    QMenu *menu = openMenu(header);
    QVERIFY(menu);
    QCOMPARE(menuTexts(menu), (QStringList{"删除工作表名称等于", "删除工作表名称包含", "删除工作表名称开头是",
                                           "删除工作表名称结尾是", "删除工作表名称不等于", "删除工作表名称不包含"}));
    Prompt::Script script;
    // The answer is prepared first, because the question is asked while the menu entry is being
    // triggered.
    answerInput(script, word);
    findAction(menu, entry)->trigger();
    // The question names the rule chosen: "工作表名称包含：" for "删除工作表名称包含".
    QCOMPARE(inputLabels(script), QStringList{entry.mid(2) + QStringLiteral("：")});
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|") + said});
    QStringList shown;
    for (int row = 0; row < page->m_tableWidget->rowCount(); ++row)
        shown.append(page->m_tableWidget->item(row, 1)->text());
    QCOMPARE(shown, left);
    QStringList listed;
    // The name is the part before the first blank, so this comparison needs sheet names without
    // blanks.
    for (const QString &line : sheetRanges(page->workBookList))
        listed.append(line.section(QLatin1Char(' '), 0, 0));
    QCOMPARE(listed, left);
    // A workbook left without sheets leaves the list.
    for (const WorkBookInfo *book : page->workBookList)
        QVERIFY(!book->sheets.isEmpty());
}

void ExcelBaseSheetTest::removeButtonTakesItsSheet()
{
    load({fixture(QStringLiteral("names.xlsx")), fixture(QStringLiteral("small.xlsx"))});
    QTableWidget *table = page->m_tableWidget;
    QCOMPARE(table->rowSpan(0, 0), 3);
    // Column 7 holds the remove button. Taking the first row of a span is the delicate case: the
    // span has to be built anew on the row that moves up, with 2 rows instead of 3.
    static_cast<QPushButton *>(table->cellWidget(0, 7))->click();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("sheet2"));
    QCOMPARE(table->rowSpan(0, 0), 2);
    static_cast<QPushButton *>(table->cellWidget(2, 7))->click(); // the last sheet of small.xlsx
    // A workbook goes with its last sheet, which leaves names.xlsx alone in the list.
    QCOMPARE(page->workBookList.size(), 1);
    QCOMPARE(countSheets(page->workBookList), table->rowCount());
    // The range button still finds its sheet after rows moved.
    QString shownSheet;
    onNextModal([&](QWidget *modal) {
        shownSheet = modal->findChild<QLineEdit *>(QStringLiteral("lineEditSheetName"))->text();
        modal->close();
    });
    // The sheet 数据 was loaded into row 2 and is now in row 1, so a button that remembered its
    // first row number would open the wrong sheet.
    static_cast<QPushButton *>(table->cellWidget(1, 6))->click();
    QCOMPARE(shownSheet, QStringLiteral("数据"));
}

void ExcelBaseSheetTest::preStartCheck()
{
    Prompt::Script script;
    page->slotOnPushButtonExportClicked(); // empty: refused without a word
    QVERIFY(!page->started);
    QVERIFY(script.requests().isEmpty());

    QTemporaryDir folder;
    const QString moved = folder.filePath(QStringLiteral("moved.xlsx"));
    // A copy is used because the test deletes this file later, while small.xlsx is still needed by
    // other tests.
    QVERIFY(QFile::copy(fixture(QStringLiteral("small.xlsx")), moved));
    // The csv file is there to bring up the question before the start; the copied workbook is
    // there to be missing later.
    load({moved, fixture(QStringLiteral("in/c.csv"))});
    // The answer must be in place before the click, since the question is asked within it.
    script.answerButton(QMessageBox::Cancel);
    page->slotOnPushButtonExportClicked();
    QVERIFY(!page->started);
    const Prompt::Request csvQuestion = script.requests().last();
    QCOMPARE(csvQuestion.kind, Prompt::Kind::Choice);
    QCOMPARE(csvQuestion.icon, QMessageBox::NoIcon);
    QCOMPARE(csvQuestion.buttonTexts, (Prompt::ButtonTexts{{QMessageBox::Ok, QStringLiteral("确定")},
                                                           {QMessageBox::Cancel, QStringLiteral("取消执行")}}));
    // Enter goes on: the default is the button that starts the task.
    QCOMPARE(csvQuestion.defaultButton, QMessageBox::Ok);
    QVERIFY(csvQuestion.text.startsWith(QStringLiteral("检测到您导入了csv文件，建议：")));
    script.answerButton(QMessageBox::Ok);
    page->slotOnPushButtonExportClicked();
    QVERIFY(page->started);
    QVERIFY(page->textBrowserLog->isVisibleTo(page));

    // The page still lists the file, so the check has to look at the disk again at each start and
    // not rely on what was found while loading.
    QVERIFY(QFile::remove(moved));
    script.answerButton(QMessageBox::Ok);
    page->slotOnPushButtonExportClicked();
    QVERIFY(!page->started);
    QCOMPARE(messages(script).last(), QStringLiteral("错误|请检查导入的文件是否移动或删除：\n") + moved);

    // More than 1000 sheets: "忽略" goes on, "清空" empties the page.
    script.answerButton(QMessageBox::Yes);
    page->slotOnPushButtonClearClicked();
    // The list holds pointers, so the record is created with new and not as a local object. Its
    // path names an existing file, which keeps the check for missing files from stopping the start
    // first.
    auto *book = new WorkBookInfo;
    book->filePath = fixture(QStringLiteral("small.xlsx"));
    // 1001 is the smallest count that exceeds the limit of 1000.
    for (int i = 0; i < 1001; ++i) {
        SheetInfo sheet;
        sheet.index = i;
        sheet.name = QString::number(i);
        book->sheets.append(sheet);
    }
    page->workBookList.append(book);
    // Calling the slot with the workbook's path draws the rows for records made by hand, without
    // any loading.
    page->slotOnWorkerFinished({book->filePath});
    QCOMPARE(page->m_tableWidget->rowCount(), 1001);
    // With the csv file cleared from the page, the question about the number of sheets is the last
    // request recorded.
    script.answerButton(QMessageBox::No);
    page->slotOnPushButtonExportClicked();
    QVERIFY(page->started);
    const Prompt::Request manySheets = script.requests().last();
    QCOMPARE(manySheets.icon, QMessageBox::Question);
    QCOMPARE(manySheets.buttonTexts, (Prompt::ButtonTexts{{QMessageBox::Yes, QStringLiteral("清空")},
                                                          {QMessageBox::No, QStringLiteral("忽略")}}));
    QVERIFY(manySheets.text.startsWith(QStringLiteral("检测到超过1000个工作表合并")));
    script.answerButton(QMessageBox::Yes);
    page->slotOnPushButtonExportClicked();
    QVERIFY(!page->started);
    // Choosing to clear must refuse the start and also empty the records, the table and the view,
    // which shows the drop hint again.
    QVERIFY(page->workBookList.isEmpty());
    QCOMPARE(page->m_tableWidget->rowCount(), 0);
    QVERIFY(page->dropLabel->isVisibleTo(page));
}

void ExcelBaseSheetTest::columnWidthsFollowTheWindow()
{
    page->resize(1000, 600);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    // The widths are set after the window gets its size, so the first comparison is retried. The
    // file column is twice as wide as the sheet column: 248 against 124.
    QTRY_COMPARE(page->m_tableWidget->columnWidth(0), 248);
    QCOMPARE(page->m_tableWidget->columnWidth(1), 124);
    QCOMPARE(page->m_tableWidget->columnWidth(2), 100);
    QCOMPARE(page->m_tableWidget->columnWidth(6), 80);
    // A hidden column keeps its items, so the index stays readable through the table.
    QVERIFY(page->m_tableWidget->isColumnHidden(8));
}

void ExcelBaseSheetTest::loaderProgressAndMerging()
{
    // The loader runs in the test's own thread and its slot is called directly, so the spies and
    // lists can be read as soon as the call returns.
    WorkerBaseSheetXlsx loader;
    QList<WorkBookInfo *> list;
    // The leftover entry shows that a load empties the report lists it is given, even when there
    // are no paths.
    QStringList empty, unsupported, invalid{QStringLiteral("from before")};
    QSignalSpy progress(&loader, &Worker::workerComplete);
    QSignalSpy texts(&loader, &Worker::workerMessage);
    QSignalSpy finished(&loader, &WorkerBaseSheetXlsx::workerLoadFinished);

    loader.slotToLoadFileList(&list, {}, &empty, &unsupported, &invalid);
    QCOMPARE(texts.count(), 2);
    // takeFirst() removes the signal from the spy, so the next load's signal is again the first.
    QCOMPARE(finished.takeFirst().first().toStringList(), QStringList());
    QVERIFY(invalid.isEmpty());

    const QStringList paths{fixture(QStringLiteral("names.xlsx")), fixture(QStringLiteral("blank.xlsx")),
                            fixture(QStringLiteral("small.xlsx")), fixture(QStringLiteral("ranges.xlsx"))};
    loader.slotToLoadFileList(&list, paths, &empty, &unsupported, &invalid);
    QList<int> percents;
    for (const QList<QVariant> &arguments : progress)
        percents.append(arguments.first().toInt());
    // Each of the four files is worth 25 percent. The value 50 is absent because blank.xlsx, the
    // second file, brings no report of its own. The earlier load without paths has added no value
    // either, as the same spy covers both.
    QCOMPARE(percents, (QList<int>{25, 75, 100}));
    QCOMPARE(empty, QStringList{"blank.xlsx"});
    // The finished signal names the workbooks that have something to show, in the order given;
    // blank.xlsx is told in the list of empty ones.
    QCOMPARE(finished.takeFirst().first().toStringList(),
             (QStringList{paths.at(0), paths.at(2), paths.at(3)}));
    QCOMPARE(list.size(), 3);

    // A listed workbook that lost a sheet record (the user removed it) gets it back in index order.
    list.first()->sheets.removeAt(1);
    // Shortens the range of the first sheet, so the next load has to restore both a missing record
    // and a changed one.
    list.first()->sheets[0].lastRow = 1;
    loader.slotToLoadFileList(&list, {paths.at(0)}, &empty, &unsupported, &invalid);
    QCOMPARE(sheetRanges({list.first()}), (QStringList{"Sheet1 1~2 1~2", "sheet2 1~2 1~2", "数据 1~2 1~2"}));
    QCOMPARE(list.size(), 3);
    // After a load nothing may be left waiting, or the next load would start from a wrong count.
    QCOMPARE(loader.queuedCount, 0);
    QVERIFY(loader.pendingPaths.isEmpty());
    // The loader fills the list but does not delete its records, so the test does.
    qDeleteAll(list);
}

void ExcelBaseSheetTest::taskHoldsTheListUntilItEnds()
{
    load({fixture(QStringLiteral("names.xlsx"))});
    PageTest::ScriptedWorker *worker = PageTest::startScriptedTask(page, false);
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("取消"));
    QVERIFY(page->isListInUse());
    QTRY_VERIFY(!page->labelMessage->text().isEmpty()); // the worker is inside its task
    // The worker reads the list: removing and clearing do nothing until the task ends, and a drop is refused
    // where the user sees it.
    static_cast<QPushButton *>(page->m_tableWidget->cellWidget(0, 7))->click();
    // Neither this click nor the remove button before it may change the list, which is checked by
    // the three rows and three records below.
    page->slotOnPushButtonClearClicked();
    PageTest::drop(page, {fixture(QStringLiteral("small.xlsx"))});
    QCOMPARE(page->m_tableWidget->rowCount(), 3);
    QCOMPARE(countSheets(page->workBookList), 3);
    const QString refusal = QStringLiteral("任务进行中，不能添加文件，请等任务结束后再添加");
    QCOMPARE(page->labelMessage->text(), refusal);
    // The refusal has to be in the log as well as on the label, as a line with a time stamp.
    QVERIFY(PageTest::isStamped(PageTest::logLines(page->textBrowserLog).last(), refusal));
    QVERIFY(!page->progressBar->isHidden());

    // Closing the page ends the task before the records go.
    const std::shared_ptr<std::atomic<bool>> leftTask = worker->leftTask;
    // The flag was copied into a shared pointer first, so that it can still be read when the page
    // and its worker are gone.
    delete page;
    // Keeps cleanup() from deleting the page a second time.
    page = nullptr;
    QVERIFY(*leftTask);
}

// Inputs that cannot be read (not a workbook under a workbook's name, an empty file, a cut-off package, an xls
// with a password, an encrypted package) are listed in one box, each with its own reason, the common guesses once
// after the list, and in log lines of their own, apart from workbooks whose sheets are empty; readable ones are
// listed in the table.
void ExcelBaseSheetTest::unreadableInputsAreToldApart()
{
    QTemporaryDir folder;
    // Returns the path of the file it makes, so the list below can create files and collect their
    // paths in one go.
    const auto write = [&folder](const QString &name, const QByteArray &content) {
        return PageTest::makeFile(folder.filePath(name), content);
    };
    QFile whole(fixture(QStringLiteral("small.xlsx")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // The bytes of a readable workbook; half of them make a file that starts like a real one and
    // breaks off.
    const QByteArray package = whole.readAll();
    // The two protected files are built with the writer module from the test data folder, which is
    // passed as second argument and put on Python's search path.
    TABULON_PYTHON(crafted,
                   QStringLiteral("import sys\nsys.path.insert(0, sys.argv[2])\nimport biffwriter as b\n"
                                  "open(sys.argv[1] + '/密码.xls', 'wb').write(b.compound({'Workbook': "
                                  "b.workbook([('S', b.label(0, 0, 'secret'))], filepass=True)}))\n"
                                  "open(sys.argv[1] + '/加密.xlsx', 'wb').write(b.compound({'EncryptionInfo': "
                                  "b'\\x04\\x00\\x04\\x00' + bytes(300), 'EncryptedPackage': bytes(6000)}))\n"),
                   {folder.path(), TestSupport::testDataDir() + QStringLiteral("/xls")});
    Q_UNUSED(crafted);
    // The order matters: the message box must list the files in the order they were dropped.
    const QStringList unreadable{write(QStringLiteral("文本.xlsx"), "name,age\n张三,20\n"),
                                 write(QStringLiteral("空文件.xlsx"), QByteArray()),
                                 write(QStringLiteral("截断.xlsx"), package.left(package.size() / 2)),
                                 write(QStringLiteral("乱码.xls"), QByteArray(600, '\x07')),
                                 folder.filePath(QStringLiteral("密码.xls")), folder.filePath(QStringLiteral("加密.xlsx"))};
    Prompt::Script script;
    load(QStringList(unreadable) << fixture(QStringLiteral("blank.xlsx")) << fixture(QStringLiteral("small.xlsx")));

    QCOMPARE(page->m_tableWidget->rowCount(), 1);
    const QStringList said = messages(script);
    // Two boxes in all: one for the six unreadable files together, one for the workbook without
    // data.
    QCOMPARE(said.size(), 2);
    QCOMPARE(said.at(0), QStringLiteral("提示|以下文件无法读取（已跳过）：\n"
                                        "文本.xlsx：不是表格文件\n空文件.xlsx：不是表格文件\n截断.xlsx：文件损坏\n"
                                        "乱码.xls：不是表格文件\n密码.xls：文件有密码保护\n加密.xlsx：文件有密码保护"));
    QCOMPARE(said.at(1), QStringLiteral("提示|以下工作表为空（已跳过）：\nblank.xlsx"));
    // The log keeps one stamped red line per unreadable file, in view after the load.
    QVERIFY(page->textBrowserLog->isVisibleTo(page));
    const QString log = page->textBrowserLog->toPlainText();
    for (const QString &path : unreadable)
        QVERIFY2(log.contains(QStringLiteral("无法读取（已跳过）：") + QFileInfo(path).fileName()), qPrintable(log));
    QVERIFY(page->textBrowserLog->toHtml().contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive));
    // An internal word must not get into the lines the user reads.
    QVERIFY(!log.contains(QStringLiteral("fileType")));

    // A load with nothing unreadable clears those lines away again.
    load({fixture(QStringLiteral("ranges.xlsx"))});
    // The log was opened by the unreadable files alone, so it has to be hidden again and emptied,
    // not just hidden.
    QVERIFY(!page->textBrowserLog->isVisibleTo(page));
    QCOMPARE(page->textBrowserLog->toPlainText(), QString());
}

void ExcelBaseSheetTest::folderOfBranchesInNaturalOrder()
{
    QTemporaryDir folder;
    // The copies are made in mixed order, so that the order of creation cannot pass for a sorted
    // list. Plain text order would put 10, 11 and 12 before 2.
    for (int number : {5, 12, 1, 10, 3, 9, 2, 11, 7, 4, 8, 6})
        QVERIFY(QFile::copy(fixture(QStringLiteral("small.xlsx")), folder.filePath(QStringLiteral("分公司%1.xlsx").arg(number))));
    load({folder.path()});
    QStringList shown;
    QStringList expected;
    for (int row = 0; row < page->m_tableWidget->rowCount(); ++row)
        shown.append(page->m_tableWidget->item(row, 0)->text());
    for (int number = 1; number <= 12; ++number)
        expected.append(QStringLiteral("分公司%1.xlsx").arg(number));
    QCOMPARE(shown, expected);
}

// The import dialog offers exactly what the drop hint promises.
void ExcelBaseSheetTest::importOffersWhatThePageTakes()
{
    Prompt::Script script;
    page->pushButtonImport->click();
    QCOMPARE(script.requests().size(), 1);
    // The script records the request for files, so the filter can be checked without a real file
    // dialog.
    QCOMPARE(script.requests().first().kind, Prompt::Kind::OpenFiles);
    QCOMPARE(script.requests().first().filter, QStringLiteral("表格文件(*.xlsx *.xls *.csv)"));
    QVERIFY(page->dropLabel->text().contains(QStringLiteral("(xlsx,xls,csv)")));
}

// An exception escaping a worker's slot ends that task with an error the user sees; the page takes the next one.
void ExcelBaseSheetTest::launchedWorkerThatThrowsEndsItsTask()
{
    LaunchingTool tool;
    Prompt::Script script;
    tool.comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    tool.pushButtonExport->click();
    // The button reads 取消 while a task runs, so its return to 执行 marks the end. It also reads that
    // when no task was started, which is why the messages are compared next.
    QTRY_COMPARE_WITH_TIMEOUT(tool.pushButtonExport->text(), QStringLiteral("执行"), 10000);
    QCOMPARE(messages(script), QStringList{"提示|任务异常结束：std::bad_alloc"});
    QVERIFY(PageTest::isStamped(PageTest::logLines(tool.textBrowserLog).last(), QStringLiteral("任务异常结束：std::bad_alloc")));
    QVERIFY(tool.pushButtonImport->isEnabled());

    // Without this the error of the first task would still be among the messages compared after
    // the second.
    script.clearRequests();
    tool.comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    tool.pushButtonExport->click();
    QTRY_COMPARE_WITH_TIMEOUT(tool.pushButtonExport->text(), QStringLiteral("执行"), 10000);
    // The path passed to launchTask has gone through the signal, the worker's slot and finishTask,
    // and arrives unchanged. This also shows that the failed task has left nothing behind that
    // blocks a new one.
    QCOMPARE(messages(script), QStringList{"提示|任务完成，导出位置：/导出"});
}

QTEST_MAIN(ExcelBaseSheetTest)
#include "tst_excelbasesheet.moc"
