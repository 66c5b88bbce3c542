// The column comparison as a user drives it, offscreen: workbooks made by openpyxl dropped on both halves, column
// titles right-clicked and menu entries chosen, boxes and item choices answered through the prompt script, the
// marks read from the shown tables (backgrounds, text colours), the status line and the report window; a marked
// table exported and read back by openpyxl.
#include "tools/compare/DiffColumn.h"

#include "tools/compare/DiffColumnDialog.h"

#include "Base/ExcelBaseView.h"
#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"
#include "widgets/DiffTextWidget.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <memory>

using namespace TablePageTest;

namespace {

// Workbooks of one sheet: a title row, then the rows. The marking cases get one pair of workbooks each.
const char *fixtureScript = R"(
import sys, openpyxl
d = sys.argv[1]
def book(name, rows, title='S'):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = title
    for row in rows:
        ws.append(row)
    wb.save(d + '/' + name)
book('t1.xlsx', [['编号', '姓名', '备注'], ['A', '甲', 'x'], ['B', '乙', 'y'], ['C', '丙', 'z']])
book('t2.xlsx', [['编号', '姓名', '金额'], ['B', '乙', 1], ['C', '丙', 2], ['D', '丁', 3]])
book('dup2.xlsx', [['编号', '金额', '编号'], ['B', 1, 'x']])
book('blanktitle.xlsx', [['编号', None, '金额'], ['B', 1, 2]])
book('titles.xlsx', [['编号', '姓名']])
cases = {
    'abc': (['A', 'B', 'C'], ['B', 'C', 'D']),
    'aa_ab': (['A', 'A'], ['A', 'B']),
    'a_aa': (['A'], ['A', 'A']),
    'x_y': (['X'], ['Y']),
    'empty': (['A', None], ['A', None]),
    'manyone': (['A', 'K', 'B', 'C', 'K'], ['A', 'B', 'K', 'C']),
    'manymany': (['M', 'M', 'A', 'K'], ['K', 'K', 'A', 'M', 'B', 'M']),
    'distinct': (['A', 'B', 'C'], ['C', 'A', 'B']),
    'case': (['ABC', 'x'], ['abc', 'y']),
}
for name, (left, right) in cases.items():
    book(name + '_1.xlsx', [['编号', '备注']] + [[v, 'r%d' % i] for i, v in enumerate(left)])
    book(name + '_2.xlsx', [['编号', '备注']] + [[v, 'q%d' % i] for i, v in enumerate(right)])
dups = [['名称', '类别', '备注'], ['苹果', 'abc', 'a1'], ['梨', '苹果', 'a2'], ['苹果', 'ABC', 'a3'], ['桃', 'x', 'a4'],
        ['梨', 'y', 'a5']]
book('dups.xlsx', dups)
book('dups_empty.xlsx', dups[:4] + [['桃', 'x', None], ['梨', 'y', None]])
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['编号', '姓名'])
for i in range(6000):
    ws.append(['K%d' % i, 'n%d' % i])
wb.save(d + '/large.xlsx')
)";

// Compared exactly: a mark in any other shade is listed by redCells with its colour name and fails
// the comparison.
const QColor Red(255, 0, 0);

// A cell without a fill (an empty brush) counts as white, as it shows.
QColor background(const GridStore *model, int row, int column)
{
    // The style has to be tested first, because a default QBrush has the colour black. Without
    // that test each unmarked cell would read as black rather than white.
    const QBrush brush = model->data(row, column, Qt::BackgroundRole).value<QBrush>();
    return brush.style() == Qt::NoBrush ? QColor(Qt::white) : brush.color();
}

// A cell that stores no text colour yields a default QBrush, whose colour is black, so it passes
// as unchanged.
QColor textColour(const GridStore *model, int row, int column)
{
    return model->data(row, column, Qt::ForegroundRole).value<QBrush>().color();
}

// The red cells of a model as "row,column" (0-based), row by row; every other cell must be white. Text colours
// must all stay black.
QStringList redCells(const GridStore *model)
{
    // Anything unexpected goes into the same list with a suffix, for example "1,0:#ffff00" for a
    // yellow cell, so a single comparison with the expected list also catches wrong colours.
    // Expected lists must follow the same order, by row and then by column.
    QStringList cells;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QColor back = background(model, r, c);
            if (back == Red)
                cells.append(QStringLiteral("%1,%2").arg(r).arg(c));
            else if (back != QColor(Qt::white))
                cells.append(QStringLiteral("%1,%2:%3").arg(r).arg(c).arg(back.name()));
            // Tested apart from the background, so a red cell whose text colour changed as well
            // gives two entries.
            if (textColour(model, r, c) != QColor(Qt::black))
                cells.append(QStringLiteral("%1,%2:text %3").arg(r).arg(c).arg(textColour(model, r, c).name()));
        }
    }
    return cells;
}

// The message boxes' texts only.
QStringList boxTexts(const Prompt::Script &script)
{
    // Item choices and other requests that are not messages are left out. Where the box's title
    // matters too, the tests use messages() instead, whose entries read "title|text".
    QStringList texts;
    for (const Prompt::Request &request : script.requests()) {
        if (request.isMessage())
            texts.append(request.text);
    }
    return texts;
}

// A report window has no parent, so it cannot be found through the page. It is looked up among the
// application's top-level widgets by its object name.
QList<QWidget *> reportWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("DiffColumnReport"))
            windows.append(widget);
    }
    return windows;
}

} // namespace

