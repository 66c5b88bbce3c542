// The row-split page as a user drives it, offscreen: a workbook dropped, "拆分该列" chosen in the header menu, the
// separator typed, the table exported and read back by openpyxl.
#include "tools/split/SplitRows.h"

#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/Base/TableRunTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QLabel>
#include <QBrush>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

// The script writes three workbooks into the folder in argv[1]. In rows.xlsx the 人员 cells hold 2,
// 1 and 3 comma pieces, so a split at "," turns 3 rows into 6. The head takes sheet row 1, so the
// styled A2 belongs to model row 0 and the 45-point sheet row 4 to model row 2. Several tests
// below count on these positions and on the 6000 records of large.xlsx.
const char *fixtureScript = R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Alignment
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '名单'
ws.append(['名称', '人员', '金额'])
ws.append(['甲', 'a,b', 1])
ws.append(['乙', 'c', 2])
ws.append(['丙', 'd,e,f', 3])
ws['A2'].font = Font(bold=True, color='FF0000')
ws['A2'].fill = PatternFill('solid', fgColor='FFFF00')
ws['A2'].alignment = Alignment(horizontal='center')
ws.row_dimensions[4].height = 45
wb.save(d + '/rows.xlsx')
import datetime
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '价目'
ws.append(['名称', '人员', '金额', '日期'])
ws.append(['甲', 'a,b', 1234, datetime.datetime(2024, 3, 1)])
ws.append(['乙', 'c', 56.5, datetime.datetime(2024, 3, 2)])
for row in (2, 3):
    ws.cell(row, 3).number_format = '¥#,##0'
    ws.cell(row, 4).number_format = 'yyyy"年"m"月"d"日"'
wb.save(d + '/priced.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['n', 'text'])
for i in range(6000):
    ws.append([i, 'x;y'])
wb.save(d + '/large.xlsx')
)";

} // namespace

// Each test function, and each data row of one, gets a page of its own from init(). The fixture
// workbooks are made once and only read, and the exports go to a second folder under names that
// differ per test.
class SplitRowsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the tests, which load their workbooks from the folder filled
    // here.
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        // The entry is picked by its position, so a reordered appInfoList would hand the page
        // another tool's entry.
        page = new SplitRows(appInfoList.at(15));
        page->resize(960, 600);
    }
    // QtTest also calls this after a failed test, so a page never reaches the next one.
    void cleanup() { delete page; }

    void headerMenu();
    void separators_data();
    void separators();
    void sharedTextsSplitApart();
    void rowsRepeatTheirCellsAndStyles();
    void exportKeepsNumberFormats();
    void largeTableWaitsAndExport();
    void splitKeepsWindowAliveAndCancels_data();
    void splitKeepsWindowAliveAndCancels();

private:
    // Asks for the menu 3 pixels inside the column's section, in viewport coordinates, so a
    // scrolled header is hit as well. The result is null when no menu opened, which
    // largeTableWaitsAndExport relies on; otherwise the caller deletes it.
    QMenu *menuOn(int column)
    {
        QHeaderView *header = page->tableView->horizontalHeader();
        page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(column) + 3, 5));
        return openMenu(header);
    }
    // Runs one whole split through the menu and returns once the page is no longer splitting. The
    // answer is set up before the action is triggered, because the prompt comes up from that
    // action. A null `typed` stands for a cancelled prompt, an empty one for an empty answer.
    void splitWith(int column, const QString &typed)
    {
        Prompt::Script script;
        answerInput(script, typed);
        QMenu *menu = menuOn(column);
        QVERIFY(menu);
        findAction(menu, QStringLiteral("拆分该列"))->trigger();
        delete menu;
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSplitting(), 60000);
        // Exactly one prompt per split, also when it is cancelled or answered with nothing.
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().title, QStringLiteral("输入"));
        QCOMPARE(script.requests().first().text,
                 QStringLiteral("请输入分隔符(请注意中英文符号不同)\n如需按单元格内换行符拆分，请输入\\n"));
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    SplitRows *page = nullptr;
};

