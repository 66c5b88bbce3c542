// The alternate-row colouring page as a user drives it, offscreen: a workbook dropped, a sheet picked, options
// changed and the preview's colours read; "导出" run in normal mode and in call mode (both suites' call forms),
// with and without "覆盖原文件"; the coloured files read back by openpyxl and checked by the xlsx lint tool.
#include "tools/format/DiffColor.h"

#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"
#include "passwordfixtures.h"
#include "tools/format/WorkerDiffColorCom.h"
#include "tests/support/chartsheetbook.h"
#include "workers/FileAccess.h"
#include "tests/support/stagedreplace.h"
#include "workers/WorkerCom.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <SheetDoc.h>
#include <officetestseam.h>

#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using TablePageTest::messages;
using TablePageTest::onNextModal;

namespace {

const char *fixtureScript = R"(
import sys, openpyxl, xlwt, PIL.Image
from openpyxl.styles import Font
d = sys.argv[1]
book = xlwt.Workbook(); s = book.add_sheet('图'); s.write(0, 0, 'h'); s.write(1, 0, 2)
PIL.Image.new('RGB', (4, 4), (255, 0, 0)).save(d + '/picture.bmp'); s.insert_bitmap(d + '/picture.bmp', 3, 3)
book.save(d + '/pictured.xls')
book = xlwt.Workbook(); s = book.add_sheet('旧')
for r, row in enumerate([['标题', '数量'], ['a', 1], ['b', 2], ['c', 3]]):
    for c, v in enumerate(row):
        s.write(r, c, v)
book.save(d + '/old.xls')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
for r in range(1, 1001):
    ws.append(['r%d' % r, r, r * 2])
wb.save(d + '/long.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '宽'
ws.append(['c%d' % c for c in range(1, 31)])
wb.save(d + '/wide.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
rows = [['标题', '数量', '组'], ['a', 1, 'x'], ['b', 2, 'y'], ['c', 3, None], ['d', 4, 'z'], ['e', 5, 'w']]
for row in rows:
    ws.append(row)
ws.merge_cells('C3:C4')
ws['A2'].font = Font(name='Arial', size=14, bold=True)
ws['D2'] = '=B2*2'
ws['D3'] = '=B3*2'
ws['D4'] = '=B4*2'
ws['B6'].number_format = '0.00'
wb.save(d + '/groups.xlsx')
wb = openpyxl.Workbook(); wb.active.title = '空1'; wb.create_sheet('空2'); s = wb.create_sheet('第三')
s.append(['h']); s.append(['v'])
wb.save(d + '/third.xlsx')
wb = openpyxl.Workbook(); wb.active.title = 'Sheet1'; wb.create_sheet('Sheet2')
wb.save(d + '/norows.xlsx')
wb = openpyxl.Workbook(); a = wb.active; a.title = 'Sheet1'; a.append(['x']); b = wb.create_sheet('Sheet2')
c = wb.create_sheet('Sheet3'); c.append(['y'])
wb.save(d + '/a.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
for r in range(40000):
    ws.append(['t%d' % r, r, r, r, r])
wb.save(d + '/large.xlsx')
)";

// openpyxl's view of a coloured sheet: per row, the first cell's fill and font colour, then the cells' values.
const char *readScript = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    c = row[0]
    border = c.border.left.style
    print(c.fill.fill_type, c.fill.fgColor.rgb, c.font.color.rgb if c.font.color else None, border,
          '|'.join('' if x.value is None else str(x.value) for x in row))
)";

QColor backOf(const GridStore *model, int row, int column = 0)
{
    return model->data(row, column, Qt::BackgroundRole).value<QBrush>().color();
}

QColor fontOf(const GridStore *model, int row, int column = 0)
{
    return model->data(row, column, Qt::ForegroundRole).value<QBrush>().color();
}

const QColor OliveHead(112, 173, 71);
const QColor OliveBand(226, 239, 218);
const QColor White(255, 255, 255);

} // namespace

class DiffColorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        page = new DiffColor(appInfoList.at(60));
    }
    void cleanup()
    {
        delete page;
        Office::TestSeam::reset();
        FileAccess::setOverrides({});
    }

    void pageAsBuilt();
    void colourButtonsShowWhole();
    void previewRowsAndColours();
    void groupMode();
    void loads();
    void rowGroups_data();
    void rowGroups();
    void exportNormalMode();
    void exportCallMode_data();
    void exportCallMode();
    void exportChecks();
    void closingDuringATaskStopsIt();
    void refusedSaveStops_data() { exportCallMode_data(); }
    void refusedSaveStops();
    void encryptedInputNamed_data() { exportCallMode_data(); }
    void encryptedInputNamed();
    void xlsStaysXlsInCallMode_data() { exportCallMode_data(); }
    void xlsStaysXlsInCallMode();
    void failedSaveLeavesNothing_data() { exportCallMode_data(); }
    void failedSaveLeavesNothing();
    void xlsChartsNamedInNormalMode();
    void oldFileStaysUntilSaved_data();
    void oldFileStaysUntilSaved();
    void reportKeepsItsObjects_data();
    void reportKeepsItsObjects();
    void chartSheetsAreNotOffered_data();
    void chartSheetsAreNotOffered();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // Copies a fixture to the output folder, so a task may change it.
    QString workCopy(const QString &name)
    {
        const QString path = output.filePath(name);
        QFile::remove(path);
        QFile::copy(fixture(name), path);
        return path;
    }
    // Runs an export that asks for `target` (none with "覆盖原文件") and waits for its end.
    void runExport(Prompt::Script &script, const QString &target)
    {
        if (!target.isEmpty())
            script.answerPath(target);
        page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning, 60000);
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    DiffColor *page = nullptr;
};

