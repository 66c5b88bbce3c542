// The single-table page as a user drives it: workbooks dropped or imported, the sheet choice, small sheets copied on
// the GUI thread and large ones through the loader worker, the export back into a new workbook (read by openpyxl
// and the lint tool), the menus, clearing and refused actions while a table is away.
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "TableRunTestSupport.h"
#include "Base/TablePage.h"
#include "widgets/TableFit.h"
#include "widgets/ScreenScale.h"
#include "testsupport.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <cmath>

#include <QClipboard>
#include <QPointer>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

// Builds the fixtures of this test with openpyxl: small, each showing one thing.
const char *fixtureScript = R"(
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill, Alignment
d = sys.argv[1]

wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
ws.append(['名称', '数量', '日期', '备注'])
ws.append(['a', 1, datetime.datetime(2024, 5, 1), 'x'])
ws.append(['b', 2.5, datetime.datetime(2024, 5, 2, 9, 30), 'y'])
ws.append(['c', 3, None, None])
ws.append(['d', 4, None, None])
ws['A2'].font = Font(name='Arial', bold=True, color='FFFF0000', size=14)
ws['B2'].fill = PatternFill('solid', fgColor='FFFFFF00')
ws['A3'].alignment = Alignment(horizontal='center')
ws.merge_cells('C4:D5')
ws.merge_cells('C1:D1')
ws.row_dimensions[3].height = 30
ws.column_dimensions['A'].width = 20
wb.save(d + '/styled.xlsx')

wb = openpyxl.Workbook(); ws = wb.active; ws.title = '空'
for name in ['一', '二']:
    s = wb.create_sheet(name); s.append(['h']); s.append([name])
wb.save(d + '/multi.xlsx')

# A chart sheet between two sheets of data: it has no cells to load.
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '一'
ws.append(['h']); ws.append([1]); ws.append([2])
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=3), titles_from_data=True)
wb.create_chartsheet('图').add_chart(chart)
s = wb.create_sheet('二'); s.append(['h']); s.append(['二'])
wb.save(d + '/chart.xlsx')

wb = openpyxl.Workbook(); wb.active.title = 'e1'; wb.create_sheet('e2')
s = wb.create_sheet('三'); s.append(['h']); s.append([3])
wb.save(d + '/third.xlsx')

wb = openpyxl.Workbook(); ws = wb.active; ws.append(['只有', '标题'])
wb.save(d + '/headonly.xlsx')

wb = openpyxl.Workbook(); wb.save(d + '/empty.xlsx')

for rows in (5000, 5001):
    wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大表')
    ws.append(['序号', '文字', '数值'])
    for i in range(1, rows):
        ws.append([i, 't%d' % i, i * 0.5])
    wb.save(d + '/rows%d.xlsx' % rows)

wb = openpyxl.Workbook(); ws = wb.active; ws.title = '样式'
ws.append(['数', '文', '日', '空'])
looks = [(Font(name='Courier New', size=13, bold=True, color='FF0000FF'), PatternFill('solid', fgColor='FFFFFF00'),
          Alignment(horizontal='center', vertical='top')),
         (Font(italic=True), PatternFill('solid', fgColor='FF00B050'), Alignment(horizontal='right'))]
for r in range(2, 5002):
    ws.append([r * 0.25, 't%d' % r, datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r % 700),
               None if r % 3 else 'x'])
    if r % 4 < 2:
        for c in range(1, 4):
            cell = ws.cell(r, c)
            cell.font, cell.fill, cell.alignment = looks[r % 4]
wb.save(d + '/styled5001.xlsx')

# Row heights of their own among default rows, a hidden row and a hidden one with a height, in a sheet copied on
# the GUI thread and in one the loader worker fills.
for rows in (60, 6000):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = '行高'
    ws.append(['序号', '文字'])
    for i in range(1, rows):
        ws.append([i, 't%d' % i])
    for r, height in ((2, 45), (3, 45), (9, 8), (20, 100.5), (21, 33), (rows - 1, 60), (rows, 27.25)):
        ws.row_dimensions[r].height = height
    ws.row_dimensions[30].hidden = True
    ws.row_dimensions[31].hidden = True
    ws.row_dimensions[31].height = 40
    ws.column_dimensions['B'].width = 31.5
    wb.save(d + '/heights%d.xlsx' % rows)

open(d + '/plain.csv', 'w', encoding='utf-8').write('名称,值\n甲,1\n乙,2\n')

# A table the export writes as plain cells (more than 30,000 rows): texts of digits, 18-digit IDs, gaps, booleans,
# error values, dates; hidden rows and a hidden column.
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '长表'
ws.append(['编号', '身份证', '数', '真假', '错误', '日期'])
for i in range(1, 30003):
    ws.append(['%05d' % (i % 1000), '1101011990%08d' % i, i * 0.5 if i % 9 else None, i % 2 == 0,
               '#N/A' if i % 7 == 0 else 'ok', datetime.datetime(2024, 1, 1) + datetime.timedelta(days=i % 900)])
for r in range(8, 30004, 1000):
    ws.row_dimensions[r].hidden = True
ws.column_dimensions['C'].hidden = True
wb.save(d + '/plain30002.xlsx')
)";

// The title "单表工具" comes back in the proposed export name, as in "styled-单表工具.xlsx", so changing
// it here changes what the export test expects.
AppInfo tool()
{
    return PageTest::toolInfo(QStringLiteral("DataToolBox"), QStringLiteral("单表工具"), QStringLiteral("数据"));
}

