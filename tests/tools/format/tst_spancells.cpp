// The merge-equal-cells page as a user drives it, offscreen: a table shown, columns merged through the column-title
// menu with its questions answered through the prompt script, merges reset, and the table exported with its
// merged ranges, read back by openpyxl and checked by the xlsx lint tool.
#include "tools/format/SpanCells.h"

#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/Base/TableRunTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace TablePageTest;

namespace {

// The spans of one column as "first-last" (0-based rows), top to bottom.
QStringList spansOf(const QTableView *view, int column, int rows)
{
    QStringList spans;
    for (int r = 0; r < rows; ++r) {
        const int height = view->rowSpan(r, column);
        // A cell outside any span reports a row span of 1, so one-row runs never appear in the
        // list.
        if (height > 1) {
            // With r = 2 and a height of 2 this gives "2-3". The skip below moves r to 3 and the
            // loop's own step to 4, so the covered rows are not asked again.
            spans.append(QStringLiteral("%1-%2").arg(r).arg(r + height - 1));
            r += height - 1;
        }
    }
    return spans;
}

// One table row per value. The second column holds the same "v" everywhere, so only the first
// column decides what a test merges.
QList<QVariantList> column(const QStringList &values)
{
    QList<QVariantList> rows;
    for (const QString &value : values)
        rows.append({value, QStringLiteral("v")});
    return rows;
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just every test function, so no
// merge, reset or sort leaks from one row into the next. The tests act through the header menu and
// the export button, then read the outcome from the view, the model and the page's own members.
class SpanCellsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        page = new SpanCells(appInfoList.at(57));
        page->resize(960, 600);
    }
    // Also runs after a failed check, so the page is freed whichever way the test ends.
    void cleanup() { delete page; }

    void referenceColumn_data();
    void referenceColumn();
    void furtherColumnInsideTheRuns_data();
    void furtherColumnInsideTheRuns();
    void menusAndReset();
    void exportWritesEverySpan_data();
    void exportWritesEverySpan();
    void sortedCheckKeepsWindowAliveAndCancels();
    void exportKeepsWindowAliveAndCancels();
    void sortKeepsWindowAliveAndCancels();

private:
    // Puts the rows straight into the page's model instead of importing a file, then swaps the
    // drop label for the table by hand.
    void show(const QStringList &titles, const QList<QVariantList> &rows)
    {
        fillModel(page->model, titles, rows);
        page->dropLabel->hide();
        page->tableView->show();
    }
    // Opens the column-title menu on `column`; the entry `text` is triggered when given. Null when no menu opened.
    QStringList menuOn(int column, const QString &text = QString())
    {
        QHeaderView *header = page->tableView->horizontalHeader();
        // Menus already under the header are remembered, so that one left from an earlier call is
        // not taken for a newly opened one.
        const QList<QMenu *> before = header->findChildren<QMenu *>();
        // The point lies 3 pixels inside the left edge of the section, which makes the handler
        // resolve to this column.
        page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(column) + 3, 5));
        QMenu *menu = openMenu(header);
        if (!menu || before.contains(menu))
            return {};
        // The texts are copied before the trigger and the delete, since the menu is gone by the
        // time they are returned.
        const QStringList texts = menuTexts(menu);
        if (!text.isEmpty())
            findAction(menu, text)->trigger();
        delete menu;
        // A triggered entry may start work that outlives the trigger, so the wait lets callers
        // look at finished spans. Any Prompt::Script with answers has to exist before this method
        // is called, because the questions come up during it.
        QTest::qWaitFor([this] { return !page->isBusy(); }, 60000);
        return texts;
    }

    // Chooses "合并相同单元格" on `column` without waiting for the check.
    void startMerge(int column)
    {
        QHeaderView *header = page->tableView->horizontalHeader();
        page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(column) + 3, 5));
        QMenu *menu = openMenu(header);
        // QVERIFY leaves only this helper when it fails; the calling test goes on with the failure
        // recorded.
        QVERIFY(menu);
        findAction(menu, QStringLiteral("合并相同单元格"))->trigger();
        delete menu;
    }

    // Shared by all rows of the export test, which is why the file names there carry the row
    // count.
    QTemporaryDir output;
    SpanCells *page = nullptr;
};