void SplitRowsTest::headerMenu()
{
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
    QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("rows.xlsx"))});
    QMenu *menu = menuOn(1);
    QVERIFY(menu);
    QCOMPARE(menuTexts(menu), (QStringList{"拆分该列", "-", "标记指定行", "清除颜色", "导出指定行", "删除指定行", "-",
                                          "删除重复行", "删除字符", "删除该列", "删除空行", "删除空列"}));
    delete menu;
    QHeaderView *header = page->tableView->horizontalHeader();
    // Counted after the first menu is deleted, so a menu opened by the next call would show as one
    // more child of the header.
    const QList<QMenu *> before = header->findChildren<QMenu *>();
    page->slotOnHeadViewMenu(QPoint(header->length() + 50, 5));
    QCOMPARE(header->findChildren<QMenu *>().size(), before.size()); // beyond the last column: no menu
}

// Each row gives one cell, the answer typed and the texts expected in its column afterwards. The
// length of `pieces` is also the number of rows expected.
void SplitRowsTest::separators_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("pieces");

    // Cutting at "," gives "", "a", "", "b", ""; the three empty pieces make no rows, so two are
    // left.
    QTest::newRow("empty pieces dropped") << QVariant(",a,,b,") << "," << QStringList{"a", "b"};
    // The answer is the two characters backslash and n, while the cell holds a real line break.
    QTest::newRow("backslash n is a line break") << QVariant("x\ny") << "\\n" << QStringList{"x", "y"};
    // Here the cell holds the backslashes themselves. The \n inside the longer answer is not
    // turned into a line break, else nothing would match.
    QTest::newRow("other backslashes as typed") << QVariant("p\\r\\nq") << "\\r\\n" << QStringList{"p", "q"};
    QTest::newRow("a word") << QVariant("甲公司乙") << "公司" << QStringList{"甲", "乙"};
    QTest::newRow("case-sensitive") << QVariant("1ab2") << "AB" << QStringList{"1ab2"};
    QTest::newRow("a number becomes its text") << QVariant(12.0) << "," << QStringList{"12"};
    // No piece is left after the empty ones are dropped, yet the row must not vanish: it keeps its
    // text uncut.
    QTest::newRow("separators only") << QVariant(",,") << "," << QStringList{",,"};
    QTest::newRow("empty cell") << QVariant() << "," << QStringList{QString()};
    QTest::newRow("empty answer") << QVariant("a,b") << "" << QStringList{"a,b"};
    // The null QString makes this a cancelled prompt, unlike the empty string in the row above.
    QTest::newRow("cancelled") << QVariant("a,b") << QString() << QStringList{"a,b"};
}

void SplitRowsTest::separators()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, typed);
    QFETCH(QStringList, pieces);

    fillModel(page->model, {"k", "v"}, {{QStringLiteral("key"), cell}});
    page->tableView->show();
    splitWith(1, typed);
    QCOMPARE(columnTexts(page->model, 1), pieces);
    QStringList keys;
    for (int i = 0; i < pieces.size(); ++i)
        keys.append(QStringLiteral("key"));
    QCOMPARE(columnTexts(page->model, 0), keys);
    // Picks out the data row of the number 12.0: even with a single piece the cell's value changes
    // from a double to a string, which the text comparison above cannot show.
    if (pieces.size() == 1 && cell.type() == QVariant::Double && typed == QStringLiteral(","))
        QCOMPARE(page->model->data(0, 1, Qt::EditRole).type(), QVariant::String);
}

// A row's own text is cut to its first piece as the split is shown: a text other rows and other holders share
// stays whole for them.
void SplitRowsTest::sharedTextsSplitApart()
{
    // QString shares its buffer between copies, so this variable and the first two rows can hold
    // the same characters. Cutting one row's text in place must not shorten the others: both rows
    // still give 甲 and 乙, and with 丙 that makes five.
    const QString shared = QStringLiteral(";;甲;乙");
    fillModel(page->model, {"k", "v"},
              {{QStringLiteral("1"), shared}, {QStringLiteral("2"), shared}, {QStringLiteral("3"), QStringLiteral("丙;")}});
    // The third row's text is its row's alone.
    page->model->item(2, 1)->value = QString(QStringLiteral("丙;"));
    page->tableView->show();
    splitWith(1, QStringLiteral(";"));
    QCOMPARE(columnTexts(page->model, 1), (QStringList{"甲", "乙", "甲", "乙", "丙"}));
    QCOMPARE(columnTexts(page->model, 0), (QStringList{"1", "1", "2", "2", "3"}));
    QCOMPARE(page->model->data(0, 1, Qt::EditRole).userType(), int(QMetaType::QString));
    QCOMPARE(shared, QStringLiteral(";;甲;乙"));
}

