// The pivot page and its layout dialog as a user drives them, offscreen: a workbook dropped on the left half,
// "转换" pressed, the dialog's lists filled through its widgets, "提交"; the right table's cells and spans, and the
// file "导出表2" writes, read back by openpyxl.
#include "tools/stats/PivotTable.h"
#include "tools/stats/PivotTableDialog.h"

#include "Base/ExcelBaseView.h"
#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

using namespace TablePageTest;

using PageTest::toolRecord;

namespace {

// Written by one Python run into the directory given as its first argument, and then shared by the
// tests. The expected tables further down are worked out by hand from these rows, so a changed or
// added row here has to be followed through the tests that load that workbook.
const char *fixtureScript = R"(
import sys, datetime, openpyxl
d = sys.argv[1]
def book(name, rows):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for row in rows:
        ws.append(row)
    wb.save(d + '/' + name)
book('example.xlsx', [['区域', '年份', '金额'], ['东', 2020, 10], ['东', 2021, 20], ['西', 2020, 5], ['东', 2020, 7]])
book('titles.xlsx', [['金 额', None, '区域', '区域'], [1, 2, 3, 4]])
book('numbered.xlsx', [['A', 'A', 'A2'], [1, 2, 3]])
book('two.xlsx', [['a', 'b'], [1, 2]])
book('keys.xlsx', [['K1', 'K2', 'V', 'R'], ['A', 'x', 1, 'r'], ['B', 'y', 2, 'r'], ['A', 'z', 3, 'r']])
book('values.xlsx', [['区域', '年份', '数量', '金额'], ['东', 2020, 1, 10], ['东', 2021, 2, 20], ['西', 2020, 3, 5]])
book('dates.xlsx', [['区域', '日期', '金额'], ['东', datetime.datetime(2024, 5, 1), 1],
                    ['东', datetime.datetime(2024, 5, 1, 8, 30), 2]])
book('texts.xlsx', [['区域', '年份', '金额'], ['东', 2020, 'abc'], ['西', 2020, ''], ['西', 2021, 4]])
# Keys of several kinds: years as numbers, dates, an ID as a number and as text with its zeros; values that are
# no numbers (a text spelling nan, a boolean) and blanks.
book('kinds.xlsx', [['年份', '日期', '编号', '金额'], [2020, datetime.datetime(2024, 1, 1), 123, 1],
                    [2020, datetime.datetime(2024, 1, 1), '00123', 'nan'], [2021, datetime.datetime(2024, 1, 2), 123, True],
                    [2021, None, '00123', 4], [2020, datetime.datetime(2024, 1, 1), 123, None]])
# Formulas as a script saves them, without stored results: 含税金额 computed from 金额 and 税率, one formula of a
# function nobody computes.
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['区域', '年份', '金额', '税率', '含税金额', '备注'])
for r, (area, year, amount) in enumerate([('东', 2020, 100), ('东', 2021, 200), ('西', 2020, 50), ('东', 2020, 10)], 2):
    ws.append([area, year, amount, 0.13, '=C%d*(1+D%d)' % (r, r), '=NOSUCHFUNCTION(C%d)' % r if r == 2 else None])
wb.save(d + '/formulas.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('大')
ws.append(['区域', '年份', '金额'])
for i in range(6000):
    ws.append(['r%d' % (i % 7), 2000 + i % 3, i])
wb.save(d + '/large.xlsx')
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['区域', '年份', '金额'])
for i in range(6000):
    ws.append(['r%d' % (i % 7), 2000 + i % 3, i])
wb.save(d + '/small-copy.xlsx')
)";

// Gives null when the dialog has no list widget of that object name. The callers use the result
// without checking it, so a renamed widget shows up as a crash here rather than as a failed
// comparison.
QListWidget *listOf(QWidget *dialog, const char *name)
{
    return dialog->findChild<QListWidget *>(QLatin1String(name));
}