// Each test gets a new page from init. The usual path is load to fill both tables, setPair to
// choose the columns to compare, and twoTables to run an action. These go through menuOn, which
// returns once the action's thread has ended, so that redCells, the script's requests and
// reportWindows can then be read at once.
class DiffColumnTest : public QObject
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
        // Pairs, marks and options are state of the page, so a new one per test keeps them from
        // leaking into the next.
        page = new DiffColumn(PageTest::toolRecord(21));
        // The width matters to load: its drops at x = 100 and x = 900 fall on either side of the
        // middle at 512, and the side decides which table receives the workbook.
        page->resize(1024, 600);
        page->show();
    }
    void cleanup()
    {
        delete page;
        // The report windows do not go with the page because it is not their parent. Left open,
        // they would be counted by the next test that expects exactly one.
        qDeleteAll(reportWindows());
    }

    void pageAsBuilt();
    void pairsFromEitherTable();
    void pairRefusals();
    void partnerChosenFromTheOtherTable();
    void menuOnlyOverColumnsWithRows();
    void resetsClearPairsAndMarks();
    void largeLoadResetsWhenDone();
    void removeColumnOfTable2();
    void optionsDialog();
    void matching_data();
    void matching();
    void marking_data();
    void marking();
    void rawValuesThroughTheIndex_data();
    void rawValuesThroughTheIndex();
    void twoPairs_data();
    void twoPairs();
    void runsOffTheWindowThread();
    void noPairRefusesEveryAction();
    void report_data();
    void report();
    void reportOptions();
    void duplicates();
    void exportWritesTheMarks();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // The left workbook becomes table 1 and the right one table 2. The wait at the end matters
    // because a load may still be running after the drop returns, and the tests read the models
    // straight away.
    void load(const QString &left, const QString &right)
    {
        PageTest::drop(page, {fixture(left)}, QPoint(100, 300));
        PageTest::drop(page, {fixture(right)}, QPoint(900, 300));
        QTRY_VERIFY(!page->isTransferring());
    }
    QTableView *view(int table) const { return table == 1 ? page->tableView1 : page->tableView2; }
    GridStore *model(int table) const { return table == 1 ? page->model1 : page->model2; }
    // Right-clicks the title of `column` (or the point x past the titles when column < 0) in table 1 or 2; false
    // when no menu opened. With an entry given it is chosen (in its submenu when one is named).
    bool menuOn(int table, int column, const QString &submenu = QString(), const QString &entry = QString(),
                int x = -1)
    {
        // The slot is called with a position inside the header, as a right click would give it.
        // The result says whether a menu opened and the entry was found, not whether the action
        // succeeded: a refused pair also returns true.
        QHeaderView *header = view(table)->horizontalHeader();
        // Menus already under the page are noted first, so that one of them is not taken for the
        // menu this click should open.
        const QList<QMenu *> before = page->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        // Three pixels into the section keeps the point inside the wanted column and off its left
        // border.
        const int at = column >= 0 ? header->sectionViewportPosition(column) + 3 : x;
        page->slotOnHeadViewMenu(QPoint(at, 5), model(table), view(table));
        QMenu *menu = openMenu(page);
        if (!menu || before.contains(menu))
            return false;
        if (!entry.isEmpty()) {
            QAction *action = submenu.isEmpty() ? findAction(menu, entry) : findAction(menu, submenu, entry);
            if (!action) {
                delete menu;
                return false;
            }
            action->trigger();
        }
        // The menu is deleted on each path on which one opened. A menu left behind would turn up
        // among the page's children at the next call.
        delete menu;
        waitForRun();
        return true;
    }
    // The action's keys are found on a thread: its marks and boxes come once it has ended.
    void waitForRun()
    {
        // qWait runs the event loop, which the page needs to deliver the marks and boxes on its
        // own thread. After 30 seconds the wait gives up without failing, and the caller's checks
        // then decide.
        QElapsedTimer timer;
        timer.start();
        while (page->isRunning() && timer.elapsed() < 30000)
            QTest::qWait(5);
    }
    // True also when the page refuses the column or the user cancels the choice, so tests look at
    // compareColumns or at the boxes for the outcome.
    bool setPair(int table, int column)
    {
        return menuOn(table, column, QStringLiteral("两表比较"), QStringLiteral("设置为比较列"));
    }
    // The menu is opened on the first title of table 1, so table 1 needs at least one row: no menu
    // opens over a table without rows.
    bool twoTables(const QString &entry) { return menuOn(1, 0, QStringLiteral("两表比较"), entry); }

    // Filled once in initTestCase and shared by the tests, which only read from it. What a test
    // writes goes to `output`.
    QTemporaryDir fixtures;
    QTemporaryDir output;
    DiffColumn *page = nullptr;
};

void DiffColumnTest::pageAsBuilt()
{
    // Built through the factory, unlike the page from init, to show that this tool record leads to
    // a DiffColumn that deletes itself on close.
    std::unique_ptr<QWidget> made(createToolPage(PageTest::toolRecord(21)));
    QVERIFY(qobject_cast<DiffColumn *>(made.get()));
    QVERIFY(made->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("设置"));
    QVERIFY(page->compareColumns.isEmpty());
    QCOMPARE(page->diffInfo, DiffInfo());

    Prompt::Script script;
    load(QStringLiteral("t1.xlsx"), QStringLiteral("t2.xlsx"));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));
    // The menu as the user sees it.
    QHeaderView *header = page->tableView1->horizontalHeader();
    // Opened without menuOn, which would delete the menu before its texts could be read. The
    // unique_ptr takes over that deletion.
    page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(1) + 3, 5), page->model1, page->tableView1);
    std::unique_ptr<QMenu> menu(openMenu(page));
    QVERIFY(menu);
    QCOMPARE(menuTexts(menu.get()), (QStringList{"表内比较", "两表比较", "删除该列"}));
    QCOMPARE(menuTexts(menu->actions().at(0)->menu()),
             (QStringList{"标记本表重复单元格(红色)", "标记本列重复单元格(红色)"}));
    QCOMPARE(menuTexts(menu->actions().at(1)->menu()),
             (QStringList{"设置为比较列", "表1表2都有", "表1有，表2没有", "表1没有，表2有", "表1表2不同项",
                          "重新设置比较列"}));
    // Searches the submenus too, as findChildren is recursive by default.
    for (QAction *action : menu->findChildren<QAction *>())
        QVERIFY(action->shortcut().isEmpty());
}

void DiffColumnTest::pairsFromEitherTable()
{
    Prompt::Script script;
    load(QStringLiteral("t1.xlsx"), QStringLiteral("t2.xlsx"));
    // 编号 from table 2, 姓名 from table 1: each pairs at once.
    QVERIFY(setPair(2, 0));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列：编号"));
    QVERIFY(setPair(1, 1));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列：编号+姓名"));
    // A pair holds table 1's column first and table 2's second, whichever table was clicked. The
    // first pair here was set from table 2 and the second from table 1.
    QCOMPARE(page->compareColumns, (QList<QPair<int, int>>{{0, 0}, {1, 1}}));
    QVERIFY(script.requests().isEmpty());

    // The same pair again changes nothing: the marks of the last comparison stay.
    QVERIFY(twoTables(QStringLiteral("表1表2不同项")));
    // B/乙 and C/丙 are in both tables. A/甲 in row 0 of table 1 and D/丁 in row 2 of table 2 have no
    // partner, and with two pairs both compared cells of such a row are marked.
    QCOMPARE(boxTexts(script).last(), QStringLiteral("找到不同项：表1标记1行，表2标记1行"));
    const QStringList marks1 = redCells(page->model1);
    QCOMPARE(marks1, (QStringList{"0,0", "0,1"}));
    // Emptied here so that the later check covers only the two repeated choices.
    script.clearRequests();
    // Each known pair is chosen again from the other table than the first time. Treating it as a
    // new pair would wipe the marks, as a newly set pair does.
    QVERIFY(setPair(1, 0));
    QVERIFY(setPair(2, 1));
    QVERIFY(script.requests().isEmpty());
    QCOMPARE(page->compareColumns.size(), 2);
    QCOMPARE(redCells(page->model1), marks1);
    QCOMPARE(redCells(page->model2), (QStringList{"2,0", "2,1"}));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列：编号+姓名"));
}

