// The transpose page as a user drives it, offscreen, in normal mode: workbooks dropped, "执行" pressed, the sheet
// choice accepted, the export folder picked; the outputs read back by openpyxl and checked by the xlsx lint tool.
#include "tools/cells/TransTable.h"

#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"
#include "tests/support/stagedreplace.h"
#include "tools/cells/WorkerTransTableCom.h"
#include "tools/cells/WorkerTransTableXlsx.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>
#include <xls.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

using TablePageTest::messages;
using TablePageTest::onNextModal;

namespace {

const char *fixtureScript = R"(
import sys, openpyxl, openpyxl.worksheet.hyperlink, xlwt, PIL.Image
from openpyxl.chart import BarChart, Reference
d = sys.argv[1]
book = xlwt.Workbook(); s = book.add_sheet('图'); s.write(0, 0, 'h'); s.write(1, 1, 2)
PIL.Image.new('RGB', (4, 4), (255, 0, 0)).save(d + '/picture.bmp'); s.insert_bitmap(d + '/picture.bmp', 3, 3)
book.save(d + '/pictured.xls')
wb = openpyxl.Workbook(); a = wb.active; a.title = '表1'
a['A1'] = 'a1'; a['B2'] = 'b2'
a['C5'] = 1; a['D5'] = 2; a['C6'] = 3; a['D6'] = 4
b = wb.create_sheet('表2'); b['A1'] = 'x'; b['B2'] = 'm'; b.merge_cells('B2:D2')
c = wb.create_sheet('表3'); c['A1'] = 'keep'; c['B1'] = '=300+表1!C5'
wb.save(d + '/t.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('长')
for r in range(20000):
    ws.append([r + 1, 'x', r * 2])
wb.save(d + '/long.xlsx')
wb = openpyxl.Workbook(); a = wb.active; a.title = '角'
a['C5'] = 1; a['D5'] = 2; a['C6'] = 3; a['D6'] = 4; a['E5'] = '=C5+D5'
wb.save(d + '/c5.xlsx')
book = xlwt.Workbook(); s = book.add_sheet('旧'); s.write(0, 0, 'h'); s.write(0, 1, 5)
book.save(d + '/old.xls')
wb = openpyxl.Workbook(); a = wb.active; a.title = '表1'
a['A1'] = 'a1'; a['B2'] = 'b2'
b = wb.create_sheet('表2'); b['A1'] = 'x'; b['B1'] = 'y'
a.sheet_view.tabSelected = False; b.sheet_view.tabSelected = True; wb.active = 1
wb.save(d + '/active.xlsx')
wb = openpyxl.Workbook(); wb.remove(wb.active)
for i in range(1, 6):
    ws = wb.create_sheet('S%d' % i)
    for r in range(1, (16390 if i == 3 else 3) + 1):
        ws.cell(r, 1, r)
wb.save(d + '/five.xlsx')
wb = openpyxl.Workbook(); a = wb.active; a.title = '链'
a['A1'] = '名称'; a['B1'] = 'x'; a['A2'] = 2; a['B2'] = 3; a['A3'] = '官网'; a['B3'] = '目录'
a['A3'].hyperlink = 'https://example.com/a?b=1&c=2'
a['B3'].hyperlink = openpyxl.worksheet.hyperlink.Hyperlink(ref='B3', location="'留'!A1", tooltip='回到目录')
b = wb.create_sheet('留'); b['A1'] = '首页'; b['A1'].hyperlink = 'https://example.com/home'
wb.save(d + '/linked.xlsx')
wb = openpyxl.Workbook(); a = wb.active; a.title = '先'; a['A1'] = 1
b = wb.create_sheet('坏'); b['A1'] = 'a_xD800_b'; b['B1'] = 2
wb.save(d + '/unwritable.xlsx')
wb = openpyxl.Workbook(); a = wb.active; a.title = '数'
for row in [('名', '值'), ('甲', 3), ('乙', 5)]:
    a.append(row)
chart = BarChart(); chart.title = '柱'
chart.add_data(Reference(a, min_col=2, min_row=1, max_row=3), titles_from_data=True)
chart.set_categories(Reference(a, min_col=1, min_row=2, max_row=3))
wb.create_chartsheet('图').add_chart(chart)
b = wb.create_sheet('后'); b['A1'] = 'x'; b['B1'] = 'y'
wb.save(d + '/chart.xlsx')
for name in ('a', 'b', 'c'):
    wb = openpyxl.Workbook(); wb.active['A1'] = name; wb.active['B1'] = 1
    wb.save(d + '/' + name + '.xlsx')
wb = openpyxl.Workbook(); a = wb.active; a.title = '数'
a['A1'] = '名'; a['B1'] = '值'; a['A2'] = '甲'; a['B2'] = 3
b = wb.create_sheet('汇'); b['A1'] = '=NOSUCHFUNCTION(数!A2)'
wb.save(d + '/客户.xlsx')
)";

// Reports with errors, notes, pictures, charts, a chart sheet and hidden and protected sheets; a batch holding a.xls
// and a.xlsx; a file that is no workbook.
const char *objectsScript = R"(
import sys, os, re, zipfile, shutil, openpyxl, xlwt, PIL.Image
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
d = sys.argv[1]
PIL.Image.new('RGB', (8, 8), (0, 90, 200)).save(d + '/logo.png')
wb = openpyxl.Workbook(); a = wb.active; a.title = '表'
for row in [('名', '值', '备'), ('甲', 3, 'x'), ('乙', '#N/A', '=1/0'), ('丙', 5, 'z')]:
    a.append(row)
a['C1'].comment = Comment('看这里', '审核'); a['A4'].comment = Comment('末行', '审核')
p = Image(d + '/logo.png'); a.add_image(p, 'C2')
p = Image(d + '/logo.png'); a.add_image(p, 'F1')
chart = BarChart(); chart.add_data(Reference(a, min_col=2, min_row=2, max_row=4)); a.add_chart(chart, 'E6')
chart = BarChart(); chart.add_data(Reference(a, min_col=2, min_row=2, max_row=4))
wb.create_chartsheet('图').add_chart(chart)
h = wb.create_sheet('隐'); h['A1'] = 1; h['B1'] = 2; h.sheet_state = 'hidden'
v = wb.create_sheet('深'); v['A1'] = 1; v['A2'] = 2; v.sheet_state = 'veryHidden'
g = wb.create_sheet('护'); g['A1'] = 'k'; g['A2'] = 'l'; g.protection.sheet = True; g.protection.password = 'abc'
r = wb.create_sheet('读'); r['A1'] = 'r'
chart = BarChart(); chart.add_data(Reference(a, min_col=2, min_row=2, max_row=4)); r.add_chart(chart, 'C3')
wb.save(d + '/objects.xlsx')
# The formula's stored result is an error, as a suite stores it.
src = zipfile.ZipFile(d + '/objects.xlsx'); out = zipfile.ZipFile(d + '/objects.tmp', 'w', zipfile.ZIP_DEFLATED)
for item in src.infolist():
    data = src.read(item.filename)
    if item.filename == 'xl/worksheets/sheet1.xml':
        data, n = re.subn(rb'<c r="C3"([^>]*)><f>1/0</f><v\s*/>|<c r="C3"([^>]*)><f>1/0</f><v></v>', rb'<c r="C3" t="e"><f>1/0</f><v>#DIV/0!</v>', data)
        assert n == 1, data
    out.writestr(item, data)
out.close(); src.close(); shutil.move(d + '/objects.tmp', d + '/objects.xlsx')
b = xlwt.Workbook(); s = b.add_sheet('错'); s.write(0, 0, 'h'); s.write(0, 1, 'g')
s.row(1).set_cell_error(0, 0x2A); s.row(1).set_cell_error(1, 0x07); s.row(2).set_cell_error(0, 0x0F); s.write(2, 1, 5)
h = b.add_sheet('藏'); h.write(0, 0, 1); h.visibility = 1
v = b.add_sheet('深'); v.write(0, 0, 1); v.write(1, 0, 2); v.visibility = 2
g = b.add_sheet('护'); g.write(0, 0, 'k'); g.write(1, 0, 'l'); g.protect = True; g.password = 'abc'
b.save(d + '/errors.xls')
os.makedirs(d + '/same', exist_ok=True)
wb = openpyxl.Workbook(); wb.active['A1'] = 'from xlsx'; wb.save(d + '/same/a.xlsx')
b = xlwt.Workbook(); b.add_sheet('S').write(0, 0, 'from xls'); b.save(d + '/same/a.xls')
open(d + '/broken.xlsx', 'wb').write(b'not a workbook at all')
)";