void DiffColorTest::pageAsBuilt()
{
    QCOMPARE(page->size(), QSize(600, 600));
    // The status tells what to do from the first moment.
    QVERIFY(!page->labelMessage->isHidden());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("请拖入文件"));
    QVERIFY(page->progressBar->isHidden());
    QVERIFY(page->pushButtonClear->isHidden());
    QVERIFY(!page->checkBoxCover->isHidden());
    QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
    QCOMPARE(page->dropLabel->text(), QStringLiteral("将表格文件拖入窗口预览效果"));
    QCOMPARE(page->aboutList.at(0).title, QStringLiteral("选项说明"));
    QCOMPARE(page->aboutList.at(1).title, QStringLiteral("普通模式和调用模式有何区别？"));
    emit page->tableView->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(page->tableView->horizontalHeader()->findChildren<QMenu *>().isEmpty());

    const QStringList names{"橄榄", "水绿", "浅蓝", "深蓝", "橙色", "金色", "紫色", "粉色", "红色", "灰白"};
    QCOMPARE(page->comboBoxStyle->count(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(page->comboBoxStyle->itemText(i), names.at(i));
        QCOMPARE(page->comboBoxStyle->itemData(i).value<QColor>(), page->tableStyles.at(i).headBack);
        const QImage swatch = page->comboBoxStyle->itemIcon(i).pixmap(16, 16).toImage();
        QCOMPARE(QColor(swatch.pixel(8, 8)), page->tableStyles.at(i).headBack);
    }
    QCOMPARE(page->tableStyles.at(3).headBack, QColor(68, 114, 196));
    QCOMPARE(page->tableStyles.at(9).dataBack1, QColor(237, 237, 237));
    QCOMPARE(page->headBack, OliveHead);
}

// In the program's look, the six colour buttons are as high as their labels need: none is squeezed by its box.
void DiffColorTest::colourButtonsShowWhole()
{
    TablePageTest::wearProgramLook(page);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    int buttons = 0;
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->text() != QStringLiteral("文字颜色") && button->text() != QStringLiteral("背景颜色"))
            continue;
        ++buttons;
        QVERIFY2(button->height() >= button->sizeHint().height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(button->height()).arg(button->sizeHint().height())));
    }
    QCOMPARE(buttons, 6);
}