void SplitRowsTest::rowsRepeatTheirCellsAndStyles()
{
    wearProgramLook(page);
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("rows.xlsx"))});
    QCOMPARE(rowsTooLow(page->tableView), QStringList());
    // Taken before the split. The next check makes sure this row is higher than its neighbour, as
    // the comparison of heights below would otherwise tell nothing.
    const int tall = page->tableView->rowHeight(2);
    QVERIFY(tall > page->tableView->rowHeight(1));
    splitWith(1, QStringLiteral(","));
    QCOMPARE(columnTexts(page->model, 1), (QStringList{"a", "b", "c", "d", "e", "f"}));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("拆分完成：【人员】3行拆为6行"));
    // Each new row is as high as the row it came from.
    for (int row = 0; row < 6; ++row)
        QCOMPARE(page->tableView->rowHeight(row) == tall, row >= 3);
    QCOMPARE(columnTexts(page->model, 0), (QStringList{"甲", "甲", "乙", "丙", "丙", "丙"}));
    QCOMPARE(columnTexts(page->model, 2), (QStringList{"1", "1", "2", "3", "3", "3"}));
    // Rows 0 and 1 both come from the record styled at A2, so the row split off has to carry the
    // same fill, text colour, bold and alignment as the first.
    for (int row : {0, 1}) {
        QCOMPARE(page->model->data(row, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(page->model->data(row, 0, Qt::ForegroundRole).value<QBrush>().color(), QColor(0xFF, 0x00, 0x00));
        QVERIFY(page->model->data(row, 0, Qt::FontRole).value<QFont>().bold());
        // The role also carries the vertical alignment, so only the horizontal bits are compared.
        QCOMPARE(page->model->data(row, 0, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignHCenter));
    }
    QVERIFY(!page->model->data(2, 0, Qt::FontRole).value<QFont>().bold());
    // Rows split off and rows left whole are all high enough for a line of Chinese text.
    QCOMPARE(rowsTooLow(page->tableView), QStringList());

    const QString path = output.filePath(QStringLiteral("split.xlsx"));
    Prompt::Script script;
    script.answerPath(path);
    page->pushButtonExport->click();
    QCOMPARE(messages(script), QStringList{"提示|导出成功：" + path});
    TABULON_VERIFY_LINT(path);
    // A3 is the second row made from 甲, so its bold and fill show that the style of a split-off
    // row reaches the file.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(ws.title, ws['A3'].font.b, ws['A3'].fill.fgColor.rgb)\n"
                                  "for row in ws.iter_rows(values_only=True):\n"
                                  "    print('|'.join(str(v) for v in row))\n"),
                   {path});
    // Eight lines: the style line, the head and six records; mid() drops the empty text after the
    // last newline.
    QCOMPARE(result.output.split(QLatin1Char('\n')).mid(0, 8),
             (QStringList{"名单 True FFFFFF00", "名称|人员|金额", "甲|a|1", "甲|b|1", "乙|c|2", "丙|d|3", "丙|e|3",
                          "丙|f|3"}));
}

// A priced column and a date column in formats of their own come out of the split and the export in those formats,
// as numbers and dates.
void SplitRowsTest::exportKeepsNumberFormats()
{
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("priced.xlsx"))});
    QTRY_VERIFY(!page->isTransferring());
    QCOMPARE(page->model->data(1, 2, GridStore::NumberFormatRole).toString(), QStringLiteral("¥#,##0"));
    splitWith(1, QStringLiteral(","));
    QCOMPARE(columnTexts(page->model, 1), (QStringList{"a", "b", "c"}));

    const QString path = output.filePath(QStringLiteral("priced-split.xlsx"));
    Prompt::Script script;
    script.answerPath(path);
    page->pushButtonExport->click();
    // Waits for both, since the file being there does not by itself show that the transfer is
    // over.
    QTRY_VERIFY(QFileInfo::exists(path) && !page->isTransferring());
    TABULON_VERIFY_LINT(path);
    // Prints the type name beside each value, so a number or date exported as text would not pass.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows(min_row=2):\n"
                                  "    print('|'.join('%s %s %s' % (c.value, type(c.value).__name__, c.number_format)\n"
                                  "                   for c in row[2:4]))\n"),
                   {path});
    QCOMPARE(result.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"1234 int ¥#,##0|2024-03-01 00:00:00 datetime yyyy\"年\"m\"月\"d\"日\"",
                          "1234 int ¥#,##0|2024-03-01 00:00:00 datetime yyyy\"年\"m\"月\"d\"日\"",
                          "56.5 float ¥#,##0|2024-03-02 00:00:00 datetime yyyy\"年\"m\"月\"d\"日\""}));
}