// Each sheet: its state, protection and password hash, its cells with their kinds, where its notes and pictures sit
// and what its charts read; then each chart sheet.
const char *describeScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    cells = sorted((c.coordinate, c.data_type, c.value) for row in ws.iter_rows() for c in row if c.value is not None)
    notes = sorted(c.coordinate for row in ws.iter_rows() for c in row if c.comment is not None)
    pictures = sorted('%s%d' % (openpyxl.utils.get_column_letter(i.anchor._from.col + 1), i.anchor._from.row + 1) for i in ws._images)
    charts = [[s.val.numRef.f for s in c.series] for c in ws._charts]
    print(ws.title, ws.sheet_state, ws.protection.sheet, ws.protection.password, cells[:12], notes, pictures, charts)
for cs in wb.chartsheets:
    print(cs.title, cs.sheet_state, [[s.val.numRef.f for s in c.series] for c in cs._charts])
)";

// The title of the active sheet of each workbook.
const char *activeScript = R"(
import sys, openpyxl
print(' '.join(openpyxl.load_workbook(p).active.title for p in sys.argv[1:]))
)";

const char *readScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    # The stored cells only: a cleared block may leave blank cells stored far out.
    filled = [c for c in ws._cells.values() if c.value is not None]
    cells = sorted((c.coordinate, c.value) for c in filled)
    rows = max([c.row for c in filled], default=0)
    columns = max([c.column for c in filled], default=0)
    print(ws.title, rows, columns, [str(r) for r in ws.merged_cells.ranges], cells[:6])
)";

// Every linked cell of each sheet: where it is, its outside address, its place inside the workbook, its tip.
const char *linksScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    links = [(c.coordinate, c.value, c.hyperlink.target, c.hyperlink.location, c.hyperlink.tooltip)
             for row in ws.iter_rows() for c in row if c.hyperlink is not None]
    print(ws.title, sorted(links))
)";

// The sheets in order, then each chart sheet with its charts' kinds and the ranges their series read.
const char *chartsScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames)
for cs in wb.chartsheets:
    print(cs.title, [(type(c).__name__, [s.val.numRef.f for s in c.series]) for c in cs._charts])
)";

} // namespace

class TransTableTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
        TABULON_PYTHON(objects, QString::fromUtf8(objectsScript), {fixtures.path()});
        Q_UNUSED(objects);
    }
    void init()
    {
        page = new TransTable(appInfoList.at(18));
        page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
        out.reset(new QTemporaryDir);
    }
    void cleanup()
    {
        delete page;
        Office::TestSeam::reset();
        WorkerCom::defaultOffice = QStringLiteral("Excel");
    }

    void pageAsBuilt();
    void transposesTheChosenSheets_data();
    void transposesTheChosenSheets();
    void longSheetAndXls();
    void refusals();
    void callMode_data();
    void callMode();
    void modesTurnAlike_data();
    void modesTurnAlike();
    void callModeActiveSheetAndXls_data() { callMode_data(); }
    void callModeActiveSheetAndXls();
    void refusedPasteStops();
    void refusedSaveStops_data() { callMode_data(); }
    void refusedSaveStops();
    void hyperlinksTravel_data();
    void hyperlinksTravel();
    void refusedSaveLeavesNothing();
    void macroSheetIsTransposed_data() { hyperlinksTravel_data(); }
    void macroSheetIsTransposed();
    void chartSheetIsKept_data() { hyperlinksTravel_data(); }
    void chartSheetIsKept();
    void cancelNormalMode();
    void objectsAndStatesTravel_data();
    void objectsAndStatesTravel();
    void callModeKeepsXlsStates_data() { callMode_data(); }
    void callModeKeepsXlsStates();
    void callModeNamesWhatStays_data() { callMode_data(); }
    void callModeNamesWhatStays();
    void callModeLogNamesTheUsersFile_data() { callMode_data(); }
    void callModeLogNamesTheUsersFile();
    void outputNamesNeverCollide_data();
    void outputNamesNeverCollide();
    void unreadableFileEndsTheTask_data() { hyperlinksTravel_data(); }
    void unreadableFileEndsTheTask();
    void cancelCallMode_data() { callMode_data(); }
    void cancelCallMode();
    void oldOutputStaysUnlessDone_data();
    void oldOutputStaysUnlessDone();