// Moves the titles from "未使用" into the list, in order, as a drag would.
void place(QWidget *dialog, const char *list, const QStringList &titles)
{
    // A failed check in this helper is recorded and leaves only the helper; the calling handler
    // goes on and still presses "提交".
    QListWidget *all = listOf(dialog, "listWidgetAll");
    for (const QString &title : titles) {
        const QList<QListWidgetItem *> found = all->findItems(title, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(title));
        // takeItem removes the item from its list and hands over ownership, and addItem passes
        // that on to the target list. A title therefore stands in one list at a time and can't be
        // placed twice.
        listOf(dialog, list)->addItem(all->takeItem(all->row(found.first())));
    }
}

// One filling of the dialog, as runPivot applies it. The tests build it by position, in the order
// rows, columns, values, statistic, row total, column total, so a field inserted or moved here
// silently shifts their arguments.
struct Layout
{
    QStringList rows, cols, values;
    QString stat = QStringLiteral("求和");
    bool rowTotal = true;
    bool colTotal = true;
};

// The right table as text rows ("" for a cell without value), numbers without trailing zeros.
QStringList textRows(const GridStore *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QVariant value = model->data(r, c, Qt::EditRole);
            // QString::number keeps six significant digits: 8.5 stays "8.5", while the grand total
            // of the 6000-row sheets, 17997000, becomes "1.7997e+07". Tables compared through this
            // text are equal to that precision only.
            cells.append(value.userType() == QMetaType::Double ? QString::number(value.toDouble()) : value.toString());
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// The view's spans of several cells as "row,column,rows,columns", by their top-left cells.
QStringList spansOf(const QTableView *view)
{
    QStringList spans;
    // The view reports a span for the cells inside it too, not just for its top-left cell.
    // Remembering the cells already accounted for keeps "0,0,2,1" from being followed by a second
    // entry for cell 1,0.
    QSet<QPair<int, int>> covered;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (covered.contains({r, c}))
                continue;
            const int rows = view->rowSpan(r, c);
            const int columns = view->columnSpan(r, c);
            // A cell standing alone has a span of 1 by 1 and is left out, so a table without
            // merged cells gives an empty list.
            if (rows < 2 && columns < 2)
                continue;
            spans.append(QStringLiteral("%1,%2,%3,%4").arg(r).arg(c).arg(rows).arg(columns));
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < columns; ++j)
                    covered.insert({r + i, c + j});
        }
    }
    return spans;
}

