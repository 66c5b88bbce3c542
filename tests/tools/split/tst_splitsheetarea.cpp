// The split at start and end markers: the rules dialog typed into as a user types, the two locators on sheets
// written by openpyxl, and the page driven offscreen in normal mode and in call mode under both suites; every
// workbook written read back by openpyxl and checked by the xlsx lint tool.
#include "tools/split/SplitSheetArea.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"
#include "tools/split/SplitAreaDialog.h"
#include "tools/split/WorkerSplitSheetAreaCom.h"
#include "tools/split/WorkerSplitSheetAreaXlsx.h"
#include "workers/TextFunctions.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>
#include <officetestseam.h>
#include <xlsxdurablesaves.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;

namespace {

// In `dir`:
// - loc.xlsx, sheets for the locators (start: A 等于 编号; end: B 不等于 blank unless said):
//   "basic": 编号 in A1 and A6, B2-B4 and B7-B8 filled, B5 blank, 8 rows; "again": the same, 编号 also in A7;
//   "orphan": basic's rows 1-5, then 编号 in A6 with B7-B8 blank; "merged": 编号 in A3, B4:B8 merged holding x,
//   y in B9, rows to 9; "last": 编号 only in A5 of 5 rows, B filled; "blank": 编号 in A1, B blank, C filled;
// - data.xlsx: Sheet1 of three areas [1,3], [4,5], [6,8]: head rows "编号|名|数" (bold, row 1 30 high), column A
//   20 wide, A7:A8 merged, "=5*2" in C5, column B blank on the 编号 rows; two/data.xlsx: the same workbook;
// - months/data.xlsx: sheets 一月 and 二月, Sheet1's rows each;
// - long.xlsx: Sheet1's rows under a sheet name of 31 characters;
// - sizes.xlsx: Sheet1's rows with rows 1-8 of heights 30, 12, 12, 18, 18, 20, hidden, default and columns A-C of
//   widths 20, 8 and hidden;
// - notes.xlsx: Sheet1's rows with a note on B2 and "合计" in A9 under a note, below the last area; no drawing;
// - old.xls: Sheet1's rows without the formula and the merge.
void writeAreaInputs(const QString &dir)
{
    // A None in a row list is skipped instead of written, so that cell does not exist in the file
    // at all. "again" copies every row list before putting 编号 into its seventh row, because
    // "orphan" slices the same "basic" lists afterwards and would otherwise share the change.
    // Changing a row here moves the areas, and with them the expected values in nearly every test
    // below.
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl, xlwt
from openpyxl.styles import Font
d = sys.argv[1]
os.makedirs(os.path.join(d, "two"), exist_ok=True)
os.makedirs(os.path.join(d, "months"), exist_ok=True)

wb = openpyxl.Workbook()
wb.remove(wb.active)
def sheet(title, rows):
    ws = wb.create_sheet(title)
    for r, row in enumerate(rows, 1):
        for c, v in enumerate(row, 1):
            if v is not None:
                ws.cell(r, c, v)
    return ws
basic = [["编号", "t"], ["a", 1], ["b", 2], ["c", 3], ["d", None], ["编号", "t"], ["e", 4], ["f", 5]]
sheet("basic", basic)
again = [list(r) for r in basic]
again[6][0] = "编号"
sheet("again", again)
sheet("orphan", basic[:5] + [["编号", "t"], ["g", None], ["h", None]])
ws = sheet("merged", [["a", "t"], ["b", "t"], ["编号", "t"], ["c", "x"], ["d", None], ["e", None], ["f", None],
                      ["g", None], ["h", "y"]])
ws.merge_cells("B4:B8")
sheet("last", [["a", 1], ["b", 2], ["c", 3], ["d", 4], ["编号", 5]])
sheet("blank", [["编号", None, 1], ["a", None, 2], ["b", None, 3], ["c", None, 4]])
wb.save(os.path.join(d, "loc.xlsx"))

rows = [["编号", None, "数"], ["a2", "x", 1], ["a3", "x", 2], ["编号", None, "数"], ["a5", "x", "=5*2"],
        ["编号", None, "数"], ["a7", "x", 7], ["a8", "x", 8]]
def fill(ws, formula=True):
    for r, row in enumerate(rows, 1):
        for c, v in enumerate(row, 1):
            if v is not None:
                ws.cell(r, c, v if formula or not str(v).startswith("=") else 10)
    for c in (1, 3):
        ws.cell(1, c).font = Font(bold=True)
    ws.row_dimensions[1].height = 30
    ws.column_dimensions["A"].width = 20
    ws.merge_cells("A7:A8")

for path in ("data.xlsx", "two/data.xlsx"):
    wb = openpyxl.Workbook()
    wb.active.title = "Sheet1"
    fill(wb.active)
    wb.save(os.path.join(d, path))

wb = openpyxl.Workbook()
wb.active.title = "一月"
fill(wb.active)
fill(wb.create_sheet("二月"))
wb.save(os.path.join(d, "months/data.xlsx"))

wb = openpyxl.Workbook()
wb.active.title = "Sheet1"
ws = wb.active
fill(ws)
for r, h in enumerate([30, 12, 12, 18, 18, 20], 1):
    ws.row_dimensions[r].height = h
ws.row_dimensions[7].hidden = True
ws.column_dimensions["B"].width = 8
ws.column_dimensions["C"].hidden = True
wb.save(os.path.join(d, "sizes.xlsx"))

from openpyxl.comments import Comment
wb = openpyxl.Workbook()
wb.active.title = "Sheet1"
fill(wb.active)
wb.active["B2"].comment = Comment("请复核", "审核")
wb.active["A9"] = "合计"
wb.active["A9"].comment = Comment("不拆分", "审核")
wb.save(os.path.join(d, "notes.xlsx"))

wb = openpyxl.Workbook()
wb.active.title = "L" * 31
fill(wb.active)
wb.save(os.path.join(d, "long.xlsx"))

old = xlwt.Workbook()
sh = old.add_sheet("Sheet1")
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            sh.write(r, c, 10 if str(v).startswith("=") else v)
old.save(os.path.join(d, "old.xls"))
)"),
                   {dir});
}