void DiffColorTest::previewRowsAndColours()
{
    TablePageTest::wearProgramLook(page);
    page->spinBoxHeadRows->setValue(2);
    PageTest::drop(page, {fixture(QStringLiteral("long.xlsx"))});
    QCOMPARE(page->model->rowCount(), 52);
    QCOMPARE(page->sheetRowCount, 1000);
    // The preview's rows keep the sheet's heights, but none lower than a line of text.
    QCOMPARE(TablePageTest::rowsTooLow(page->tableView), QStringList());
    page->spinBoxHeadRows->setValue(1); // recolours, loads nothing
    QCOMPARE(page->model->rowCount(), 52);
    QCOMPARE(backOf(page->model, 0), OliveHead);
    QCOMPARE(fontOf(page->model, 0), White);
    QCOMPARE(backOf(page->model, 1, 2), OliveBand);
    QCOMPARE(fontOf(page->model, 1), QColor(Qt::black));
    QCOMPARE(backOf(page->model, 2), White);
    QCOMPARE(backOf(page->model, 3), OliveBand);

    QPushButton *swap = nullptr;
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("奇偶互换"))
            swap = button;
    swap->click();
    QCOMPARE(backOf(page->model, 1), White);
    QCOMPARE(backOf(page->model, 2), OliveBand);

    // Choosing the selected scheme again applies nothing; another scheme replaces every colour.
    page->comboBoxStyle->setCurrentIndex(0);
    QCOMPARE(backOf(page->model, 1), White);
    page->comboBoxStyle->setCurrentIndex(3);
    QCOMPARE(backOf(page->model, 0), QColor(68, 114, 196));
    QCOMPARE(backOf(page->model, 1), QColor(217, 225, 242));

    PageTest::drop(page, {fixture(QStringLiteral("wide.xlsx"))});
    QCOMPARE(page->model->columnCount(), 30);
    QCOMPARE(page->model->headerData(25, Qt::Horizontal).toString(), QStringLiteral("Z"));
    QCOMPARE(page->model->headerData(29, Qt::Horizontal).toString(), QStringLiteral("AD"));
}

void DiffColorTest::groupMode()
{
    PageTest::drop(page, {fixture(QStringLiteral("groups.xlsx"))});
    QCOMPARE(page->tableView->rowSpan(2, 2), 2);
    page->checkBoxSpan->setChecked(true);
    QVERIFY(page->spinBoxSpanColumn->isEnabled());
    page->spinBoxSpanColumn->setValue(3);
    QCOMPARE(backOf(page->model, 0), OliveHead);
    QCOMPARE(backOf(page->model, 1), OliveBand);
    QCOMPARE(backOf(page->model, 2), White);
    QCOMPARE(backOf(page->model, 3), White);
    QCOMPARE(backOf(page->model, 4), OliveBand);
    QCOMPARE(backOf(page->model, 5), White);
    // A column without merges colours like the row mode.
    page->spinBoxSpanColumn->setValue(1);
    for (int row = 1; row < 6; ++row)
        QCOMPARE(backOf(page->model, row), row % 2 == 1 ? OliveBand : White);
}

void DiffColorTest::loads()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("third.xlsx"))});
    QCOMPARE(page->sheetName, QStringLiteral("第三"));
    QCOMPARE(page->sheetIndex, 2);
    QVERIFY(script.requests().isEmpty());

    PageTest::drop(page, {fixture(QStringLiteral("norows.xlsx"))});
    // The chosen sheet of a workbook with two sheets of data is empty: Sheet2.
    onNextModal([](QWidget *modal) {
        auto *table = modal->findChild<QTableWidget *>();
        table->item(1, 0)->setCheckState(Qt::Checked);
        QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
    });
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx"))});
    QCOMPARE(messages(script), (QStringList{"错误|打开表格失败", "提示|【a.xlsx】的工作表【Sheet2】为空"}));
    // Both failed loads leave the page on the last good file.
    QCOMPARE(page->sheetName, QStringLiteral("第三"));
    QCOMPARE(page->sheetIndex, 2);
    QVERIFY(page->filePath.endsWith(QStringLiteral("third.xlsx")));
    QCOMPARE(page->model->data(1, 0).toString(), QStringLiteral("v"));

    // Closing the sheet choice keeps the table.
    onNextModal([](QWidget *modal) { modal->close(); });
    PageTest::drop(page, {fixture(QStringLiteral("a.xlsx"))});
    QCOMPARE(page->sheetName, QStringLiteral("第三"));

    // The page works on one workbook: of two dropped, the box names the one previewed and exported.
    script.clearRequests();
    PageTest::drop(page, {fixture(QStringLiteral("wide.xlsx")), fixture(QStringLiteral("third.xlsx"))});
    QCOMPARE(messages(script), QStringList{"提示|只处理第一个文件：wide.xlsx"});
    QVERIFY(page->filePath.endsWith(QStringLiteral("wide.xlsx")));
}

