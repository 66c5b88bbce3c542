// The unpivot page as a user drives it, offscreen: a workbook dropped on the page, "执行" pressed, the dialog
// filled, the save dialog answered, and the written workbook read back by openpyxl.
#include "tools/stats/PivotCancel.h"
#include "tools/stats/PivotCancelDialog.h"

#include "Base/ExcelBase.h"
#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/Base/TableRunTestSupport.h"
#include "testsupport.h"
#include "workers/FileAccess.h"

#include <GridStore.h>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

using namespace TablePageTest;
using PageTest::toolRecord;

namespace {

// Run once by initTestCase() with the fixture folder as argv[1]. book() returns the workbook
// unsaved, so the callers can add styles, number formats and hidden flags before saving. Where a
// title is merged, only its first cell holds text: in two.xlsx C1 is empty and 1月 stands in B1 for
// both B and C. In kinds.xlsx '00123' stays a text, while openpyxl stores the string '#N/A' as an
// error value.
const char *fixtureScript = R"(
import sys, openpyxl
from openpyxl.styles import PatternFill, Font, Alignment
d = sys.argv[1]
def book(name, rows, merges=(), title='S'):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = title
    for row in rows:
        ws.append(row)
    for m in merges:
        ws.merge_cells(m)
    return wb, ws
wb, ws = book('one.xlsx', [['人员', '1月', '2月'], ['张三', 100, 200], ['李四', 300, 400]], title='工资')
wb.save(d + '/one.xlsx')
wb, ws = book('two.xlsx', [['人员', '1月', None, '2月', None], [None, '产品A', '产品B', '产品A', '产品B'],
                           ['张三', 100, 200, 300, 400], ['李四', 500, 600, 700, 800]],
              ['B1:C1', 'D1:E1', 'A1:A2'])
ws['A3'].fill = PatternFill('solid', fgColor='FFFF00')
ws['A3'].font = Font(color='FF0000', bold=True)
ws['A3'].alignment = Alignment(horizontal='right')
ws['B2'].font = Font(bold=True)
wb.save(d + '/two.xlsx')
wb, ws = book('sides.xlsx', [['甲', '1月', '2月', '乙'], ['a', 1, None, 'x'], ['b', 3, 4, 'y']])
wb.save(d + '/sides.xlsx')
wb, ws = book('head.xlsx', [['人员', '1月', '2月'], ['张三', 100, 200]])
wb.save(d + '/head.xlsx')
import datetime
wb, ws = book('kinds.xlsx', [['编号', '1月', '2月', '备注'], ['00123', datetime.date(2024, 1, 5), '#N/A', '甲'],
                             ['00456', 1.5, 2, '乙']])
ws['B2'].number_format = 'yyyy/mm/dd'
ws['B3'].number_format = '0.00'
ws.row_dimensions[3].hidden = True
ws.column_dimensions['D'].hidden = True
wb.save(d + '/kinds.xlsx')
)";

// Per cell asked for: its type, value and number format; then the hidden rows and columns.
const char *kindsScript = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in sys.argv[2:]:
    c = ws[ref]
    print(ref, c.data_type, c.value, c.number_format)
print('hidden rows', [r for r, d in sorted(ws.row_dimensions.items()) if d.hidden])
print('hidden columns', [k for k, d in sorted(ws.column_dimensions.items()) if d.hidden])
)";

// Prints the sheet name, then each row joined by '|' with an empty cell as nothing between the
// bars, then one line per cell asked for: bold, horizontal alignment, fill colour and font colour.
// The expected texts in the tests follow this layout exactly.
const char *readScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print('sheet', ws.title)
for row in ws.iter_rows():
    print('|'.join('' if c.value is None else str(c.value) for c in row))
for ref in sys.argv[2:]:
    c = ws[ref]
    print(ref, c.font.b, c.alignment.horizontal, c.fill.fgColor.rgb if c.fill.fill_type else None,
          c.font.color.rgb if c.font.color is not None else None)
)";