private:
    // Presses "执行", accepts the sheet choice as it stands and answers the folder dialog.
    void run(Prompt::Script &script, const QString &folder)
    {
        script.answerPath(folder);
        onNextModal([](QWidget *modal) {
            QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked", Qt::DirectConnection);
        });
        page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->pushButtonExport->text() != QStringLiteral("取消"), 120000);
    }
    // Call mode in the given suite, turning the first sheet only.
    void firstSheetInCallMode(const QString &office)
    {
        WorkerCom::defaultOffice = office;
        page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
        page->sheetFilter.type = SheetFilterType::SheetNumber;
        page->sheetFilter.sheetNumbers = {1};
    }
    // openpyxl's view of a written workbook, sheet by sheet.
    void read(const QString &path, QString &text)
    {
        TABULON_VERIFY_LINT(path);
        TABULON_PYTHON(result, QString::fromUtf8(readScript), {path});
        text = result.output.trimmed();
    }

    QTemporaryDir fixtures;
    std::unique_ptr<QTemporaryDir> out;
    TransTable *page = nullptr;
};

void TransTableTest::pageAsBuilt()
{
    QVERIFY(page->checkBoxCover->isHidden());
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    QVERIFY(page->checkBoxCover->isHidden());
    QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
    QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
}

void TransTableTest::transposesTheChosenSheets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<int>>("numbers");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QStringList>("warnings");

    const QString first = "表1 4 6 [] [('A1', 'a1'), ('B2', 'b2'), ('E3', 1), ('E4', 2), ('F3', 3), ('F4', 4)]";
    const QString firstKept = "表1 6 4 [] [('A1', 'a1'), ('B2', 'b2'), ('C5', 1), ('C6', 3), ('D5', 2), ('D6', 4)]";
    const QString second = "表2 2 2 ['B2:B4'] [('A1', 'x'), ('B2', 'm')]";
    // A transposed formula without a stored result comes as the value it computes.
    const QString third = "表3 2 1 [] [('A1', 'keep'), ('A2', 301)]";
    // A sheet not transposed is copied as it is: its formulas stay formulas.
    const QString thirdKept = "表3 1 2 [] [('A1', 'keep'), ('B1', '=300+表1!C5')]";
    QTest::newRow("every sheet") << int(SheetFilterType::AllSheets) << QVector<int>{} << QString()
                                 << QStringList{first, second, third} << QStringList{};
    QTest::newRow("numbers 2 and 9") << int(SheetFilterType::SheetNumber) << QVector<int>{2, 9} << QString()
                                     << QStringList{firstKept, second, thirdKept}
                                     << QStringList{"输入的工作表编号：9，大于当前文件的工作表个数：3"};
    QTest::newRow("names matching nothing") << int(SheetFilterType::SheetName) << QVector<int>{} << "无此表"
                                            << QStringList{} << QStringList{"【t.xlsx】没有匹配到满足条件的工作表，跳过该文件"};
}

void TransTableTest::transposesTheChosenSheets()
{
    QFETCH(int, type);
    QFETCH(QVector<int>, numbers);
    QFETCH(QString, keyword);
    QFETCH(QStringList, sheets);
    QFETCH(QStringList, warnings);

    page->sheetFilter.type = SheetFilterType(type);
    page->sheetFilter.sheetNumbers = numbers;
    page->sheetFilter.keyword = keyword;
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("t.xlsx"))});
    Prompt::Script script;
    run(script, out->path());
    const QString output = out->filePath(QStringLiteral("t.xlsx"));
    if (sheets.isEmpty()) {
        QVERIFY(!QFile::exists(output));
    } else {
        QString text;
        read(output, text);
        QCOMPARE(text.split(QLatin1Char('\n')), sheets);
    }
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    for (const QString &warning : warnings)
        QVERIFY2(std::any_of(log.begin(), log.end(), [&](const QString &line) { return line.contains(warning); }),
                 qPrintable(log.join('\n')));
}

void TransTableTest::longSheetAndXls()
{
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("long.xlsx")), fixtures.filePath(QStringLiteral("old.xls"))});
    Prompt::Script script;
    run(script, out->path());
    QString text;
    read(out->filePath(QStringLiteral("long.xlsx")), text);
    QCOMPARE(text, QStringLiteral("长 3 16384 [] [('A1', 1), ('A2', 'x'), ('A3', 0), ('AA1', 27), ('AA2', 'x'), ('AA3', 52)]"));
    read(out->filePath(QStringLiteral("old.xlsx")), text);
    QCOMPARE(text, QStringLiteral("旧 2 1 [] [('A1', 'h'), ('A2', 5)]"));
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    QVERIFY(std::any_of(log.begin(), log.end(), [](const QString &line) {
        return line.contains(QStringLiteral("【long.xlsx】【长】超过16384行，第16385行起的数据无法转置"));
    }));
}

void TransTableTest::refusals()
{
    // A folder differing from a source folder only in letter case is that folder; a subfolder is accepted.
    QTemporaryDir lower;
    const QString upper = lower.path() + QStringLiteral("/Src");
    QDir().mkpath(upper);
    QFile::copy(fixtures.filePath(QStringLiteral("t.xlsx")), upper + QStringLiteral("/t.xlsx"));
    PageTest::drop(page, {upper + QStringLiteral("/t.xlsx")});
    Prompt::Script script;
    run(script, lower.path() + QStringLiteral("/SRC"));
    QVERIFY(messages(script).contains(QStringLiteral("提示|导出位置不能选择原文件所在的文件夹，请重新选择导出位置")));
    const QString sub = upper + QStringLiteral("/out");
    QDir().mkpath(sub);
    run(script, sub);
    QVERIFY(QFile::exists(sub + QStringLiteral("/t.xlsx")));

    // Normal mode, the active sheet and an xls in the list: refused, the choice kept for the next dialog.
    page->sheetFilter.type = SheetFilterType::ActiveSheet;
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("old.xls"))});
    script.clearRequests();
    run(script, out->path());
    QCOMPARE(messages(script).value(0),
             QStringLiteral("提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，或者先使用批量转换格式功能另存为xlsx格式"));
    QCOMPARE(page->sheetFilter.type, SheetFilterType::ActiveSheet);
}