// Ticks the sheet of that name in the sheet choice and accepts it; an empty name cancels.
void chooseSheet(const QString &name, QStringList *offered = nullptr)
{
    // Only registers the handler, so it has to be called before the load that opens the dialog.
    // The name is captured by copy because the handler runs after this function has returned; the
    // list behind "offered" is written then and must still exist.
    onNextModal([name, offered](QWidget *modal) {
        auto *table = modal->findChild<QTableWidget *>();
        QVERIFY(table);
        QStringList names;
        for (int row = 0; row < table->rowCount(); ++row)
            names.append(table->item(row, 1)->text());
        // Filled before the dialog is answered, so the caller gets the names for a cancelled
        // choice too.
        if (offered)
            *offered = names;
        if (name.isEmpty()) {
            modal->close();
            return;
        }
        // The name has to be one of those offered, since its place in the list is the row to tick.
        // Column 0 holds the check boxes, column 1 the names read above.
        table->item(names.indexOf(name), 0)->setCheckState(Qt::Checked);
        QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
    });
}

} // namespace

// init() and cleanup() give every test, and every data row of a test, a new page. The fixtures are
// built once and the output folder is shared by all tests, so files exported earlier are still
// there later.
class ExcelBaseViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Checked first, because the script writes into this folder and every test reads from it.
        QVERIFY(fixtures.isValid());
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    // The page is neither sized nor shown here. Tests that need positions or measured widths do
    // both themselves; the others ask isVisibleTo(), which works without a window.
    void init() { page = new ExcelBaseView(tool()); }
    void cleanup() { delete page; }

    void droppedSheetLoadsWithStyles();
    void exportWritesValuesFormatsSizesAndMerges();
    void sheetChoice_data();
    void sheetChoice();
    void headerOnlyEmptyAndCsv();
    void dropsThatLoadNothing();
    void sheetOf5000RowsStaysOnGuiThread();
    void largeSheetGoesThroughWorkerAndBack();
    void largeSheetKeepsEveryCellsLook();
    void largeTableExportsAsItWasRead();
    void largeExportCancels_data();
    void largeExportCancels();
    void largeTableFitsAsASmallOne();
    void rowHeightsOfTheSheet_data();
    void rowHeightsOfTheSheet();
    void menusAndClear();
    void taskWorkerCycle();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    ExcelBaseView *page = nullptr;
};