void SpanCellsTest::referenceColumn_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<QStringList>("spans");

    // Sorting gives A A A B B, hence rows 0-2 and 3-4.
    QTest::newRow("unsorted, sorted first") << QStringList{"A", "A", "B", "B", "A"} << int(QMessageBox::Ok)
                                            << QStringList{"0-2", "3-4"};
    // Left in place, the last A is a run of its own in row 4: it neither joins the first run nor
    // shows up as a span.
    QTest::newRow("unsorted, kept") << QStringList{"A", "A", "B", "B", "A"} << int(QMessageBox::Cancel)
                                    << QStringList{"0-1", "2-3"};
    // B before A is not ascending, but no value comes back after its run has ended, so no question
    // is due.
    QTest::newRow("grouped in any order") << QStringList{"B", "B", "A", "A"} << 0 << QStringList{"0-1", "2-3"};
    QTest::newRow("case and spaces count") << QStringList{"a", "a ", "A"} << 0 << QStringList{};
    QTest::newRow("empty cells are equal") << QStringList{"", "", "x"} << 0 << QStringList{"0-1"};
    QTest::newRow("one row") << QStringList{"z"} << 0 << QStringList{};
}

void SpanCellsTest::referenceColumn()
{
    QFETCH(QStringList, values);
    QFETCH(int, answer);
    QFETCH(QStringList, spans);

    show({"组", "值"}, column(values));
    Prompt::Script script;
    if (answer)
        script.answerButton(QMessageBox::StandardButton(answer));
    // Until a column has been merged, the menu offers this single entry.
    QCOMPARE(menuOn(0, QStringLiteral("合并相同单元格")), QStringList{"合并相同单元格"});
    if (answer) {
        QCOMPARE(script.requests().size(), 1);
        const Prompt::Request &question = script.requests().first();
        QCOMPARE(question.text, QStringLiteral("表格的组没有排序"));
        QCOMPARE(question.informativeText, QStringLiteral("是否先按组排序，再合并值相同的单元格?"));
        QCOMPARE(question.buttonTexts.at(0).second, QStringLiteral("按组排序"));
        QCOMPARE(question.buttonTexts.at(1).second, QStringLiteral("不用排序"));
        // Sorting the rows for the merge must not leave the view's own click-to-sort switched on.
        QVERIFY(!page->tableView->isSortingEnabled());
    } else {
        QVERIFY(script.requests().isEmpty());
    }
    QCOMPARE(spansOf(page->tableView, 0, values.size()), spans);
    // The alignment changes for the column as a whole: the data rows without any span expect 0x84
    // here too.
    QCOMPARE(page->model->data(0, 0, Qt::TextAlignmentRole).toInt(), 0x84);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("合并单元格的列：组"));
    // The runs cover every row, one-row runs too.
    QCOMPARE(page->referenceRuns.last().at(1), values.size() - 1);
}

void SpanCellsTest::furtherColumnInsideTheRuns_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<bool>("listed");
    // Rows 0-1 hold x and y and stay apart, while rows 2-3 both hold x and merge.
    QTest::newRow("continue") << int(QMessageBox::Ok) << QStringList{"2-3"} << true;
    // Stopping drops the whole column, even the run in rows 2-3 that would have matched.
    QTest::newRow("stop") << int(QMessageBox::Cancel) << QStringList{} << false;
}

void SpanCellsTest::furtherColumnInsideTheRuns()
{
    QFETCH(int, answer);
    QFETCH(QStringList, spans);
    QFETCH(bool, listed);

    show({"组", "值"}, {{"A", "x"}, {"A", "y"}, {"B", "x"}, {"B", "x"}});
    // The reference column has to be merged first, as its runs A (rows 0-1) and B (rows 2-3) bound
    // what column 1 may merge. They are already grouped, so no script is needed yet.
    menuOn(0, QStringLiteral("合并相同单元格"));
    Prompt::Script script;
    script.answerButton(QMessageBox::StandardButton(answer));
    QCOMPARE(menuOn(1, QStringLiteral("本列参照组合并")), (QStringList{"本列参照组合并", "-", "重新设置"}));
    // The message counts rows from 1, so run 0-1 reads as rows 1 to 2. The second run holds equal
    // values and adds no message.
    QCOMPARE(messages(script), QStringList{"提示|本列第1行至2行中发现不同值：\nx \ny"});
    QCOMPARE(script.requests().first().informativeText, QStringLiteral("是否继续合并?"));
    // The selection lands on the row whose value differs, here y in row 1.
    QCOMPARE(page->tableView->selectionModel()->selectedRows().value(0).row(), 1);
    QCOMPARE(spansOf(page->tableView, 1, 4), spans);
    QCOMPARE(page->mergedColumns.contains(1), listed);
    QCOMPARE(spansOf(page->tableView, 0, 4), (QStringList{"0-1", "2-3"}));
    // This and the label below are expected for both answers, unlike the spans and mergedColumns.
    QCOMPARE(page->model->data(3, 1, Qt::TextAlignmentRole).toInt(), 0x84);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("合并单元格的列：组、值"));
}