void TransTableTest::callMode_data()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("Excel") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("WPS");
}

void TransTableTest::callMode()
{
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    // Older files of both names in the folder go to the trash first.
    PageTest::makeFile(out->filePath(QStringLiteral("行列互换-t.xlsx")));
    PageTest::makeFile(out->filePath(QStringLiteral("t.xlsx")));
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("t.xlsx"))});
    Prompt::Script script;
    run(script, out->path());
    QString text;
    read(out->filePath(QStringLiteral("t.xlsx")), text);
    QCOMPARE(text.split(QLatin1Char('\n')),
             (QStringList{"表1 4 6 [] [('A1', 'a1'), ('B2', 'b2'), ('E3', 1), ('E4', 2), ('F3', 3), ('F4', 4)]",
                          "表2 2 2 ['B2:B4'] [('A1', 'x'), ('B2', 'm')]",
                          "表3 2 1 [] [('A1', 'keep'), ('A2', 301)]"}));
    QVERIFY(!QFile::exists(out->filePath(QStringLiteral("行列互换-t.xlsx"))));
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    const QString line = QStringLiteral("本功能调用模式后台作业期间会有复制粘贴操作，任务执行期间请不要复制粘贴，以免影响后台作业");
    QVERIFY2(std::any_of(log.begin(), log.end(), [&](const QString &entry) { return entry.contains(line); }),
             qPrintable(log.join('\n')));
    QDir trash(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files"));
    QVERIFY(trash.entryList(QDir::Files).size() >= 2);
    WorkerCom::defaultOffice = QStringLiteral("Excel");
}

void TransTableTest::modesTurnAlike_data()
{
    QTest::addColumn<QString>("office"); // empty: normal mode
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("usedArea");
    // A table from C5 turns at the diagonal through A1 and lands at E3; a formula comes as its value.
    const QString c5 = "角 5 6 [] [('E3', 1), ('E4', 2), ('E5', 3), ('F3', 3), ('F4', 4)]";
    // Rows past the last column a sheet holds are left out with a line.
    const QString longSheet = "长 3 16384 [] [('A1', 1), ('A2', 'x'), ('A3', 0), ('AA1', 27), ('AA2', 'x'), ('AA3', 52)]";
    const QString tooLong = "【long.xlsx】【长】超过16384行，第16385行起的数据无法转置";
    for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
        const QString mode = office.isEmpty() ? QStringLiteral("normal") : office;
        QTest::newRow(qPrintable(mode + " C5")) << office << "c5.xlsx" << c5 << QString() << "E3:F5";
        QTest::newRow(qPrintable(mode + " long")) << office << "long.xlsx" << longSheet << tooLong << "A1:XFD3";
    }
}

void TransTableTest::modesTurnAlike()
{
    QFETCH(QString, office);
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, warning);
    QFETCH(QString, usedArea);
    if (!office.isEmpty()) {
        WorkerCom::defaultOffice = office;
        page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    }
    PageTest::drop(page, {fixtures.filePath(file)});
    Prompt::Script script;
    run(script, out->path());
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    QString text;
    read(out->filePath(file), text);
    QCOMPARE(text, sheet);
    // Every stored cell, blank ones too: cleared cells leave none behind, in either mode.
    TABULON_PYTHON(used, "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).worksheets[0].dimensions)\n",
                   {out->filePath(file)});
    QCOMPARE(used.output.trimmed(), usedArea);
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    QVERIFY2(warning.isEmpty() || std::any_of(log.begin(), log.end(), [&](const QString &line) {
                 return line.contains(warning);
             }), qPrintable(log.join('\n')));
}

void TransTableTest::callModeActiveSheetAndXls()
{
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    page->sheetFilter.type = SheetFilterType::ActiveSheet;
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("active.xlsx")), fixtures.filePath(QStringLiteral("old.xls"))});
    Office::TestSeam::startTrace();
    Prompt::Script script;
    run(script, out->path());
    const QStringList trace = Office::TestSeam::takeTrace();
    QStringList pastes;
    for (const QString &entry : trace) {
        if (entry.startsWith(QStringLiteral("Range.PasteSpecial")))
            pastes.append(entry);
    }
    // Everything pasted transposed, then the values over it: once per transposed sheet.
    const QString paste = QStringLiteral("Range.PasteSpecial(-4104,-4142,false,true)");
    const QString values = QStringLiteral("Range.PasteSpecial(-4163,-4142,false,true)");
    QCOMPARE(pastes, (QStringList{paste, values, paste, values}));

    // Only the active sheet is transposed, and it is still the active one.
    const QString active = out->filePath(QStringLiteral("active.xlsx"));
    QString text;
    read(active, text);
    QCOMPARE(text.split(QLatin1Char('\n')),
             (QStringList{"表1 2 2 [] [('A1', 'a1'), ('B2', 'b2')]", "表2 2 1 [] [('A1', 'x'), ('A2', 'y')]"}));
    TABULON_PYTHON(shown, QString::fromUtf8(activeScript), {active});
    QCOMPARE(shown.output.trimmed(), QStringLiteral("表2"));

    // An xls stays an xls, transposed.
    const QString xls = out->filePath(QStringLiteral("old.xls"));
    QVERIFY(QFile::exists(xls));
    QVERIFY(!QFile::exists(out->filePath(QStringLiteral("old.xlsx"))));
    TABULON_PYTHON(old, QStringLiteral("import sys, xlrd\n"
                                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                       "print(s.name, s.nrows, s.ncols, s.cell_value(0, 0), s.cell_value(1, 0))"),
                   {xls});
    QCOMPARE(old.output.trimmed(), QStringLiteral("旧 2 1 h 5.0"));
}

