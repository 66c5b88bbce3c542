// The lookup of loaded tables as a user drives it, offscreen: workbooks dropped on both halves, 引用, the
// conditions set in the dialog, the new columns of table 1, and 导出表1 read back by openpyxl. Also the groups the
// page compares on (thread count through a seam) and what the page refuses while a run lasts.
#include "tools/compare/VLookup1.h"

#include "tools/compare/VLookupDialog.h"
#include "tools/compare/VLookupMatch.h"

#include "Base/ExcelBaseView.h"
#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <stdexcept>
#include <thread>

using namespace TablePageTest;
using namespace VLookup;

namespace {

// Run with the target folder as its argument. The two small tables cover the cases of a lookup: in
// 引用.xlsx A01 stands twice, A02 and A04 once and A03 not at all, and A04 has no 备注. Changing a row
// here changes the expected rows of several tests.
const char *fixtureScript = R"(
import sys, openpyxl
d = sys.argv[1]
def book(name, rows):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for row in rows:
        ws.append(row)
    wb.save(d + '/' + name)
book('需要.xlsx', [['编号', '名称'], ['A01', '甲'], ['A02', '乙'], ['A03', '丙'], ['A04', '丁']])
book('引用.xlsx', [['编号', '金额', '备注'], ['A01', 10, 'x'], ['A02', 20, 'y'], ['A01', 5, 'z'], ['A04', 7.5, None]])
import datetime
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['编号', '日期', '金额'])
ws.append(['A02', datetime.datetime(2024, 5, 1), 1234.5])
ws['B2'].number_format = 'yyyy"年"m"月"d"日"'
ws['C2'].number_format = '"¥"#,##0.00'
wb.save(d + '/格式引用.xlsx')
# Keys and values that are texts of letters a number parser could take ("nan", "inf"), and sums past the largest
# number.
book('非数需要.xlsx', [['编号'], ['A01'], ['A02'], ['A03'], ['nan'], ['inf']])
book('非数引用.xlsx', [['编号', '金额'], ['A01', 'nan'], ['A01', 1], ['A02', 'inf'], ['A02', 2], ['A03', 1e308],
                       ['A03', 1e308], ['nan', 3], ['nan', '-inf'], ['inf', 4], ['inf', ' 4 ']])
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['编号', '名称'])
for i in range(6000):
    ws.append(['K%d' % i, 'n%d' % i])
wb.save(d + '/large.xlsx')
)";

// A cell without a brush of its own yields a default QBrush, whose colour is black, so an expected
// black covers both an unset and a black text colour.
QColor textColour(const GridStore *model, int row, int column)
{
    return model->data(row, column, Qt::ForegroundRole).value<QBrush>().color();
}

} // namespace