void SpanCellsTest::menusAndReset()
{
    QVERIFY(menuOn(0).isEmpty()); // an empty table has no menu
    show({"组", "值", "备注"}, {{"A", "1", "p"}, {"A", "1", "q"}});
    QHeaderView *header = page->tableView->horizontalHeader();
    const int before = header->findChildren<QMenu *>().size();
    // A point 40 pixels past the last section belongs to no column, so the number of menus must
    // not grow.
    page->slotOnHeadViewMenu(QPoint(header->length() + 40, 5));
    QCOMPARE(header->findChildren<QMenu *>().size(), before);

    menuOn(0, QStringLiteral("合并相同单元格"));
    Prompt::Script script;
    // Both values are "1" within the run of A, so this merges without a question; the empty script
    // at the end confirms it.
    menuOn(1, QStringLiteral("本列参照组合并"));
    // Once merged, a column is no longer offered for merging, only for the reset.
    QCOMPARE(menuOn(1), (QStringList{"-", "重新设置"}));
    // The reset is chosen on a column that was never merged, yet it clears the merges of all
    // columns.
    menuOn(2, QStringLiteral("重新设置"));
    QVERIFY(page->mergedColumns.isEmpty());
    QVERIFY(page->referenceRuns.isEmpty());
    QCOMPARE(page->tableView->rowSpan(0, 0), 1);
    QCOMPARE(page->model->data(1, 0, Qt::TextAlignmentRole).toInt(), 0x85);
    QCOMPARE(page->model->data(1, 1, Qt::TextAlignmentRole).toInt(), 0x85);
    QCOMPARE(page->labelMessage->text(), QStringLiteral("合并单元格的列："));
    QVERIFY(script.requests().isEmpty());
}

void SpanCellsTest::exportWritesEverySpan_data()
{
    QTest::addColumn<int>("rows");
    // An odd count leaves the last row without a partner, so a one-row run is exported as well.
    QTest::newRow("small") << 5;
    QTest::newRow("6,000 rows") << 6000; // written by the loader's thread
    QTest::newRow("35,000 rows") << 35000;
}

void SpanCellsTest::exportWritesEverySpan()
{
    QFETCH(int, rows);
    QList<QVariantList> table;
    // Keys are unique and groups come in pairs: g0 g0 g1 g1 g2 for five rows.
    for (int r = 0; r < rows; ++r)
        table.append({QStringLiteral("k%1").arg(r), QStringLiteral("g%1").arg(r / 2)});
    show({"键", "组"}, table);
    // The merged cells are text cells of the text format "@", which they keep.
    for (int r = 0; r < rows; ++r)
        page->model->setData(r, 1, QStringLiteral("@"), GridStore::NumberFormatRole);
    // A row hidden in its workbook stays hidden.
    page->model->setData(4, 0, int(GridCell::HiddenRow), GridStore::HiddenLinesRole);
    menuOn(1, QStringLiteral("合并相同单元格"));
    QCOMPARE(page->tableView->rowSpan(0, 1), 2);
    const QString path = output.filePath(QStringLiteral("spans-%1.xlsx").arg(rows));
    Prompt::Script script;
    script.answerPath(path);
    page->pushButtonExport->click();
    // The end names the workbook written.
    QTRY_COMPARE_WITH_TIMEOUT(messages(script), QStringList{"提示|导出成功：" + path}, 120000);
    TABULON_VERIFY_LINT(path);
    // The ranges are sorted by first row because openpyxl does not promise their order. The XML is
    // searched directly to tell an empty covered cell, B3, from A3, which lies outside the merged
    // column and keeps its value.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "ranges = sorted(ws.merged_cells.ranges, key=lambda r: r.min_row)\n"
                                  "print(len(ranges), ranges[0].coord, ranges[-1].coord, ws['B2'].value, ws['B2'].alignment.horizontal,\n"
                                  "      ws['B2'].number_format, ws.cell(ranges[-1].min_row, 2).number_format,\n"
                                  "      [r for r, d in ws.row_dimensions.items() if d.hidden])\n"
                                  "import re, zipfile\n"
                                  "xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                                  "# a covered cell holds no value of its own\n"
                                  "print(re.search(r'<c r=\"B3\"[^>]*/>', xml) is not None, re.search(r'<c r=\"A3\"[^>]*/>', xml) is None)\n"),
                   {path});
    // The titles take sheet row 1, so table row r lands in sheet row r + 2: hidden row 4 becomes
    // 6. With 5 rows there are 2 spans, the last being B4:B5.
    const int expected = rows / 2;
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("%1 B2:B3 B%2:B%3 g0 center @ @ [6]\nTrue True")
                 .arg(expected)
                 .arg(2 * expected)
                 .arg(2 * expected + 1));
}

