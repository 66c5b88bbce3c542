// The merge-rows page as a user drives it, offscreen: a workbook dropped on the left half, the key-order question
// answered, columns marked in table 1's header menu, "转换" pressed, table 2 exported and read back by openpyxl.
#include "tools/merge/UnionRows.h"

#include "Base/ExcelBaseView.h"

#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/Base/TableRunTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

// Writes the workbooks into the directory given as its argument. The key columns carry the cases:
// 1001 returning after 1002 in unsorted.xlsx, the number 1001 beside the text "01001" in
// mixed.xlsx, one blank and an empty cell in blanks.xlsx. large.xlsx has 6000 rows in which
// neighbours share a key: rows 0 and 1 have k0, rows 2 and 3 k1, up to k2999.
const char *fixtureScript = R"(
import sys, datetime, openpyxl
d = sys.argv[1]
def book(name, rows):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for row in rows:
        ws.append(row)
    wb.save(d + '/' + name)
book('unsorted.xlsx', [['编号', '姓名'], [1001, 'a'], [1001, 'b'], [1002, 'c'], [1001, 'd']])
book('groups.xlsx', [['编号', '姓名', '电话', '地址', '日期'],
                     ['A', '甲', 131, '北京', datetime.datetime(2024, 5, 1)],
                     ['A', '乙', 132, '上海', datetime.datetime(2024, 5, 2)],
                     ['A', '丙', 133, '广州', datetime.datetime(2024, 5, 3)],
                     ['B', '丁', 134, '深圳', datetime.datetime(2024, 5, 4)]])
book('mixed.xlsx', [['编号', '电话'], [1001, 'p1'], ['01001', 'p2'], [1001, 'p3']])
book('blanks.xlsx', [['编号', '电话'], ['x', 1], [' ', 2], [None, 3]])
book('wide.xlsx', [['k', 'c1', 'c2', 'c3', 'c4', 'c5'], [1, 2, 3, 4, 5, 6]])
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['编号', '电话'])
for i in range(6000):
    ws.append(['k%d' % (i // 2), 'p%d' % i])
wb.save(d + '/large.xlsx')
)";

// Reads the edit role, so a number comes back as a number and not as shown text; the comparisons
// below rely on that.
QList<QVariantList> rowsOf(const GridStore *model)
{
    QList<QVariantList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row.append(model->data(r, c, Qt::EditRole));
        rows.append(row);
    }
    return rows;
}

} // namespace

// The workbooks are written once for all tests, while init() makes a new page for each test, so
// marks, key title and tables never carry over.
class UnionRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The macro declares `made`, the result of the script run, which isn't needed here beyond
        // the macro's own use of it.
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        page = new UnionRows(appInfoList.at(14));
        // Fixes where the two halves lie: the tests drop at x = 100 for the left and x = 1000 for
        // the right, which needs a window wider than that.
        page->resize(1024, 600);
    }
    void cleanup() { delete page; }

    void pageAsBuilt();
    void keyOrderQuestion_data();
    void keyOrderQuestion();
    void conversionLaysMembersSideBySide();
    void keysGroupByTextWherever();
    void keyChecksAndRefusals();
    void headerMenu();
    void exportOfTable2();
    void largeSheetWaitsForTheLoader();
    void runsKeepWindowAliveAndCancel();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // Drops on the left half and waits for both the import and the key-order check after it. If
    // that check is going to ask something, the answer must be scripted before this call.
    void load(const QString &name)
    {
        PageTest::drop(page, {fixture(name)}, QPoint(100, 300));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && !page->isBusy(), 60000);
    }
    // "转换", waiting for table 2.
    void convert()
    {
        page->pushButtonTodo->click();
        // Also passes at once when the page refuses to convert, so a caller expecting a refusal
        // has to look at the messages.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 60000);
    }
    // Opens table 1's header menu on `column` and triggers the entry `text`; false when no menu opened.
    bool menuOn(int column, const QString &text = QString())
    {
        QHeaderView *header = page->tableView1->horizontalHeader();
        // Menus that already hang on the header are noted first, so that an old one isn't taken
        // for the menu this call should open.
        const QList<QMenu *> before = header->findChildren<QMenu *>();
        // Calls the slot directly with a point 3 pixels inside the column, in the header's
        // viewport coordinates. The slot finds the column from that point.
        page->slotOnHeadView1Menu(QPoint(header->sectionViewportPosition(column) + 3, 5));
        QMenu *menu = openMenu(header);
        if (!menu || before.contains(menu))
            return false;
        // Without a text the menu is only opened and closed, which is how the tests ask whether a
        // column has one.
        if (!text.isEmpty())
            findAction(menu, text)->trigger();
        menu->close();
        // Deleted straight away, so the next call starts with no leftover menu on the header.
        delete menu;
        return true;
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    UnionRows *page = nullptr;
};