void ExcelBaseViewTest::droppedSheetLoadsWithStyles()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("styled.xlsx"))});
    GridStore *model = page->model;
    // The title row's merge C1:D1 leaves D1 empty.
    QCOMPARE(model->headList(), (QStringList{"名称", "数量", "日期", ""}));
    // Five sheet rows less the title row. From here on model row r and column c stand for sheet
    // row r + 2 and column c + 1: (0, 0) is A2, (1, 1) is B3.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->data(0, 0).toString(), QStringLiteral("a"));
    QCOMPARE(model->data(1, 1).toDouble(), 2.5);
    QCOMPARE(model->data(0, 2).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    // The looks are read through the model's roles, the way the view asks for them. A2 carries the
    // font and its colour, B2 the fill and A3 the centring.
    const QFont font = model->data(0, 0, Qt::FontRole).value<QFont>();
    QVERIFY(font.bold());
    QCOMPARE(font.pointSize(), 14);
    QCOMPARE(model->data(0, 0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(model->data(0, 1, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    QVERIFY(model->data(1, 0, Qt::TextAlignmentRole).toUInt() & Qt::AlignHCenter);

    QTableView *view = page->tableView;
    // View row 1 is sheet row 3, which the script made 30 points high; the number is taken over as
    // pixels.
    QCOMPARE(view->rowHeight(1), 30);
    SheetDoc sheet(fixture(QStringLiteral("styled.xlsx")));
    QVERIFY(sheet.openSheet(0));
    // A default row (15 points) is lower than a line of text: it is shown as high as the line needs, and so is
    // a row added later; a row taller than that keeps the sheet's height.
    QVERIFY(sheet.rowHeight(2) < 20);
    const int fit = TableFit::fittingRowHeight(view);
    QVERIFY(fit > int(std::ceil(sheet.rowHeight(2))));
    QCOMPARE(view->rowHeight(0), fit);
    // A second measure that does not rest on TableFit: the row must hold a line of Chinese text in
    // the view's font with 4 pixels to spare.
    QVERIFY(view->rowHeight(0) >= QFontMetrics(view->font()).boundingRect(QStringLiteral("王经理白板")).height() + 4);
    const int added = page->model->rowCount();
    page->model->insertRows(added, 1);
    QVERIFY(view->rowHeight(added) >= fit);
    // Takes the added row out again, so the checks below see the table as it was loaded.
    page->model->removeRows(added, 1);
    // A sheet width of 20 becomes 200 pixels, ten for each unit.
    QCOMPARE(view->columnWidth(0), 200);
    // The merge C4:D5 starts at view row 4 - 2 = 2 and column 3 - 1 = 2 and covers two rows and
    // two columns.
    QCOMPARE(view->rowSpan(2, 2), 2);
    QCOMPARE(view->columnSpan(2, 2), 2);
    QCOMPARE(view->columnSpan(0, 2), 1); // the title row's merge has no place in the view
    QVERIFY(view->isVisibleTo(page));
    QVERIFY(!page->dropLabel->isVisibleTo(page));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("加载完成"));
    QCOMPARE(page->sheetName, QStringLiteral("数据"));
    QCOMPARE(page->sheetIndex, 0);
    // This count includes the title row, unlike the model's 4 rows.
    QCOMPARE(page->sheetRowCount, 5);
    QCOMPARE(page->fileBaseName, QStringLiteral("styled"));
    // Both merges of the sheet are remembered, also the one in the title row that the view cannot
    // show.
    QCOMPARE(page->mergedRanges.size(), 2);
    QVERIFY(messages(script).isEmpty());
}

void ExcelBaseViewTest::exportWritesValuesFormatsSizesAndMerges()
{
    page->loadFile(fixture(QStringLiteral("styled.xlsx")));
    // Sets sheet row 2 to the same 30 pixels as row 3, so the height expected in the file does not
    // depend on the font of the machine.
    page->tableView->setRowHeight(0, 30);
    const QString path = output.filePath(QStringLiteral("styled-out.xlsx"));
    PageTest::makeFile(path, "an older file of that name"); // goes to the trash, the export takes its place
    Prompt::Script script;
    script.answerPath(path);
    page->pushButtonExport->click();

    // The dialog opens on the desktop with a name made of the loaded file's base name and the
    // tool's title.
    QCOMPARE(script.requests().first().directory, desktopPath + QStringLiteral("/styled-单表工具.xlsx"));
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|导出成功：") + QDir::toNativeSeparators(path)});
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active\n"
                                  "print(wb.sheetnames)\n"
                                  "for row in ws.iter_rows():\n"
                                  "    print('|'.join('' if c.value is None else str(c.value) for c in row))\n"
                                  "print(ws['A1'].font.b, ws['A1'].font.sz)\n"
                                  "a2 = ws['A2']\n"
                                  "print(a2.font.b, a2.font.sz, a2.font.color.rgb, ws['B2'].fill.fgColor.rgb)\n"
                                  "print(ws['A3'].alignment.horizontal, ws['C2'].number_format, ws['C3'].number_format)\n"
                                  "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
                                  "print(ws.row_dimensions[2].height, ws.row_dimensions[3].height,"
                                  " ws.column_dimensions['A'].width)\n"),
                   {path});
    // The script prints eleven lines: the sheet names, five rows, two lines of fonts and fill,
    // then alignment with number formats, merges, and sizes. Both 30 pixel rows come out as 22,
    // eight less, and the 200 pixel column as 20 again. The title's merge C1:D1 is not written, so
    // C4:D5 stands alone.
    QCOMPARE(result.output.split(QLatin1Char('\n')).mid(0, 11),
             (QStringList{QStringLiteral("['数据']"), QStringLiteral("名称|数量|日期|"),
                          QStringLiteral("a|1|2024-05-01 00:00:00|x"), QStringLiteral("b|2.5|2024-05-02 09:30:00|y"),
                          QStringLiteral("c|3||"), QStringLiteral("d|4||"),
                          QStringLiteral("True 11.0"),
                          QStringLiteral("True 14.0 FFFF0000 FFFFFF00"),
                          QStringLiteral("center yyyy-mm-dd h:mm:ss yyyy-mm-dd h:mm:ss"), QStringLiteral("['C4:D5']"),
                          QStringLiteral("22.0 22.0 20.0")}));
}

// An empty "offered" list stands for a load that asks nothing. "sheetIndex" counts from 0 over all
// sheets of the workbook, not over those offered, and "firstCell" shows which table the page holds
// afterwards.
void ExcelBaseViewTest::sheetChoice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("sheetIndex");
    QTest::addColumn<QString>("firstCell");

    // The sheet without rows is in the list too, and "二" is the third sheet, hence index 2.
    QTest::newRow("two with data: every sheet is offered")
        << "multi.xlsx" << "二" << QStringList{"空", "一", "二"} << 2 << "二";
    // "二" is second in the list but still has index 2: the chart sheet keeps its place 1 in the
    // workbook.
    QTest::newRow("a chart sheet is not offered")
        << "chart.xlsx" << "二" << QStringList{"一", "二"} << 2 << "二";
    // Cancelling changes nothing: the index stays at -1 and the row put in before the load is
    // still there.
    QTest::newRow("choice cancelled") << "multi.xlsx" << "" << QStringList{"空", "一", "二"} << -1 << "old";
    // e1 and e2 are empty, which leaves one sheet to load, so the page takes index 2 by itself.
    QTest::newRow("only the third has data: no question") << "third.xlsx" << "" << QStringList() << 2 << "3";
}

void ExcelBaseViewTest::sheetChoice()
{
    QFETCH(QString, file);
    QFETCH(QString, choice);
    QFETCH(QStringList, offered);
    QFETCH(int, sheetIndex);
    QFETCH(QString, firstCell);

    // A row put in beforehand tells a load that replaced the table from one that left it alone.
    TablePageTest::fillModel(page->model, {QStringLiteral("h")}, {{QStringLiteral("old")}});
    QStringList shown;
    // The handler is set up only where a dialog is expected. Without one "shown" stays empty and
    // matches the empty "offered" of that row.
    if (!offered.isEmpty())
        chooseSheet(choice, &shown);
    page->loadFile(fixture(file));
    QCOMPARE(shown, offered);
    QCOMPARE(page->sheetIndex, sheetIndex);
    QCOMPARE(page->model->data(0, 0).toString(), firstCell);
}