// Joining the rows puts both whole tables into the failure message instead of the first differing
// entry. It is a macro so that a failure returns from the test using it. An expected list written
// with braces needs its own parentheses, or its commas would split the macro's arguments.
#define COMPARE_ROWS(actual, expected) QCOMPARE((actual).join(QLatin1Char('\n')), (expected).join(QLatin1Char('\n')))

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each of them, and around
// each data row too. Every test so starts with a new, empty page, while the two temporary
// directories live as long as the test object. The usual path is load, runPivot, then a comparison
// of model2 and the spans of tableView2.
class PivotTableTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, which all read their workbooks from the directory filled here.
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        page = new PivotTable(toolRecord(17));
        // The drop positions used in the tests rely on this size: with a width of 1024, x = 100
        // falls in the left half and x = 900 in the right.
        page->resize(1024, 600);
    }
    void cleanup() { delete page; }

    void pageAsBuilt()
    {
        // The page is made without a parent, so the pointer has to own it. It is built from the
        // same record as the one in init, which ties that record to this page type in the factory.
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(17)));
        QVERIFY(qobject_cast<PivotTable *>(made.get()));
        QCOMPARE(made->windowTitle(), QStringLiteral("数据透视"));
        QVERIFY(page->pushButtonImport_2->isHidden());
        QVERIFY(page->pushButtonExport_1->isHidden());
        QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("转换"));
        QCOMPARE(page->dropLabel1->text(),
                 QStringLiteral("将表格文件拖入左侧区域\n表格的第一行必须是标题行\n导入后点击转换按钮设置行列"));
        // The right table takes no file; "清空" shows it empty.
        Prompt::Script script;
        PageTest::drop(page, {fixture("example.xlsx")}, QPoint(900, 300));
        QCOMPARE(page->model2->rowCount(), 0);
        // The answer is queued before the click because the question comes up, and has to be
        // answered, inside the click.
        script.answerButton(QMessageBox::Yes);
        page->pushButtonClear->click();
        QVERIFY(!page->tableView2->isHidden());
    }

    // Titles cleaned and made distinct; refusals of small tables.
    void titlesAndRefusals()
    {
        QCOMPARE(PivotTable::cleanTitles({"A", "A", "A"}), (QStringList{"A", "A2", "A3"}));
        QCOMPARE(PivotTable::cleanTitles({"A", "B", "A"}), (QStringList{"A", "B", "A2"}));
        // A title already present keeps its text: the second "A" can't become "A2", since the
        // third column bears that name, and moves on to "A3".
        QCOMPARE(PivotTable::cleanTitles({"A", "A", "A2"}), (QStringList{"A", "A3", "A2"}));

        Prompt::Script script;
        page->pushButtonTodo->click();
        QCOMPARE(messages(script), QStringList{"提示|请先导入表格"});
        load("two.xlsx");
        // Forgets the first refusal, so that the next comparison sees only the message of the
        // second press.
        script.clearRequests();
        page->pushButtonTodo->click();
        QCOMPARE(messages(script), QStringList{"提示|本功能至少需要左侧表格有3列数据"});

        load("titles.xlsx");
        QStringList offered;
        // The handler is set before the press, as the dialog holds up the click until it is
        // closed. When click() returns, the list of offered titles is complete.
        onNextModal([&offered](QWidget *dialog) {
            QListWidget *all = listOf(dialog, "listWidgetAll");
            for (int i = 0; i < all->count(); ++i)
                offered.append(all->item(i)->text());
            dialog->close();
        });
        page->pushButtonTodo->click();
        // The blank inside "金 额" is dropped, the empty second title becomes its column letter "B",
        // and the repeated "区域" gets a number.
        QCOMPARE(offered, (QStringList{"金额", "B", "区域", "区域2"}));
        // The left table takes over the cleaned titles as well, so the names offered in the dialog
        // and those above the columns are the same.
        QCOMPARE(page->model1->headList(), offered);

        // A pivot on the renumbered A3 reads the second column.
        load("numbered.xlsx");
        // The single data row is 1, 2, 3 under A, A3, A2. Row key A gives 1, column key A2 gives 3
        // and value A3 gives 2, hence the last row "1|2". Looking the value up under the wrong "A"
        // would show 1 or 3.
        runPivot({{"A"}, {"A2"}, {"A3"}, "求和", false, false});
        QCOMPARE(page->model1->headList(), (QStringList{"A", "A3", "A2"}));
        COMPARE_ROWS(textRows(page->model2), (QStringList{"A|3", "A|A3", "1|2"}));
    }

    void exampleTable_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QStringList>("rows");
        // The two rows of 东 and 2020 hold 10 and 7 and add up to 17; 西 has no row for 2021, so
        // that cell is empty rather than 0. The grand total is 10 + 20 + 5 + 7 = 42.
        QTest::newRow("sum, both totals")
            << "求和" << true
            << QStringList{"区域|2020|2021|合计", "区域|金额|金额|金额", "东|17|20|37", "西|5||5", "合计|22|20|42"};
        // The total row and column are labelled after the statistic, "计数" here and "合计" for a sum.
        QTest::newRow("count, both totals")
            << "计数" << true
            << QStringList{"区域|2020|2021|计数", "区域|金额|金额|金额", "东|2|1|3", "西|1||1", "计数|3|1|4"};
        // 东 in 2020 averages (10 + 7) / 2 = 8.5. Totals are off for this statistic and for the
        // maximum.
        QTest::newRow("average") << "平均值" << false
                                 << QStringList{"区域|2020|2021", "区域|金额|金额", "东|8.5|20", "西|5|"};
        QTest::newRow("maximum") << "最大值" << false
                                 << QStringList{"区域|2020|2021", "区域|金额|金额", "东|10|20", "西|5|"};
    }

    // The example of columns 区域, 年份, 金额: equal row keys make one row wherever they stand.
    void exampleTable()
    {
        QFETCH(QString, stat);
        QFETCH(bool, totals);
        QFETCH(QStringList, rows);
        load("example.xlsx");
        runPivot({{"区域"}, {"年份"}, {"金额"}, stat, totals, totals});
        COMPARE_ROWS(textRows(page->model2), rows);
        // Only the row title is merged, down over the two header rows. The "金额" cells stay
        // separate although their texts are equal.
        QStringList spans{"0,0,2,1"};
        QCOMPARE(spansOf(page->tableView2), spans);
        // With one column title the header takes rows 0 and 1, one for the keys and one for the
        // value titles, so row 2 is the first row of data.
        QCOMPARE(page->model2->data(0, 1, Qt::FontRole).value<QFont>().bold(), true);
        QCOMPARE(page->model2->data(2, 1, Qt::FontRole).value<QFont>().bold(), false);
        // Values stand as the sheet shows them: numbers right, texts left; the header centred.
        QCOMPARE(page->model2->data(2, 1, Qt::TextAlignmentRole).toUInt(), uint(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(page->model2->data(2, 0, Qt::TextAlignmentRole).toUInt(), uint(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(page->model2->data(0, 1, Qt::TextAlignmentRole).toUInt(), uint(Qt::AlignCenter));
        QCOMPARE(page->model2->columnCount(), totals ? 4 : 3);
        // The status says the build is done and how large the result is.
        QCOMPARE(page->labelMessage->text(), QStringLiteral("转换完成，共%1行%2列").arg(rows.size()).arg(totals ? 4 : 3));
    }

    // Column keys keep their leading components together; equal header texts share a cell.
    void columnKeysAndMerges()
    {
        load("keys.xlsx");
        // Two column titles give two key rows above the value titles, three header rows in all. In
        // the sheet A/z comes after B/y, yet its column stands beside A/x; this is what lets the
        // two "A" cells be merged.
        runPivot({{"R"}, {"K1", "K2"}, {"V"}, "求和", false, false});
        COMPARE_ROWS(textRows(page->model2), (QStringList{"R|A|A|B", "R|x|z|y", "R|V|V|V", "r|1|3|2"}));
        QCOMPARE(spansOf(page->tableView2), (QStringList{"0,0,3,1", "0,1,1,2"}));
    }

    // Two value titles: two columns per key, and two total columns under one label.
    void twoValueTitles()
    {
        load("values.xlsx");
        runPivot({{"区域"}, {"年份"}, {"数量", "金额"}, "求和", true, true});
        // The second total column has an empty text in the first header row because the label "合计"
        // to its left spans both. The totals stay apart by value title: 东 has 1 + 2 = 3 for 数量 and
        // 10 + 20 = 30 for 金额.
        QCOMPARE(textRows(page->model2),
                 (QStringList{"区域|2020|2020|2021|2021|合计|", "区域|数量|金额|数量|金额|数量|金额",
                              "东|1|10|2|20|3|30", "西|3|5|||3|5", "合计|4|15|2|20|6|35"}));
        QCOMPARE(spansOf(page->tableView2), (QStringList{"0,0,2,1", "0,1,1,2", "0,3,1,2", "0,5,1,2"}));
    }

    // Date-times as header texts, as their cells show them; texts under a sum, an empty text under a count.
    void valueKinds()
    {
        load("dates.xlsx");
        runPivot({{"区域"}, {"日期"}, {"金额"}, "求和", false, false});
        // The two date-times fall on the same day but differ in time, so they make two columns;
        // midnight keeps its time part in the header text.
        QCOMPARE(textRows(page->model2).first(), QStringLiteral("区域|2024-05-01 0:00:00|2024-05-01 8:30:00"));

        load("texts.xlsx");
        runPivot({{"区域"}, {"年份"}, {"金额"}, "求和", false, false});
        // mid(2) skips the two header rows. A group whose only value is the text "abc" has no
        // number to add, and its sum is left empty instead of showing 0.
        COMPARE_ROWS(textRows(page->model2).mid(2), (QStringList{"东||", "西||4"}));
        // A cell holding an empty text (as a formula's result can) counts 0.
        page->model1->setData(1, 2, QString(), Qt::EditRole);
        runPivot({{"区域"}, {"年份"}, {"金额"}, "计数", false, false});
        // A count tells "0" from an empty cell: 西 has a row for 2020 whose value doesn't count,
        // while 东 has no row for 2021 at all. The text "abc" does count, giving 1.
        COMPARE_ROWS(textRows(page->model2).mid(2), (QStringList{"东|1|", "西|0|1"}));
    }

    // A formula column saved without results is summed from what its formulas compute; a formula that cannot be
    // computed is read as empty with a log line naming it.
    void formulaColumn()
    {
        // Has to stand before the load. It also makes the warning compulsory: Qt Test fails the
        // test when the announced message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("单元格F2的公式.*按空值读取")));
        load("formulas.xlsx");
        runPivot({{"区域"}, {"年份"}, {"含税金额"}, "求和", true, true});
        const QStringList rows = textRows(page->model2);
        // At a tax rate of 0.13, 东 in 2020 gives 113 + 11.3 = 124.3 and in 2021 gives 226,
        // together 350.3.
        QCOMPARE(rows.value(2), QStringLiteral("东|124.3|226|350.3"));
        QCOMPARE(rows.value(3), QStringLiteral("西|56.5||56.5"));
    }

    // Keys compare by kind and show as the sheet shows them; statistics take numbers and count values only.
    void keyKinds_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("stat");
        QTest::addColumn<QStringList>("expected");
        // The number 123 and the text "00123" are different keys. The text "nan" and the boolean
        // add nothing to a sum, so two of the four cells are empty.
        QTest::newRow("years, IDs, sum") << QStringList{"年份"} << "求和"
                                         << QStringList{"年份|123|00123", "年份|金额|金额", "2020|1|", "2021||4"};
        // The same "nan" and boolean are values and count as 1 each. 2020 with ID 123 has two
        // rows, but one has a blank value, so it also counts 1.
        QTest::newRow("years, IDs, count") << QStringList{"年份"} << "计数"
                                           << QStringList{"年份|123|00123", "年份|金额|金额", "2020|1|1", "2021|1|1"};
        QTest::newRow("IDs as row keys") << QStringList{"编号"} << "计数"
                                         << QStringList{"编号|2020|2021", "编号|金额|金额", "123|1|1", "00123|1|1"};
        // The blank date is a key of its own, shown as an empty cell in the last row with the
        // value 4. The dates appear in ISO form because textRows turns the raw date-time into text
        // without the cell's format.
        QTest::newRow("dates as row keys")
            << QStringList{"日期"} << "求和"
            << QStringList{"日期|123|00123", "日期|金额|金额", "2024-01-01T00:00:00.000|1|", "2024-01-02T00:00:00.000||",
                           "||4"};
    }

    void keyKinds()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, stat);
        QFETCH(QStringList, expected);
        load("kinds.xlsx");
        // The columns take whichever of the two titles isn't used for the rows: years when the
        // rows are IDs, IDs otherwise.
        const QStringList columns{rows.first() == QStringLiteral("编号") ? "年份" : "编号"};
        runPivot({rows, columns, {"金额"}, stat, false, false});
        COMPARE_ROWS(textRows(page->model2), expected);
        // A year stays a number, a date stays a date with its cell's format, an ID text keeps its zeros.
        const QVariant key = page->model2->data(2, 0, Qt::EditRole);
        if (rows.first() == QStringLiteral("日期")) {
            QCOMPARE(key.userType(), int(QMetaType::QDateTime));
            QCOMPARE(page->model2->data(2, 0, GridStore::NumberFormatRole).toString(),
                     QStringLiteral("yyyy-mm-dd h:mm:ss"));
        } else {
            QVERIFY(key.userType() != QMetaType::QString);
        }
        // The data row's tag goes into the name so that each run writes a file of its own in the
        // shared output directory.
        const QString path = output.filePath(QStringLiteral("kinds-%1.xlsx").arg(QTest::currentDataTag()));
        Prompt::Script script;
        script.answerPath(path);
        page->pushButtonExport_2->click();
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + path});
        TABULON_VERIFY_LINT(path);
        // Column A is read from its third cell on, past the two header rows, and the Python type
        // names show what kind of cell was written for each key. Text output alone couldn't tell
        // the number 123 from a text "123".
        TABULON_PYTHON(result, QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                              "print([type(c.value).__name__ for c in ws['A'][2:]])\n"),
                       {path});
        const QString kinds = result.output.trimmed();
        if (rows.first() == QStringLiteral("日期"))
            QCOMPARE(kinds, QStringLiteral("['datetime', 'datetime', 'NoneType']"));
        else if (rows.first() == QStringLiteral("编号"))
            QCOMPARE(kinds, QStringLiteral("['int', 'str']"));
        else
            QCOMPARE(kinds, QStringLiteral("['int', 'int']"));
    }

    // The dialog's checks, the statistic's totals, the order of a list, and closing without "提交".
    void dialog()
    {
        PivotTableDialog dialog({"区域", "年份", "金额", "数量"});
        // The layout leaves the dialog through this signal, so the test can read it without a page
        // or a build.
        QSignalSpy accepted(&dialog, &PivotTableDialog::signalOnDialogAccept);
        Prompt::Script script;
        auto *accept = dialog.findChild<QPushButton *>("pushButtonAccept");
        // One press reports one missing part, checked in the order row, column, value. The dialog
        // stays usable after each refusal, and the next title is added to the same object.
        accept->click();
        QCOMPARE(messages(script), QStringList{"提示|请至少拖入一个标题到“行”"});
        place(&dialog, "listWidgetRow", {"区域"});
        accept->click();
        QCOMPARE(messages(script).last(), QStringLiteral("提示|请至少拖入一个标题到“列”"));
        place(&dialog, "listWidgetCol", {"年份"});
        accept->click();
        QCOMPARE(messages(script).last(), QStringLiteral("提示|请至少拖入一个标题到“值”"));
        QCOMPARE(messages(script).size(), 3);

        auto *box = dialog.findChild<QComboBox *>("comboBox");
        auto *rowTotal = dialog.findChild<QCheckBox *>("checkBoxRowSummary");
        auto *colTotal = dialog.findChild<QCheckBox *>("checkBoxColSummary");
        // Switched off beforehand so that the later check proves something: choosing "计数" must
        // itself tick both boxes.
        colTotal->setChecked(false);
        box->setCurrentText(QStringLiteral("最大值"));
        // The dialog is never shown in this part, so isVisible would be false for any child.
        // isVisibleTo asks whether the box would appear if the dialog did.
        QVERIFY(!rowTotal->isVisibleTo(&dialog));
        box->setCurrentText(QStringLiteral("计数"));
        QVERIFY(rowTotal->isChecked() && colTotal->isChecked());
        box->setCurrentText(QStringLiteral("平均值"));

        // Placed in the reverse of the order offered, to show that the layout keeps the order of
        // the list and not that of the sheet.
        place(&dialog, "listWidgetVal", {"数量", "金额"});
        accept->click();
        // One signal after four presses: the three refused ones sent nothing.
        QCOMPARE(accepted.size(), 1);
        const PivotTableInfo info = accepted.first().at(0).value<PivotTableInfo>();
        QCOMPARE(info.valueTitles, (QStringList{"数量", "金额"}));
        QCOMPARE(info.stat, StatType::Average);
        // Choosing "计数" had ticked both totals, and the change to the average must clear them from
        // the result.
        QVERIFY(!info.rowTotal && !info.colTotal);

        // Closing the window keeps the pivot shown.
        load("example.xlsx");
        runPivot({{"区域"}, {"年份"}, {"金额"}, "求和", true, true});
        const QStringList before = textRows(page->model2);
        onNextModal([](QWidget *modal) { modal->close(); });
        page->pushButtonTodo->click();
        COMPARE_ROWS(textRows(page->model2), before);
    }

    // "导出表2": the pivot's own header rows first, merged ranges, bold header.
    void exportOfTable2()
    {
        load("example.xlsx");
        runPivot({{"区域"}, {"年份"}, {"金额"}, "求和", true, true});
        const QString path = output.filePath(QStringLiteral("pivot.xlsx"));
        Prompt::Script script;
        script.answerPath(path);
        page->pushButtonExport_2->click();
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + path});
        TABULON_VERIFY_LINT(path);
        TABULON_PYTHON(result, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else ('%g' % v if isinstance(v, (int, float)) else str(v)) for v in row))