// The defaults form a complete set of acceptable entries: an area starts where column A equals 编号
// and ends on rows where column B is not blank. On the data.xlsx rows this gives the areas [1,3],
// [4,5] and [6,8]. A test sets only the fields it varies.
struct Rules
{
    QString beginColumn = QStringLiteral("A");
    // Both comparison fields hold the value stored with a combo box entry, not its position in the
    // list: 0 is 等于 and 1 is 不等于, which stands last in the list.
    int beginLogic = 0;
    QString beginKeyword = QStringLiteral("编号");
    QString endColumn = QStringLiteral("B");
    int endLogic = 1;
    // An empty keyword stands for a blank cell, so together with the comparison 不等于 it accepts
    // each end cell that holds something.
    QString endKeyword;
    bool merged = true;
    // 1 writes a workbook for each area, 2 writes one workbook with a sheet for each area.
    int exportMode = 1;
    bool formula = false;
};

// Types the rules into the dialog and presses "确定".
void fillRules(QWidget *dialog, const Rules &rules)
{
    dialog->findChild<QLineEdit *>("lineEditNum1")->setText(rules.beginColumn);
    auto *begin = dialog->findChild<QComboBox *>("comboBoxKey1");
    // The entry is looked up by its stored value, since the values do not follow the positions:
    // value 1 is found at index 4. A value the box does not hold makes findData return -1, which
    // leaves the box without a selection.
    begin->setCurrentIndex(begin->findData(rules.beginLogic));
    dialog->findChild<QLineEdit *>("lineEditKey1")->setText(rules.beginKeyword);
    dialog->findChild<QLineEdit *>("lineEditNum2")->setText(rules.endColumn);
    auto *end = dialog->findChild<QComboBox *>("comboBoxKey2");
    end->setCurrentIndex(end->findData(rules.endLogic));
    dialog->findChild<QLineEdit *>("lineEditKey2")->setText(rules.endKeyword);
    dialog->findChild<QCheckBox *>("checkBoxSpan")->setChecked(rules.merged);
    dialog->findChild<QRadioButton *>(rules.exportMode == 1 ? "radioButtonBook" : "radioButtonSheet")->setChecked(true);
    auto *formula = dialog->findChild<QCheckBox *>("checkBoxFormula");
    // Normal mode hides the formula box, and a user could not tick it there. isHidden tells
    // whether the box itself was hidden, whereas isVisible would also be false while the dialog is
    // not on screen.
    if (!formula->isHidden())
        formula->setChecked(rules.formula);
    // An entry that the dialog refuses opens a message box from inside this click, so the caller
    // must have queued an answer for it beforehand.
    dialog->findChild<QPushButton *>("pushButtonAccept")->click();
}

// Builds the rules for calling a locator directly, without the dialog. The start comparison and
// both columns keep the defaults of BeginEndInfo, which are columns 1 and 2 as locatorGuard shows,
// so the fixture sheets must carry their start marks in A and their end marks in B.
BeginEndInfo rulesInfo(int endLogic, const QString &endKeyword, bool merged)
{
    BeginEndInfo set;
    set.beginKeyword = QStringLiteral("编号");
    set.endLogic = OperType(endLogic);
    set.endKeyword = endKeyword;
    set.analyseMerged = merged;
    return set;
}

// Writes the areas as one string such as "[1,4] [6,8]", so a single comparison covers their
// number, order and bounds, and a failure prints them readably. No areas give an empty string.
QString areasText(const QList<RowTeam> &areas)
{
    QStringList parts;
    for (const RowTeam &area : areas)
        parts << QStringLiteral("[%1,%2]").arg(area.first).arg(area.last);
    return parts.join(' ');
}

// Collects the first argument of each recorded emission, in the order of emission. A spied signal
// must have at least one argument, because first() on an empty list is not allowed.
QStringList spied(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << call.first().toString();
    return texts;
}

} // namespace

// A page test goes through openTool, load and run, then reads the last box, the log and the files
// in a temporary export folder of its own. The suite to drive is taken from the static
// WorkerCom::defaultOffice, which the tests set before opening the page; cleanup puts the shared
// static state back after each data row.
class TestSplitSheetArea : public QObject
{
    Q_OBJECT

private:
    // Written once in initTestCase and shared by all tests, so nothing may export into it or alter
    // its books. pageFolders, which does export next to its input, works on a copy in another
    // folder.
    QTemporaryDir m_inputs;
    // Null until openTool has run; load, narrow, run and log all dereference it. The Held wrapper
    // lets a test stop the page at a given progress text, which cancel relies on.
    std::unique_ptr<Held<SplitSheetArea>> m_page;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    void openTool(const QString &mode)
    {
        m_page.reset(new Held<SplitSheetArea>(11));
        m_page->comboBoxMode->setCurrentText(mode);
    }