void TransTableTest::refusedPasteStops()
{
    // The Microsoft form answers whether the paste worked; a refused one stops the task before anything is saved.
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("c5.xlsx")), fixtures.filePath(QStringLiteral("t.xlsx"))});
    Office::TestSeam::failNext(QStringLiteral("PasteSpecial"), 2);
    Prompt::Script script;
    run(script, out->path());
    const QStringList shown = messages(script);
    QVERIFY2(std::any_of(shown.begin(), shown.end(), [](const QString &text) {
        return text.endsWith(QStringLiteral("粘贴工作表失败：\nt.xlsx\n工作表编号：1\n\n已完成1个：c5.xlsx\n未处理0个"));
    }), qPrintable(shown.join('\n')));
    // The input done before keeps its output under its final name; the refused one leaves nothing behind.
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{QStringLiteral("c5.xlsx")});
    TABULON_VERIFY_LINT(out->filePath(QStringLiteral("c5.xlsx")));
}

void TransTableTest::refusedSaveStops()
{
    // The suite refuses the save: in either suite's call form the task stops with the save's error, never says it
    // is done and leaves nothing behind.
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    Office::TestSeam::failNext(QStringLiteral("Save"));
    WorkerTransTableCom worker;
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy errors(&worker, &Worker::workerOnError);
    worker.slotToTransTable({fixtures.filePath(QStringLiteral("pictured.xls"))}, out->path(), SheetFilterInfo());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
    // It names the output the user asked for, not the working copy the suite was saving.
    QVERIFY2(errors.at(0).at(0).toString().startsWith(QStringLiteral("保存失败：\n")
                                                      + QDir::toNativeSeparators(out->filePath(QStringLiteral("pictured.xls")))),
             qPrintable(errors.at(0).at(0).toString()));
    // The failed input leaves nothing in the export folder: neither its working copy nor an output.
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList());
}

void TransTableTest::callModeLogNamesTheUsersFile()
{
    // The save of the working copy notes a formula it cannot compute: the note, like every line of the log, names
    // the user's file, never the working copy beside the output.
    QFETCH(QString, office);
    firstSheetInCallMode(office);
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("客户.xlsx"))});
    Prompt::Script script;
    run(script, out->path());
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    for (const QString &line : log)
        QVERIFY2(!line.contains(QStringLiteral("行列互换-")), qPrintable(log.join('\n')));
    QVERIFY2(std::any_of(log.begin(), log.end(),
                         [](const QString &line) {
                             return line.contains(QStringLiteral("【客户.xlsx】的公式无法计算，结果可能已过期：汇!A1"));
                         }),
             qPrintable(log.join('\n')));
    QString text;
    read(out->filePath(QStringLiteral("客户.xlsx")), text);
    QCOMPARE(text.split(QLatin1Char('\n')).value(0), QStringLiteral("数 2 2 [] [('A1', '名'), ('A2', '值'), ('B1', '甲'), ('B2', 3)]"));
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{QStringLiteral("客户.xlsx")});
}

void TransTableTest::hyperlinksTravel_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("office");
    QTest::newRow("normal") << QStringLiteral("普通模式") << QString();
    QTest::newRow("Excel") << QStringLiteral("调用模式") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("调用模式") << QStringLiteral("WPS");
}

void TransTableTest::hyperlinksTravel()
{
    // A link belongs to its cell: the transposed cell carries it and the place the cell left keeps none; the
    // sheet not chosen keeps its own.
    QFETCH(QString, mode);
    QFETCH(QString, office);
    if (!office.isEmpty())
        WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(mode);
    page->sheetFilter.type = SheetFilterType::SheetNumber;
    page->sheetFilter.sheetNumbers = {1};
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("linked.xlsx"))});
    Prompt::Script script;
    run(script, out->path());
    const QString output = out->filePath(QStringLiteral("linked.xlsx"));
    QString text;
    read(output, text);
    QCOMPARE(text.split(QLatin1Char('\n')).value(0),
             QStringLiteral("链 2 3 [] [('A1', '名称'), ('A2', 'x'), ('B1', 2), ('B2', 3), ('C1', '官网'), ('C2', '目录')]"));
    TABULON_PYTHON(links, QString::fromUtf8(linksScript), {output});
    QCOMPARE(links.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"链 [('C1', '官网', 'https://example.com/a?b=1&c=2', None, None), "
                          "('C2', '目录', None, \"'留'!A1\", '回到目录')]",
                          "留 [('A1', '首页', 'https://example.com/home', None, None)]"}));
}

void TransTableTest::refusedSaveLeavesNothing()
{
    // The untouched first sheet is copied, the second cannot be written (a text holding half a character): the
    // refused output leaves nothing under its name, and the task says so.
    WorkerTransTableXlsx worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    SheetFilterInfo second;
    second.type = SheetFilterType::SheetNumber;
    second.sheetNumbers = {2};
    worker.slotToTransTable({fixtures.filePath(QStringLiteral("unwritable.xlsx"))}, out->path(), second);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("保存失败：\n") + out->filePath(QStringLiteral("unwritable.xlsx")));
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList());
}

void TransTableTest::macroSheetIsTransposed()
{
    // An Excel 4 macro sheet holds cells like a work sheet: they are transposed, never emptied.
    QFETCH(QString, office);
    if (!office.isEmpty())
        WorkerCom::defaultOffice = office;
    const QString input = fixtures.filePath(QStringLiteral("macro.xlsm"));
    const TestSupport::ProcessResult made =
        TestSupport::runDataScript(QStringLiteral("support/macro_sheet_book.py"), {QStringLiteral("make"), input});
    QVERIFY2(made.ok(), qPrintable(made.errors));
    // The page lists xlsx and xls only; the workers take what they are given.
    std::unique_ptr<Worker> worker;
    if (office.isEmpty()) {
        auto *normal = new WorkerTransTableXlsx;
        worker.reset(normal);
        normal->slotToTransTable({input}, out->path(), SheetFilterInfo());
    } else {
        auto *call = new WorkerTransTableCom;
        worker.reset(call);
        call->slotToTransTable({input}, out->path(), SheetFilterInfo());
    }
    // Normal mode writes an xlsx, where the sheet becomes a work sheet; call mode keeps the workbook's kind.
    const QString output = out->filePath(office.isEmpty() ? QStringLiteral("macro.xlsx") : QStringLiteral("macro.xlsm"));
    TABULON_VERIFY_LINT(output);
    const TestSupport::ProcessResult read =
        TestSupport::runDataScript(QStringLiteral("support/macro_sheet_book.py"), {QStringLiteral("read"), output});
    QVERIFY2(read.ok(), qPrintable(read.errors));
    const QStringList sheets = read.output.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(sheets.mid(0, 2), (QStringList{"数据 [('A1', 'q'), ('B1', 7)]", "宏1 [('A1', 'q'), ('A2', 5), ('B1', 'aqa')]"}));
    if (!office.isEmpty())
        QCOMPARE(sheets.value(2), QStringLiteral("xl/macrosheets/sheet1.xml xl/worksheets/sheet1.xml"));
}