// Each test runs on a fresh page made by init(). The workbooks are made once and only read, while
// exports go to a folder of their own. The seam is global state, so it is put back both before and
// after each test.
class VLookup1Test : public QObject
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
        // Set before the page exists, so a thread count or hook left by an earlier test cannot
        // reach this one. Tests that need the seam set it after this.
        VLookup::TestSeam::threads = 0;
        VLookup::TestSeam::beforeRow = nullptr;
        // The page is built from its entry's position in the list, so the index has to follow when
        // entries are moved.
        page = new VLookup1(appInfoList.at(22));
        // The width gives the drop points their meaning: with 1024 pixels the middle is at 512, so
        // x = 100 lies in the left half and x = 900 in the right one.
        page->resize(1024, 600);
    }
    void cleanup()
    {
        // Deleting null does nothing, which pageRestsDuringARun relies on after its page has gone
        // by being closed.
        delete page;
        VLookup::TestSeam::threads = 0;
        // Hooks capture locals of their test by reference, so none may stay set for the next test.
        VLookup::TestSeam::beforeRow = nullptr;
    }

    void pageAsBuilt();
    void eachReferenceMode_data();
    void eachReferenceMode();
    void exportOfTable1();
    void exportKeepsReturnedFormats();
    void sumsTakeNumbersOnly();
    void fullWidthTableRefused();
    void totalRowMatchesNothing_data();
    void totalRowMatchesNothing();
    void groupsOfTable1_data();
    void groupsOfTable1();
    void compareProgress();
    void emptyTableOpensNothing();
    void largeTableWaitsForItsLoad();
    void pageRestsDuringARun();
    void failingCompareEndsTheRun();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    void loadBoth()
    {
        PageTest::drop(page, {fixture(QStringLiteral("需要.xlsx"))}, QPoint(100, 300));
        PageTest::drop(page, {fixture(QStringLiteral("引用.xlsx"))}, QPoint(900, 300));
    }
    // Presses 引用 and answers the dialog: the returned table-2 columns ticked, the mode chosen, 确定.
    void reference(const QList<int> &columns, int modeIndex = 0, int logicIndex = 0)
    {
        // The answer is set up before the click, so it is already waiting when the dialog appears.
        onNextModal([columns, modeIndex, logicIndex](QWidget *modal) {
            auto *dialog = qobject_cast<VLookupDialog *>(modal);
            QVERIFY(dialog);
            // The first condition row holds its operator in cell (0, 1); index 0 is 等于 and 1 is
            // 包含, as the rows of totalRowMatchesNothing use them.
            qobject_cast<QComboBox *>(dialog->tableWidgetFilter->cellWidget(0, 1))->setCurrentIndex(logicIndex);
            // The model has its tick boxes in row 0, one per column of table 2, counted from 0:
            // {1, 2} ticks 金额 and 备注 of 引用.xlsx.
            for (int column : columns)
                dialog->m_refModel->setData(0, column, Qt::Checked, Qt::CheckStateRole);
            dialog->comboBox->setCurrentIndex(modeIndex);
            dialog->pushButtonAccept->click();
        });
        page->pushButtonTodo->click();
    }
    // 导出表1 into `path`, answered and checked by the package checker.
    void exportTable1(Prompt::Script &script, const QString &path)
    {
        script.answerPath(path);
        page->pushButtonExport_1->click();
        // Only the last box is compared, because the script still holds the 任务完成 of the lookup
        // before it. A failure here returns from this helper alone, so callers ask
        // currentTestFailed() before they read the file.
        QCOMPARE(messages(script).last(), QStringLiteral("提示|导出成功：") + QDir::toNativeSeparators(path));
        TABULON_VERIFY_LINT(path);
    }
    // True once the box with `text` was shown (within a minute).
    bool waitForFinish(Prompt::Script &script, const QString &text = QStringLiteral("提示|任务完成"))
    {
        QElapsedTimer timer;
        timer.start();
        // qWait keeps the event loop turning, which the page needs to take in what its workers
        // send. The script keeps earlier boxes, so a second wait for the same text in one test
        // needs clearRequests() first, or it would end at once.
        while (!messages(script).contains(text) && timer.elapsed() < 60000)
            QTest::qWait(10);
        return messages(script).contains(text);
    }
    // Tables of the given sizes put straight into the page, as a load leaves them.
    void fillTables(int rows1, int rows2)
    {
        QList<QVariantList> left;
        for (int r = 0; r < rows1; ++r)
            left.append({QStringLiteral("K%1").arg(r)});
        QList<QVariantList> right;
        // The value is the row's own number: K7 of table 1 must fetch 7, so a result tells which
        // row it came from. Rows of table 1 from rows2 on find no partner.
        for (int r = 0; r < rows2; ++r)
            right.append({QStringLiteral("K%1").arg(r), r});
        fillModel(page->model1, {"编号"}, left);
        fillModel(page->model2, {"编号", "值"}, right);
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    // Owned by the test: made in init(), deleted in cleanup(). A test whose page deletes itself
    // has to set this to null.
    VLookup1 *page = nullptr;
};

void VLookup1Test::pageAsBuilt()
{
    QCOMPARE(page->windowTitle(), QStringLiteral("条件引用1"));
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("引用"));
    QCOMPARE(page->pushButtonExport_1->text(), QStringLiteral("导出表1"));
    // isHidden() reports an explicit hide; isVisible() would also be false for any child of a
    // window that is not shown.
    QVERIFY(page->pushButtonExport_2->isHidden());
    QCOMPARE(page->dropLabel1->text(), QStringLiteral("将需要数据的文件拖入左侧窗口\n表格的第一行必须是标题行"));
    QCOMPARE(page->dropLabel2->text(), QStringLiteral("将引用数据的文件拖入右侧窗口\n表格的第一行必须是标题行"));
    QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
    QCOMPARE(page->aboutList.first().lines.size(), 4);
    QVERIFY(!page->pushButtonTodo->icon().isNull());
}