void DiffColumnTest::pairRefusals()
{
    Prompt::Script script;
    // Table 2 has 编号 in its first and third columns. The pair is refused from both sides, also
    // from table 1, where the title occurs once, because its partner would be ambiguous.
    load(QStringLiteral("t1.xlsx"), QStringLiteral("dup2.xlsx"));
    QVERIFY(setPair(2, 0));
    QVERIFY(setPair(1, 0));
    QCOMPARE(boxTexts(script), (QStringList{QStringLiteral("表1和表2比较时，参与比较的列列名不能重复\n编号"), QStringLiteral("表1和表2比较时，参与比较的列列名不能重复\n编号")}));
    QCOMPARE(script.requests().first().title, QStringLiteral("提示"));
    QVERIFY(page->compareColumns.isEmpty());

    script.clearRequests();
    load(QStringLiteral("t1.xlsx"), QStringLiteral("blanktitle.xlsx"));
    // The clicked column has an empty title cell, and so no name by which a partner could be
    // found.
    QVERIFY(setPair(2, 1));
    QCOMPARE(boxTexts(script), (QStringList{QStringLiteral("表1和表2比较时，参与比较的列列名不能为空\n"
                                                           "请点击说明按钮，扫码查看操作步骤演示，提前设置两表的标题")}));
    QVERIFY(page->compareColumns.isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));
}

void DiffColumnTest::partnerChosenFromTheOtherTable()
{
    Prompt::Script script;
    load(QStringLiteral("t1.xlsx"), QStringLiteral("t2.xlsx"));
    // One pair and its marks are set up first, so that the cancelled choice below has something it
    // could wrongly remove.
    QVERIFY(setPair(2, 0));
    QVERIFY(twoTables(QStringLiteral("表1表2不同项")));
    const QStringList marks = redCells(page->model2);
    QVERIFY(!marks.isEmpty());

    // 金额 is not in table 1: cancelling the choice leaves pairs, marks and status.
    script.clearRequests();
    script.cancelText();
    QVERIFY(setPair(2, 2));
    QCOMPARE(script.requests().size(), 1);
    const Prompt::Request asked = script.requests().first();
    QCOMPARE(asked.kind, Prompt::Kind::ItemChoice);
    QCOMPARE(asked.title, QStringLiteral("选择"));
    // The question names the side that was clicked and offers the other table's titles in column
    // order, with the first one preselected.
    QCOMPARE(asked.text, QStringLiteral("右侧表格的【金额】列对比左侧表格的哪一列？"));
    QCOMPARE(asked.items, (QStringList{"编号", "姓名", "备注"}));
    QCOMPARE(asked.currentItem, 0);
    QCOMPARE(page->compareColumns, (QList<QPair<int, int>>{{0, 0}}));
    QCOMPARE(redCells(page->model2), marks);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列：编号"));

    // Choosing 备注 pairs it with 金额; the marks go.
    script.answerText(QStringLiteral("备注"));
    QVERIFY(setPair(2, 2));
    // The new pair is column 2 on both sides, 备注 with 金额. The status line names a pair by table
    // 1's title, hence 备注, although the click was on 金额.
    QCOMPARE(page->compareColumns, (QList<QPair<int, int>>{{0, 0}, {2, 2}}));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列：编号+备注"));
    QVERIFY(redCells(page->model2).isEmpty());

    // 备注 of table 1 asks the other way round, with table 2's titles.
    script.clearRequests();
    script.answerText(QStringLiteral("姓名"));
    QVERIFY(setPair(1, 2));
    QCOMPARE(script.requests().first().text, QStringLiteral("左侧表格的【备注】列对比右侧表格的哪一列？"));
    QCOMPARE(script.requests().first().items, (QStringList{"编号", "姓名", "金额"}));
    // Table 1's column 2 now goes with 姓名, column 1 of table 2. The click was on table 1, so the
    // answer supplies the second number of the pair.
    QCOMPARE(page->compareColumns.last(), (QPair<int, int>(2, 1)));
}

void DiffColumnTest::menuOnlyOverColumnsWithRows()
{
    Prompt::Script script;
    load(QStringLiteral("t1.xlsx"), QStringLiteral("titles.xlsx"));
    // The only row of titles.xlsx becomes the column titles, which leaves a table with a header
    // and no rows.
    QCOMPARE(page->model2->rowCount(), 0);
    QVERIFY(!menuOn(2, 0));
    QVERIFY(menuOn(1, 2));
    QHeaderView *header = page->tableView1->horizontalHeader();
    // Five pixels beyond the end of the last column. The next check makes sure that the point is
    // still on the header, so the menu stays away for lack of a column and not because the point
    // lies outside.
    const int pastLast = header->sectionViewportPosition(2) + header->sectionSize(2) + 5;
    QVERIFY(pastLast < header->width());
    QVERIFY(!menuOn(1, -1, QString(), QString(), pastLast));
}

void DiffColumnTest::resetsClearPairsAndMarks()
{
    Prompt::Script script;
    // Loads both tables again before each reset, since the previous one may have replaced or
    // emptied a table. It also checks that marks exist, as finding none afterwards would otherwise
    // prove nothing.
    const auto setAndMark = [this] {
        load(QStringLiteral("t1.xlsx"), QStringLiteral("t2.xlsx"));
        QVERIFY(setPair(1, 0));
        QVERIFY(twoTables(QStringLiteral("表1表2不同项")));
        QVERIFY(!redCells(page->model1).isEmpty());
    };
    // Differs from the defaults, so the comparison at the end would notice a reset that also put
    // the options back.
    DiffInfo options;
    options.ignoreCase = true;
    page->slotOnDialogAccept(options);

    // 导入表1 cancelled.
    setAndMark();
    // An empty path stands for a cancelled file choice. The pairs and marks go even so, which
    // means they are cleared although nothing is imported.
    script.answerPath(QString());
    page->pushButtonImport_1->click();
    QVERIFY(page->compareColumns.isEmpty());
    QVERIFY(redCells(page->model1).isEmpty() && redCells(page->model2).isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));

    // 导入表2 with a workbook.
    setAndMark();
    script.answerPath(fixture(QStringLiteral("t1.xlsx")));
    page->pushButtonImport_2->click();
    QVERIFY(page->compareColumns.isEmpty());
    // Table 2 has new content here, so the marks that must disappear are those of table 1, which
    // was not reloaded. The drop on table 1 further down checks table 2 for the same reason.
    QVERIFY(redCells(page->model1).isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));

    // A drop on table 1.
    setAndMark();
    PageTest::drop(page, {fixture(QStringLiteral("t1.xlsx"))}, QPoint(100, 300));
    QVERIFY(page->compareColumns.isEmpty());
    QVERIFY(redCells(page->model2).isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));

    // 重新设置比较列.
    setAndMark();
    QVERIFY(twoTables(QStringLiteral("重新设置比较列")));
    QVERIFY(page->compareColumns.isEmpty());
    QVERIFY(redCells(page->model1).isEmpty() && redCells(page->model2).isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));

    // 清空.
    setAndMark();
    // 清空 asks before it clears, and the script answers yes.
    script.answerButton(QMessageBox::Yes);
    page->pushButtonClear->click();
    QVERIFY(page->compareColumns.isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));

    // The options survive every reset.
    QCOMPARE(page->diffInfo, options);
}