void DiffColorTest::rowGroups_data()
{
    QTest::addColumn<int>("headRows");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<Xlsx::CellRange>>("merges");
    QTest::addColumn<QList<RowTeam>>("groups");

    const QList<RowTeam> expected{{2, 2}, {3, 4}, {5, 5}, {6, 8}};
    QTest::newRow("in order") << 1 << 8 << QList<Xlsx::CellRange>{{3, 3, 4, 3}, {6, 3, 8, 3}} << expected;
    QTest::newRow("out of order") << 1 << 8 << QList<Xlsx::CellRange>{{6, 3, 8, 3}, {3, 3, 4, 3}} << expected;
    QTest::newRow("crossing the title rows") << 2 << 8 << QList<Xlsx::CellRange>{{1, 3, 3, 3}}
                                             << QList<RowTeam>{{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
    QTest::newRow("other columns ignored, wide ones count")
        << 1 << 5 << QList<Xlsx::CellRange>{{2, 1, 3, 2}, {4, 2, 5, 4}}
        << QList<RowTeam>{{2, 2}, {3, 3}, {4, 5}};
}

void DiffColorTest::rowGroups()
{
    QFETCH(int, headRows);
    QFETCH(int, rowCount);
    QFETCH(QList<Xlsx::CellRange>, merges);
    QFETCH(QList<RowTeam>, groups);
    QCOMPARE(::rowGroups(merges, headRows, 3, rowCount), groups);
}

void DiffColorTest::exportNormalMode()
{
    const QString input = workCopy(QStringLiteral("groups.xlsx"));
    PageTest::drop(page, {input});
    page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    Prompt::Script script;
    QCOMPARE(page->labelMessage->text(), QStringLiteral("加载完成"));
    const QString target = output.filePath(QStringLiteral("normal.xlsx"));
    runExport(script, target);
    QCOMPARE(script.requests().first().directory,
             desktopPath + QStringLiteral("/groups-隔行背景色.xlsx"));
    // The end box and the status name the file written.
    QCOMPARE(messages(script).last(), QStringLiteral("提示|任务完成，导出位置：") + target);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("任务完成，导出位置：") + target);
    TABULON_VERIFY_LINT(target);
    TABULON_PYTHON(result, QString::fromUtf8(readScript), {target});
    const QStringList lines = result.output.split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 3), (QStringList{"solid FF70AD47 FFFFFFFF thin 标题|数量|组|",
                                           "solid FFE2EFDA FF000000 thin a|1|x|=B2*2",
                                           "solid FFFFFFFF FF000000 thin b|2|y|=B3*2"}));
    TABULON_PYTHON(kept,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(ws['A2'].font.name, ws['A2'].font.sz, ws['A2'].font.b, ws['B6'].number_format,"
                                  " ws.merged_cells.ranges[0].coord, ws['D6'].border.left.style, ws['D6'].fill.fgColor.rgb)\n"),
                   {target});
    QCOMPARE(kept.output.trimmed(), QStringLiteral("Arial 14.0 True 0.00 C3:C4 thin FFE2EFDA"));

    // With "覆盖原文件" the loaded file itself is coloured, without a save dialog.
    page->checkBoxCover->setChecked(true);
    script.clearRequests();
    runExport(script, QString());
    QVERIFY2(messages(script).contains(QStringLiteral("提示|任务完成，导出位置：") + input),
             qPrintable(messages(script).join('\n')));
    for (const Prompt::Request &request : script.requests())
        QVERIFY(request.kind != Prompt::Kind::SaveFile);
    TABULON_PYTHON(covered, QString::fromUtf8(readScript), {input});
    QVERIFY(covered.output.startsWith(QStringLiteral("solid FF70AD47")));
}