void TransTableTest::chartSheetIsKept()
{
    // A chart sheet holds no cells to turn: chosen among every sheet, it comes out with its chart; the sheets
    // around it are transposed.
    QFETCH(QString, mode);
    QFETCH(QString, office);
    if (!office.isEmpty())
        WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(mode);
    page->sheetFilter.type = SheetFilterType::AllSheets;
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("chart.xlsx"))});
    Prompt::Script script;
    run(script, out->path());
    QVERIFY2(messages(script).last().startsWith(QStringLiteral("提示|任务完成")), qPrintable(messages(script).join('\n')));
    const QString output = out->filePath(QStringLiteral("chart.xlsx"));
    QString text;
    read(output, text);
    QCOMPARE(text.split(QLatin1Char('\n')),
             (QStringList{"数 2 3 [] [('A1', '名'), ('A2', '值'), ('B1', '甲'), ('B2', 3), ('C1', '乙'), ('C2', 5)]",
                          "后 2 1 [] [('A1', 'x'), ('A2', 'y')]"}));
    // The chart sheet plots the turned cells, in both modes.
    TABULON_PYTHON(charts, QString::fromUtf8(chartsScript), {output});
    QCOMPARE(charts.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"['数', '图', '后']", "图 [('BarChart', [\"'数'!$B$2:$C$2\"])]"}));
    // It is never said to be unchanged, nor left behind.
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    const auto logged = [&log](const QString &text) {
        return std::any_of(log.begin(), log.end(), [&text](const QString &line) { return line.contains(text); });
    };
    QVERIFY(!logged(QStringLiteral("图表工作表【图】保持不变")));
    QVERIFY(!logged(QStringLiteral("图表工作表【图】读取转置的单元格")));
}

void TransTableTest::cancelNormalMode()
{
    // Cancelled while the third of five sheets is transposed: that sheet is finished, the output holds the first
    // three sheets, and the task does not report its end.
    WorkerTransTableXlsx worker;
    QSignalSpy finished(&worker, &Worker::workerFinished);
    connect(&worker, &Worker::workerWarning, &worker, [&worker] { worker.stop(); }, Qt::DirectConnection);
    SheetFilterInfo every;
    worker.slotToTransTable({fixtures.filePath(QStringLiteral("five.xlsx"))}, out->path(), every);
    QCOMPARE(finished.count(), 0);
    QString text;
    read(out->filePath(QStringLiteral("five.xlsx")), text);
    const QStringList sheets = text.split(QLatin1Char('\n'));
    QCOMPARE(sheets.size(), 3);
    QVERIFY(sheets.at(0).startsWith(QStringLiteral("S1 1 3 ")));
    QVERIFY2(sheets.at(2).startsWith(QStringLiteral("S3 1 16384 ")), qPrintable(sheets.at(2)));
}

void TransTableTest::cancelCallMode()
{
    // Cancelled while the second of three inputs is open: no output is left under a final or a working name.
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    WorkerTransTableCom worker;
    QSignalSpy finished(&worker, &Worker::workerFinished);
    connect(&worker, &Worker::workerShowLog, &worker, [&worker](const QString &line) {
        if (line == QStringLiteral("打开：b.xlsx"))
            worker.stop();
    }, Qt::DirectConnection);
    SheetFilterInfo every;
    worker.slotToTransTable({fixtures.filePath(QStringLiteral("a.xlsx")), fixtures.filePath(QStringLiteral("b.xlsx")),
                             fixtures.filePath(QStringLiteral("c.xlsx"))},
                            out->path(), every);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList());
}