// With 6,000 rows the load is still going on when the drop returns, so the checks after the waits
// show the state once it has finished.
void DiffColumnTest::largeLoadResetsWhenDone()
{
    Prompt::Script script;
    load(QStringLiteral("t1.xlsx"), QStringLiteral("t2.xlsx"));
    QVERIFY(setPair(1, 0));
    QVERIFY(twoTables(QStringLiteral("表1表2不同项")));
    // The spy is attached before the drop so that the signal cannot be missed. The test then also
    // waits for isTransferring to become false before it reads the model.
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    PageTest::drop(page, {fixture(QStringLiteral("large.xlsx"))}, QPoint(100, 300));
    QVERIFY(page->isTransferring());
    QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, 60000);
    QTRY_VERIFY(!page->isTransferring());
    QCOMPARE(page->model1->rowCount(), 6000);
    QVERIFY(page->compareColumns.isEmpty());
    // Table 2 was not reloaded, so its marks can only have gone through the reset.
    QVERIFY(redCells(page->model2).isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));
    // The loaded table compares like any other.
    QVERIFY(setPair(2, 0));
    QVERIFY(twoTables(QStringLiteral("表1有，表2没有")));
    // The loaded keys run from K0 to K5999 and table 2 holds B, C and D. Nothing matches, so all
    // 6,000 rows count as missing.
    QCOMPARE(boxTexts(script).last(), QStringLiteral("表1标记6000行"));
}

void DiffColumnTest::removeColumnOfTable2()
{
    Prompt::Script script;
    load(QStringLiteral("t1.xlsx"), QStringLiteral("t2.xlsx"));
    QVERIFY(setPair(1, 0));
    QVERIFY(setPair(1, 1));
    QVERIFY(twoTables(QStringLiteral("表1表2不同项")));
    // Removing 姓名 moves 金额 from index 2 to index 1. The pairs are kept as column numbers, so the
    // pair (1, 1) would now silently compare 姓名 with 金额; clearing the pairs prevents that.
    QVERIFY(menuOn(2, 1, QString(), QStringLiteral("删除该列")));
    QCOMPARE(page->model2->headList(), (QStringList{"编号", "金额"}));
    QCOMPARE(page->model2->data(0, 1, Qt::DisplayRole).toInt(), 1);
    QCOMPARE(page->model1->columnCount(), 3);
    QVERIFY(page->compareColumns.isEmpty());
    QVERIFY(redCells(page->model1).isEmpty() && redCells(page->model2).isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("参与比较的列："));
}

void DiffColumnTest::optionsDialog()
{
    // Unticking 数字、日期转为文本 turns the options off; 提交 sends toText false with what the options show.
    QString title;
    QList<bool> enabledBefore;
    QList<bool> enabledAfter;
    // The handler is registered before the click that opens the dialog. Results that are needed
    // after the dialog has closed are copied into the variables above.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<DiffColumnDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QVERIFY(dialog->checkBoxAsText->isChecked());
        // The four boxes inside diffWidget and its one line edit give the five entries of each
        // list.
        const QList<QCheckBox *> boxes = dialog->diffWidget->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 4);
        QLineEdit *exclude = dialog->diffWidget->findChild<QLineEdit *>();
        for (QCheckBox *box : boxes)
            enabledBefore.append(box->isEnabled());
        enabledBefore.append(exclude->isEnabled());
        // Set while the options are still enabled, to show below that switching them off does not
        // empty them.
        boxes.at(0)->setChecked(true); // 忽略大小写
        exclude->setText(QStringLiteral("-"));
        dialog->checkBoxAsText->click();
        for (QCheckBox *box : boxes)
            enabledAfter.append(box->isEnabled());
        enabledAfter.append(exclude->isEnabled());
        dialog->pushButtonAccept->click();
    });
    page->pushButtonTodo->click();
    QCOMPARE(title, QStringLiteral("设置窗口"));
    QCOMPARE(enabledBefore, (QList<bool>{true, true, true, true, true}));
    QCOMPARE(enabledAfter, (QList<bool>{false, false, false, false, false}));
    // ignoreCase and excludeChars are sent although toText is off, so the choices are still there
    // when the conversion is ticked again.
    DiffInfo sent;
    sent.toText = false;
    sent.ignoreCase = true;
    sent.excludeChars = QStringLiteral("-");
    QCOMPARE(page->diffInfo, sent);

    // The next dialog shows the page's options; closing it otherwise keeps them.
    bool shownUnticked = false;
    bool optionsOff = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<DiffColumnDialog *>(modal);
        shownUnticked = !dialog->checkBoxAsText->isChecked();
        optionsOff = !dialog->diffWidget->findChild<QLineEdit *>()->isEnabled();
        dialog->checkBoxAsText->click();
        dialog->diffWidget->findChild<QLineEdit *>()->setText(QStringLiteral("x"));
        // Both changes are made and then dropped, because closing the dialog without 提交 sends
        // nothing to the page.
        dialog->close();
    });
    page->pushButtonTodo->click();
    QVERIFY(shownUnticked);
    QVERIFY(optionsOff);
    QCOMPARE(page->diffInfo, sent);
}