void ExcelBaseViewTest::headerOnlyEmptyAndCsv()
{
    Prompt::Script script;
    page->loadFile(fixture(QStringLiteral("headonly.xlsx")));
    // A sheet with titles alone is a table without rows, not an empty one: the titles are taken
    // over, the view is shown and no message appears.
    QCOMPARE(page->model->rowCount(), 0);
    QCOMPARE(page->model->headList(), (QStringList{"只有", "标题"}));
    QVERIFY(page->tableView->isVisibleTo(page));

    page->loadFile(fixture(QStringLiteral("empty.xlsx")));
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|empty.xlsx表格为空")});
    QCOMPARE(page->model->headList(), (QStringList{"只有", "标题"})); // the table shown before stays

    // The table takes one file: with more dropped, the box names the one shown.
    PageTest::drop(page, {fixture(QStringLiteral("plain.csv")), fixture(QStringLiteral("headonly.xlsx"))});
    QCOMPARE(messages(script).last(), QStringLiteral("提示|只处理第一个文件：plain.csv"));
    QCOMPARE(page->model->headList(), (QStringList{"名称", "值"}));
    QCOMPARE(TablePageTest::columnTexts(page->model, 0), (QStringList{"甲", "乙"}));
    // A csv file has no sheets, so its base name stands in as the sheet name.
    QCOMPARE(page->sheetName, QStringLiteral("plain"));

    // What a drop loads, the import dialog offers: csv files included.
    script.clearRequests();
    // No path is scripted, so the dialog ends without a file; what matters is the request it
    // leaves behind.
    page->slotOnPushButtonImportClicked();
    QCOMPARE(script.requests().size(), 1);
    QCOMPARE(script.requests().first().filter, QStringLiteral("表格文件(*.xlsx *.xls *.csv)"));
}

void ExcelBaseViewTest::dropsThatLoadNothing()
{
    QTemporaryDir folder;
    const QString noSuffix = PageTest::makeFile(folder.filePath(QStringLiteral("data")));
    const QString dangling = folder.filePath(QStringLiteral("link.xlsx"));
    // The target was never created, so the link exists but leads nowhere.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone.xlsx")), dangling));
    Prompt::Script script;
    PageTest::drop(page, {noSuffix});
    PageTest::drop(page, {folder.filePath(QStringLiteral("missing.xlsx"))});
    // A good workbook follows the dangling link and is still not loaded: the first file decides
    // about the whole drop.
    PageTest::drop(page, {dangling, fixture(QStringLiteral("styled.xlsx"))});
    // Three drops, one message. The file without a suffix and the path that does not exist are
    // passed over silently; only the dangling link is reported.
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|快捷方式(%1)指向的文件不存在").arg(dangling)});
    QCOMPARE(page->model->rowCount(), 0);
    QVERIFY(page->filePath.isEmpty());
}

void ExcelBaseViewTest::sheetOf5000RowsStaysOnGuiThread()
{
    // Counts the worker's progress signals. None may come, which shows that the sheet was copied
    // without the worker.
    QSignalSpy progress(page->worker, &Worker::workerComplete);
    page->loadFile(fixture(QStringLiteral("rows5000.xlsx")));
    // Asked right after the load, without waiting: at 5000 sheet rows, titles included, the table
    // is already complete. One row more goes to the worker, as the next test shows.
    QVERIFY(!page->isTransferring());
    QCOMPARE(page->model->rowCount(), 4999);
    QCOMPARE(page->model->data(4998, 1).toString(), QStringLiteral("t4999"));
    QVERIFY(page->tableView->isVisibleTo(page));
    QCOMPARE(progress.count(), 0);
}

void ExcelBaseViewTest::largeSheetGoesThroughWorkerAndBack()
{
    // Both spies have to be in place before the load, since the worker may report from its own
    // thread at any moment after it.
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    QSignalSpy progress(page->worker, &Worker::workerComplete);
    page->loadFile(fixture(QStringLiteral("rows5001.xlsx")));
    // loadFile() returns while the worker still fills the table, so the next checks see the page
    // in its waiting state: bar shown, import locked, table hidden.
    QVERIFY(page->isTransferring());
    QVERIFY(page->progressBar->isVisibleTo(page));
    QVERIFY(!page->pushButtonImport->isEnabled());
    QVERIFY(!page->tableView->isVisibleTo(page));
    // Clearing and the menus are refused while the worker holds the table.
    page->slotOnPushButtonClearClicked();
    // The worker's signal comes first, then the page's state is awaited; reading the model is in
    // order only when the page has it back.
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    QCOMPARE(page->model->rowCount(), 5000);
    QCOMPARE(page->model->headList(), (QStringList{"序号", "文字", "数值"}));
    QCOMPARE(page->model->data(4999, 1).toString(), QStringLiteral("t5000"));
    // The last row has number 5000, and the third column holds half of that.
    QCOMPARE(page->model->data(4999, 2).toDouble(), 2500.0);
    QVERIFY(page->tableView->isVisibleTo(page));
    QVERIFY(!page->progressBar->isVisibleTo(page));
    QVERIFY(page->pushButtonImport->isEnabled());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("加载完成"));
    // At least one step is reported on the way, and the last one is the full 100.
    QVERIFY(progress.count() >= 2);
    QCOMPARE(progress.last().first().toInt(), 100);
    // Sizes came over from the sheet too (the view is the GUI thread's, so the worker posts them there).
    SheetDoc sheet(fixture(QStringLiteral("rows5001.xlsx")));
    QVERIFY(sheet.openSheet(0));
    // View row 4998 is sheet row 5000: one for the title row and one because the sheet counts from
    // 1. The expected height is the sheet's, rounded up, or that of a line of text if that is
    // more.
    QCOMPARE(page->tableView->rowHeight(4998),
             qMax(int(std::ceil(sheet.rowHeight(5000))), TableFit::fittingRowHeight(page->tableView)));
    QCOMPARE(page->tableView->columnWidth(2), int(std::ceil(sheet.columnWidth(3) * 10)));

    // One row more than the GUI thread writes itself; the view's sizes and spans go along.
    page->model->appendRow({5001, QStringLiteral("t5001"), 2500.5});
    page->tableView->setRowHeight(0, 40);
    page->tableView->setColumnWidth(1, 125);
    // A span set in the view at row 1, column 0 over two rows and columns has to reach the file as
    // A3:B4.
    page->tableView->setSpan(1, 0, 2, 2);
    const QString path = output.filePath(QStringLiteral("large.xlsx"));
    Prompt::Script script;
    script.answerPath(path);
    QSignalSpy exported(page->worker, &WorkerView::exportFinished);
    page->pushButtonExport->click();
    QVERIFY(page->isTransferring());
    // The signal and the success message need not come together, so the message is awaited as well
    // instead of being checked once.
    QTRY_VERIFY_WITH_TIMEOUT(exported.count() > 0, 60000);
    QTRY_COMPARE(messages(script), QStringList{QStringLiteral("提示|导出成功：") + QDir::toNativeSeparators(path)});
    QVERIFY(!page->isTransferring());
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "rows = list(ws.iter_rows(values_only=True))\n"
                                  "print(ws.title, len(rows), rows[0], rows[1], rows[-1])\n"
                                  "print(ws.row_dimensions[2].height, ws.column_dimensions['B'].width,"
                                  " [str(r) for r in ws.merged_cells.ranges], ws['C5000'].border.left.style)\n"),
                   {path});
    // 5002 rows are the titles, the 5000 loaded ones and the one appended. The 40 pixel row is
    // written as 32, again eight less, and the 125 pixel column as 13, which is 12.5 rounded up.
    // The thin border shows that cells far down are framed too.
    QCOMPARE(result.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("大表 5002 ('序号', '文字', '数值') (1, 't1', 0.5) (5001, 't5001', 2500.5)"),
                          QStringLiteral("32.0 13.0 ['A3:B4'] thin")}));
}