// The sorted check runs off the window's thread: the window stays alive, and 取消 ends it with nothing asked or
// merged.
void SpanCellsTest::sortedCheckKeepsWindowAliveAndCancels()
{
    QList<QVariantList> table = TableRunTest::slowTable(40000);
    // The first value returns only in the very last row, so the check must read the whole table
    // before it could ask. A question in the script would mean it had finished instead of being
    // cancelled.
    table.last().first() = QStringLiteral("k0");
    show({"组", "值"}, table);
    Prompt::Script script;
    TableRunTest::keepsWindowAliveAndCancels(
        [this] { startMerge(0); },
        [this] { return page->isBusy(); }, page->pushButtonExport);
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
    QVERIFY(script.requests().isEmpty());
    QVERIFY(page->mergedColumns.isEmpty());
    QCOMPARE(page->tableView->rowSpan(0, 0), 1);
}

// The export of a large table runs off the window's thread: the window stays alive, and 取消 ends it with nothing
// told, no file half-written beside the target and the file already there as it was.
void SpanCellsTest::exportKeepsWindowAliveAndCancels()
{
    show({"组", "值"}, TableRunTest::slowTable(60000));
    // This merge runs to its end before the export starts, so the cancel below hits the export
    // alone.
    menuOn(0, QStringLiteral("合并相同单元格"));
    QCOMPARE(page->tableView->rowSpan(0, 0), 2);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cancelled.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Prompt::Script script;
    script.answerPath(path);
    TableRunTest::keepsWindowAliveAndCancels([this] { page->pushButtonExport->click(); },
                                             [this] { return page->isBusy(); }, page->pushButtonExport);
    QCOMPARE(page->pushButtonExport->text(), QStringLiteral("导出"));
    QVERIFY(page->pushButtonImport->isEnabled());
    QCOMPARE(messages(script), QStringList());
    // Hidden files are listed too, so a temporary file left under a dot name would be noticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cancelled.xlsx"});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Cancelling the export leaves the merge on screen untouched.
    QCOMPARE(page->tableView->rowSpan(0, 0), 2);
}

// The sort asked for before merging runs off the window's thread too: 取消 ends it with the rows in their order and
// nothing merged.
void SpanCellsTest::sortKeepsWindowAliveAndCancels()
{
    QList<QVariantList> table = TableRunTest::slowTable(100000);
    // The rows now start k0 k0 k1 k0. The check can stop at row 3, which leaves the sort as the
    // long job to be cancelled.
    table[3].first() = QStringLiteral("k0");
    show({"组", "值"}, table);
    Prompt::Script script;
    script.answerButton(QMessageBox::Ok);
    TableRunTest::keepsWindowAliveAndCancels(
        [this, &script] {
            startMerge(0);
            // The check ends at once: a value comes back in the fourth row.
            QTRY_COMPARE(script.requests().size(), 1);
        },
        [this] { return page->isBusy(); }, page->pushButtonExport);
    QCOMPARE(script.requests().first().text, QStringLiteral("表格的组没有排序"));
    // A completed sort would have put this k0 into row 2 and moved k1 down to row 3, so these two
    // cells show that the order was kept.
    QCOMPARE(page->model->data(3, 0, Qt::DisplayRole).toString(), QStringLiteral("k0"));
    QCOMPARE(page->model->data(2, 0, Qt::DisplayRole).toString(), QStringLiteral("k1"));
    QVERIFY(page->mergedColumns.isEmpty());
    QCOMPARE(page->tableView->rowSpan(0, 0), 1);
}

QTEST_MAIN(SpanCellsTest)
#include "tst_spancells.moc"