void DiffColumnTest::matching_data()
{
    QTest::addColumn<DiffInfo>("options");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");

    // The defaults turn numbers and dates into text and leave the other options off. Each further
    // variant changes only what its rows need, and rawCase shows that ignoreCase has no effect
    // while values are compared as they are.
    DiffInfo texts;
    DiffInfo raw;
    raw.toText = false;
    DiffInfo rawCase = raw;
    rawCase.ignoreCase = true;
    DiffInfo caseExcluded;
    caseExcluded.ignoreCase = true;
    caseExcluded.excludeChars = QStringLiteral("AB");
    DiffInfo symbols;
    symbols.ignoreSymbols = true;
    DiffInfo spaces;
    spaces.ignoreSpace = true;

    QTest::newRow("12 number vs text, toText") << texts << QVariant(12.0) << QVariant(QStringLiteral("12")) << true;
    QTest::newRow("12 number vs text, raw") << raw << QVariant(12.0) << QVariant(QStringLiteral("12")) << false;
    // Compared as they are, values are the same only when exactly equal: IDs kept as numbers that differ in the
    // last digit are different, whatever a tolerance would say.
    QTest::newRow("0.1+0.2 vs 0.3 raw") << raw << QVariant(0.1 + 0.2) << QVariant(0.3) << false;
    // Both numbers are exact as doubles, being below 2^53, so a difference of 1 in sixteen digits
    // must still count.
    QTest::newRow("long numbers raw") << raw << QVariant(1e15) << QVariant(1e15 + 1) << false;
    // The two zeros have different bit patterns but compare equal, so a comparison by their bytes
    // would fail this row.
    QTest::newRow("0 and -0 raw") << raw << QVariant(0.0) << QVariant(-0.0) << true;
    QTest::newRow("dates raw") << raw << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0)))
                               << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))) << true;
    // 45413 is the spreadsheet serial number of 2024-05-01. Compared as they are, a date and a
    // number differ in kind and do not match, even when a sheet would store the same figure.
    QTest::newRow("date vs its number raw") << raw << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0)))
                                            << QVariant(45413.0) << false;
    QTest::newRow("ABC/abc raw") << raw << QVariant(QStringLiteral("ABC")) << QVariant(QStringLiteral("abc")) << false;
    QTest::newRow("ABC/abc raw, ignoreCase") << rawCase << QVariant(QStringLiteral("ABC"))
                                             << QVariant(QStringLiteral("abc")) << false;
    QTest::newRow("ABC/abc toText") << texts << QVariant(QStringLiteral("ABC")) << QVariant(QStringLiteral("abc"))
                                    << false;
    // xABy loses AB and becomes xy, which equals XY once case is ignored. The excluded text is
    // given in capitals, and is looked for in the value as it was written.
    QTest::newRow("case last, after the excluded text")
        << caseExcluded << QVariant(QStringLiteral("xABy")) << QVariant(QStringLiteral("XY")) << true;
    QTest::newRow("full-width parentheses") << symbols << QVariant(QString::fromUtf8("（1）"))
                                            << QVariant(QStringLiteral("(1)")) << true;
    QTest::newRow("full-width comma") << symbols << QVariant(QString::fromUtf8("，")) << QVariant(QStringLiteral(","))
                                      << true;
    QTest::newRow("parentheses without the option") << texts << QVariant(QString::fromUtf8("（1）"))
                                                    << QVariant(QStringLiteral("(1)")) << false;
    // The ideographic space is not removed by ignoreSpace, while the next row shows that the plain
    // space, the tab and the no-break space are.
    QTest::newRow("U+3000 stays") << spaces << QVariant(QString::fromUtf8("a\u3000b")) << QVariant(QStringLiteral("ab"))
                                  << false;
    QTest::newRow("spaces and tabs go") << spaces << QVariant(QString::fromUtf8("a \t\u00a0b"))
                                        << QVariant(QStringLiteral("ab")) << true;
}

// isSameValue needs no loaded tables, only the page's current options. It is asked in both
// directions because the answer must not depend on which table a value comes from.
void DiffColumnTest::matching()
{
    QFETCH(DiffInfo, options);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    page->slotOnDialogAccept(options);
    QCOMPARE(page->isSameValue(a, b), same);
    QCOMPARE(page->isSameValue(b, a), same);
}

void DiffColumnTest::marking_data()
{
    QTest::addColumn<QString>("fixtureCase");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("marks1");
    QTest::addColumn<QStringList>("marks2");
    QTest::addColumn<QString>("message");

    // Table 1 holds A, B, C and table 2 holds B, C, D. Only A in row 0 and D in row 2 lack a
    // partner.
    QTest::newRow("different rows") << "abc" << "表1表2不同项" << QStringList{"0,0"} << QStringList{"2,0"}
                                    << "找到不同项：表1标记1行，表2标记1行";
    QTest::newRow("only in table 1") << "abc" << "表1有，表2没有" << QStringList{"0,0"} << QStringList() << "表1标记1行";
    QTest::newRow("only in table 2") << "abc" << "表1没有，表2有" << QStringList() << QStringList{"2,0"} << "表2标记1行";
    // A row needs some partner, not one of its own: both A rows of table 1 meet the single A of
    // table 2, and only B is left over. The next case is the mirror image, where one A is enough
    // for two.
    QTest::newRow("A,A against A,B") << "aa_ab" << "表1表2不同项" << QStringList() << QStringList{"1,0"}
                                     << "找到不同项：表1标记0行，表2标记1行";
    QTest::newRow("A against A,A") << "a_aa" << "表1表2不同项" << QStringList() << QStringList()
                                   << "表1和表2没有不同项（即：完全匹配）";
    // With nothing in common the marks are left out altogether, since otherwise both tables would
    // turn red from top to bottom.
    QTest::newRow("nothing common") << "x_y" << "表1表2不同项" << QStringList() << QStringList()
                                    << "表1和表2没有相同项（即：两表全是不同项，无需标记颜色）";
    // Row 1 is empty in both tables, yet it is marked in both: in the actions that look for
    // differences, an empty key finds no partner, not even another empty one.
    QTest::newRow("empty rows correspond to nothing") << "empty" << "表1表2不同项" << QStringList{"1,0"}
                                                      << QStringList{"1,0"} << "找到不同项：表1标记1行，表2标记1行";
    QTest::newRow("empty row of table 1 is missing") << "empty" << "表1有，表2没有" << QStringList{"1,0"}
                                                     << QStringList() << "表1标记1行";
    QTest::newRow("empty row of table 2 is missing") << "empty" << "表1没有，表2有" << QStringList()
                                                     << QStringList{"1,0"} << "表2标记1行";
    // The same three values in another order: matching goes by value and not by row position.
    QTest::newRow("all found") << "distinct" << "表1有，表2没有" << QStringList() << QStringList() << "没有找到";
}

void DiffColumnTest::marking()
{
    QFETCH(QString, fixtureCase);
    QFETCH(QString, action);
    QFETCH(QStringList, marks1);
    QFETCH(QStringList, marks2);
    QFETCH(QString, message);
    Prompt::Script script;
    load(fixtureCase + QStringLiteral("_1.xlsx"), fixtureCase + QStringLiteral("_2.xlsx"));
    // The pair is set from table 2 here and from table 1 in report(), so both ways lead into the
    // actions.
    QVERIFY(setPair(2, 0));
    QVERIFY(twoTables(action));
    QCOMPARE(redCells(page->model1), marks1);
    QCOMPARE(redCells(page->model2), marks2);
    // The whole list is compared, so a second box would fail the test as well.
    QCOMPARE(messages(script), (QStringList{QStringLiteral("提示|") + message}));
    QCOMPARE(script.requests().first().kind, Prompt::Kind::Information);
}