void UnionRowsTest::pageAsBuilt()
{
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for every
    // widget here, as the page has not been shown.
    QVERIFY(page->pushButtonImport_2->isHidden());
    QVERIFY(page->pushButtonExport_1->isHidden());
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("转换"));
    QCOMPARE(page->dropLabel1->text(), QStringLiteral("将表格文件拖入左侧区域\n表格的第一行必须是标题行"));
    QVERIFY(page->dropLabel2->text().isEmpty());
    // A drop on the right half loads nothing.
    PageTest::drop(page, {fixture(QStringLiteral("groups.xlsx"))}, QPoint(1000, 300));
    QCOMPARE(page->model1->rowCount(), 0);
    QCOMPARE(page->model2->rowCount(), 0);
}

void UnionRowsTest::keyOrderQuestion_data()
{
    // The button is stored as an int and cast back in the test, which spares registering the enum
    // as a metatype.
    QTest::addColumn<int>("answer");
    QTest::newRow("sort") << int(QMessageBox::Ok);
    QTest::newRow("clear") << int(QMessageBox::Cancel);
}

void UnionRowsTest::keyOrderQuestion()
{
    QFETCH(int, answer);
    Prompt::Script script;
    // Must be set before load(), which doesn't return until the question has been answered and the
    // check is over.
    script.answerButton(QMessageBox::StandardButton(answer));
    load(QStringLiteral("unsorted.xlsx"));
    // The keys run 1001, 1001, 1002, 1001: the last one returns after another key, which is what
    // raises the question, and it is asked once.
    QCOMPARE(script.requests().size(), 1);
    const Prompt::Request &question = script.requests().first();
    QCOMPARE(question.title, QStringLiteral("提示"));
    QCOMPARE(question.text, QStringLiteral("表格的第一列没有排序，请先对编号进行排序"));
    QCOMPARE(question.informativeText, QStringLiteral("是否只需要按编号排序?"));
    QCOMPARE(question.defaultButton, QMessageBox::Ok);
    QCOMPARE(question.buttonTexts.size(), 2);
    QCOMPARE(question.buttonTexts.at(0).second, QStringLiteral("自动按【编号】排序"));
    QCOMPARE(question.buttonTexts.at(1).second, QStringLiteral("取消导入，去Excel排序"));
    if (answer == QMessageBox::Ok) {
        // Sorting brings the stray 1001 up to the others. Sorting by header click stays off, so
        // the user can't pull the rows of one key apart again.
        QCOMPARE(columnTexts(page->model1, 0), (QStringList{"1001", "1001", "1001", "1002"}));
        QVERIFY(!page->tableView1->isSortingEnabled());
        QCOMPARE(page->keyTitle, QStringLiteral("编号"));
    } else {
        // Refusing the sort undoes the import: no rows, no key title, and the drop hint is back as
        // before the load.
        QCOMPARE(page->model1->rowCount(), 0);
        QVERIFY(page->keyTitle.isEmpty());
        QVERIFY(page->dropLabel1->isVisibleTo(page));
    }
}