void VLookup1Test::eachReferenceMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("rows");
    // Modes 0 and 1 fetch the same values and differ in the title and the red mark, which the test
    // checks by `mode`.
    QTest::newRow("引用首个，标记红色") << 0 << QStringList{"金额-引用首个", "备注-引用首个"}
                               << QStringList{"A01|甲|10|x", "A02|乙|20|y", "A03|丙||", "A04|丁|7.5|"};
    QTest::newRow("引用首个，不需标记") << 1 << QStringList{"金额-引用一个", "备注-引用一个"}
                               << QStringList{"A01|甲|10|x", "A02|乙|20|y", "A03|丙||", "A04|丁|7.5|"};
    // Matches are joined with ";" in the order of table 2, so A01 gives 10;5 and x;z. A single
    // match stands as it is.
    QTest::newRow("引用所有，文字拼接") << 2 << QStringList{"金额-引用拼接", "备注-引用拼接"}
                               << QStringList{"A01|甲|10;5|x;z", "A02|乙|20|y", "A03|丙||", "A04|丁|7.5|"};
    // A01 gives 10 + 5 = 15, and its remarks x and z hold no number, so that cell stays empty. A02
    // has one match and nothing to add up, so its text y is taken over.
    QTest::newRow("引用所有，求和") << 3 << QStringList{"金额-引用求和", "备注-引用求和"}
                             << QStringList{"A01|甲|15|", "A02|乙|20|y", "A03|丙||", "A04|丁|7.5|"};
    // The row skipped is one with several matches: A01 gets nothing, while A02 and A04 with one
    // match are filled as in the other modes.
    QTest::newRow("跳过该行") << 4 << QStringList{"金额-跳过该行", "备注-跳过该行"}
                          << QStringList{"A01|甲||", "A02|乙|20|y", "A03|丙||", "A04|丁|7.5|"};
}

void VLookup1Test::eachReferenceMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, rows);
    Prompt::Script script;
    loadBoth();
    // Watches the model while the run adds its columns; signals that do not fit the change fail
    // the test.
    QAbstractItemModelTester tester(page->model1, QAbstractItemModelTester::FailureReportingMode::QtTest);
    reference({1, 2}, mode);
    QVERIFY(waitForFinish(script));
    QCOMPARE(messages(script), QStringList{"提示|任务完成"});
    QCOMPARE(page->model1->headList(), QStringList({"编号", "名称"}) + titles);
    QCOMPARE(rowTexts(page->model1), rows);
    // A single match keeps its kind; the sum is a number.
    QCOMPARE(page->model1->data(1, 2, Qt::EditRole).userType(), int(QMetaType::Double));
    // With two matches the 15 is a calculated value and must be stored as a number, not as the
    // text "15".
    if (mode == 3)
        QCOMPARE(page->model1->data(0, 2, Qt::EditRole).userType(), int(QMetaType::Double));
    // Shown as the sheet shows them: a number (a sum too) to the right, a text (a joined one too) to the left, at
    // the height of the cell they came from.
    const auto alignment = [](const GridStore *model, int row, int column) {
        return Qt::Alignment(model->data(row, column, Qt::TextAlignmentRole).toUInt());
    };
    QCOMPARE(alignment(page->model1, 1, 2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(alignment(page->model1, 1, 3) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Mode 4 leaves A01's cell empty, so it has no kind to align by. In mode 2 the cell holds the
    // text 10;5 and goes left; in the others it is a number and goes right.
    if (mode != 4)
        QCOMPARE(alignment(page->model1, 0, 2) & Qt::AlignHorizontal_Mask, mode == 2 ? Qt::AlignLeft : Qt::AlignRight);
    // A02 is row 1 in both tables, and column 1 of table 2 became column 2 of table 1, so these
    // are the source cell and its copy.
    QCOMPARE(alignment(page->model1, 1, 2) & Qt::AlignVertical_Mask, alignment(page->model2, 1, 1) & Qt::AlignVertical_Mask);
    const QColor red(255, 0, 0);
    // Red marks a key with more than one match, in mode 0 only. A01 has two, so both its new cells
    // are red, while A02 with one match stays black.
    QCOMPARE(textColour(page->model1, 0, 2), mode == 0 ? red : QColor(Qt::black));
    QCOMPARE(textColour(page->model1, 0, 3), mode == 0 ? red : QColor(Qt::black));
    QCOMPARE(textColour(page->model1, 1, 2), QColor(Qt::black));
    QVERIFY(page->progressBar->isHidden());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("任务完成")); // the lookup's end stays in the status
    QVERIFY(!page->isRunning());
    QVERIFY(page->pushButtonTodo->isEnabled() && page->pushButtonImport_1->isEnabled());
    // The links and row lists of a run must be empty once it ends, so that the next run does not
    // start from old matches.
    QVERIFY(page->m_row1_link_row2.isEmpty() && page->m_table2_rows->isEmpty() && page->m_link_teams.isEmpty());
    // The new columns are as wide as their source plus 40 pixels.
    QCOMPARE(page->tableView1->columnWidth(2), page->tableView2->columnWidth(1) + 40);
    QCOMPARE(page->tableView1->columnWidth(3), page->tableView2->columnWidth(2) + 40);
}

void VLookup1Test::exportOfTable1()
{
    Prompt::Script script;
    loadBoth();
    reference({1, 2});
    QVERIFY(waitForFinish(script));
    const QString path = output.filePath(QStringLiteral("结果.xlsx"));
    exportTable1(script, path);
    // The checks inside exportTable1 end only that helper, so without this the script would go on
    // to open a file that may not be there.
    if (QTest::currentTestFailed())
        return;
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows():\n"
                                  "    print('|'.join('' if c.value is None else str(c.value) for c in row))\n"
                                  "print(ws['C2'].font.color.rgb, ws['D2'].font.color.rgb, ws['C3'].font.color.rgb)\n"),
                   {path});
    // Five lines of cells and one of colours; mid() drops the empty piece after the last line
    // break. C2 and D2 belong to A01 with its two matches, C3 to A02 with one.
    QCOMPARE(result.output.split(QLatin1Char('\n')).mid(0, 6),
             (QStringList{"编号|名称|金额-引用首个|备注-引用首个", "A01|甲|10|x", "A02|乙|20|y", "A03|丙||",
                          "A04|丁|7.5|", "FFFF0000 FFFF0000 FF000000"}));
}