print(sorted(str(r) for r in ws.merged_cells.ranges))
print(ws['B1'].font.b, ws['B3'].font.b)
)"),
                       {path});
        // The second row begins with an empty cell because A2 lies under the merged A1:A2, and
        // openpyxl gives None for the covered cells of a merge. B1 is a header cell and B3 a
        // value, hence bold and not bold.
        QCOMPARE(result.output.trimmed().split('\n'),
                 (QStringList{"区域|2020|2021|合计", "|金额|金额|金额", "东|17|20|37", "西|5||5", "合计|22|20|42",
                              "['A1:A2']", "True False"}));
    }

    // A large sheet still being loaded: "转换" waits for the load and gives what the same rows give at once.
    void largeSheetWaitsForTheLoader()
    {
        load("small-copy.xlsx");
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring(), 60000);
        runPivot({{"区域"}, {"年份"}, {"金额"}, "求和", true, true});
        const QStringList expected = textRows(page->model2);

        // Dropped directly instead of through load, which would wait for the end and leave nothing
        // to test.
        PageTest::drop(page, {fixture("large.xlsx")}, QPoint(100, 300));
        QVERIFY(page->isTransferring());
        bool answered = false;
        onNextModal([&answered](QWidget *dialog) {
            place(dialog, "listWidgetRow", {"区域"});
            place(dialog, "listWidgetCol", {"年份"});
            place(dialog, "listWidgetVal", {"金额"});
            answered = true;
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        // The button rests while the loader holds the table; a press that still comes waits for the load.
        QVERIFY(!page->pushButtonTodo->isEnabled());
        // click() does nothing on a disabled button, so the slot is called directly to stand for a
        // press that gets through.
        page->slotOnPushButtonTodoClicked();
        // The dialog can come up only while events are processed, which this wait does. The second
        // wait then covers the build itself.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 60000);
        // All 6000 rows are there, and the table equals the one built after a finished load, so
        // the pivot did not start from a partly filled table.
        QCOMPARE(page->model1->rowCount(), 6000);
        COMPARE_ROWS(textRows(page->model2), expected);
    }

    // The pivot is built on the worker: the window answers meanwhile (the bar moves, the tables and loads rest,
    // "转换" reads "取消"), and 取消 ends the build at once with the pivot shown before left whole.
    void buildsOffTheWindowThread()
    {
        load("large.xlsx");
        runPivot({{"区域"}, {"年份"}, {"金额"}, "求和", true, true});
        const QStringList before = textRows(page->model2);
        // Two header rows, one row for each of r0 to r6, and the total row.
        QCOMPARE(before.size(), 2 + 7 + 1);
        // QSize holds width and height, so the column span comes first: one column wide, two rows
        // high.
        const QSize titleSpan(page->tableView2->columnSpan(0, 0), page->tableView2->rowSpan(0, 0));
        QCOMPARE(titleSpan, QSize(1, 2));

        Prompt::Script script;
        // Slows the build's steps by half a millisecond so that it is still going while the checks
        // below look at the page. The hook is static and not tied to this page, which is why it is
        // set back to null before the next build.
        PivotTable::stepSeam = [] { QThread::usleep(500); };
        // Rows and columns are swapped against the first pivot, so that even a partly replaced
        // table would differ from the one remembered.
        onNextModal([](QWidget *dialog) {
            place(dialog, "listWidgetRow", {"年份"});
            place(dialog, "listWidgetCol", {"区域"});
            place(dialog, "listWidgetVal", {"金额"});
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonTodo->click();
        QVERIFY(page->isRunning());
        QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("取消"));
        QVERIFY(page->pushButtonTodo->isEnabled());
        // The casts give the braced list a single element type, which the loop needs.
        for (QWidget *resting : {static_cast<QWidget *>(page->tableView1), static_cast<QWidget *>(page->tableView2),
                                 static_cast<QWidget *>(page->pushButtonImport_1),
                                 static_cast<QWidget *>(page->pushButtonExport_2),
                                 static_cast<QWidget *>(page->pushButtonClear)})
            QVERIFY(!resting->isEnabled());
        // The window's thread runs its events: a timer fires and the bar moves while the build goes on.
        bool fired = false;
        // A zero timer fires only when the event loop gets a turn, so a build blocking this thread
        // would keep it from firing.
        QTimer::singleShot(0, page, [&fired] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(page->progressBar->value() > 0, 5000);
        // Confirms that the bar moved during the build and that there is still something to cancel
        // further down.
        QVERIFY(page->isRunning());
        // A drop meanwhile loads nothing.
        PageTest::drop(page, {fixture("example.xlsx")}, QPoint(100, 300));
        QVERIFY(!page->isTransferring());
        // The dropped workbook has four data rows; 6000 shows that the left table kept its own.
        QCOMPARE(page->model1->rowCount(), 6000);

        QElapsedTimer timer;
        timer.start();
        // The same button that started the build now cancels it.
        page->pushButtonTodo->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 1000);
        QVERIFY(timer.elapsed() < 1000);
        PivotTable::stepSeam = nullptr;
        COMPARE_ROWS(textRows(page->model2), before);
        QCOMPARE(QSize(page->tableView2->columnSpan(0, 0), page->tableView2->rowSpan(0, 0)), titleSpan);
        // Cancelling neither asks nor reports in a message box; the status label alone tells of
        // it.
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(page->pushButtonTodo->text(), QStringLiteral("转换"));
        QVERIFY(page->tableView1->isEnabled() && page->pushButtonImport_1->isEnabled());
        QVERIFY(page->progressBar->isHidden());
        QCOMPARE(page->labelMessage->text(), QStringLiteral("任务已取消"));

        // The next build runs to its end and replaces the table.
        runPivot({{"年份"}, {"区域"}, {"金额"}, "求和", false, false});
        // Two header rows and three years; across, the row key column and seven areas. Both totals
        // are off.
        QCOMPARE(page->model2->rowCount(), 2 + 3);
        QCOMPARE(page->model2->columnCount(), 1 + 7);
        QCOMPARE(page->model2->data(0, 1).toString(), QStringLiteral("r0"));
    }

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // Drops a workbook on the left half and runs events until the loader is done, so that the
    // caller finds the table complete. A timeout is recorded as a failure but returns only from
    // this helper.
    void load(const QString &name)
    {
        PageTest::drop(page, {fixture(name)}, QPoint(100, 300));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring(), 60000);
    }
    // Presses "转换", fills the dialog from the layout and returns when the build has ended, so
    // model2 can be read straight after. The handler is set first because it has to act while the
    // dialog is open, and it holds its own copy of the layout.
    void runPivot(const Layout &layout)
    {
        onNextModal([layout](QWidget *dialog) {
            place(dialog, "listWidgetRow", layout.rows);
            place(dialog, "listWidgetCol", layout.cols);
            place(dialog, "listWidgetVal", layout.values);
            // Comes before the two boxes are set: choosing a statistic changes them by itself,
            // "计数" ticking both, and the layout's own totals must have the last word.
            dialog->findChild<QComboBox *>("comboBox")->setCurrentText(layout.stat);
            dialog->findChild<QCheckBox *>("checkBoxRowSummary")->setChecked(layout.rowTotal);
            dialog->findChild<QCheckBox *>("checkBoxColSummary")->setChecked(layout.colTotal);
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonTodo->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 60000);
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
    // Made anew in init and deleted in cleanup, so a test must not keep the pointer or anything
    // belonging to the page beyond its own end.
    PivotTable *page = nullptr;
};

QTEST_MAIN(PivotTableTest)
#include "tst_pivottable.moc"