// 数字、日期转为文本 off: rows meet by kind and exact value (12 the number is not "12" the text), in every action.
void DiffColumnTest::rawValuesThroughTheIndex_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("marks1");
    QTest::addColumn<QStringList>("marks2");
    QTest::addColumn<QString>("message");
    // Row 0 (12 and 12) and row 2 (the same date) meet. Row 1 sets the text "12" against the
    // number 45413, and row 3 sets 1e15 against 1e15 + 1, so these two are left over on both
    // sides.
    QTest::newRow("different") << "表1表2不同项" << QStringList{"1,0", "3,0"} << QStringList{"1,0", "3,0"}
                               << "找到不同项：表1标记2行，表2标记2行";
    QTest::newRow("only in table 1") << "表1有，表2没有" << QStringList{"1,0", "3,0"} << QStringList()
                                     << "表1标记2行";
    QTest::newRow("both") << "表1表2都有" << QStringList{"0,0", "2,0"} << QStringList{"0,0", "2,0"}
                          << "找到相同项：表1标记2行，表2标记2行，相同项一一对应";
}

void DiffColumnTest::rawValuesThroughTheIndex()
{
    QFETCH(QString, action);
    QFETCH(QStringList, marks1);
    QFETCH(QStringList, marks2);
    QFETCH(QString, message);
    Prompt::Script script;
    const QDateTime day(QDate(2024, 5, 1), QTime(0, 0));
    // Filled directly instead of from a workbook, so the test decides the kind of each value: 12.0
    // is a number and "12" a text in the same column.
    fillModel(page->model1, {"编号"}, {{12.0}, {"12"}, {day}, {1e15}});
    fillModel(page->model2, {"编号"}, {{12.0}, {45413.0}, {day}, {1e15 + 1}});
    DiffInfo raw;
    raw.toText = false;
    // Set before the action runs, because the options in force at that time decide how values are
    // compared.
    page->slotOnDialogAccept(raw);
    QVERIFY(setPair(1, 0));
    QVERIFY(twoTables(action));
    QCOMPARE(redCells(page->model1), marks1);
    QCOMPARE(redCells(page->model2), marks2);
    QCOMPARE(boxTexts(script), QStringList{message});
}

// Two compare pairs: rows meet only when both cells agree ("A","B" is not "AB",""), a row with both cells empty
// meets nothing in 表1表2不同项 but groups with its like in 表1表2都有, in both option modes.
void DiffColumnTest::twoPairs_data()
{
    QTest::addColumn<bool>("toText");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("marks1");
    QTest::addColumn<QStringList>("marks2");
    QTest::addColumn<QString>("message");
    for (const bool toText : {true, false}) {
        const QByteArray mode = toText ? "text" : "raw";
        // Row 0 is A with B against AB with an empty cell. Joined without a boundary both would
        // read AB and meet by mistake, so their being marked shows that the cells are kept apart.
        // Row 1 is empty in both columns and has no partner.
        QTest::newRow(mode + " different") << toText << "表1表2不同项" << QStringList{"0,0", "0,1", "1,0", "1,1"}
                                           << QStringList{"0,0", "0,1", "1,0", "1,1"}
                                           << "找到不同项：表1标记2行，表2标记2行";
        QTest::newRow(mode + " only in table 2") << toText << "表1没有，表2有" << QStringList()
                                                 << QStringList{"0,0", "0,1", "1,0", "1,1"} << "表2标记2行";
        // The empty rows now meet each other, as do the rows with 12 and x. A with C is in row 3
        // of table 1 and in rows 3 and 4 of table 2, which is one to many. The empty message
        // stands for a report window instead of a box.
        QTest::newRow(mode + " both") << toText << "表1表2都有" << QStringList{"1,0", "1,1", "2,0", "2,1", "3,0", "3,1"}
                                      << QStringList{"1,0", "1,1", "2,0", "2,1", "3,0", "3,1", "4,0", "4,1"}
                                      << QString();
    }
}

void DiffColumnTest::twoPairs()
{
    QFETCH(bool, toText);
    QFETCH(QString, action);
    QFETCH(QStringList, marks1);
    QFETCH(QStringList, marks2);
    QFETCH(QString, message);
    Prompt::Script script;
    fillModel(page->model1, {"编号", "名称"}, {{"A", "B"}, {"", ""}, {12.0, "x"}, {"A", "C"}});
    fillModel(page->model2, {"编号", "名称"}, {{"AB", ""}, {"", ""}, {12.0, "x"}, {"A", "C"}, {"A", "C"}});
    DiffInfo options;
    options.toText = toText;
    page->slotOnDialogAccept(options);
    QVERIFY(setPair(1, 0));
    QVERIFY(setPair(1, 1));
    QVERIFY(twoTables(action));
    QCOMPARE(redCells(page->model1), marks1);
    QCOMPARE(redCells(page->model2), marks2);
    if (!message.isEmpty()) {
        QCOMPARE(boxTexts(script), QStringList{message});
        return;
    }
    // Table 1's row 4 meets rows 4 and 5 of table 2; the other common rows meet one to one.
    QVERIFY(boxTexts(script).isEmpty());
    const QList<QWidget *> windows = reportWindows();
    QCOMPARE(windows.size(), 1);
    QString plain = windows.first()->findChild<QTextBrowser *>()->toPlainText();
    // The report indents its entries with no-break spaces. They are replaced so that the expected
    // lines can be written with plain ones.
    plain.replace(QChar(0x00A0), QLatin1Char(' '));
    // The report counts data rows from 1, so index 3 of table 1 appears as 4, and indexes 3 and 4
    // of table 2 as 4,5. The one-to-one rows are not listed. The final empty string comes from the
    // line break that ends the text.
    QCOMPARE(plain.split(QLatin1Char('\n')),
             (QStringList{"表1的以下行号，对应表2的多个行号", "    表1行号：4   →→→→   表2行号：4,5", ""}));
}

// The keys are found on a thread: the page answers meanwhile (its progress moves, its tables rest), and 取消 ends
// the action at once, with nothing marked and nothing said.
void DiffColumnTest::runsOffTheWindowThread()
{
    Prompt::Script script;
    QList<QVariantList> rows;
    // Table 1 gets K0 to K299 and table 2 starts at K100, so exactly 100 rows of table 1 have no
    // partner. The last action of the test relies on that number.
    for (int r = 0; r < 300; ++r)
        rows.append({QStringLiteral("K%1").arg(r)});
    fillModel(page->model1, {"编号"}, rows);
    fillModel(page->model2, {"编号"}, rows.mid(100));
    QVERIFY(setPair(1, 0));
    // The pause stretches the run, so that there is time to watch the progress and to cancel while
    // keys are still being found.
    DiffColumn::stepSeam = [] { QThread::msleep(5); };
    // Called directly because the menu helper waits for the run to end, and this test has to look
    // at the page while it is going on.
    page->markDiffRows();
    QVERIFY(page->isRunning());
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("取消"));
    QVERIFY(!page->tableView1->isEnabled() && !page->pushButtonImport_1->isEnabled());
    // QTRY_VERIFY runs the event loop between its attempts. The value can only rise if the
    // window's thread is free to handle the updates, and the next check makes sure the run had not
    // simply finished.
    QTRY_VERIFY(page->progressBar->value() > 0);
    QVERIFY(page->isRunning());
    QElapsedTimer timer;
    timer.start();
    // The settings button serves as the cancel button during a run, so the same click means
    // something else before and after it.
    page->pushButtonTodo->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 1000);
    QVERIFY(timer.elapsed() < 1000);
    // The seam is static and would slow down the later runs and tests. It is taken away only after
    // the wait above for the run to end.
    DiffColumn::stepSeam = nullptr;
    QVERIFY(redCells(page->model1).isEmpty() && redCells(page->model2).isEmpty());
    QVERIFY(script.requests().isEmpty());
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("设置"));
    QVERIFY(page->tableView1->isEnabled() && page->pushButtonImport_1->isEnabled());
    // The next action runs to its end.
    QVERIFY(twoTables(QStringLiteral("表1有，表2没有")));
    QCOMPARE(boxTexts(script), QStringList{QStringLiteral("表1标记100行")});
}