// A looked-up date and ¥ amount keep their number formats in table 1 and its export.
void VLookup1Test::exportKeepsReturnedFormats()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("需要.xlsx"))}, QPoint(100, 300));
    PageTest::drop(page, {fixture(QStringLiteral("格式引用.xlsx"))}, QPoint(900, 300));
    reference({1, 2}, 1);
    QVERIFY(waitForFinish(script));
    const QString path = output.filePath(QStringLiteral("格式.xlsx"));
    exportTable1(script, path);
    if (QTest::currentTestFailed())
        return;
    // A02 is the only key with a match here. It is the second data row of table 1, so with the
    // title row it lands in sheet row 3, hence C3 and D3.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for c in ('C3', 'D3'):\n"
                                  "    print(ws[c].value, ws[c].number_format)\n"),
                   {path});
    QCOMPARE(result.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"2024-05-01 00:00:00 yyyy\"年\"m\"月\"d\"日\"", "1234.5 \"¥\"#,##0.00"}));
}

// 引用求和 adds numbers and texts that spell one; "nan" and "inf" are texts (as keys too), and a sum past the
// largest number is the error #NUM!, which the export writes as an error.
void VLookup1Test::sumsTakeNumbersOnly()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("非数需要.xlsx"))}, QPoint(100, 300));
    PageTest::drop(page, {fixture(QStringLiteral("非数引用.xlsx"))}, QPoint(900, 300));
    reference({1}, 3);
    QVERIFY(waitForFinish(script));
    // A01 skips the text nan and keeps 1, and A02 skips inf and keeps 2. A03 would be 2e308, above
    // the largest double of about 1.8e308. The key nan takes 3 and skips -inf. The key inf adds 4
    // and the text " 4 ", whose spaces do not matter, to 8.
    QCOMPARE(rowTexts(page->model1), (QStringList{"A01|1", "A02|2", "A03|#NUM!", "nan|3", "inf|8"}));
    // The role tells a real error value from a cell whose text merely reads #NUM!.
    QVERIFY(page->model1->data(2, 1, GridStore::ErrorValueRole).toBool());
    const QString path = output.filePath(QStringLiteral("非数.xlsx"));
    exportTable1(script, path);
    if (QTest::currentTestFailed())
        return;
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print([(c.value, c.data_type) for c in ws['B'][1:]])\n"),
                   {path});
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("[(1, 'n'), (2, 'n'), ('#NUM!', 'e'), (3, 'n'), (8, 'n')]"));
}