// What one pass through the dialog enters, kept as raw text so that malformed input can be tried
// too.
struct Entry
{
    // Number of title rows at the top of the sheet.
    int rows = 1;
    // Column range as typed: letters or 1-based numbers, in either order.
    QString range;
    // Names of the new columns, separated by ';' or the full-width '；'.
    QString titles;
};

// Finds the widgets by object name and uses them unchecked, so these names must match the ones the
// dialog gives its children.
void fill(QWidget *dialog, const Entry &entry)
{
    dialog->findChild<QSpinBox *>("spinBoxHeadRows")->setValue(entry.rows);
    dialog->findChild<QLineEdit *>("lineEditCols")->setText(entry.range);
    dialog->findChild<QLineEdit *>("lineEditNames")->setText(entry.titles);
    // The click is synchronous: when it returns, the dialog has already accepted or refused the
    // entry, which is why dialogEntries() can check the outcome straight after fill().
    dialog->findChild<QPushButton *>("pushButtonAccept")->click();
}

} // namespace

// Each test function, and each data row, gets a new page from init(). The two folders last for the
// whole run, so tests that write into `dir` use different file names and do not read each other's
// results.
class PivotCancelTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The workbooks are shared by them, so a test that needs to write
    // over its source works on a copy, as targets() does.
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    // Takes the same record that dialogReopensWithLastChoices() gives to createToolPage(), where
    // the result is checked to be a PivotCancel.
    void init() { page = new PivotCancel(toolRecord(18)); }
    // Runs after a failed test as well. The overrides are static state set by targets(); without
    // the reset they would leak into the tests that follow.
    void cleanup()
    {
        FileAccess::setOverrides({});
        delete page;
    }

    void dialogEntries_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("outcome"); // the refusal, or "first-last|titles"
        // One title row yields one name column plus the value column, so two titles fit and a
        // third is refused.
        QTest::newRow("too many titles") << 1 << "B-C" << "月份;金额;备注"
                                         << "新增标题个数：3，请检查顶部标题行数量（应为1）";
        // Columns count from 1: B is 2 and E is 5, whatever the case or the spaces around the
        // hyphen.
        QTest::newRow("lower case, spaces") << 1 << "b - e" << "月份;金额" << "2-5|月份,金额";
        QTest::newRow("reversed") << 1 << "E-B" << "月份;金额" << "2-5|月份,金额";
        QTest::newRow("numbers") << 1 << "2-4" << "月份;金额" << "2-4|月份,金额";
        // The malformed ranges come with empty titles, which are acceptable by themselves (see "no
        // titles"), so the refusal can only be about the range.
        QTest::newRow("many hyphens") << 1 << "B-C-D" << "" << "解析转换列失败，不能填写多个横杠：B-C-D";
        QTest::newRow("open end") << 1 << "B-" << "" << "解析转换列失败：B-";
        QTest::newRow("cell address") << 1 << "B5-C" << "" << "解析转换列失败：B5-C";
        QTest::newRow("no hyphen") << 1 << "BC" << "" << "请填写要转换的列范围，用横杠表示（例如B-C）";
        QTest::newRow("full-width separator") << 1 << "B-C" << "月份；金额" << "2-3|月份,金额";
        QTest::newRow("no titles") << 1 << "B-C" << "" << "2-3|";
        // The empty title keeps its place, so 金额 stays third and still names the value column: two
        // title rows, three titles.
        QTest::newRow("empty middle title") << 2 << "B-C" << "月份;;金额" << "2-3|月份,,金额";
    }

    void dialogEntries()
    {
        QFETCH(int, rows);
        QFETCH(QString, range);
        QFETCH(QString, titles);
        QFETCH(QString, outcome);
        PivotCancelInfo info;
        PivotCancelDialog dialog(info);
        QString accepted;
        int emitted = 0;
        // Connected directly to the dialog, without a page. A failing QCOMPARE inside the lambda
        // returns only from the lambda; the test is still marked as failed.
        connect(&dialog, &PivotCancelDialog::signalOnDialogAccept, this, [&](const PivotCancelInfo &got) {
            ++emitted;
            accepted = QStringLiteral("%1-%2|%3").arg(got.firstCol).arg(got.lastCol).arg(got.newTitles.join(','));
            QCOMPARE(got.headRows, rows);
            // Splitting an empty text gives one empty title, hence 1 and not 0. Otherwise it is
            // separators plus one: "月份;;金额" has two, so three titles.
            QCOMPARE(got.newTitles.size(), titles.isEmpty() ? 1 : titles.count(QRegularExpression("[;；]")) + 1);
        });
        // Must exist before the click in fill(), because a refusal is reported during that click.
        Prompt::Script script;
        fill(&dialog, {rows, range, titles});
        // A '|' marks an accepted entry, so no refusal text in the table may contain one.
        if (outcome.contains('|')) {
            QCOMPARE(emitted, 1);
            QCOMPARE(accepted, outcome);
            QVERIFY(messages(script).isEmpty());
        } else {
            QCOMPARE(emitted, 0);
            QCOMPARE(messages(script), QStringList{"提示|" + outcome});
        }
        QCOMPARE(info.firstCol, 0); // the page's record is the page's to store
    }

    // The page hands its last accepted choices to the next dialog; the example follows the title rows.
    void dialogReopensWithLastChoices()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(18)));
        QVERIFY(qobject_cast<PivotCancel *>(made.get()));
        load("one.xlsx");
        Prompt::Script script;
        // Hides the member run() inside this test. The callback is registered before the click
        // because the modal dialog holds the click until it is closed; unlike the member, it does
        // not wait for an export.
        const auto run = [this](const std::function<void(QWidget *)> &act) {
            onNextModal(act);
            page->pushButtonExport->click();
        };
        run([](QWidget *dialog) {
            QVERIFY(dialog->findChild<QRadioButton *>("radioButton1")->isChecked());
            fill(dialog, {1, "B-E", "月份;金额"});
        });
        // Carried out of the callback and compared later: a failing QCOMPARE inside would return
        // before fill() has answered the dialog.
        QString range, names;
        run([&](QWidget *dialog) {
            range = dialog->findChild<QLineEdit *>("lineEditCols")->text();
            names = dialog->findChild<QLineEdit *>("lineEditNames")->text();
            fill(dialog, {1, "C-C", "月份;金额"});
        });
        QCOMPARE(range, QStringLiteral("B-E"));
        QCOMPARE(names, QStringLiteral("月份;金额"));
        QStringList seen;
        run([&](QWidget *dialog) {
            auto *cols = dialog->findChild<QLineEdit *>("lineEditCols");
            auto *spin = dialog->findChild<QSpinBox *>("spinBoxHeadRows");
            // After C-C the field comes back empty, whereas B-E came back as typed; this is the
            // first "" in the expected list.
            seen << cols->text();
            // Raising the count to 2 selects the second radio button and switches both examples to
            // the ones for two title rows.
            spin->setValue(2);
            seen << QString::number(dialog->findChild<QRadioButton *>("radioButton2")->isChecked())
                 << cols->placeholderText()
                 << dialog->findChild<QLineEdit *>("lineEditNames")->placeholderText();
            // Going back to the first radio button changes the example to B-C but leaves the spin
            // box at 2.
            dialog->findChild<QRadioButton *>("radioButton1")->click();
            seen << QString::number(spin->value()) << cols->placeholderText();
            // Closed without accepting, so no export follows.
            dialog->close();
        });
        QCOMPARE(seen, (QStringList{"", "1", "请输入要转换的列范围，例如：B-E", "请输入转换后新增的列名，例如：月份;产品;金额",
                                    "2", "请输入要转换的列范围，例如：B-C"}));
    }

    void oneTitleRow()
    {
        load("one.xlsx");
        const QString out = dir.filePath("one-out.xlsx");
        Prompt::Script script;
        script.answerPath(out);
        run({1, "B-C", "月份;金额"});
        // The proposed path is the desktop plus the source's base name and a suffix. value(0)
        // gives an empty request if none was made, so the comparison fails instead of reading past
        // the list.
        QCOMPARE(script.requests().value(0).directory, desktopPath + "/one-二维转一维.xlsx");
        QCOMPARE(messages(script), QStringList{"提示|导出成功：" + out});
        QCOMPARE(page->labelMessage->text(), "导出成功：" + out); // the status keeps the end
        TABULON_VERIFY_LINT(out);
        QCOMPARE(read(out), QStringLiteral("sheet 工资\n人员|月份|金额\n张三|1月|100\n张三|2月|200\n李四|1月|300\n李四|2月|400"));
    }

    // Merged titles over two title rows; a kept cell's look repeated on each of its rows; title cells plain, without
    // a fill the table does not show.
    void twoTitleRows()
    {
        // Two data rows times four columns give eight rows, 2-5 for 张三 and 6-9 for 李四. A2 and A5
        // therefore check the first and last copy of the styled cell, and A6 that the style stops
        // there. C2 holds 产品A, which is bold in the source but must come out plain.
        const QString out = exported("two.xlsx", {2, "B-E", "月份;产品;金额"});
        TABULON_VERIFY_LINT(out);
        QCOMPARE(read(out, {"A2", "A5", "A6", "B2", "C2", "C3"}).split('\n'),
                 QStringLiteral("sheet S\n人员|月份|产品|金额\n"
                                "张三|1月|产品A|100\n张三|1月|产品B|200\n张三|2月|产品A|300\n张三|2月|产品B|400\n"
                                "李四|1月|产品A|500\n李四|1月|产品B|600\n李四|2月|产品A|700\n李四|2月|产品B|800\n"
                                "A2 True right FFFFFF00 FFFF0000\nA5 True right FFFFFF00 FFFF0000\n"
                                "A6 False left None FF000000\n"
                                "B2 False center None FF000000\nC2 False left None FF000000\n"
                                "C3 False left None FF000000")
                     .split('\n'));
    }

    void edges_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("rows");
        // 甲 and 乙 stand on either side of the block and move together in front of the new columns.
        // The empty 2月 cell of row a still makes a row, with an empty value.
        QTest::newRow("kept on both sides, empty block cell")
            << "sides.xlsx" << "B-C" << "月份;值" << "甲|乙|月份|值\na|x|1月|1\na|x|2月|\nb|y|1月|3\nb|y|2月|4";
        // The sheet ends at C, yet D is not cut off: it adds a row with empty name and value. B
        // lies outside the range, so 1月 is a kept column here.
        QTest::newRow("block past the last column")
            << "head.xlsx" << "C-D" << "月份;金额" << "人员|1月|月份|金额\n张三|100|2月|200\n张三|100||";
        // With the second title left out, the value column gets an empty heading.
        QTest::newRow("one title for one title row") << "head.xlsx" << "B-C" << "月份" << "人员|月份|\n张三|1月|100\n张三|2月|200";
    }

    void edges()
    {
        QFETCH(QString, file);
        QFETCH(QString, range);
        QFETCH(QString, titles);
        QFETCH(QString, rows);
        load(file);
        // Taken before the export and compared at the end, to show that the page's own table is
        // not changed by it.
        const QString shown = table();
        const QString out = dir.filePath(QTest::currentDataTag() + QStringLiteral(".xlsx"));
        Prompt::Script script;
        script.answerPath(out);
        run({1, range, titles});
        TABULON_VERIFY_LINT(out);
        QCOMPARE(read(out), "sheet S\n" + rows);
        QCOMPARE(table(), shown);
    }

    // What a cell is travels with it into each row made from it: a text of digits, a date and a number with their
    // number formats, an error value; the rows made from a hidden row are hidden, a hidden kept column is not.
    void cellKindsCarried()
    {
        const QString out = exported("kinds.xlsx", {1, "B-C", "月份;值"});
        TABULON_VERIFY_LINT(out);
        QCOMPARE(read(out), QStringLiteral("sheet S\n编号|备注|月份|值\n00123|甲|1月|2024-01-05 00:00:00\n00123|甲|2月|#N/A\n"
                                           "00456|乙|1月|1.5\n00456|乙|2月|2"));
        // The hidden source row 3 becomes output rows 4 and 5, since row 2 has already filled 2
        // and 3. The source's hidden column D is written as column B and must be visible.
        const TestSupport::ProcessResult kinds =
            TestSupport::runPython(QString::fromUtf8(kindsScript), {out, "A2", "D2", "D3", "D4"});
        QVERIFY2(kinds.ok(), qPrintable(kinds.errors));
        QCOMPARE(kinds.output.trimmed().split('\n'),
                 QStringLiteral("A2 s 00123 General\nD2 d 2024-01-05 00:00:00 yyyy/mm/dd\nD3 e #N/A General\n"
                                "D4 n 1.5 0.00\nhidden rows [4, 5]\nhidden columns []")
                     .split('\n'));
    }

    // Only title rows: the header alone is written.
    void noDataRow()
    {
        // The sheet has two rows, and both are declared title rows, so no data is left. The kept
        // column takes its heading from the first of them.
        load("head.xlsx");
        const QString out = dir.filePath("header-only.xlsx");
        Prompt::Script script;
        script.answerPath(out);
        run({2, "B-C", "月份;产品;金额"});
        TABULON_VERIFY_LINT(out);
        QCOMPARE(read(out), QStringLiteral("sheet S\n人员|月份|产品|金额"));
    }

    // A result longer than a sheet is refused before anything is asked or written.
    void tooManyRows()
    {
        load("one.xlsx");
        Prompt::Script script;
        // Columns 2 to 600000 are 599999, times two data rows is 1199998, plus the header 1199999.
        // Columns past the sheet's end count as well.
        run({1, "2-600000", "月份;金额"});
        QCOMPARE(messages(script), QStringList{"提示|转换后共1199999行，超出工作表的最大行数1048576，无法导出"});
        // The one request is the message itself, so no save dialog was opened.
        QCOMPARE(script.requests().size(), 1);
    }

    // The loaded workbook is never replaced; a file in the way that cannot be removed stops the export.
    void targets()
    {
        // A private copy, because the test offers the loaded workbook itself as the target. load()
        // only takes fixtures, so the drop and the wait are spelled out here.
        const QString source = dir.filePath("own.xlsx");
        QVERIFY(QFile::copy(fixture("one.xlsx"), source));
        PageTest::drop(page, {source});
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && page->model->rowCount() > 0, 30000);
        const QByteArray before = bytes(source);
        {
            Prompt::Script script;
            script.answerPath(source);
            run({1, "B-C", "月份;金额"});
            // Choosing the loaded file as target sends the result to a numbered name beside it.
            QCOMPARE(messages(script), QStringList{"提示|导出成功：" + dir.filePath("own-1.xlsx")});
        }
        QCOMPARE(bytes(source), before);
        // Sheet line, header and four data rows make six lines, thus five line breaks in the
        // trimmed text.
        QCOMPARE(read(dir.filePath("own-1.xlsx")).count('\n'), 5);

        const QString blocked = dir.filePath("blocked.xlsx");
        QVERIFY(QFile::copy(fixture("head.xlsx"), blocked));
        const QByteArray old = bytes(blocked);
        // The third override answers false for every path, so the existing blocked.xlsx counts as
        // impossible to remove. cleanup() takes the override away again.
        FileAccess::setOverrides({{}, {}, [](const QString &) { return false; }});
        Prompt::Script script;
        script.answerPath(blocked);
        run({1, "B-C", "月份;金额"});
        QCOMPARE(messages(script), QStringList{"提示|导出失败：导出位置存在同名文件且无法删除：\n" + blocked});
        QCOMPARE(bytes(blocked), old);
    }

    // The result is written off the window's thread: the window stays alive, and 取消 ends it with nothing told,
    // no file written and the table as it was.
    void exportKeepsWindowAliveAndCancels()
    {
        // 40000 rows become 80000 in the result, to keep the export busy long enough to be
        // cancelled. Each row's last value is twice its number, so row 39999 must still show 79998
        // at the end.
        QList<QVariantList> rows;
        for (int r = 0; r < 40000; ++r)
            rows.append({QStringLiteral("人%1").arg(r), r, r * 2});
        fillModel(page->model, {"人员", "1月", "2月"}, rows);
        // The model is filled directly and not by a drop, so the label and the table are switched
        // by hand.
        page->dropLabel->hide();
        page->tableView->show();
        const QString text = page->pushButtonExport->text();
        // A folder of its own, so the listing below shows what this export alone left behind,
        // hidden leftovers included.
        QTemporaryDir folder;
        Prompt::Script script;
        script.answerPath(folder.filePath("cancelled.xlsx"));
        TableRunTest::keepsWindowAliveAndCancels(
            [this] {
                // The member run() cannot be used here: it waits until the page is idle, and the
                // export has to be still running when it is cancelled.
                onNextModal([](QWidget *dialog) { fill(dialog, {1, "B-C", "月份;金额"}); });
                page->pushButtonExport->click();
            },
            [this] { return page->isBusy(); }, page->pushButtonExport);
        QCOMPARE(page->pushButtonExport->text(), text);
        QCOMPARE(messages(script), QStringList());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(page->model->rowCount(), 40000);
        QCOMPARE(page->model->data(39999, 2, Qt::DisplayRole).toInt(), 79998);
    }

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // The drop only starts the transfer, so this waits until it is over and rows have arrived. On
    // a timeout the macro returns from load() alone; the calling test goes on, already marked as
    // failed.
    void load(const QString &name)
    {
        PageTest::drop(page, {fixture(name)});
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && page->model->rowCount() > 0, 30000);
    }
    // Registers the dialog's answer before the click, then waits for the export to end. The caller
    // must set up its Prompt::Script first, with a path if the save dialog will be reached.
    void run(const Entry &entry)
    {
        onNextModal([entry](QWidget *dialog) { fill(dialog, entry); });
        page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 60000);
    }
    // Loads `file`, runs `entry` and answers the save dialog; the path written ("NAME-out.xlsx").
    QString exported(const QString &file, const Entry &entry)
    {
        load(file);
        const QString out = dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral("-out.xlsx"));
        // Local to this call, so its messages are gone on return; tests that check them call
        // load() and run() themselves.
        Prompt::Script script;
        script.answerPath(out);
        run(entry);
        return out;
    }
    // On failure the error output is returned in place of the content, so the caller's QCOMPARE
    // fails and shows the Python error.
    QString read(const QString &path, const QStringList &cells = {})
    {
        TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(readScript), QStringList{path} + cells);
        return result.ok() ? result.output.trimmed() : QStringLiteral("python failed: ") + result.errors;
    }
    // The page's table as shown, headings first, in the same '|' layout as read() but without the
    // sheet line.
    QString table() const
    {
        return (QStringList{page->model->headList().join('|')} + rowTexts(page->model)).join('\n');
    }

    // Input workbooks, written once by initTestCase().
    QTemporaryDir fixtures;
    // Receives the exported workbooks and the copies made by targets().
    QTemporaryDir dir;
    // Owned by the test: created in init(), deleted in cleanup().
    PivotCancel *page = nullptr;
};

// The class is declared in a .cpp file, so its generated moc code has to be included here at the
// end, after the class definition.
QTEST_MAIN(PivotCancelTest)
#include "tst_pivotcancel.moc"