void UnionRowsTest::conversionLaysMembersSideBySide()
{
    wearProgramLook(page);
    Prompt::Script script;
    load(QStringLiteral("groups.xlsx"));
    // The keys A, A, A, B are already in order, so the import asks nothing.
    QVERIFY(script.requests().isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("唯一列：编号；设置的转换列："));
    // The left table's rows are high enough for their Chinese text.
    QCOMPARE(rowsTooLow(page->tableView1), QStringList());

    // One conversion column: three members of A, one of B.
    QVERIFY(menuOn(2, QStringLiteral("转换该列")));
    QCOMPARE(page->labelMessage->text(), QStringLiteral("唯一列：编号；需处理的列：电话"));
    convert();
    // The marked column leaves its place and is repeated at the end, once for each member of the
    // largest group: A has three, so 电话1 to 电话3. Unmarked columns keep their order.
    QCOMPARE(page->model2->headList(), (QStringList{"编号", "姓名", "地址", "日期", "电话1", "电话2", "电话3"}));
    const QList<QVariantList> rows = rowsOf(page->model2);
    QCOMPARE(rows.size(), 2);
    // Columns that aren't converted take the value of the group's first row, here 甲 and 北京; the
    // names and places of the other two rows are dropped.
    QCOMPARE(rows.at(0).mid(0, 3), (QVariantList{"A", "甲", "北京"}));
    QCOMPARE(rows.at(0).at(3).toDateTime().date(), QDate(2024, 5, 1));
    QCOMPARE(rows.at(0).at(4).type(), QVariant::Double); // numbers stay numbers
    QCOMPARE(rows.at(0).mid(4), (QVariantList{131.0, 132.0, 133.0}));
    QCOMPARE(rows.at(1).at(4), QVariant(134.0));
    // B has a single member, so its second phone cell has no value. Both an invalid variant and an
    // empty text count as empty.
    QVERIFY(!rows.at(1).at(5).isValid() || rows.at(1).at(5).toString().isEmpty());
    QVERIFY(page->tableView2->isVisibleTo(page));
    QVERIFY(!page->dropLabel2->isVisibleTo(page));
    QCOMPARE(rowsTooLow(page->tableView2), QStringList());
    // Shown as table 1 shows the same cells: numbers to the right, texts to the left.
    const auto horizontal = [](const GridStore *model, int row, int column) {
        // The role also carries the vertical alignment, which the mask removes before comparing.
        return Qt::Alignment(model->data(row, column, Qt::TextAlignmentRole).toUInt()) & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(horizontal(page->model1, 0, 2), Qt::AlignRight);
    for (const int column : {4, 5, 6})
        QCOMPARE(horizontal(page->model2, 0, column), Qt::AlignRight);
    QCOMPARE(horizontal(page->model2, 0, 1), Qt::AlignLeft);
    QCOMPARE(horizontal(page->model2, 0, 0), Qt::AlignLeft);
    // Table 2 takes most of the width; table 1 keeps its title whole.
    page->show();
    // Label widths are final only once the window has been shown and laid out, hence the wait and
    // the short pause after it.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QTest::qWait(20);
    for (QLabel *title : {page->titleLabel1, page->titleLabel2})
        QVERIFY2(title->width() >= title->fontMetrics().horizontalAdvance(title->text()),
                 qPrintable(QStringLiteral("%1: %2").arg(title->text()).arg(title->width())));

    // Two conversion columns, the left one first; "转换" twice gives the same table.
    QVERIFY(menuOn(3, QStringLiteral("转换该列")));
    // The label lists the marked columns in table order.
    QCOMPARE(page->labelMessage->text(), QStringLiteral("唯一列：编号；需处理的列：电话、地址"));
    convert();
    const QStringList titles = page->model2->headList();
    // The second run must replace table 2 and not add to it, although the marks are still set.
    convert();
    QCOMPARE(page->model2->headList(), titles);
    // After 编号, 姓名 and 日期 the new columns go member by member: phone and address of the first,
    // then of the second, then of the third. A pair thus stays side by side.
    QCOMPARE(titles.mid(3), (QStringList{"电话1", "地址1", "电话2", "地址2", "电话3", "地址3"}));

    // Every column but the key: the block follows the key column.
    QVERIFY(menuOn(1, QStringLiteral("转换该列")));
    QVERIFY(menuOn(4, QStringLiteral("转换该列")));
    convert();
    QCOMPARE(page->model2->headList().mid(0, 3), (QStringList{"编号", "姓名1", "电话1"}));
    // The key column plus four converted columns for each of the three members of A, 13 in all.
    QCOMPARE(page->model2->columnCount(), 1 + 4 * 3);
}

void UnionRowsTest::keysGroupByTextWherever()
{
    Prompt::Script script;
    load(QStringLiteral("mixed.xlsx"));
    QVERIFY(script.requests().isEmpty()); // 1001, "01001", 1001 pass the check as values
    QVERIFY(menuOn(1, QStringLiteral("转换该列")));
    convert();
    // Grouping compares the keys as text, so 1001 and "01001" stay apart although they pass as
    // equal in the order check. The third row finds its group again across the row between: p1 and
    // p3 share a line, and the groups stand in order of first appearance.
    QCOMPARE(rowsOf(page->model2),
             (QList<QVariantList>{{"1001", "p1", "p3"}, {"01001", "p2", QVariant()}}));
}

void UnionRowsTest::keyChecksAndRefusals()
{
    Prompt::Script script;
    // Three conversions are tried in turn, each meeting the next refusal: no table, then a table
    // without marked columns, then an empty key.
    convert();
    load(QStringLiteral("blanks.xlsx"));
    convert();
    QVERIFY(menuOn(1, QStringLiteral("转换该列")));
    convert();
    QCOMPARE(messages(script), (QStringList{"提示|请先导入表格", "提示|请在左边表格的标题栏使用右键设置需要转换的列",
                                            "错误|唯一列(第一列)不能有空值！行号：3"}));
    // The message counts data rows from 1 and the model from 0, so the empty key in row 3 is
    // selected as row 2.
    QCOMPARE(page->tableView1->selectionModel()->selectedRows().value(0).row(), 2);
    QCOMPARE(page->model2->rowCount(), 0);

    // A key of one blank is a key of its own.
    page->model1->removeRows(2, 1);
    // The mark on column 1 is still set after the refusal, so removing the bad row is enough to
    // convert.
    convert();
    QCOMPARE(columnTexts(page->model2, 0), (QStringList{"x", " "}));
}

void UnionRowsTest::headerMenu()
{
    Prompt::Script script;
    load(QStringLiteral("wide.xlsx"));
    QVERIFY(!menuOn(0)); // the key gets no menu
    QVERIFY(menuOn(3, QStringLiteral("转换该列")));
    QVERIFY(menuOn(5, QStringLiteral("转换该列")));
    QVERIFY(menuOn(3, QStringLiteral("转换该列"))); // already marked: nothing changes
    // Column 4 was never marked, so taking its mark away leaves columns 3 and 5 as they are.
    QVERIFY(menuOn(4, QStringLiteral("取消转换")));
    QCOMPARE(page->transColumns, (QVector<int>{3, 5}));
    QVERIFY(menuOn(2, QStringLiteral("删除该列")));
    // Marks are column numbers, so deleting column 2 moves those to its right down by one: 3 and 5
    // become 2 and 4. The label below still names c3 and c5, which proves that the marks follow
    // their columns.
    QCOMPARE(page->transColumns, (QVector<int>{2, 4}));
    QCOMPARE(page->model1->columnCount(), 5);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("唯一列：k；需处理的列：c3、c5"));
    // Chosen on a column without a mark, and still clears all marks: the entry acts on the whole
    // table.
    QVERIFY(menuOn(1, QStringLiteral("重新设置")));
    QVERIFY(page->transColumns.isEmpty());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("唯一列：k；需处理的列："));

    // Table 2's header only points to table 1.
    emit page->tableView2->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(messages(script), QStringList{"提示|请在左边表格的标题栏使用右键设置需要转换的列"});

    // A drop on the right half forgets the marks and checks the shown table again.
    QVERIFY(menuOn(1, QStringLiteral("转换该列")));
    PageTest::drop(page, {fixture(QStringLiteral("groups.xlsx"))}, QPoint(1000, 300));
    QVERIFY(page->transColumns.isEmpty());
    QCOMPARE(page->model1->columnCount(), 5);
}