// Table 1 already reaching the sheet's last column: the new columns would be lost on export, so none is added.
void VLookup1Test::fullWidthTableRefused()
{
    QStringList titles;
    // 16384 columns, up to XFD, is the width limit of an xlsx sheet, so even one more column has
    // no place.
    for (int c = 0; c < 16384; ++c)
        titles.append(QStringLiteral("T%1").arg(c));
    fillModel(page->model1, titles, {{"A01"}});
    fillModel(page->model2, {"编号", "金额"}, {{"A01", 10}});
    // The tables are filled without a file, so the name that the message quotes is set by hand.
    page->fileBaseName1 = QStringLiteral("需要");
    Prompt::Script script;
    reference({1});
    // The whole list is compared: the refusal is the only box, and no 任务完成 follows it.
    QCOMPARE(messages(script), QStringList{"提示|工作表【需要】已到达最大行/列，无法添加引用列"});
    QCOMPARE(page->model1->columnCount(), 16384);
    QVERIFY(!page->isRunning());
}

// Table 2 ends with its 合计 row (no key, the grand total) and table 1 has a blank row: the blank row gets nothing,
// and no key takes the total, under 等于 or 包含, one value or the sum.
void VLookup1Test::totalRowMatchesNothing_data()
{
    QTest::addColumn<int>("logicIndex");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("等于 引用首个") << 0 << 1 << QStringList{"A01|10", "|", "A02|20"};
    QTest::newRow("等于 引用求和") << 0 << 3 << QStringList{"A01|10", "|", "A02|20"};
    // An empty text is contained in every text, so if the row without a key took part, A01 would
    // sum to 10 + 30 = 40. Under 等于 the blank row of table 1 would likewise pair with it and show
    // 30.
    QTest::newRow("包含 引用求和") << 1 << 3 << QStringList{"A01|10", "|", "A02|20"};
}

void VLookup1Test::totalRowMatchesNothing()
{
    QFETCH(int, logicIndex);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    fillModel(page->model1, {"编号"}, {{"A01"}, {QVariant()}, {"A02"}});
    fillModel(page->model2, {"编号", "金额", "名称"}, {{"A01", 10, "甲"}, {"A02", 20, "乙"}, {QVariant(), 30, "合计"}});
    Prompt::Script script;
    reference({1}, mode, logicIndex);
    QVERIFY(waitForFinish(script));
    QCOMPARE(rowTexts(page->model1), rows);
}

void VLookup1Test::groupsOfTable1_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("rows1");
    QTest::addColumn<int>("rows2");
    QTest::addColumn<QString>("groups");
    // Ten rows on four threads make groups of three, rounded up from 2.5, and the last group takes
    // the one row left over. The numbers are first and last row, both included.
    QTest::newRow("4 threads") << 4 << 10 << 6000 << "0-2 3-5 6-8 9-9";
    // One request goes out per thread even when rows run out. A group whose last row lies before
    // its first, such as 1-0, is empty and compares nothing.
    QTest::newRow("8 threads, one row") << 8 << 1 << 6000 << "0-0 1-0 2-0 3-0 4-0 5-0 6-0 7-0";
    // The rows of both tables count together: 3000 + 2000 = 5000 still runs as one group, and one
    // row more splits table 1 into eight groups of 3000 / 8 = 375.
    QTest::newRow("5000 in all") << 8 << 3000 << 2000 << "0-2999";
    QTest::newRow("5001 in all") << 8 << 3000 << 2001
                                 << "0-374 375-749 750-1124 1125-1499 1500-1874 1875-2249 2250-2624 2625-2999";
}