void SplitRowsTest::largeTableWaitsAndExport()
{
    // The spy is set before the drop, so a finish signal cannot be missed.
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    PageTest::drop(page, {fixtures.filePath(QStringLiteral("large.xlsx"))});
    QVERIFY(page->isTransferring());
    QVERIFY(!menuOn(1)); // the table is still the loader's
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QTRY_VERIFY(!page->isTransferring());
    splitWith(1, QStringLiteral(";"));
    // 6000 records of "x;y" give two rows each; the last, 11999, holds the "y" of record 5999.
    QCOMPARE(page->model->rowCount(), 12000);
    QCOMPARE(page->model->data(11999, 1).toString(), QStringLiteral("y"));
    QCOMPARE(page->model->data(11999, 0).toString(), QStringLiteral("5999"));
}

void SplitRowsTest::splitKeepsWindowAliveAndCancels_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("large") << 40000;
    // Below the size whose row heights the page keeps; cancelled while the rows are being made (in the second half).
    QTest::newRow("with row heights and spans") << 20000;
}

// The split runs off the window's thread: the window stays alive, and 取消 leaves the table as it was (the table is
// split where it lies: its rows, their heights and spans come back).
void SplitRowsTest::splitKeepsWindowAliveAndCancels()
{
    QFETCH(int, rows);
    fillModel(page->model, {"k", "v"}, TableRunTest::slowTable(rows));
    page->tableView->show();
    const bool styled = rows < WorkerView::styleRowLimit;
    if (styled) {
        // Set near the end, so that rows added by the split before them would move them. With
        // 20000 rows the height sits on row 19997 and the span covers rows 19994 and 19995; both
        // are looked for at the same places after the cancel.
        page->tableView->setRowHeight(rows - 3, 57);
        page->tableView->setSpan(rows - 6, 0, 2, 1);
    }
    // Kept to compare the pointer later: the cancelled table must hold this very cell, not an
    // equal copy.
    GridCell *last = page->model->item(rows - 1, 1);
    Prompt::Script script;
    answerInput(script, QStringLiteral(";"));
    // Takes the step that starts the split, the test for it still running, and the export button,
    // whose text must read 导出 again afterwards.
    TableRunTest::keepsWindowAliveAndCancels(
        [this] {
            QMenu *menu = menuOn(1);
            QVERIFY(menu);
            findAction(menu, QStringLiteral("拆分该列"))->trigger();
            delete menu;
        },
        [this] { return page->isSplitting(); }, page->pushButtonExport);
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("任务已取消"));
    QCOMPARE(page->model->rowCount(), rows);
    QCOMPARE(page->model->headList(), (QStringList{"k", "v"}));
    QCOMPARE(page->model->data(rows - 1, 1).toString(), QStringLiteral("a;b"));
    QCOMPARE(page->model->item(rows - 1, 1), last);
    // Every row is checked, as one left split or out of order could lie anywhere. Keys come in
    // pairs: rows 0 and 1 are k0, rows 2 and 3 are k1.
    for (int r = 0; r < rows; ++r)
        QCOMPARE(page->model->data(r, 0).toString(), QStringLiteral("k%1").arg(r / 2));
    if (styled) {
        QCOMPARE(page->tableView->rowHeight(rows - 3), 57);
        QCOMPARE(page->tableView->rowSpan(rows - 6, 0), 2);
    }
    QVERIFY(page->pushButtonImport->isEnabled());
}

// The Q_OBJECT class is declared in this source file, so moc's output has to be included after it.
QTEST_MAIN(SplitRowsTest)
#include "tst_splitrows.moc"