void UnionRowsTest::exportOfTable2()
{
    load(QStringLiteral("groups.xlsx"));
    QVERIFY(menuOn(2, QStringLiteral("转换该列")));
    convert();
    const QString path = output.filePath(QStringLiteral("out.xlsx"));
    Prompt::Script script;
    script.answerPath(path);
    page->pushButtonExport_2->click();
    // The proposed file name is the base name of the imported workbook with the tool's suffix
    // added.
    QVERIFY(script.requests().first().directory.endsWith(QStringLiteral("/groups-多行合并一行.xlsx")));
    QCOMPARE(messages(script), QStringList{"提示|导出成功：" + QDir::toNativeSeparators(path)});
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows(values_only=True):\n"
                                  "    print('|'.join('' if v is None else str(v) for v in row))\n"),
                   {path});
    // Only the first three lines are taken, which leaves out the empty piece after the last line
    // break. The row of B ends in "||" because its second and third phone cells are empty.
    QCOMPARE(result.output.split(QLatin1Char('\n')).mid(0, 3),
             (QStringList{"编号|姓名|地址|日期|电话1|电话2|电话3", "A|甲|北京|2024-05-01 00:00:00|131|132|133",
                          "B|丁|深圳|2024-05-04 00:00:00|134||"}));
}