void VLookup1Test::groupsOfTable1()
{
    QFETCH(int, threads);
    QFETCH(int, rows1);
    QFETCH(int, rows2);
    QFETCH(QString, groups);
    VLookup::TestSeam::threads = threads;
    QMutex mutex;
    QList<int> compared;
    QSet<QThread *> comparingThreads;
    // Called on the comparing threads, several at a time, so the lock guards both containers. They
    // are read without it below, once the run has finished.
    VLookup::TestSeam::beforeRow = [&](int row) {
        QMutexLocker lock(&mutex);
        compared.append(row);
        comparingThreads.insert(QThread::currentThread());
    };
    fillTables(rows1, rows2);
    QSignalSpy requests(page, &VLookup1::signalToCompare);
    QList<int> bar;
    connect(page->progressBar, &QProgressBar::valueChanged, page, [&bar](int value) { bar.append(value); });
    Prompt::Script script;
    reference({1}, 1);
    QVERIFY(waitForFinish(script));
    QStringList texts;
    // Arguments 2 and 3 of the signal are the first and last row of a group.
    for (const QList<QVariant> &args : qAsConst(requests))
        texts.append(QStringLiteral("%1-%2").arg(args.at(2).toInt()).arg(args.at(3).toInt()));
    QCOMPARE(texts.join(QLatin1Char(' ')), groups);
    // Every row compared once, each group on a thread of its own.
    std::sort(compared.begin(), compared.end());
    QList<int> all;
    for (int r = 0; r < rows1; ++r)
        all.append(r);
    QCOMPARE(compared, all);
    // Empty groups never reach the hook: with one row and eight groups a single thread is seen, so
    // the smaller number counts.
    QCOMPARE(comparingThreads.size(), qMin(rows1, texts.size()));
    QVERIFY(!comparingThreads.contains(QThread::currentThread()));
    // The compare's bar reaches 100 before the write-back starts again from 0.
    QVERIFY(bar.indexOf(100) >= 0 && bar.indexOf(100) < bar.lastIndexOf(0));
    // The last row that has a partner: for 3000 and 2001 rows it is row 2000, whose fetched value
    // must be 2000 as fillTables numbers them.
    const int lastMatched = qMin(rows1, rows2) - 1;
    QCOMPARE(page->model1->data(lastMatched, 1, Qt::EditRole).toInt(), lastMatched);
}

void VLookup1Test::compareProgress()
{
    fillTables(3, 3);
    QList<int> bar;
    connect(page->progressBar, &QProgressBar::valueChanged, page, [&bar](int value) { bar.append(value); });
    Prompt::Script script;
    reference({1});
    QVERIFY(waitForFinish(script));
    // Three rows advance the bar by thirds, rounded up: 33.3 gives 34 and 66.7 gives 67. The 0
    // after 100 is the start of the write-back, whose later values are left out.
    QCOMPARE(bar.mid(0, 4), (QList<int>{34, 67, 100, 0}));
}

void VLookup1Test::emptyTableOpensNothing()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("需要.xlsx"))}, QPoint(100, 300));
    // A dialog that opened would be closed by this timer (it dies with the page).
    bool opened = false;
    // The timer also fires inside a modal dialog's own event loop, so an unexpected dialog fails
    // the test instead of blocking it. The 50 ms wait below outlasts these 20 ms.
    QTimer::singleShot(20, page, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    page->pushButtonTodo->click();
    QTest::qWait(50);
    QVERIFY(!opened);
    QVERIFY(script.requests().isEmpty());
    QVERIFY(page->findChildren<VLookupDialog *>().isEmpty());
    QVERIFY(!page->isRunning());
}

void VLookup1Test::largeTableWaitsForItsLoad()
{
    Prompt::Script script;
    PageTest::drop(page, {fixture(QStringLiteral("引用.xlsx"))}, QPoint(900, 300));
    // Connected before the drop, so the end of the load cannot be missed.
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    PageTest::drop(page, {fixture(QStringLiteral("large.xlsx"))}, QPoint(100, 300));
    QVERIFY(page->isTransferring());
    QVERIFY(!page->pushButtonTodo->isEnabled());
    // Pressed while the table is with the loader: the dialog opens once the table is in.
    bool opened = false;
    onNextModal([&opened](QWidget *modal) {
        opened = true;
        auto *dialog = qobject_cast<VLookupDialog *>(modal);
        dialog->m_refModel->setData(0, 1, Qt::Checked, Qt::CheckStateRole);
        dialog->pushButtonAccept->click();
    });
    // The button is disabled during the load and click() would do nothing, so the slot is called
    // directly to test that the request is kept.
    page->slotOnPushButtonTodoClicked();
    QVERIFY(!opened);
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    QVERIFY(waitForFinish(script));
    QVERIFY(opened);
    // The title row is not counted: the sheet has 6001 rows, the table 6000.
    QCOMPARE(page->m_rowCount1, 6000);
    QCOMPARE(page->model1->headList().last(), QStringLiteral("金额-引用首个"));
    QCOMPARE(page->model1->rowCount(), 6000);
}