void DiffColumnTest::noPairRefusesEveryAction()
{
    Prompt::Script script;
    load(QStringLiteral("abc_1.xlsx"), QStringLiteral("abc_2.xlsx"));
    // A search within one table needs no pair, so it runs here. The values A, B and C do not
    // repeat, and its box is cleared away before the refusals are counted.
    QVERIFY(menuOn(1, 0, QStringLiteral("表内比较"), QStringLiteral("标记本列重复单元格(红色)")));
    script.clearRequests();
    // A colour that the comparison does not use itself. If a refused action cleared the old marks
    // before looking for a pair, this cell would lose its yellow.
    page->model1->setData(0, 1, QColor(Qt::yellow), Qt::BackgroundRole);
    for (const char *action : {"表1表2不同项", "表1有，表2没有", "表1没有，表2有", "表1表2都有"})
        QVERIFY(twoTables(QString::fromUtf8(action)));
    // One box for each of the four actions, all with the same text.
    QCOMPARE(messages(script), QStringList(QVector<QString>(4, QStringLiteral("提示|请先在左右任意标题栏右键设置比较列")).toList()));
    QCOMPARE(background(page->model1, 0, 1), QColor(Qt::yellow));
    QVERIFY(reportWindows().isEmpty());
}

// A one-to-one result gives a box and no report; as soon as one key has several rows on a side, a
// report window takes its place. In the report, keys that match one to one are marked but not
// listed, such as A in "manymany". Each section ends with an empty line, which also makes the last
// expected entry an empty string.
void DiffColumnTest::report_data()
{
    QTest::addColumn<QString>("fixtureCase");
    QTest::addColumn<QStringList>("marks1");
    QTest::addColumn<QStringList>("marks2");
    QTest::addColumn<QString>("message"); // empty: a report window and no box
    QTest::addColumn<QStringList>("reportLines");

    QTest::newRow("one to one") << "distinct" << QStringList{"0,0", "1,0", "2,0"} << QStringList{"0,0", "1,0", "2,0"}
                                << "提示|找到相同项：表1标记3行，表2标记3行，相同项一一对应" << QStringList();
    // Only the common values are marked; A, B, C one to one; K in rows 2 and 5 of table 1, row 3 of table 2.
    QTest::newRow("many to one") << "manyone" << QStringList{"0,0", "1,0", "2,0", "3,0", "4,0"}
                                 << QStringList{"0,0", "1,0", "2,0", "3,0"} << QString()
                                 << QStringList{"表1的以下行号，对应表2的一行",
                                                "    表1行号：2,5   →→→→   表2行号：3", ""};
    // M in rows 1, 2 and 4, 6; K in row 4 and rows 1, 2; B of table 2 alone is not marked.
    QTest::newRow("many to many first") << "manymany" << QStringList{"0,0", "1,0", "2,0", "3,0"}
                                        << QStringList{"0,0", "1,0", "2,0", "3,0", "5,0"} << QString()
                                        << QStringList{"两表的以下行存在多对多的对应关系",
                                                       "    表1行号：1,2   →→→→   表2行号：4,6", "",
                                                       "表1的以下行号，对应表2的多个行号",
                                                       "    表1行号：4   →→→→   表2行号：1,2", ""};
    // Empty compare cells share one key under the default options.
    QTest::newRow("empty cells correspond") << "empty" << QStringList{"0,0", "1,0"} << QStringList{"0,0", "1,0"}
                                            << "提示|找到相同项：表1标记2行，表2标记2行，相同项一一对应" << QStringList();
    QTest::newRow("nothing common") << "x_y" << QStringList() << QStringList() << "提示|表1表2没有找到相同项"
                                    << QStringList();
}

void DiffColumnTest::report()
{
    QFETCH(QString, fixtureCase);
    QFETCH(QStringList, marks1);
    QFETCH(QStringList, marks2);
    QFETCH(QString, message);
    QFETCH(QStringList, reportLines);
    Prompt::Script script;
    load(fixtureCase + QStringLiteral("_1.xlsx"), fixtureCase + QStringLiteral("_2.xlsx"));
    QVERIFY(setPair(1, 0));
    QVERIFY(twoTables(QStringLiteral("表1表2都有")));
    QCOMPARE(redCells(page->model1), marks1);
    QCOMPARE(redCells(page->model2), marks2);
    // Read before the branch, because both outcomes check it: with a box there must be no window,
    // and with a window no box.
    const QList<QWidget *> windows = reportWindows();
    if (!message.isEmpty()) {
        QCOMPARE(messages(script), QStringList{message});
        QVERIFY(windows.isEmpty());
        // Finding nothing in common is reported as a warning, unlike the empty results of the
        // difference actions, which are plain information.
        if (message.endsWith(QStringLiteral("没有找到相同项")))
            QCOMPARE(script.requests().first().kind, Prompt::Kind::Warning);
        return;
    }
    QVERIFY(script.requests().isEmpty());
    QCOMPARE(windows.size(), 1);
    QWidget *window = windows.first();
    QVERIFY(window->isVisible());
    // Having no parent, the window is independent of the page, and it frees itself when it is
    // closed.
    QVERIFY(!window->parentWidget());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->windowTitle(), QStringLiteral("异常对应详情（一对多、多对多）"));
    auto *browser = window->findChild<QTextBrowser *>();
    QVERIFY(browser);
    QString plain = browser->toPlainText();
    plain.replace(QChar(0x00A0), QLatin1Char(' '));
    QCOMPARE(plain.split(QLatin1Char('\n')), reportLines);
    // Headings bold and blue, entries blue and not bold.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        // An empty block has no fragment whose format could be read, so the blank lines between
        // the sections are skipped.
        if (block.text().isEmpty())
            continue;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        QCOMPARE(format.foreground().color(), QColor(0, 0, 255));
        // Entries start with a no-break space from their indent and headings do not, so the first
        // character tells which weight to expect.
        QCOMPARE(format.fontWeight() > QFont::Normal, !block.text().startsWith(QChar(0x00A0)));
    }
    // Every run opens a further window.
    QVERIFY(twoTables(QStringLiteral("表1表2都有")));
    // The first window stays open and keeps its contents; the second run does not reuse it.
    QCOMPARE(reportWindows().size(), 2);
}