void UnionRowsTest::largeSheetWaitsForTheLoader()
{
    // The spy is connected before the drop, so the signal can't be missed however fast the import
    // ends.
    QSignalSpy imported(page->worker, &WorkerView::importFinished);
    PageTest::drop(page, {fixture(QStringLiteral("large.xlsx"))}, QPoint(100, 300));
    QVERIFY(page->isTransferring());
    // Right after the drop the rows are still coming in. The key title stays empty until they have
    // all arrived, because the key-order check needs the complete column.
    QVERIFY(page->keyTitle.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(imported.count() > 0, 60000);
    // The label is set in reaction to the end of the import, so it may follow the signal by a
    // moment and is waited for.
    QTRY_COMPARE(page->labelMessage->text(), QStringLiteral("唯一列：编号；设置的转换列："));
    QCOMPARE(page->keyTitle, QStringLiteral("编号"));
    QTRY_VERIFY(!page->isBusy()); // the key-order check
    QVERIFY(menuOn(1, QStringLiteral("转换该列")));
    convert();
    // 6000 rows with two to a key give 3000 rows. The last key, k2999, holds the members 5998 and
    // 5999.
    QCOMPARE(page->model2->rowCount(), 3000);
    QCOMPARE(rowsOf(page->model2).last(), (QVariantList{"k2999", "p5998", "p5999"}));
}

// The key-order check and the conversion run off the window's thread: the window stays alive, and 取消 ends them
// with nothing asked and table 2 as it was.
void UnionRowsTest::runsKeepWindowAliveAndCancel()
{
    Prompt::Script script;
    // Fills the model directly instead of importing, so the key title, which an import would set,
    // is given by hand. The table is large and slow enough for a cancel to arrive while the work
    // is running.
    fillModel(page->model1, {"编号", "电话"}, TableRunTest::slowTable(60000));
    page->keyTitle = QStringLiteral("编号");
    // Puts k0 in the last row, far from its group, so a check that ran to its end would have to
    // ask about sorting. No question below therefore means that the cancel took effect.
    page->model1->setData(59999, 0, QStringLiteral("k0"));
    TableRunTest::keepsWindowAliveAndCancels([this] { page->checkKeyOrder(); }, [this] { return page->isBusy(); },
                                             page->pushButtonTodo);
    QVERIFY(script.requests().isEmpty());
    // Still in the last row: the cancelled check has not sorted the table.
    QCOMPARE(page->model1->data(59999, 0).toString(), QStringLiteral("k0"));

    // Restores the key that belongs to row 59999, as 59999 / 2 is 29999, so the keys are in order
    // again for the conversion.
    page->model1->setData(59999, 0, QStringLiteral("k29999"));
    // Sets the mark directly, without the header menu, as only the conversion matters here.
    page->transColumns = {1};
    // The same button starts the run and, while the page is busy, cancels it.
    TableRunTest::keepsWindowAliveAndCancels([this] { page->pushButtonTodo->click(); },
                                             [this] { return page->isBusy(); }, page->pushButtonTodo);
    QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("转换"));
    QCOMPARE(page->model2->rowCount(), 0);
    QVERIFY(script.requests().isEmpty());
    // Run through, the same conversion fills table 2.
    convert();
    // 60000 rows with two to a key. A full result after the cancel shows that the cancelled run
    // left nothing behind that blocks the next.
    QCOMPARE(page->model2->rowCount(), 30000);
    QCOMPARE(rowsOf(page->model2).last(), (QVariantList{"k29999", "a;b", "a;b"}));
}

// Makes the QApplication the page needs and runs the slots in the order they are declared. The
// class with Q_OBJECT stands in this .cpp file, so its moc output is included right after.
QTEST_MAIN(UnionRowsTest)
#include "tst_unionrows.moc"