void VLookup1Test::pageRestsDuringARun()
{
    Prompt::Script script;
    loadBoth();
    QAbstractItemModelTester tester(page->model1, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Atomic because the workers read it while this thread, or the releaser below, writes it.
    std::atomic<bool> release{false};
    // Holds each worker at its next row until released, so the run stays in its compare for as
    // long as the checks need.
    VLookup::TestSeam::beforeRow = [&release](int) {
        while (!release)
            QThread::msleep(2);
    };
    reference({1, 2});
    QVERIFY(page->isRunning());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("数据比对"));
    for (QWidget *widget : QList<QWidget *>{page->pushButtonImport_1, page->pushButtonImport_2,
                                            page->pushButtonClear, page->pushButtonExport_1, page->searchEdit1})
        QVERIFY(!widget->isEnabled());
    // "引用" is the run's 取消.
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("取消"));
    QVERIFY(page->pushButtonTodo->isEnabled());
    // Disabled buttons ignore clicks, so the slots are called directly: they have to refuse by
    // themselves while a run lasts.
    page->slotOnPushButtonImport_1_Clicked();
    page->slotOnPushButtonClearClicked();
    page->slotOnPushButtonExport_1_Clicked();
    PageTest::drop(page, {fixture(QStringLiteral("large.xlsx"))}, QPoint(100, 300));
    QVERIFY(script.requests().isEmpty()); // no file dialog, no box
    QVERIFY(!page->isTransferring());
    // Still the four rows of the small table: the drop of large.xlsx was turned away, not put off.
    QCOMPARE(page->model1->rowCount(), 4);
    QCOMPARE(page->model2->rowCount(), 4);
    release = true;
    QVERIFY(waitForFinish(script));
    QCOMPARE(page->model1->columnCount(), 4);
    QVERIFY(page->pushButtonClear->isEnabled() && page->searchEdit1->isEnabled());
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("引用"));

    // 取消 during a compare: the workers stop, nothing is written back, the page rests again.
    release = false;
    reference({1});
    QVERIFY(page->isRunning());
    page->pushButtonTodo->click();
    // The workers are still held in the hook, so the cancel cannot finish yet and the button shows
    // its state in between.
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("正在取消…"));
    release = true;
    QTRY_VERIFY(!page->isRunning());
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("引用"));
    QVERIFY(page->pushButtonTodo->isEnabled() && page->pushButtonClear->isEnabled());
    // Four is the count after the first run; a write-back of the cancelled one would have made it
    // five.
    QCOMPARE(page->model1->columnCount(), 4);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("任务已取消"));

    // Closing the page while a compare runs waits for it.
    release = false;
    reference({1});
    QVERIFY(page->isRunning());
    // Turns null when the page is deleted, which is how the test sees that closing also destroyed
    // it.
    QPointer<VLookup1> closing(page);
    // The page waits on the GUI thread: the release comes from another thread.
    std::thread releaser([&release] {
        // The delay lets close() begin its wait while the workers are still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        release = true;
    });
    page->close();
    QTRY_VERIFY(!closing);
    // The page has deleted itself, so cleanup() must not delete it again.
    page = nullptr;
    // Joined before `release` goes out of scope; destroying a std::thread that was not joined
    // would end the program.
    releaser.join();
}

void VLookup1Test::failingCompareEndsTheRun()
{
    Prompt::Script script;
    loadBoth();
    // Thrown on a comparing thread at A02's row. Its text has to travel to the page and appear in
    // the box that ends the run.
    VLookup::TestSeam::beforeRow = [](int row) {
        if (row == 1)
            throw std::runtime_error("比对出错");
    };
    reference({1});
    QVERIFY(waitForFinish(script, QStringLiteral("提示|任务异常结束：比对出错")));
    // Waited for rather than checked at once, since the box may be recorded before the run has
    // wound up.
    QTRY_VERIFY(!page->isRunning());
    // Nothing is written back after a failure, not even for rows already compared, so table 1
    // keeps its two columns.
    QCOMPARE(page->model1->columnCount(), 2);
    QVERIFY(page->progressBar->isHidden());
    QVERIFY(page->pushButtonTodo->isEnabled());

    // The same page must be able to run again: with the hook gone and the old boxes cleared, the
    // wait below sees only the second run.
    VLookup::TestSeam::beforeRow = nullptr;
    script.clearRequests();
    reference({1});
    QVERIFY(waitForFinish(script));
    QCOMPARE(page->model1->headList().last(), QStringLiteral("金额-引用首个"));
}

QTEST_MAIN(VLookup1Test)
#include "tst_vlookup1.moc"