void DiffColorTest::exportCallMode_data()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("Excel") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("WPS");
}

void DiffColorTest::exportCallMode()
{
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    PageTest::drop(page, {fixture(QStringLiteral("groups.xlsx"))});
    Prompt::Script script;
    // The loaded file chosen as target is kept: the output takes the first free "-1" name.
    runExport(script, fixture(QStringLiteral("groups.xlsx")));
    const QString target = fixtures.filePath(QStringLiteral("groups-1.xlsx"));
    QVERIFY(QFile::exists(target));
    TABULON_VERIFY_LINT(target);
    TABULON_PYTHON(result, QString::fromUtf8(readScript), {target});
    const QStringList lines = result.output.split(QLatin1Char('\n'));
    // Call mode changes only colours: no borders, values and formulas as they were.
    QCOMPARE(lines.mid(0, 3), (QStringList{"solid FF70AD47 FFFFFFFF None 标题|数量|组|",
                                           "solid FFE2EFDA FF000000 None a|1|x|=B2*2",
                                           "solid FFFFFFFF FF000000 None b|2|y|=B3*2"}));
    TABULON_PYTHON(original, QString::fromUtf8(readScript), {fixture(QStringLiteral("groups.xlsx"))});
    QVERIFY(original.output.startsWith(QStringLiteral("None 00000000")));
    QFile::remove(target);
}

void DiffColorTest::exportChecks()
{
    Prompt::Script script;
    page->pushButtonExport->click();
    const QString input = workCopy(QStringLiteral("third.xlsx"));
    PageTest::drop(page, {input});
    QFile::remove(input);
    page->pushButtonExport->click();
    QCOMPARE(messages(script),
             (QStringList{"错误|请先导入（拖入）待处理文件",
                          QStringLiteral("错误|文件不存在：\n%1\n请检查文件是否移动或删除").arg(input)}));
}

void DiffColorTest::closingDuringATaskStopsIt()
{
    const QString input = workCopy(QStringLiteral("large.xlsx"));
    PageTest::drop(page, {input});
    page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    page->checkBoxCover->setChecked(true);
    const QByteArray before = [&] {
        QFile file(input);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    Prompt::Script script;
    page->pushButtonExport->click();
    QVERIFY(page->isRunning);
    page->close(); // deletes the page
    page = nullptr;
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // Without "覆盖原文件" the prepared copy goes again.
    page = new DiffColor(appInfoList.at(60));
    PageTest::drop(page, {input});
    page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    const QString target = output.filePath(QStringLiteral("stopped.xlsx"));
    script.answerPath(target);
    page->pushButtonExport->click();
    page->close();
    page = nullptr;
    QVERIFY(!QFile::exists(target));
}

void DiffColorTest::refusedSaveStops()
{
    // The suite refuses the save. The working copy was written a moment before, which does not make the refused
    // save count: in either suite's form the task ends with the save's error.
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    Office::TestSeam::failNext(QStringLiteral("Save"));
    const QString input = workCopy(QStringLiteral("pictured.xls"));
    WorkerDiffColorCom worker;
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy errors(&worker, &Worker::workerOnError);
    worker.slotToDiffColor(input, 0, 1, false, {}, TableStyle());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("保存失败：\n") + input);
    QFile::remove(input);
}

void DiffColorTest::encryptedInputNamed()
{
    // A workbook the suite cannot open because it has a password is called so, not only "did not open".
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    const QString plain = workCopy(QStringLiteral("groups.xlsx"));
    const QString input = output.filePath(QStringLiteral("加密.xlsx"));
    QVERIFY(PasswordFixtures::run(QStringLiteral("password_fixtures.py"), {QStringLiteral("agile"), plain, input,
                                                                            QStringLiteral("123")})
                .ok());
    WorkerDiffColorCom worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    worker.slotToDiffColor(input, 0, 1, false, {}, TableStyle());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("打开工作簿失败：\n加密.xlsx\n文件有密码保护"));
    QFile::remove(input);
    QFile::remove(plain);
}