// A table of more than 30,000 rows goes out as plain cells, written straight into the sheet's saved form: every
// value and its kind as the workbook read held them, the number formats, the hidden rows and the hidden column.
void ExcelBaseViewTest::largeTableExportsAsItWasRead()
{
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    page->loadFile(fixture(QStringLiteral("plain30002.xlsx")));
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    QCOMPARE(page->model->rowCount(), 30002);
    // A flat copy, row after row, so cell (r, c) stands at r times the column count plus c. It is
    // needed because loading the export later replaces the model's contents.
    QVector<QVariant> loaded;
    for (int r = 0; r < page->model->rowCount(); ++r)
        for (int c = 0; c < page->model->columnCount(); ++c)
            loaded.append(page->model->data(r, c));
    const QString path = output.filePath(QStringLiteral("plain-out.xlsx"));
    QSignalSpy exported(page->worker, &WorkerView::exportFinished);
    exportThrough(page->pushButtonExport, exported, path);
    TABULON_VERIFY_LINT(path);
    // Compares every cell of the source and the export by value and by data type, so "00001"
    // written as a number would be noticed even where the digits agree. The hidden rows of both
    // sheets are compared as lists.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "a = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "b = openpyxl.load_workbook(sys.argv[2]).active\n"
                                  "def cells(ws):\n"
                                  "    return [[(c.value, c.data_type) for c in row] for row in ws.iter_rows()]\n"
                                  "ca, cb = cells(a), cells(b)\n"
                                  "assert len(ca) == len(cb), (len(ca), len(cb))\n"
                                  "bad = [i for i in range(len(ca)) if ca[i] != cb[i]]\n"
                                  "assert not bad, (bad[:3], ca[bad[0]], cb[bad[0]])\n"
                                  "hidden = lambda ws: sorted(r for r, d in ws.row_dimensions.items() if d.hidden)\n"
                                  "assert hidden(a) == hidden(b), hidden(b)[:5]\n"
                                  "print(len(cb), cb[1][:2], cb[7][4], cb[9][2], b['F2'].number_format,\n"
                                  "      hidden(b)[:2], [k for k, d in sorted(b.column_dimensions.items()) if d.hidden])\n"),
                   {fixture(QStringLiteral("plain30002.xlsx")), path});
    // Sheet row n + 1 holds number n. Row 8 is number 7 and carries the error value, row 10 is
    // number 9 and has a gap in the third column. 30003 rows are the titles and 30002 data rows,
    // and the hidden rows start with 8 and 1008.
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("30003 [('00001', 's'), ('110101199000000001', 's')] ('#N/A', 'e') (None, 'n') "
                            "yyyy-mm-dd h:mm:ss [8, 1008] ['C']"));

    // The page reads its own export back (its texts stand in the cells): every value as first loaded.
    page->loadFile(path);
    // The same spy has counted the first import already, so the second one is there when the count
    // passes 1.
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 1, 60000);
    QTRY_VERIFY(!page->isTransferring());
    QCOMPARE(page->model->rowCount(), 30002);
    // Runs along the flat copy in the order it was filled. The check after the loops makes sure
    // that the read back table has as many cells as the first.
    int at = 0;
    for (int r = 0; r < page->model->rowCount(); ++r)
        for (int c = 0; c < page->model->columnCount(); ++c, ++at)
            if (page->model->data(r, c) != loaded.value(at))
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 reads back otherwise").arg(r).arg(c)));
    QCOMPARE(at, loaded.size());
    // The leading zeros survive only if the cell is still a text; as a number it would read 1.
    QCOMPARE(page->model->data(0, 0), QVariant(QStringLiteral("00001")));
}