void TransTableTest::objectsAndStatesTravel_data()
{
    QTest::addColumn<QString>("office"); // empty: normal mode
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVector<int>>("numbers"); // the sheets chosen; none: every sheet
    QTest::addColumn<QStringList>("described");
    QTest::addColumn<QStringList>("named");

    // Errors stay errors (a typed one and a formula's result); notes and pictures go where their cells went, a
    // logo beside the table stays; the charts on the sheets and the chart sheet read the turned cells; hidden, very
    // hidden and protected sheets stay so.
    const QString turnedTable = "表 visible False None [('A1', 's', '名'), ('A2', 's', '值'), ('A3', 's', '备'), "
                                "('B1', 's', '甲'), ('B2', 'n', 3), ('B3', 's', 'x'), ('C1', 's', '乙'), "
                                "('C2', 'e', '#N/A'), ('C3', 'e', '#DIV/0!'), ('D1', 's', '丙'), ('D2', 'n', 5), "
                                "('D3', 's', 'z')] ['A3', 'D1'] ['B3', 'F1'] [['表!$B$2:$D$2']]";
    // Only the table turned: the sheets copied as they were keep their cells; a chart there reading the table
    // cannot follow it and is named.
    const QStringList tableOnly{turnedTable, "隐 hidden False None [('A1', 'n', 1), ('B1', 'n', 2)] [] [] []",
                                "深 veryHidden False None [('A1', 'n', 1), ('A2', 'n', 2)] [] [] []",
                                "护 visible True CC1A [('A1', 's', 'k'), ('A2', 's', 'l')] [] [] []",
                                "读 visible False None [('A1', 's', 'r')] [] [] []", "图 visible [[\"'表'!$B$2:$D$2\"]]"};
    const QString readerLeftOut = "【objects.xlsx】【读】中的图表读取转置的单元格，无法随之转置，已略过";
    // Call mode turns as normal mode does: its paste turns the cells (a formula comes as its value), then the
    // pictures, notes and charts turn.
    for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")})
        QTest::addRow("%s xlsx, the table only", qPrintable(office.isEmpty() ? QStringLiteral("normal") : office))
            << office << QStringLiteral("objects.xlsx") << QVector<int>{1} << tableOnly << QStringList{readerLeftOut};
    for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")})
        QTest::addRow("%s xlsx", qPrintable(office.isEmpty() ? QStringLiteral("normal") : office))
            << office << QStringLiteral("objects.xlsx") << QVector<int>{}
            << QStringList{turnedTable, "隐 hidden False None [('A1', 'n', 1), ('A2', 'n', 2)] [] [] []",
                           "深 veryHidden False None [('A1', 'n', 1), ('B1', 'n', 2)] [] [] []",
                           "护 visible True CC1A [('A1', 's', 'k'), ('B1', 's', 'l')] [] [] []",
                           "读 visible False None [('A1', 's', 'r')] [] [] [['表!$B$2:$D$2']]",
                           "图 visible [[\"'表'!$B$2:$D$2\"]]"}
            << QStringList{};
    QTest::newRow("xls errors") << QString() << QStringLiteral("errors.xls") << QVector<int>{}
                                << QStringList{"错 visible False None [('A1', 's', 'h'), ('A2', 's', 'g'), "
                                               "('B1', 'e', '#N/A'), ('B2', 'e', '#DIV/0!'), ('C1', 'e', '#VALUE!'), "
                                               "('C2', 'n', 5)] [] [] []",
                                               "藏 hidden False None [('A1', 'n', 1)] [] [] []",
                                               "深 veryHidden False None [('A1', 'n', 1), ('B1', 'n', 2)] [] [] []",
                                               "护 visible True CC1A [('A1', 's', 'k'), ('B1', 's', 'l')] [] [] []"}
                                << QStringList{};
    // The note on B6 goes to F2, the logo over F1:G3 beside the table stays; the xls charts cannot turn: named.
    QTest::newRow("xls objects") << QString() << QStringLiteral("lo-objects.xls") << QVector<int>{}
                                 << QStringList{"Data visible False None [('A1', 's', '编号'), ('A2', 's', '名称'), "
                                                "('A3', 's', '部门'), ('A4', 's', '金额'), ('B1', 's', '00101'), "
                                                "('B2', 's', 'item1'), ('B3', 's', '甲'), ('B4', 'n', 10), "
                                                "('C1', 's', '00102'), ('C2', 's', 'item2'), ('C3', 's', '乙'), "
                                                "('C4', 'n', 20)] ['F2'] ['F1'] []",
                                                "Notes visible False None [('A1', 's', 'only a note')] ['A1'] [] []"}
                                 << QStringList{"【lo-objects.xls】【Data】中的图表无法随单元格转置，已略过"};
}

void TransTableTest::objectsAndStatesTravel()
{
    QFETCH(QString, office);
    QFETCH(QString, input);
    QFETCH(QVector<int>, numbers);
    QFETCH(QStringList, described);
    QFETCH(QStringList, named);
    const QString path = input == QLatin1String("lo-objects.xls")
        ? QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-objects.xls"))
        : fixtures.filePath(input);
    if (!office.isEmpty()) {
        WorkerCom::defaultOffice = office;
        page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    }
    page->sheetFilter.type = numbers.isEmpty() ? SheetFilterType::AllSheets : SheetFilterType::SheetNumber;
    page->sheetFilter.sheetNumbers = numbers;
    PageTest::drop(page, {path});
    Prompt::Script script;
    run(script, out->path());
    QVERIFY2(messages(script).last().startsWith(QStringLiteral("提示|任务完成")), qPrintable(messages(script).join('\n')));
    const QString output = out->filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx"));
    TABULON_VERIFY_LINT(output);
    TABULON_PYTHON(result, QString::fromUtf8(describeScript), {output});
    QVERIFY2(result.output.trimmed().split(QLatin1Char('\n')) == described, qPrintable(result.output));
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    QStringList warned;
    for (const QString &line : log)
        if (line.contains(QStringLiteral("已略过")))
            warned.append(line.section(QLatin1Char(' '), 1));
    QCOMPARE(warned, named);
}

void TransTableTest::callModeKeepsXlsStates()
{
    // An xls stays an xls, every sheet turned: the hidden, very hidden and protected sheets stay so, with the
    // password's hash.
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    page->sheetFilter.type = SheetFilterType::AllSheets;
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("errors.xls"))});
    Prompt::Script script;
    run(script, out->path());
    QVERIFY2(messages(script).last().startsWith(QStringLiteral("提示|任务完成")), qPrintable(messages(script).join('\n')));
    const std::unique_ptr<Xls::Workbook> book =
        Xls::Workbook::open(QFile::encodeName(out->filePath(QStringLiteral("errors.xls"))).toStdString());
    QVERIFY(book);
    QStringList sheets;
    for (int k = 0; k < book->sheetCount(); ++k) {
        const std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(k);
        QVERIFY(sheet && sheet->parse() == Xls::ParseResult::Ok);
        sheets << QStringLiteral("%1 %2 %3 %4x%5")
                      .arg(QString::fromStdString(book->sheetName(k)))
                      .arg(int(book->sheets()[size_t(k)].visibility))
                      .arg(sheet->protection().sheet ? QString::number(sheet->protection().passwordHash, 16).toUpper()
                                                     : QStringLiteral("-"))
                      .arg(sheet->lastRow() + 1)
                      .arg(sheet->lastColumn() + 1);
    }
    QCOMPARE(sheets, (QStringList{"错 0 - 2x3", "藏 1 - 1x1", "深 2 - 1x2", "护 0 CC1A 1x2"}));
}