void DiffColorTest::xlsStaysXlsInCallMode()
{
    // Call mode colours a copy of the file's bytes, which the suite saves as they are: an xls input gives an xls
    // output, proposed so and kept so when a name ending ".xlsx" is typed; xlrd reads it with its colours.
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    const QString input = workCopy(QStringLiteral("old.xls"));
    PageTest::drop(page, {input});
    Prompt::Script script;
    runExport(script, output.filePath(QStringLiteral("着色.xlsx")));
    QString proposed;
    for (const Prompt::Request &request : script.requests()) {
        if (request.kind == Prompt::Kind::SaveFile)
            proposed = request.directory;
    }
    QVERIFY2(proposed.endsWith(QStringLiteral(".xls")), qPrintable(proposed));
    const QString target = output.filePath(QStringLiteral("着色.xls"));
    QVERIFY(!QFile::exists(output.filePath(QStringLiteral("着色.xlsx"))));
    TABULON_PYTHON(read, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = book.sheet_by_index(0)
print(s.name, s.nrows, s.cell_value(1, 0), s.cell_value(3, 1))
)"), {target});
    QCOMPARE(read.output.trimmed(), QStringLiteral("旧 4 a 3.0"));
    QFile::remove(target);
    QFile::remove(input);
}

void DiffColorTest::failedSaveLeavesNothing()
{
    // The page copies the input to the output's name before the task; a refused save shows its error and leaves
    // no copy under that name.
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    Office::TestSeam::failNext(QStringLiteral("Save"));
    const QString input = workCopy(QStringLiteral("pictured.xls"));
    PageTest::drop(page, {input});
    Prompt::Script script;
    const QString target = output.filePath(QStringLiteral("拒绝.xls"));
    runExport(script, target);
    QVERIFY2(messages(script).join('\n').contains(QStringLiteral("保存失败：")), qPrintable(messages(script).join('\n')));
    QVERIFY(!QFile::exists(target));
    QFile::remove(input);
}