// The worker fills the model with what SheetDoc reads of every cell: value, fill, text colour, alignment and font.
// A table loaded without the sheet's sizes (more than 30,000 rows) is laid out as a small one: rows a line of text
// high, columns as wide as their titles and first texts within the pane (18-digit IDs whole, short codes narrow).
// A large export runs on the loader's thread: the window keeps repainting, the export button reads "取消" and ends
// it within a second; nothing is saved then: a file already at the target stays byte for byte, none is made where
// none was, and the table and the page are as before.
void ExcelBaseViewTest::largeExportCancels_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("a file at the target") << true;
    QTest::newRow("no file there") << false;
}

void ExcelBaseViewTest::largeExportCancels()
{
    QFETCH(bool, existing);
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    page->loadFile(fixture(QStringLiteral("rows5001.xlsx")));
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    // The workbook brings 5000 rows. These continue its pattern up to 6000, number, text and half
    // the number, so the last row can be foretold at the end.
    for (int r = 5001; r <= 6000; ++r)
        page->model->appendRow({r, QStringLiteral("t%1").arg(r), r / 2.0});
    QCOMPARE(page->model->rowCount(), 6000);
    // The folder outlives the data row and the last step of the test saves a file under this path.
    // Separate names keep the file of one run from standing where the other expects none.
    const QString path = output.filePath(existing ? QStringLiteral("kept.xlsx") : QStringLiteral("never.xlsx"));
    const QByteArray before = "an earlier export the user keeps";
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }
    // The list of names is compared after the cancel, which would also show a partial file left
    // beside the target.
    const QStringList filesBefore = QDir(output.path()).entryList(QDir::Files);
    QSignalSpy exported(page->worker, &WorkerView::exportFinished);
    QSignalSpy failed(page->worker, &Worker::workerOnError);
    {
        Prompt::Script script;
        script.answerPath(path);
        // Gets three things: how to start the export, how to tell that it still runs, and the
        // button that has become the cancel button meanwhile.
        TableRunTest::keepsWindowAliveAndCancels([this] { page->pushButtonExport->click(); },
                                                 [this] { return page->isTransferring(); }, page->pushButtonExport);
        // A failed check inside the helper returns from the helper only, so the test has to look
        // for it and stop by itself.
        if (QTest::currentTestFailed())
            return;
        // Leaves time for a late message or signal to arrive before the next lines state that
        // there was none.
        QTest::qWait(200);
        QVERIFY(messages(script).isEmpty());
    }
    // A cancelled export counts neither as finished nor as failed: both signals stay silent and
    // the status text alone tells of it.
    QCOMPARE(exported.count(), 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("任务已取消"));
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
    QVERIFY(page->pushButtonExport->isEnabled());
    QVERIFY(page->pushButtonImport->isEnabled());
    QVERIFY(!page->progressBar->isVisibleTo(page));
    QCOMPARE(QDir(output.path()).entryList(QDir::Files), filesBefore);
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // The table was with the worker during the export and has to come back whole, with all its
    // rows.
    QCOMPARE(page->model->rowCount(), 6000);
    QCOMPARE(page->model->data(5999, 1).toString(), QStringLiteral("t6000"));

    // The next export goes through whole.
    exportThrough(page->pushButtonExport, exported, path);
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "rows = list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True))\n"
                                  "print(len(rows), rows[-1])\n"),
                   {path});
    // 6001 rows are the titles and 6000 data rows. Half of 6000 is a whole number, which openpyxl
    // reads back as 3000 without decimals.
    QCOMPARE(result.output.trimmed(), QStringLiteral("6001 (6000, 't6000', 3000)"));
}

void ExcelBaseViewTest::largeTableFitsAsASmallOne()
{
    // The look goes on before the page is shown and the file loaded, because widths and heights
    // are measured with its font.
    wearProgramLook(page);
    page->resize(1000, 600);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    page->loadFile(fixture(QStringLiteral("plain30002.xlsx")));
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    // Lets events that are still queued after the transfer be handled before anything is measured.
    QTest::qWait(50);
    QTableView *view = page->tableView;
    const int fit = TableFit::fittingRowHeight(view);
    // Samples from the top, the middle and the end; 30001 is the last of 30002 rows.
    for (const int row : {0, 1, 15000, 30001})
        QCOMPARE(view->rowHeight(row), fit);
    QStyleOptionViewItem option;
    option.initFrom(view);
    // A column need not grow beyond 400 pixels, scaled to the screen, however long its texts are.
    const int cap = qRound(400 * dpiScale());
    for (int column = 0; column < page->model->columnCount(); ++column) {
        // The sheet's hidden column has no width in the view and would fail the comparison below.
        if (view->isColumnHidden(column))
            continue;
        // The width wanted is the largest of the title's hint and the hints of the first 50 cells.
        // The column must reach it or the cap: at a scale of 1, a need of 500 asks for 400 only, a
        // need of 120 for the full 120.
        int needed = view->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < 50; ++row) {
            const QModelIndex index = page->model->index(row, column);
            needed = qMax(needed, view->itemDelegate(index)->sizeHint(option, index).width());
        }
        QVERIFY2(view->columnWidth(column) >= qMin(needed, cap),
                 qPrintable(QStringLiteral("column %1: %2 < %3").arg(column).arg(view->columnWidth(column)).arg(needed)));
    }
    // The ID column is wider than the one of five-digit codes.
    QVERIFY2(view->columnWidth(1) > view->columnWidth(0),
             qPrintable(QStringLiteral("%1 <= %2").arg(view->columnWidth(1)).arg(view->columnWidth(0))));
}