void TransTableTest::callModeNamesWhatStays()
{
    // The suite's transposing paste turns cells only, and an xls workbook's objects cannot be turned after it: the
    // turned sheet's pictures, notes and charts are named, not left over other cells without a word.
    QFETCH(QString, office);
    firstSheetInCallMode(office);
    PageTest::drop(page, {QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-objects.xls"))});
    Prompt::Script script;
    run(script, out->path());
    QVERIFY2(messages(script).last().startsWith(QStringLiteral("提示|任务完成")), qPrintable(messages(script).join('\n')));
    QStringList warned;
    for (const QString &line : PageTest::logLines(page->textBrowserLog))
        if (line.contains(QStringLiteral("未随")))
            warned.append(line.section(QLatin1Char(' '), 1));
    QCOMPARE(warned, (QStringList{"【lo-objects.xls】【Data】中的图片未随单元格转置，留在原处",
                                  "【lo-objects.xls】【Data】中的批注未随单元格转置，留在原处",
                                  "【lo-objects.xls】【Data】中的图表未随单元格转置，留在原处"}));
}

void TransTableTest::outputNamesNeverCollide_data()
{
    QTest::addColumn<QString>("office"); // empty: normal mode
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs"); // "name|what openpyxl reads"
    // Normal mode writes every output as xlsx: a.xls and a.xlsx of one batch.
    QTest::newRow("normal") << QString() << QStringList{"same/a.xls", "same/a.xlsx"}
                            << QStringList{"a-1.xlsx|Sheet 1 1 [] [('A1', 'from xlsx')]",
                                           "a.xlsx|S 1 1 [] [('A1', 'from xls')]"};
    // Call mode keeps the names: two a.xlsx of two folders.
    for (const char *office : {"Excel", "WPS"})
        QTest::newRow(office) << QString::fromLatin1(office) << QStringList{"a.xlsx", "same/a.xlsx"}
                              << QStringList{"a-1.xlsx|Sheet 1 1 [] [('A1', 'from xlsx')]",
                                             "a.xlsx|Sheet 2 1 [] [('A1', 'a'), ('A2', 1)]"};
}

void TransTableTest::outputNamesNeverCollide()
{
    // Two inputs that would give one output name: two outputs, neither moved to the trash by the other.
    QFETCH(QString, office);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);
    if (!office.isEmpty()) {
        WorkerCom::defaultOffice = office;
        page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    }
    QStringList paths;
    for (const QString &input : inputs)
        paths.append(fixtures.filePath(input));
    PageTest::drop(page, paths);
    Prompt::Script script;
    run(script, out->path());
    QVERIFY2(messages(script).last().startsWith(QStringLiteral("提示|任务完成")), qPrintable(messages(script).join('\n')));
    QStringList names;
    for (const QString &output : outputs)
        names.append(output.section(QLatin1Char('|'), 0, 0));
    QCOMPARE(QDir(out->path()).entryList(QDir::Files, QDir::Name), names);
    for (const QString &output : outputs) {
        QString text;
        read(out->filePath(output.section(QLatin1Char('|'), 0, 0)), text);
        QCOMPARE(text, output.section(QLatin1Char('|'), 1));
    }
}

void TransTableTest::unreadableFileEndsTheTask()
{
    // The second file does not open: the task ends with that error, naming the file written before it and the one
    // left; the third file is never written, and the window keeps running its event loop meanwhile.
    QFETCH(QString, mode);
    QFETCH(QString, office);
    page->comboBoxMode->setCurrentText(mode);
    if (!office.isEmpty())
        WorkerCom::defaultOffice = office;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("a.xlsx")), fixtures.filePath(QStringLiteral("broken.xlsx")),
                          fixtures.filePath(QStringLiteral("b.xlsx"))});
    Prompt::Script script;
    run(script, out->path());
    const QStringList shown = messages(script);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("提示|")) && shown.first().contains(QStringLiteral("broken.xlsx")),
             qPrintable(shown.join('\n')));
    QVERIFY2(shown.first().contains(QStringLiteral("已完成1个：a.xlsx\n未处理1个：b.xlsx")), qPrintable(shown.first()));
    QTest::qWait(300);
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{"a.xlsx"});
    QVERIFY(ticks > 0);
}

void TransTableTest::oldOutputStaysUnlessDone_data()
{
    QTest::addColumn<QString>("office"); // empty: normal mode
    QTest::addColumn<QString>("outcome"); // done, refused (the finished file refused its place), cancelled
    // A cancel in normal mode saves what was turned (cancelNormalMode): only call mode has a cancelled output.
    QTest::newRow("normal, done") << QString() << "done";
    QTest::newRow("normal, refused") << QString() << "refused";
    for (const char *office : {"Excel", "WPS"}) {
        for (const char *outcome : {"done", "refused", "cancelled"})
            QTest::addRow("%s, %s", office, outcome) << QString::fromLatin1(office) << QString::fromLatin1(outcome);
    }
}

namespace {

template <class W>
void transpose(W &worker, const QString &input, const QString &folder, bool cancel, QStringList *said)
{
    QObject::connect(&worker, &Worker::workerOnError, [said](const QString &text) { *said << text; });
    QObject::connect(&worker, &Worker::workerWarning, [said](const QString &text) { *said << text; });
    QObject::connect(&worker, &Worker::workerShowLog, [&worker, cancel](const QString &line) {
        if (cancel && line.startsWith(QStringLiteral("打开：")))
            worker.stop();
    });
    worker.slotToTransTable({input}, folder, SheetFilterInfo());
}

} // namespace

void TransTableTest::oldOutputStaysUnlessDone()
{
    // An old a.xlsx in the export folder stays byte for byte until the output is saved whole, and for good when
    // its place is refused or the task is cancelled; nothing is left under another name.
    QFETCH(QString, office);
    QFETCH(QString, outcome);
    const QString target = out->filePath(QStringLiteral("a.xlsx"));
    PageTest::makeFile(target, "old");
    StagedReplace staged(outcome == QLatin1String("refused"));
    QStringList said;
    const bool cancel = outcome == QLatin1String("cancelled");
    if (office.isEmpty()) {
        WorkerTransTableXlsx worker;
        transpose(worker, fixtures.filePath(QStringLiteral("a.xlsx")), out->path(), cancel, &said);
    } else {
        WorkerCom::defaultOffice = office;
        WorkerTransTableCom worker;
        transpose(worker, fixtures.filePath(QStringLiteral("a.xlsx")), out->path(), cancel, &said);
    }
    QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    if (outcome == QLatin1String("done")) {
        QVERIFY(now != "old");
        TABULON_VERIFY_LINT(target);
        QCOMPARE(staged.trashed, QStringList{"a.xlsx"});
        return;
    }
    QCOMPARE(now, QByteArray("old"));
    QCOMPARE(staged.trashed, QStringList());
    if (!cancel)
        QVERIFY2(!said.isEmpty(), "the refusal went unsaid");
}

QTEST_MAIN(TransTableTest)
#include "tst_transtable.moc"