void DiffColorTest::xlsChartsNamedInNormalMode()
{
    // Normal mode colours an xlsx made from the xls: its column chart comes along, its surface chart, which does
    // not convert, is named when the task ends.
    const QString input = output.filePath(QStringLiteral("surface.xls"));
    QFile::remove(input);
    TABULON_PYTHON(made, QStringLiteral(R"(
import os, struct, sys
sys.path.insert(0, sys.argv[2])
from biffwriter import *
cells = dimensions(0, 5, 0, 2)
for column, text in enumerate(["名称", "金额"]):
    cells += label(0, column, text)
for k in range(1, 5):
    cells += label(k, 0, "item%d" % k) + number(k, 1, k * 10)
column_chart = embedded_chart(rec(0x1017, struct.pack("<HHH", 0, 150, 0)), ref3d(0, 1), area3d(0, 1, 4, 1, 1), area3d(0, 1, 4, 0, 0))
surface_chart = embedded_chart(rec(0x103F, struct.pack("<H", 0)), ref3d(0, 1), area3d(0, 1, 4, 1, 1), area3d(0, 1, 4, 0, 0))
drawing = (rec(0x00EC, drawing_start(3, 1026) + shape(1025, 201, anchor(3, 1, 7, 9))) + obj(5, 1) + column_chart
           + rec(0x00EC, shape(1026, 201, anchor(9, 1, 13, 9))) + obj(5, 2) + surface_chart)
window = rec(0x023E, struct.pack("<HHHIHHI", 0x06B6, 0, 0, 64, 0, 0, 0))
references = rec(0x01AE, struct.pack("<HH", 1, 0x0401)) + rec(0x0017, struct.pack("<HHHH", 1, 0, 0, 0))
book = workbook([("Sheet", cells + drawing + window)], extra_globals=references + drawing_group([]))
with open(sys.argv[1], "wb") as f:
    f.write(compound({"Workbook": book}))
)"),
                   {input, QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls"))});
    PageTest::drop(page, {input});
    QCOMPARE(page->sheetName, QStringLiteral("Sheet"));
    page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    Prompt::Script script;
    const QString target = output.filePath(QStringLiteral("surface.xlsx"));
    runExport(script, target);
    // The page has no log: the closing box names what was left out.
    const QStringList shown = messages(script);
    QVERIFY2(!shown.isEmpty() && shown.last().startsWith(QStringLiteral("提示|任务完成，导出位置：") + target + QLatin1Char('\n'))
                 && shown.last().contains(QStringLiteral("的工作表<Sheet>中的图表无法转换，已略过")),
             qPrintable(shown.join('\n')));
    TABULON_VERIFY_LINT(target);
    QFile::remove(input);
}

void DiffColorTest::oldFileStaysUntilSaved_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QString>("refused"); // "" (none), "save" (the suite's), "replace" (the folder's)
    for (const QString mode : {"普通模式", "Excel", "WPS"}) {
        for (const bool cover : {false, true}) {
            const char *where = cover ? "覆盖原文件" : "over an old file";
            QTest::addRow("%s, %s, done", qPrintable(mode), where) << mode << cover << "";
            QTest::addRow("%s, %s, replace refused", qPrintable(mode), where) << mode << cover << "replace";
            if (mode != QLatin1String("普通模式"))
                QTest::addRow("%s, %s, save refused", qPrintable(mode), where) << mode << cover << "save";
        }
    }
}

void DiffColorTest::oldFileStaysUntilSaved()
{
    // The colouring goes into a copy beside the file it ends as, which takes that file's place only once saved:
    // a refused save or replace leaves the old output (or, with 覆盖原文件, the loaded file) byte for byte and no
    // file under another name; a finished one puts the old output in the recycle bin.
    QFETCH(QString, mode);
    QFETCH(bool, cover);
    QFETCH(QString, refused);
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("groups.xlsx"));
    const QString target = folder.filePath(QStringLiteral("着色.xlsx"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("groups.xlsx")), input));
    QVERIFY(QFile::copy(fixture(QStringLiteral("third.xlsx")), target));
    const QString result = cover ? input : target;
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(result);
    StagedReplace staged(refused == QLatin1String("replace"));
    const QStringList &trashed = staged.trashed;
    if (refused == QLatin1String("save"))
        Office::TestSeam::failNext(QStringLiteral("Save"));
    if (mode == QLatin1String("普通模式"))
        page->comboBoxMode->setCurrentText(mode);
    else
        WorkerCom::defaultOffice = mode;
    PageTest::drop(page, {input});
    page->checkBoxCover->setChecked(cover);
    Prompt::Script script;
    runExport(script, cover ? QString() : target);

    const QString said = messages(script).join('\n');
    QStringList left{QStringLiteral("groups.xlsx"), QStringLiteral("着色.xlsx")};
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), left);
    if (!refused.isEmpty()) {
        QVERIFY2(said.contains(QStringLiteral("保存失败：")), qPrintable(said));
        QCOMPARE(bytesOf(result), before);
        QVERIFY(trashed.isEmpty());
        return;
    }
    QVERIFY2(said.contains(QStringLiteral("提示|任务完成，导出位置：") + result), qPrintable(said));
    TABULON_VERIFY_LINT(result);
    TABULON_PYTHON(coloured, QString::fromUtf8(readScript), {result});
    QVERIFY2(coloured.output.startsWith(QStringLiteral("solid FF70AD47")), qPrintable(coloured.output));
    // 覆盖原文件 replaces the loaded file as a save in place would; a new output puts the old one in the bin.
    QCOMPARE(trashed, cover ? QStringList() : QStringList{QStringLiteral("着色.xlsx")});
}

// Colouring the report's table (数据, with a logo, notes inside and beside the table and a chart; 图 whose chart
// reads 数据; a chart sheet; hidden, very hidden and protected sheets) keeps every object, state and protection of
// the workbook in either mode.
void DiffColorTest::reportKeepsItsObjects_data()
{
    QTest::addColumn<QString>("office"); // empty: normal mode
    QTest::newRow("normal") << QString();
    QTest::newRow("Excel") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("WPS");
}