void ExcelBaseViewTest::largeSheetKeepsEveryCellsLook()
{
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    page->loadFile(fixture(QStringLiteral("styled5001.xlsx")));
    QVERIFY(page->isTransferring());
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    // Opens the same workbook a second time and reads it here on the test's thread, as the measure
    // for what the worker put into the model.
    SheetDoc sheet(fixture(QStringLiteral("styled5001.xlsx")));
    QVERIFY(sheet.openSheet(0));
    QCOMPARE(page->model->rowCount(), sheet.m_rows - 1);
    QCOMPARE(page->model->columnCount(), sheet.m_cols);
    // The first difference ends both loops and is reported once, instead of a check for each of
    // the 20,000 cells.
    QString fault;
    for (int r = 0; r < page->model->rowCount() && fault.isEmpty(); ++r) {
        for (int c = 0; c < page->model->columnCount() && fault.isEmpty(); ++c) {
            const GridCell *cell = page->model->item(r, c);
            // Sheet rows and columns count from 1 and the titles take the first row, hence r + 2
            // and c + 1.
            const QFont font = sheet.read(r + 2, c + 1, Qt::FontRole).value<QFont>();
            if (cell->value != sheet.read(r + 2, c + 1, Qt::DisplayRole)
                || SheetDoc::colorOf(cell->background()) != sheet.read(r + 2, c + 1, Qt::BackgroundRole).value<QColor>()
                || cell->foreground().color() != sheet.read(r + 2, c + 1, Qt::ForegroundRole).value<QColor>()
                || uint(cell->alignment()) != sheet.read(r + 2, c + 1, Qt::TextAlignmentRole).toUInt()
                || cell->font() != font || cell->font().toString() != font.toString())
                fault = QStringLiteral("cell %1,%2 differs from the sheet").arg(r).arg(c);
        }
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The looks really differ from cell to cell.
    QVERIFY(!page->model->item(0, 0)->font().bold());
    // Model row 2 is sheet row 4, which leaves 0 when divided by 4 and got the bold look. Row 3 is
    // sheet row 5, leaves 1 and is italic; row 0 is sheet row 2, leaves 2 and was left plain.
    QVERIFY(page->model->item(2, 0)->font().bold());
    QVERIFY(page->model->item(3, 0)->font().italic());
}

void ExcelBaseViewTest::rowHeightsOfTheSheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("copied on the GUI thread") << QStringLiteral("heights60.xlsx") << false;
    // 6000 sheet rows are more than the 5000 copied on the GUI thread, so this file takes the
    // other path with the same special rows.
    QTest::newRow("filled by the loader") << QStringLiteral("heights6000.xlsx") << true;
}

// Every row of the view is as high as its sheet row (no lower than a line of text), the rows of a height of their
// own among many default ones included, and rows added afterwards take the view's default height.
void ExcelBaseViewTest::rowHeightsOfTheSheet()
{
    QFETCH(QString, name);
    QFETCH(bool, onWorker);
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    page->loadFile(fixture(name));
    // Has to be asked right after the load, before the worker can be done; it proves that the data
    // row tests the path it names.
    QCOMPARE(page->isTransferring(), onWorker);
    // Only the loader's path has a worker to wait for.
    if (onWorker)
        QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    // Handles what is still queued for the view, so the heights are read in their final state.
    QCoreApplication::processEvents();

    SheetDoc sheet(fixture(name));
    QVERIFY(sheet.openSheet(0));
    QTableView *view = page->tableView;
    const int fit = TableFit::fittingRowHeight(view);
    const int rows = page->model->rowCount();
    QCOMPARE(rows, sheet.m_rows - 1);
    QString fault;
    for (int r = 0; r < rows && fault.isEmpty(); ++r) {
        // View row r is sheet row r + 2. Fractions are rounded up and a line of text is the least:
        // 100.5 gives 101, while 8 gives the fitting height.
        const int expected = qMax(int(std::ceil(sheet.rowHeight(r + 2))), fit);
        if (view->rowHeight(r) != expected || view->isRowHidden(r))
            fault = QStringLiteral("row %1: %2 high, the sheet's %3").arg(r).arg(view->rowHeight(r)).arg(expected);
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The heights really vary, the last rows' too; a sheet row hidden with a height shows at that height.
    QCOMPARE(view->rowHeight(0), 45);
    // Sheet row 20 with 100.5 points, rounded up.
    QCOMPARE(view->rowHeight(18), 101);
    // Sheet row 31, hidden in the sheet with a height of 40. The loop above has also checked that
    // no row is hidden in the view.
    QCOMPARE(view->rowHeight(29), 40);
    // The model has one row less than the sheet, so this is the sheet's last row but one, given
    // 60, and the next line is the last, where 27.25 becomes 28.
    QCOMPARE(view->rowHeight(rows - 2), 60);
    QCOMPARE(view->rowHeight(rows - 1), 28);
    // Sheet row 9 asks for 8 points, less than a line of text needs.
    QCOMPARE(view->rowHeight(7), fit);
    QCOMPARE(view->columnWidth(1), 315);
    // Each row starts where the one above ends.
    QCOMPARE(view->rowViewportPosition(rows - 1) - view->rowViewportPosition(0),
             view->verticalHeader()->length() - view->rowHeight(rows - 1));
    // Read before the row is added, so the new row is compared with the default that was in force
    // after the load.
    const int defaultHeight = view->verticalHeader()->defaultSectionSize();
    page->model->insertRows(rows, 1);
    QCOMPARE(view->rowHeight(rows), defaultHeight);
}

void ExcelBaseViewTest::menusAndClear()
{
    page->loadFile(fixture(QStringLiteral("styled.xlsx")));
    QHeaderView *header = page->tableView->horizontalHeader();
    // The menus are asked for by position, so the view must be laid out on the screen before
    // sections and cells have usable places.
    page->resize(960, 600);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));

    // Five pixels inside the header section of column 1, the column of quantities.
    page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(1) + 5, 5));
    QMenu *menu = openMenu(header);
    QVERIFY(menu);
    QCOMPARE(menuTexts(menu), (QStringList{"标记指定行", "清除颜色", "导出指定行", "删除指定行", "-", "删除重复行",
                                           "删除字符", "删除该列", "删除空行", "删除空列"}));
    menu->close();
    // The commands act on the clicked column.
    Prompt::Script script;
    // Scripts the limit 2 for the question the command will ask, which has to be done before the
    // command is triggered.
    answerInput(script, QStringLiteral("2"));
    page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(1) + 5, 5));
    findAction(openMenu(header), QStringLiteral("删除指定行"), QStringLiteral("本列数值大于"))->trigger();
    // The quantities are 1, 2.5, 3 and 4. Three of them are greater than 2 and their rows go, so
    // the row of "a" is left.
    QCOMPARE(TablePageTest::columnTexts(page->model, 0), (QStringList{"a"}));
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|总行数4行\n删除3行\n剩余1行")});
    // Lets the menus used so far finish their pending events before the header's menus are
    // counted.
    QApplication::processEvents();

    // Beyond the last column: no menu.
    const int menusBefore = header->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size();
    // 50 pixels to the right of the last section there is no column to act on, so the number of
    // menus must not change.
    page->slotOnHeadViewMenu(QPoint(header->length() + 50, 5));
    QCOMPARE(header->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size(), menusBefore);

    // The one row left is that of "a", and its fourth column holds "x", the text expected on the
    // clipboard.
    const QRect cell = page->tableView->visualRect(page->model->index(0, 3));
    page->slotOnTableViewMenu(cell.center());
    // The menu of the table cells is found under the header too, like the header's own.
    QMenu *copyMenu = openMenu(header);
    QCOMPARE(menuTexts(copyMenu), QStringList{"复制"});
    copyMenu->actions().first()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x"));

    Prompt::Script clearScript;
    clearScript.answerButton(QMessageBox::Yes);
    page->pushButtonClear->click();
    QCOMPARE(PageTest::promptTexts(clearScript), QStringList{QStringLiteral("提示|清空后，已加载的表格将从本页移除，确定清空吗？")});
    QCOMPARE(page->model->rowCount(), 0);
    QVERIFY(page->mergedRanges.isEmpty());
    // The page is really on the screen in this test, so isVisible() can be used here instead of
    // isVisibleTo().
    QVERIFY(page->dropLabel->isVisible());
    QVERIFY(!page->tableView->isVisible());
    QCOMPARE(page->fileBaseName, QStringLiteral("styled")); // the next export offers the same name
    QCOMPARE(page->sheetName, QStringLiteral("数据"));
    script.clearRequests();
    page->pushButtonExport->click(); // nothing to export: no dialog
    QVERIFY(script.requests().isEmpty());
}