// The tables hold ABC, x and abc, y. Nothing is common by default, and with ignoreCase the first
// rows meet. The pair is set once and stays valid when the options change, and the second run
// compares under the new options.
void DiffColumnTest::reportOptions()
{
    Prompt::Script script;
    load(QStringLiteral("case_1.xlsx"), QStringLiteral("case_2.xlsx"));
    QVERIFY(setPair(1, 0));
    QVERIFY(twoTables(QStringLiteral("表1表2都有")));
    QCOMPARE(messages(script).last(), QStringLiteral("提示|表1表2没有找到相同项"));
    DiffInfo options;
    options.ignoreCase = true;
    page->slotOnDialogAccept(options);
    QVERIFY(twoTables(QStringLiteral("表1表2都有")));
    QCOMPARE(messages(script).last(), QStringLiteral("提示|找到相同项：表1标记1行，表2标记1行，相同项一一对应"));
    QCOMPARE(redCells(page->model1), QStringList{"0,0"});
    QCOMPARE(redCells(page->model2), QStringList{"0,0"});
}

void DiffColumnTest::duplicates()
{
    Prompt::Script script;
    load(QStringLiteral("dups.xlsx"), QStringLiteral("dups_empty.xlsx"));
    // 苹果 in three cells (two columns), 梨 in two; abc and ABC differ.
    QVERIFY(menuOn(1, 0, QStringLiteral("表内比较"), QStringLiteral("标记本表重复单元格(红色)")));
    // 苹果 is in column 0 of rows 0 and 2 and in column 1 of row 1, and 梨 is in column 0 of rows 1
    // and 4: two groups with 3 + 2 = 5 cells. The search covers the whole table, so a value may
    // repeat across columns.
    QCOMPARE(boxTexts(script).last(), QStringLiteral("表内找到重复值2组，标记单元格5个"));
    QCOMPARE(redCells(page->model1), (QStringList{"0,0", "1,0", "1,1", "2,0", "4,0"}));
    QVERIFY(redCells(page->model2).isEmpty());

    // Table 2 under ignoreCase: abc and ABC repeat too, and so do its two empty cells.
    DiffInfo options;
    options.ignoreCase = true;
    page->slotOnDialogAccept(options);
    QVERIFY(menuOn(2, 1, QStringLiteral("表内比较"), QStringLiteral("标记本表重复单元格(红色)")));
    // 苹果 has 3 cells, 梨 2, abc with ABC 2, and the empty 备注 cells 2, which makes four groups and
    // nine cells. The click was on column 1, but this entry searches the whole table.
    QCOMPARE(boxTexts(script).last(), QStringLiteral("表内找到重复值4组，标记单元格9个"));
    QCOMPARE(redCells(page->model2),
             (QStringList{"0,0", "0,1", "1,0", "1,1", "2,0", "2,1", "3,2", "4,0", "4,2"}));

    // The column search in table 1: 类别 holds 苹果 once, so nothing repeats there; the table's marks go and
    // table 2 keeps its own.
    const QStringList marks2 = redCells(page->model2);
    // Back to the defaults, under which abc and ABC in 类别 are different values again.
    page->slotOnDialogAccept(DiffInfo());
    QVERIFY(menuOn(1, 1, QStringLiteral("表内比较"), QStringLiteral("标记本列重复单元格(红色)")));
    QCOMPARE(boxTexts(script).last(), QStringLiteral("【类别】列没有找到重复单元格"));
    QVERIFY(redCells(page->model1).isEmpty());
    QCOMPARE(redCells(page->model2), marks2);
    QVERIFY(menuOn(1, 0, QStringLiteral("表内比较"), QStringLiteral("标记本列重复单元格(红色)")));
    // Within 名称 alone, 苹果 and 梨 occur twice each. The 苹果 in column 1 no longer counts, hence four
    // cells instead of five.
    QCOMPARE(boxTexts(script).last(), QStringLiteral("【名称】列找到重复值2组，标记单元格4个"));
    QCOMPARE(redCells(page->model1), (QStringList{"0,0", "1,0", "2,0", "4,0"}));
    // Empty cells form one repeated value under the defaults; the search leaves only this column's marks.
    QVERIFY(menuOn(2, 2, QStringLiteral("表内比较"), QStringLiteral("标记本列重复单元格(红色)")));
    QCOMPARE(boxTexts(script).last(), QStringLiteral("【备注】列找到重复值1组，标记单元格2个"));
    // Compared with the nine marks from before, this shows that a column search first clears the
    // whole table and not only its own column. Table 1 keeps its marks, as each search touches the
    // table it was started on.
    QCOMPARE(redCells(page->model2), (QStringList{"3,2", "4,2"}));
    QCOMPARE(redCells(page->model1), (QStringList{"0,0", "1,0", "2,0", "4,0"}));
    // An empty result counts as information here too, so the search that found nothing is covered
    // by the same check.
    for (const Prompt::Request &request : script.requests())
        QCOMPARE(request.kind, Prompt::Kind::Information);
}

void DiffColumnTest::exportWritesTheMarks()
{
    Prompt::Script script;
    load(QStringLiteral("abc_1.xlsx"), QStringLiteral("abc_2.xlsx"));
    QVERIFY(setPair(1, 0));
    QVERIFY(twoTables(QStringLiteral("表1表2不同项")));
    // The path is queued before the click, because the export asks for it.
    const QString path = output.filePath(QStringLiteral("表1.xlsx"));
    script.answerPath(path);
    page->pushButtonExport_1->click();
    QCOMPARE(messages(script).last(), QStringLiteral("提示|导出成功：") + path);
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows(min_row=2):\n"
                                  "    for c in row:\n"
                                  "        f = c.fill\n"
                                  "        print(c.coordinate, c.value, f.fill_type, f.fgColor.rgb)\n"),
                   {path});
    // Row 0 of the table is sheet row 2, below the titles, so A's mark must be in A2. The other
    // cells must have no fill at all: white written as a solid fill would look the same on screen
    // but would fail here.
    QCOMPARE(result.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"A2 A solid FFFF0000", "B2 r0 None 00000000", "A3 B None 00000000",
                          "B3 r1 None 00000000", "A4 C None 00000000", "B4 r2 None 00000000"}));
}

QTEST_MAIN(DiffColumnTest)
#include "tst_diffcolumn.moc"