void DiffColorTest::reportKeepsItsObjects()
{
    QFETCH(QString, office);
    const QString input = output.filePath(QStringLiteral("report.xlsx"));
    QFile::remove(input);
    QVERIFY(TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {"--awkward", input}).ok());
    if (!office.isEmpty())
        WorkerCom::defaultOffice = office;
    onNextModal([](QWidget *modal) { // the sheet choice: 数据
        modal->findChild<QTableWidget *>()->item(0, 0)->setCheckState(Qt::Checked);
        QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
    });
    PageTest::drop(page, {input});
    QCOMPARE(page->sheetName, QStringLiteral("数据"));
    if (office.isEmpty())
        page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    Prompt::Script script;
    const QString target = output.filePath(QStringLiteral("report-coloured.xlsx"));
    QFile::remove(target);
    runExport(script, target);
    const QStringList shown = messages(script);
    QVERIFY2(!shown.isEmpty() && shown.last() == QStringLiteral("提示|任务完成，导出位置：") + target, qPrintable(shown.join('\n')));
    TABULON_VERIFY_LINT(target);
    const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {target});
    const QString data = QStringLiteral("'数据'!");
    QCOMPARE(read.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"数据 visible 1 B2,E9 " + data + "$B$2:$B$6," + data + "B1 -",
                          "图 visible 0 - " + data + "$A$2:$A$6," + data + "$B$2:$B$6," + data + "B1 -",
                          "图表 visible 0 - " + data + "$B$2:$B$6 -", "藏 hidden 0 - - -", "密 veryHidden 0 - - -",
                          "保护 visible 0 - - CC1A", "明细 visible 0 - - -"}));
    QFile::remove(target);
    QFile::remove(input);
}

// A workbook with chart sheets (an xls whose first tab is one, a workbook Excel wrote): the load offers only work
// sheets, never a chart sheet, without an error for the chart sheets, and the colouring keeps every sheet, in both modes.
void DiffColorTest::chartSheetsAreNotOffered_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("office");
    for (const char *format : {"xls", "xlsx"}) {
        QTest::addRow("%s, normal", format) << format << QString();
        QTest::addRow("%s, Excel", format) << format << QStringLiteral("Excel");
    }
}

void DiffColorTest::chartSheetsAreNotOffered()
{
    QFETCH(QString, format);
    QFETCH(QString, office);
    QTemporaryDir in;
    const QString input = ChartSheetBook::place(format, in.path());
    QVERIFY(!input.isEmpty());
    QStringList offered;
    if (format == QLatin1String("xls")) // two work sheets with cells: the choice lists those two only
        TablePageTest::answerSheetChoice(QStringLiteral("Data"), &offered);
    const auto sheetsOf = [](const QString &path) {
        SheetDoc doc(path);
        QStringList sheets;
        for (int i = 0; i < doc.sheetCount(); ++i)
            sheets << doc.sheetName(i) + (doc.isChartSheet(i) ? QStringLiteral("*") : QString());
        return sheets;
    };
    const QStringList before = sheetsOf(input);
    {
        Prompt::Script loading;
        PageTest::drop(page, {input});
        QCOMPARE(messages(loading), QStringList());
    }
    QVERIFY(!page->sheetName.isEmpty());
    QVERIFY(!before.contains(page->sheetName + QLatin1Char('*')));
    if (format == QLatin1String("xls")) {
        QCOMPARE(offered, (QStringList{"Data", "Plain"}));
        QCOMPARE(page->sheetName, QStringLiteral("Data"));
    }
    if (!office.isEmpty())
        WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(office.isEmpty() ? QStringLiteral("普通模式") : QStringLiteral("调用模式"));
    Prompt::Script script;
    const QString target = output.filePath(
        QStringLiteral("charted-coloured.") + (office.isEmpty() ? QStringLiteral("xlsx") : format));
    QFile::remove(target);
    runExport(script, target);
    const QStringList shown = messages(script);
    QVERIFY2(!shown.isEmpty() && shown.last().startsWith(QStringLiteral("提示|任务完成，导出位置：") + target),
             qPrintable(shown.join('\n')));
    QCOMPARE(sheetsOf(target), before);
    QFile::remove(target);
}

QTEST_MAIN(DiffColorTest)
#include "tst_diffcolor.moc"