    // Takes names relative to the shared input folder and returns once the page has finished with
    // its list.
    void load(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << input(name);
        PageTest::drop(m_page.get(), paths);
        // The drop only starts the reading, so the helper spins the event loop until the list is
        // free again. On a timeout the macro records the failure and returns from this helper
        // alone; the calling test goes on with its next line.
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 60000);
    }

    // Limits the first listed sheet to a part of its rows and columns through the range dialog,
    // with 1-based bounds that are both included.
    void narrow(int first, int last, int firstCol, int lastCol)
    {
        const QString mode = m_page->comboBoxMode->currentText();
        m_page->rangeButtonText = QStringLiteral("调整");
        // The dialog is modal and runs inside the click below, so its handler has to be registered
        // before the button is pressed. Registered afterwards, it would never run while the dialog
        // waits.
        onNextModal([=](QWidget *dialog) {
            dialog->findChild<QSpinBox *>("spinBoxFirstRow")->setValue(first);
            dialog->findChild<QSpinBox *>("spinBoxLastRow")->setValue(last);
            dialog->findChild<QSpinBox *>("spinBoxFirstCol")->setValue(firstCol);
            dialog->findChild<QSpinBox *>("spinBoxLastCol")->setValue(lastCol);
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        qobject_cast<QPushButton *>(m_page->m_tableWidget->cellWidget(0, 6))->click();
    }

    // Presses "执行", fills the rules, picks the folder (then answers a box after it when `box` is set) and, unless
    // `wait` is false, lets the task run to its end.
    void run(const Rules &rules, Prompt::Script &prompts, const QString &folder, bool wait = true, bool box = false)
    {
        // All answers are queued before the click, in the order in which the page asks: the rules
        // dialog, then the folder, then the optional box. The rules are captured by value, so the
        // handler does not depend on the caller's object.
        prompts.answerPath(folder);
        if (box)
            prompts.answerButton(QMessageBox::Ok);
        onNextModal([rules](QWidget *dialog) { fillRules(dialog, rules); });
        m_page->pushButtonExport->click();
        // The button carries another text while a task runs and shows 执行 again at its end, which
        // makes it the signal for completion. Waiting is switched off where no task starts, as
        // with a refused or cancelled folder, and where a test must step in halfway.
        if (wait)
            QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 120000);
    }

    QStringList log() const
    {
        QStringList lines = PageTest::logLines(m_page->textBrowserLog);
        // Each line begins with the time of day, which no expectation could contain. Removing
        // those nine characters turns "09:05:07 分组个数：2" into "分组个数：2"; a line without a time stays
        // as it is.
        for (QString &line : lines)
            line.remove(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")));
        return lines;
    }

    // The requests include the folder dialog as well as message boxes, so after a run that showed
    // no box this returns the text of the folder request. With no request at all it returns an
    // empty string.
    static QString lastBox(const Prompt::Script &prompts)
    {
        return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip all the test functions, so none of them
        // runs against a folder that could not be made.
        QVERIFY(m_inputs.isValid());
        writeAreaInputs(m_inputs.path());
    }

    // Qt Test calls this after each data row, also after a failed one. The page goes first, while
    // the settings it ran under still stand; then the chosen suite, the file access overrides and
    // the armed office failures are cleared, so that a failure nobody consumed cannot strike the
    // next test.
    void cleanup()
    {
        m_page.reset();
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
    }

    // Columns are counted from 1, so c and 3 both mean index 3. Refused rows carry 0 as a filler,
    // because the test returns before it compares the index.
    void dialogEntries_data()
    {
        QTest::addColumn<QString>("beginColumn");
        QTest::addColumn<QString>("endColumn");
        QTest::addColumn<int>("endLogic");
        QTest::addColumn<QString>("endKeyword");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<int>("beginIndex");
        QTest::newRow("letters with spaces") << " c " << "B" << 1 << "" << "" << 3;
        QTest::newRow("a number") << "3" << "B" << 1 << "" << "" << 3;
        // 27 is the first column past Z, so the reopened dialog has to show the two letters AA.
        QTest::newRow("27") << "27" << "B" << 1 << "" << "" << 27;
        // Zero, a negative number, a cell address and a fraction are each refused with one and the
        // same message.
        for (const char *wrong : {"0", "-2", "A1", "3.5"})
            QTest::addRow("start column %s", wrong)
                << wrong << "B" << 1 << "" << "定位起始行需要的列编号填写错误，您可以填写字母或数字编号" << 0;
        QTest::newRow("start column empty") << "" << "B" << 1 << "" << "定位起始行需要的列编号未填写！" << 0;
        // A lone space counts as not filled in, so this gives the message for a missing column and
        // not the one for a wrong column.
        QTest::newRow("end column empty") << "A" << " " << 1 << "" << "定位结束行需要的列编号未填写" << 0;
        QTest::newRow("end column wrong") << "A" << "B2" << 1 << ""
                                          << "定位结束行需要的列编号填写错误，您可以填写字母或数字编号" << 0;
        // Column, comparison and keyword all equal those of the start rule, with "a" taken as A.
        // The next row changes only the comparison, and that is enough for the rules to be
        // accepted.
        QTest::newRow("the same rule twice") << "A" << "a" << 0 << "编号" << "起始行和结束行的定位条件不能完全相同" << 0;
        QTest::newRow("one column, other comparison") << "A" << "A" << 1 << "编号" << "" << 1;
    }

    void dialogEntries()
    {
        QFETCH(QString, beginColumn);
        QFETCH(QString, endColumn);
        QFETCH(int, endLogic);
        QFETCH(QString, endKeyword);
        QFETCH(QString, refusal);
        QFETCH(int, beginIndex);
        Prompt::Script prompts;
        // Queued for each row because a refusal opens its box inside fillRules; an accepted row
        // leaves the answer unused.
        prompts.answerButton(QMessageBox::Ok);
        // The second argument is the initial value of the formula box and the third tells whether
        // that box is offered, as it is in call mode; dialogControls passes the two the other way
        // round.
        SplitAreaDialog dialog(BeginEndInfo(), false, true);
        QSignalSpy accepted(&dialog, &SplitAreaDialog::signalOnDialogAccept);
        dialog.show();
        Rules rules;
        rules.beginColumn = beginColumn;
        rules.endColumn = endColumn;
        rules.endLogic = endLogic;
        rules.endKeyword = endKeyword;
        fillRules(&dialog, rules);
        // A refusal must emit nothing and must leave the dialog open, so that the user can correct
        // the entry.
        if (!refusal.isEmpty()) {
            QCOMPARE(accepted.count(), 0);
            QCOMPARE(lastBox(prompts), refusal);
            QCOMPARE(prompts.requests().last().title, QStringLiteral("提示"));
            QVERIFY(dialog.isVisible());
            return;
        }
        QCOMPARE(accepted.count(), 1);
        // The rules travel through the signal as a QVariant. A value of another type would come
        // back as a default BeginEndInfo, which the index comparison below catches for the rows
        // that expect a column other than the default.
        const auto set = accepted.first().first().value<BeginEndInfo>();
        QCOMPARE(set.beginIndex, beginIndex);
        QCOMPARE(int(set.endLogic), endLogic);
        QCOMPARE(set.beginKeyword, QStringLiteral("编号"));
        QVERIFY(!dialog.isVisible());
        // Reopened with what was accepted: the column in letters.
        SplitAreaDialog again(set, false, true);
        QCOMPARE(again.findChild<QLineEdit *>("lineEditNum1")->text(), columnToLetters(beginIndex));
    }

    void dialogControls()
    {
        BeginEndInfo set;
        set.endLogic = OperType::NotEqual;
        set.exportMode = 2;
        SplitAreaDialog dialog(set, true, false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置窗口"));
        for (const char *name : {"comboBoxKey1", "comboBoxKey2"}) {
            auto *box = dialog.findChild<QComboBox *>(name);
            QStringList texts;
            QList<int> data;
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i);
                data << box->itemData(i).toInt();
            }
            QCOMPARE(texts, (QStringList{"等于", "包含", "开头是", "结尾是", "不等于"}));
            // The stored values are what reaches the locators, so a reordered list has to keep
            // each text with its value. Here 不等于 is 1, the number that the test data use for
            // OperType::NotEqual.
            QCOMPARE(data, (QList<int>{0, 9, 7, 8, 1}));
        }
        QCOMPARE(dialog.findChild<QComboBox *>("comboBoxKey2")->currentText(), QStringLiteral("不等于"));
        QVERIFY(dialog.findChild<QRadioButton *>("radioButtonSheet")->isChecked());
        // The end column was left at its default index 2, which the dialog shows as the letter B.
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditNum2")->text(), QStringLiteral("B"));
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditKey1")->placeholderText(), QStringLiteral("什么都不填代表匹配空白单元格"));
        // Normal mode: the formula box is hidden, yet its value passes through.
        QVERIFY(dialog.findChild<QCheckBox *>("checkBoxFormula")->isHidden());
        QSignalSpy accepted(&dialog, &SplitAreaDialog::signalOnDialogAccept);
        dialog.findChild<QPushButton *>("pushButtonAccept")->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().at(1).toBool(), true);
        QCOMPARE(accepted.first().first().value<BeginEndInfo>().exportMode, 2);
    }

    // The same sheets go through the xlsx locator and through both office suites, and the areas
    // must agree. They differ in one report: a sheet without a usable start is logged as 0 groups
    // in normal mode, while call mode warns that no start row was found.
    void locators_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("endLogic");
        QTest::addColumn<QString>("endKeyword");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("areas");
        QTest::addColumn<QStringList>("reports"); // logs and warnings, in order
        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray tag = (office.isEmpty() ? QStringLiteral("normal") : office).toUtf8();
            // The row counts include both ends: 4 - 1 + 1 = 4 and 8 - 6 + 1 = 3.
            QTest::addRow("%s: two areas", tag.constData())
                << office << "basic" << 1 << "" << true << "[1,4] [6,8]"
                << QStringList{"分组个数：2", "分组：(第1组)(1行~4行)(共4行)", "分组：(第2组)(6行~8行)(共3行)"};
            // The second 编号, in A7, lies within the area that began in row 6, so it starts none of
            // its own.
            QTest::addRow("%s: a start inside an area", tag.constData())
                << office << "again" << 1 << "" << true << "[1,4] [6,8]" << QStringList{"分组个数：2"};
            // Row 6 is a start whose own B cell is filled while B7 and B8 are blank. No second
            // area comes out, which shows that the start row does not serve as its own end.
            QTest::addRow("%s: a start without an end", tag.constData())
                << office << "orphan" << 1 << "" << true << "[1,4]" << QStringList{"分组个数：1"};
            // The start is in row 3. With merged cells read whole, each of B4 to B8 counts as x
            // and the area runs to row 8; row 9 holds y and stays out. As stored, only B4 holds x,
            // so the next case ends at row 4.
            QTest::addRow("%s: merged end cells read whole", tag.constData())
                << office << "merged" << 0 << "x" << true << "[3,8]" << QStringList{"分组个数：1"};
            QTest::addRow("%s: merged end cells as stored", tag.constData())
                << office << "merged" << 0 << "x" << false << "[3,4]" << QStringList{"分组个数：1"};
            QTest::addRow("%s: a start on the last row only", tag.constData())
                << office << "last" << 1 << "" << true << ""
                << (office.isEmpty() ? QStringList{"分组个数：0"} : QStringList{"没有定位到起始行"});
        }
        // Only the suites have this case. Column C keeps the sheet's rows in use down to row 4, so
        // the warning is about column B alone and not about an empty sheet.
        for (const char *office : {"Excel", "WPS"})
            QTest::addRow("%s: a blank end column", office)
                << office << "blank" << 1 << "" << true << "" << QStringList{"指定用于定位结束行的列 B 是空白列"};
    }

    void locators()
    {
        QFETCH(QString, office);
        QFETCH(QString, sheet);
        QFETCH(int, endLogic);
        QFETCH(QString, endKeyword);
        QFETCH(bool, merged);
        QFETCH(QString, areas);
        QFETCH(QStringList, reports);
        const BeginEndInfo set = rulesInfo(endLogic, endKeyword, merged);
        SheetDoc doc(input("loc.xlsx"));
        QVERIFY(doc.openSheet(sheet));
        SheetInfo info;
        info.name = sheet;
        // The position counts from 0, as in the list of names, while the office collection counts
        // from 1; hence the + 1 where the sheet is fetched below.
        info.index = doc.sheetNames().indexOf(sheet);
        info.firstRow = 1;
        info.lastRow = doc.lastValidRow();
        QList<RowTeam> found;
        QStringList reported;
        // The spies exist only while the locator runs, so signals from starting the suite are not
        // recorded. Logs are listed before warnings whatever the order in which they were emitted.
        const auto record = [&](Worker *worker, const std::function<QList<RowTeam>()> &locate) {
            QSignalSpy logs(worker, &Worker::workerShowLog);
            QSignalSpy warnings(worker, &Worker::workerWarning);
            found = locate();
            reported = spied(logs) + spied(warnings);
        };
        if (office.isEmpty()) {
            WorkerSplitSheetAreaXlsx worker;
            record(&worker, [&] { return worker.locateAreas(&doc, info, set); });
        } else {
            WorkerCom::defaultOffice = office;
            WorkerSplitSheetAreaCom worker;
            QVERIFY(worker.startExcel());
            QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", input("loc.xlsx"));
            QVERIFY(book);
            QAxObject *source = book->querySubObject("Sheets")->querySubObject("Item(int)", info.index + 1);
            QVERIFY(source);
            // The sheet object lives in the running suite, so the locator has to finish before
            // quitExcel. The areas it returns are plain row numbers and stay usable afterwards.
            record(&worker, [&] { return worker.locateAreas(source, info, set); });
            worker.quitExcel();
        }
        QCOMPARE(areasText(found), areas);
        // Only the leading reports are compared, because most rows name just the group count and
        // leave out the lines after it. A report that is missing still fails, since mid then
        // returns a shorter list.
        QCOMPARE(reported.mid(0, reports.size()), reports);
    }

    // A first row beyond the last one must give no areas and a single warning that names the
    // bounds. The columns in the text are the defaults of BeginEndInfo.
    void locatorGuard()
    {
        WorkerSplitSheetAreaXlsx worker;
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        SheetDoc doc(input("loc.xlsx"));
        QVERIFY(doc.openSheet(0));
        SheetInfo info;
        info.firstRow = 5;
        info.lastRow = 4;
        QVERIFY(worker.locateAreas(&doc, info, BeginEndInfo()).isEmpty());
        QCOMPARE(spied(warnings), QStringList{"firstRow = 5, lastRow = 4, col1 = 1, col2 = 2"});
    }

    // A check reads file|sheet|item|expected, with the sheet left empty for facts about the whole
    // workbook. Rows are those of the output: the third area is rows 6 to 8 of the source, so C8
    // arrives as C3 and the merge A7:A8 as A2:A3.
    void splits_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QStringList>("books");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("checks");
        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray tag = (office.isEmpty() ? QStringLiteral("normal") : office).toUtf8();
            QTest::addRow("%s: a workbook per area", tag.constData())
                << office << QStringList{"data.xlsx"} << 1 << QStringList{"data-1.xlsx", "data-2.xlsx", "data-3.xlsx"}
                << QStringList{"data-1.xlsx||sheets|Sheet1", "data-1.xlsx|Sheet1|A1|编号", "data-1.xlsx|Sheet1|B3|x",
                               "data-1.xlsx|Sheet1|maxRow|3", "data-1.xlsx|Sheet1|bold|A1,C1",
                               "data-1.xlsx|Sheet1|width:A|20", "data-1.xlsx|Sheet1|height:1|30",
                               "data-2.xlsx|Sheet1|A2|a5", "data-2.xlsx|Sheet1|maxRow|2", "data-3.xlsx|Sheet1|C3|8",
                               "data-3.xlsx|Sheet1|merges|A2:A3"};
            QTest::addRow("%s: a sheet per area", tag.constData())
                << office << QStringList{"data.xlsx"} << 2 << QStringList{"data.xlsx"}
                << QStringList{"data.xlsx||sheets|Sheet1-1,Sheet1-2,Sheet1-3", "data.xlsx||active|0",
                               "data.xlsx|Sheet1-1|B2|x", "data.xlsx|Sheet1-2|A2|a5", "data.xlsx|Sheet1-3|C3|8",
                               "data.xlsx|Sheet1-3|merges|A2:A3"};
            // With two sheets listed from one workbook, the sheet name enters the file name, since
            // both sheets number their areas from 1 and would otherwise claim the same files.
            QTest::addRow("%s: two listed sheets, a workbook per area", tag.constData())
                << office << QStringList{"months/data.xlsx"} << 1
                << QStringList{"data-一月-1.xlsx", "data-一月-2.xlsx", "data-一月-3.xlsx", "data-二月-1.xlsx",
                               "data-二月-2.xlsx", "data-二月-3.xlsx"}
                << QStringList{"data-二月-3.xlsx||sheets|二月", "data-二月-3.xlsx|二月|C3|8"};
            QTest::addRow("%s: two listed sheets, a sheet per area", tag.constData())
                << office << QStringList{"months/data.xlsx"} << 2 << QStringList{"data-一月.xlsx", "data-二月.xlsx"}
                << QStringList{"data-二月.xlsx||sheets|二月-1,二月-2,二月-3"};
            // Excel allows 31 characters in a sheet name. The 31 letters are cut to 29, so that
            // the two characters of "-1" still fit.
            QTest::addRow("%s: a long sheet name", tag.constData())
                << office << QStringList{"long.xlsx"} << 2 << QStringList{"long.xlsx"}
                << QStringList{"long.xlsx||sheets|" + QString(29, 'L') + "-1," + QString(29, 'L') + "-2,"
                               + QString(29, 'L') + "-3"};
            // Both books would write data-1.xlsx to data-3.xlsx. Neither may overwrite the other,
            // so a further "-1" is appended to the name already taken, as in data-1-1.xlsx.
            QTest::addRow("%s: one base name from two folders", tag.constData())
                << office << QStringList{"data.xlsx", "two/data.xlsx"} << 1
                << QStringList{"data-1-1.xlsx", "data-1.xlsx", "data-2-1.xlsx", "data-2.xlsx", "data-3-1.xlsx",
                               "data-3.xlsx"}
                << QStringList{"data-3-1.xlsx|Sheet1|C3|8"};
            // The output is xlsx although the input is xls. The C2 checked here is the plain
            // number 10, because the xls fixture stores no formula in that cell.
            QTest::addRow("%s: an xls workbook", tag.constData())
                << office << QStringList{"old.xls"} << 1 << QStringList{"old-1.xlsx", "old-2.xlsx", "old-3.xlsx"}
                << QStringList{"old-2.xlsx|Sheet1|A2|a5", "old-2.xlsx|Sheet1|C2|10"};
        }
    }

    void splits()
    {
        QFETCH(QString, office);
        QFETCH(QStringList, books);
        QFETCH(int, exportMode);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checks);
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        load(books);
        QTemporaryDir out;
        Prompt::Script prompts;
        Rules rules;
        rules.exportMode = exportMode;
        run(rules, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        // The found files are compared as a sorted list. The copy is sorted and the original keeps
        // the order in which the data row names them.
        QStringList expected = files;
        expected.sort();
        QCOMPARE(filesUnder(out.path()), expected);
        QStringList paths;
        for (const QString &file : files)
            paths << out.filePath(file);
        TABULON_VERIFY_LINT(paths);
        const QString failures = checkAll(out.path(), checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        // Under the freedesktop layout the home trash lies below XDG_DATA_HOME. An output found
        // there would mean that the export had moved a file to the trash.
        QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/data-1.xlsx")));
    }

    // A report's area (its head row 编号 down to the last record) takes the sheet's logo, note and charts, the
    // charts' series pointing at the piece; only the xlsx report's chart reading another sheet, below the data, is
    // named. In call mode the area's cells alone are copied.
    void objectsGoWithTheirArea_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("source"); // a fixture of tests/data, or "xlsx" for split-objects.xlsx
        QTest::addColumn<QStringList>("objects"); // file|sheet|object
        QTest::addColumn<QStringList>("logged");  // %1 the report
        const QString xls = QStringLiteral("lo-objects-Data-1.xlsx|Data|");
        QTest::addRow("xls") << NormalMode << "xls/lo-objects.xls"
                             << QStringList({xls + "chart barChart I2 'Data'!$D$1 'Data'!$B$2:$B$10 'Data'!$D$2:$D$10",
                                             xls + "chart pieChart I20 'Data'!$D$1 'Data'!$B$2:$B$5 'Data'!$D$2:$D$5",
                                             xls + "note B6  : 请复核", xls + "picture F1 same"})
                             << QStringList();
        const QString xlsx = QStringLiteral("split-objects-Sheet-1.xlsx|Sheet|");
        const QStringList xlsxObjects{xlsx + "chart barChart F6 Sheet!$D$1 'Sheet'!$B$6:$B$9 'Sheet'!$D$6:$D$9",
                                      xlsx + "chart pieChart L2 'Sheet'!D1 'Sheet'!$B$2:$B$9 'Sheet'!$D$2:$D$9",
                                      xlsx + "note B7 审核: 请复核"};
        // This arg call fills both places in one pass and puts the text %1 back into the first
        // one. The workbook's path is known only when the test runs and is filled into that
        // remaining %1 there.
        const QString named = QStringLiteral("<%1>的工作表<Sheet>中的%2不在拆分的区域内，已略过");
        QTest::addRow("xlsx") << NormalMode << "xlsx" << xlsxObjects + QStringList{xlsx + "picture F1 same"}
                              << QStringList{named.arg("%1", "图表")};
        // The suite's copy holds the area's columns only: the logo beside them is named too.
        QTest::addRow("xlsx, call") << CallMode << "xlsx" << xlsxObjects
                                    << QStringList{named.arg("%1", "图片"), named.arg("%1", "图表")};
    }

    void objectsGoWithTheirArea()
    {
        QFETCH(QString, mode);
        QFETCH(QString, source);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, logged);
        openTool(mode);
        QString logo;
        // The call returns the book to load and fills in the logo with which the pictures in the
        // outputs are compared. An empty result means that the book could not be provided.
        const QString book = splitObjectsBook(source, m_inputs.path(), logo);
        QVERIFY(!book.isEmpty());
        // load resolves names against the shared input folder, so only the file name is passed and
        // the book has to lie directly in that folder.
        load({QFileInfo(book).fileName()});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Rules{}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        QCOMPARE(objectLines(out.path(), logo), objects);
        for (QString &line : logged)
            line = line.arg(book);
        // The filter picks out the lines about objects passed over, which all contain 中的. An empty
        // expectation therefore means that no object was left behind.
        QCOMPARE(log().filter(QStringLiteral("中的")), logged);
    }

    // The sheets passed over, with their warnings, in both modes.
    void skips_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("warning"); // empty: split into data-1.xlsx
        for (const QString &mode : {NormalMode, CallMode}) {
            // Three rows are refused and four are accepted, which pins the limit from both sides.
            // Of rows 1 to 4 only [1,3] becomes an area: row 4 is a start with nothing after it,
            // so data-1.xlsx is the only output.
            QTest::addRow("%s: three rows", qPrintable(mode))
                << mode << "1,3,1,3" << "编号" << "【Sheet1】总行数：3，不足以拆分，跳过";
            QTest::addRow("%s: four rows", qPrintable(mode)) << mode << "1,4,1,3" << "编号" << "";
            // The end rule looks at column B, which is index 2, but the narrowed range is one
            // column wide.
            QTest::addRow("%s: one column", qPrintable(mode))
                << mode << "1,8,1,1" << "编号" << "【Sheet1】总列数：1，小于定位的列编号，跳过";
            QTest::addRow("%s: no area", qPrintable(mode))
                << mode << "" << "无" << "【data】【Sheet1】根据指定的条件没有定位到行范围，跳过该工作表";
        }
    }

    void skips()
    {
        QFETCH(QString, mode);
        QFETCH(QString, range);
        QFETCH(QString, keyword);
        QFETCH(QString, warning);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(mode);
        load({"data.xlsx"});
        if (!range.isEmpty()) {
            const QStringList b = range.split(',');
            narrow(b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt());
        }
        QTemporaryDir out;
        Prompt::Script prompts;
        Rules rules;
        rules.beginKeyword = keyword;
        run(rules, prompts, out.path());
        // A task that wrote nothing ends with the sheet it passed over, not with "任务完成".
        QCOMPARE(lastBox(prompts), warning.isEmpty()
                                       ? QStringLiteral("任务完成，导出位置：") + out.path()
                                       : QStringLiteral("没有拆分出任何文件\n跳过的工作表1个：\n") + warning);
        if (warning.isEmpty()) {
            QCOMPARE(filesUnder(out.path()), QStringList{"data-1.xlsx"});
        } else {
            // The warning must stand in the log as a line of its own, besides being quoted in the
            // closing box.
            QVERIFY2(log().contains(warning), qPrintable(log().join('\n')));
            QCOMPARE(filesUnder(out.path()), QStringList());
        }
    }

    void callFormulas_data()
    {
        QTest::addColumn<bool>("formula");
        QTest::addColumn<QString>("c2");
        // C2 of the second output comes from C5 of the source, as that area begins at row 4. It
        // holds either the formula itself or its calculated value, 5 * 2 = 10.
        QTest::newRow("formulas") << true << "=5*2";
        QTest::newRow("values") << false << "10";
    }

    void callFormulas()
    {
        QFETCH(bool, formula);
        QFETCH(QString, c2);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(CallMode);
        load({"data.xlsx"});
        QTemporaryDir out;
        Prompt::Script prompts;
        Rules rules;
        rules.formula = formula;
        run(rules, prompts, out.path());
        const QString failures = checkAll(out.path(), {"data-2.xlsx|Sheet1|C2|" + c2});
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // Each area's rows keep their heights, hidden ones stay hidden, and the columns their widths: rows of one
    // height and rows of several.
    void callLineSizes_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void callLineSizes()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        openTool(CallMode);
        load({"sizes.xlsx"});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Rules(), prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        // Reads the sizes back with openpyxl and prints one line per output. A row without a
        // stored height prints as None, and a hidden row or column prints as "hidden" in place of
        // its size.
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, os, openpyxl
for name in ("sizes-1.xlsx", "sizes-2.xlsx", "sizes-3.xlsx"):
    ws = openpyxl.load_workbook(os.path.join(sys.argv[1], name)).active
    rows = ["%d:%s" % (r, "hidden" if ws.row_dimensions[r].hidden else ws.row_dimensions[r].height)
            for r in range(1, ws.max_row + 1)]
    columns = ["%s:%s" % (c, "hidden" if ws.column_dimensions[c].hidden else ws.column_dimensions[c].width)
               for c in "ABC"]
    print(name, " ".join(rows), " ".join(columns))
)"),
                       {out.path()});
        const QStringList lines = read.output.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("sizes-1.xlsx 1:30.0 2:12.0 3:12.0 A:20.0 B:8.0 C:hidden"));
        QCOMPARE(lines.at(1), QStringLiteral("sizes-2.xlsx 1:18.0 2:18.0 A:20.0 B:8.0 C:hidden"));
        // Source rows 6 to 8 become rows 1 to 3: height 20, hidden and default. The height of the
        // third row is left open, because the source sets none and the written value depends on
        // the suite.
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("sizes-3.xlsx 1:20.0 2:hidden 3:")), qPrintable(lines.at(2)));
        QVERIFY2(lines.at(2).endsWith(QStringLiteral(" A:20.0 B:8.0 C:hidden")), qPrintable(lines.at(2)));
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
    }

    // A workbook whose only objects are notes: the area's note goes with it, the one below every area is named.
    void callNotes()
    {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(CallMode);
        load({"notes.xlsx"});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Rules(), prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        // The area starts at row 1, so its note keeps the address B2. The other note is on A9, one
        // row below the last area [6,8], and must appear only in the log.
        QCOMPARE(objectLines(out.path(), input("notes.xlsx")), QStringList{"notes-1.xlsx|Sheet1|note B2 审核: 请复核"});
        QCOMPARE(log().filter(QStringLiteral("中的")),
                 QStringList{QStringLiteral("<%1>的工作表<Sheet1>中的批注不在拆分的区域内，已略过").arg(input("notes.xlsx"))});
    }

    void callFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("box"); // "<out>" stands for the export folder
        QTest::newRow("the copy fails") << "Excel" << "Copy" << "导出(第1组)(A1:C3)失败！";
        for (const char *office : {"Excel", "WPS"})
            QTest::addRow("%s refuses the save", office)
                << office << "SaveAs" << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/data-1.xlsx";
    }

    void callFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(QString, box);
        WorkerCom::defaultOffice = office;
        openTool(CallMode);
        load({"data.xlsx"});
        QTemporaryDir out;
        box.replace("<out>", out.path());
        Prompt::Script prompts;
        // Armed after the books are loaded and right before the run, so that the next call of this
        // member is one made by the export. cleanup disarms it if it was not used.
        Office::TestSeam::failNext(member);
        run(Rules(), prompts, out.path());
        QCOMPARE(lastBox(prompts), box);
        // After a failure the page must be idle again, ready for another run.
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    // Outputs reach the disk while the next are made: a save refused among several in flight, or a flush to the
    // disk that fails afterwards, is reported with its file; the other outputs stay whole.
    void callFailureAmongSavesInFlight_data()
    {
        QTest::addColumn<bool>("flush"); // the flush of data-2.xlsx fails, else its save is refused
        QTest::addColumn<QString>("box"); // "<out>" stands for the export folder
        QTest::addColumn<QStringList>("files");
        // A refused save ends the task, so the third area is not written. A flush fails after its
        // save was accepted, and by then the work goes on: data-3.xlsx is still made and stays.
        // data-2.xlsx is gone in both cases.
        QTest::newRow("refused save") << false
                                      << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/data-2.xlsx"
                                      << QStringList{"data-1.xlsx"};
        QTest::newRow("failed flush") << true << "保存失败：\n<out>/data-2.xlsx"
                                      << QStringList{"data-1.xlsx", "data-3.xlsx"};
    }

    void callFailureAmongSavesInFlight()
    {
        QFETCH(bool, flush);
        QFETCH(QString, box);
        QFETCH(QStringList, files);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(CallMode);
        load({"data.xlsx"});
        QTemporaryDir out;
        box.replace("<out>", out.path());
        Prompt::Script prompts;
        if (flush)
            Xlsx::DurableSaves::failFlushOf(out.filePath("data-2.xlsx"));
        else
            Office::TestSeam::failNext("SaveAs", 1);
        run(Rules(), prompts, out.path());
        QCOMPARE(lastBox(prompts), box);
        QCOMPARE(filesUnder(out.path()), files);
        QStringList paths;
        for (const QString &file : files)
            paths << out.filePath(file);
        TABULON_VERIFY_LINT(paths);
        const QString failures = checkAll(out.path(), {"data-1.xlsx|Sheet1|B3|x"});
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << NormalMode;
        QTest::newRow("call") << CallMode;
    }

    // A cancel after two areas deletes every output; no box.
    void cancel()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(mode);
        load({"months/data.xlsx"});
        // The page is held on reaching the second of the two sheets. By then the first sheet is
        // finished, which is why exactly three outputs are expected in the folder below.
        m_page->holdAt = QStringLiteral("工作表 2 / 2");
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Rules(), prompts, out.path(), false);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->held, 60000);
        QCOMPARE(filesUnder(out.path()).size(), 3);
        // Forgets the folder dialog, so that the last check sees only what the page asks after the
        // cancel.
        prompts.clearRequests();
        // While a task runs, the same button cancels it.
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        // The button may read 执行 before the last output has been deleted, so the empty folder is
        // waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), QStringList(), 30000);
        QVERIFY(prompts.requests().isEmpty());
    }

    // Export mode 2 refuses an input's folder, also reached through a link; mode 1 takes it. A cancelled folder
    // dialog starts nothing, and the next dialog shows the rules just accepted.
    void pageFolders()
    {
        openTool(NormalMode);
        QTemporaryDir folder;
        QVERIFY(QFile::copy(input("data.xlsx"), folder.filePath("data.xlsx")));
        QVERIFY(QFile::link(folder.path(), folder.path() + "-link"));
        PageTest::drop(m_page.get(), {folder.filePath("data.xlsx")});
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 60000);
        const QString refusal = QStringLiteral("导出失败：导出文件夹不能与导入文件夹位置相同，请选择空白文件夹导出");
        Rules rules;
        // In this mode the output takes the name of its source, data.xlsx, so exporting into the
        // input's folder would hit the input itself. Mode 1 appends a number to the name and can
        // share the folder.
        rules.exportMode = 2;
        for (const QString &chosen : {folder.path(), folder.path() + "-link"}) {
            Prompt::Script prompts;
            // The refusal comes as a box after the folder has been chosen, so an answer for it is
            // queued. No task starts, hence no waiting.
            run(rules, prompts, chosen, false, true);
            QCOMPARE(lastBox(prompts), refusal);
            QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
        }
        // The link stands beside the temporary folder and not in it, so it would remain when the
        // folder is removed.
        QFile::remove(folder.path() + "-link");

        Prompt::Script prompts;
        rules.exportMode = 1;
        rules.endColumn = QStringLiteral("C");
        // An empty path answers the folder dialog as a cancel. The single request checked next
        // proves that no message box follows it.
        run(rules, prompts, QString(), false);
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().first().title, QStringLiteral("请选择一个空文件夹"));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
        QString shown;
        // The rules dialog is read and closed without being accepted. It runs inside the click
        // below, so the text is already set when it is compared. Column C was accepted before the
        // folder was cancelled, which shows that the rules are kept on acceptance and not at the
        // end of an export.
        onNextModal([&](QWidget *dialog) {
            shown = dialog->findChild<QLineEdit *>("lineEditNum2")->text();
            dialog->close();
        });
        m_page->pushButtonExport->click();
        QCOMPARE(shown, QStringLiteral("C"));

        rules.endColumn = QStringLiteral("B");
        run(rules, prompts, folder.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + folder.path());
        QVERIFY(QFileInfo::exists(folder.filePath("data-1.xlsx")));
    }

    void factoryMakesThePage()
    {
        // The pointer owns the page, which is made without a parent. The cast below gives null if
        // the factory returns a widget of another class for this entry.
        std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(10)));
        auto *page = qobject_cast<SplitSheetArea *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), NormalMode);
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        QCOMPARE(page->set.endIndex, 2);
    }
};

// Supplies main with an application object and runs the private slots as tests. The class with
// Q_OBJECT is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestSplitSheetArea)
#include "tst_splitsheetarea.moc"