void ExcelBaseViewTest::taskWorkerCycle()
{
    Prompt::Script script;
    // The scripted worker holds its task until "released" is set, which gives the test time to
    // look at the page in its running state. The second argument chooses the outcome: false ends
    // well, true ends in an error.
    PageTest::ScriptedWorker *worker = PageTest::startScriptedTask(page, false);
    // A QPointer turns null when its object is deleted, so it can be asked about the worker after
    // the raw pointer has become invalid.
    const QPointer<QObject> finished(worker);
    QVERIFY(page->isRunning);
    QVERIFY(page->progressBar->isVisibleTo(page));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("正在获取"));
    worker->released = true;
    QTRY_VERIFY(!page->isRunning);
    // The end state stays until the next task: a full bar and the end of the task as status.
    QVERIFY(page->progressBar->isVisibleTo(page));
    QCOMPARE(page->progressBar->value(), 100);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));
    // The worker's own closing text is not shown; its warnings are, the page having no log.
    QCOMPARE(messages(script), QStringList{QStringLiteral("提示|完成\n第2行为空")});

    // The ended task's worker is gone with its thread, with all it held.
    QTRY_VERIFY(finished.isNull());

    // The second task starts on the same page, which shows that the first one left it ready for
    // another.
    worker = PageTest::startScriptedTask(page, true);
    const QPointer<QObject> failed(worker);
    worker->released = true;
    QTRY_VERIFY(!page->isRunning);
    // A failed worker has to be deleted just like one that ended well.
    QTRY_VERIFY(failed.isNull());
    QCOMPARE(script.requests().last().kind, Prompt::Kind::Warning);
    QCOMPARE(messages(script).last(), QStringLiteral("提示|出错了"));
    // A failed task shows its error as status.
    QCOMPARE(page->labelMessage->text(), QStringLiteral("出错了"));

    // Closing while a tool's collection runs from the import button cancels it first.
    QSignalSpy cancels(page, &ExcelBase::signalToQuitWorker);
    QCloseEvent idle;
    // With no task running the close event must not send a cancel; this is the counterpart to the
    // second event below.
    QApplication::sendEvent(page, &idle);
    QCOMPARE(cancels.count(), 0);
    // The button's text is all that changes between the two close events, so it is the text by
    // which the page tells that a collection is running.
    page->pushButtonImport->setText(QStringLiteral("取消"));
    QCloseEvent running;
    QApplication::sendEvent(page, &running);
    QCOMPARE(cancels.count(), 1);
}

// Supplies main() with an application object. The generated meta-object code is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ExcelBaseViewTest)
#include "tst_excelbaseview.moc"
