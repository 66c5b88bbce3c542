// The sheet comparison: its settings dialog driven offscreen, the page as a user starts it, and the worker on
// workbooks made by openpyxl (xls by xlwt), the copies and the report read back by openpyxl and checked by the
// package checker.
#include "tools/compare/DiffSheet.h"
#include "tools/compare/DiffSheetDialog.h"
#include "tools/compare/WorkerDiffSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "evaluatorready.h"
#include "testsupport.h"
#include "tests/support/chartsheetbook.h"
#include "tests/support/awkwardbook.h"

#include <SheetDoc.h>
#include "tests/support/stagedreplace.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>

using namespace TablePageTest;

namespace {

// Python that writes the input books into the folder given as its first argument. The tests below
// hard-code cells, colours and counts that rest on these values, so a change here has to be
// followed there. The base sheet is five rows like a1, 1, c1. b1.xlsx differs from it in A1 and
// B1, b2.xlsx in C2, which is what the marks and the counts of 2 in later tests come from. The raw
// string literal lets the regular expressions inside keep their backslashes.
const char *fixtureScript = R"(
import sys, os, openpyxl, xlwt
from openpyxl.styles import Font
d = sys.argv[1]
def book(name, sheets):
    wb = openpyxl.Workbook(); wb.remove(wb.active)
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for row in rows:
            ws.append(row)
    path = os.path.join(d, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wb.save(path)
    return wb
grid = [['a%d' % r, r, 'c%d' % r] for r in range(1, 6)]
book('three.xlsx', [('S1', grid), ('S2', grid), ('S3', grid)])
book('two.xlsx', [('S1', grid), ('S2', grid)])
book('byname.xlsx', [('S3', grid), ('S1', grid)])
wb = book('norm_t.xlsx', [('S1', [['ABC'], ['a b'], ['（1）'], ['一'], ['100元'], ['same']])])
wb['S1']['A1'].font = Font(bold=True, size=14); wb.save(os.path.join(d, 'norm_t.xlsx'))
book('norm_b.xlsx', [('S1', [['abc'], ['ab'], ['(1)'], ['1'], ['100'], ['same']])])
book('ten.xlsx', [('S1', [['v%d' % r, r] for r in range(1, 11)])])
book('twelve.xlsx', [('S1', [['v%d' % r, r] for r in range(1, 13)])])
book('hundred_t.xlsx', [('S1', [['t%d' % r] for r in range(1, 101)])])
book('hundred_b.xlsx', [('S1', [['b%d' % r] for r in range(1, 101)])])
book('empty.xlsx', [('S1', [])])
book('b1.xlsx', [('S1', [['x', 2, 'c1']] + grid[1:])])
book('b2.xlsx', [('S1', [grid[0], ['a2', 2, 'y']] + grid[2:])])
book('long/' + 'A' * 31 + '1.xlsx', [('S1', grid)])
book('long/' + 'A' * 31 + '2.xlsx', [('S1', grid)])
book('case1/Book.xlsx', [('S1', grid)])
book('case2/book.xlsx', [('S1', grid)])
book('words_delete.xlsx', [('W', [['元'], ['角'], [None], ['分'], ['整']])])
book('words_one.xlsx', [('W', [['一'], ['二']])])
book('words_pairs.xlsx', [('W', [['一', '1'], [None, 'x'], ['二', None]])])
def big(name, rows, mark):
    wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('S1')
    for r in range(1, rows + 1):
        ws.append(['k%d' % r, r, 'x' if mark and r % 1000 == 7 else 'v'])
    wb.save(os.path.join(d, name))
big('big_t.xlsx', 12000, False); big('big_b.xlsx', 12000, True)
big('small_t.xlsx', 100, False)
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('S1')
for r in range(1, 101):
    ws.append(['k%d' % r, r, 'x' if r in (7, 57) else 'v'])
wb.save(os.path.join(d, 'small_b.xlsx'))
os.makedirs(os.path.join(d, 'xls'), exist_ok=True)
w = xlwt.Workbook(); s = w.add_sheet('S1')
for r, row in enumerate(grid):
    for c, v in enumerate(row):
        s.write(r, c, 'old' if (r, c) == (0, 0) else v)
w.save(os.path.join(d, 'xls', 'a.xls'))
book('tmpl/a.xlsx', [('S1', grid)])
# Booleans against booleans and against the texts that read like them.
book('bool_t.xlsx', [('S1', [[True], [False], [True], ['TRUE']])])
book('bool_b.xlsx', [('S1', [[False], [False], ['true'], [True]])])
w = xlwt.Workbook(); s = w.add_sheet('S1')
for r, v in enumerate([False, False, 'true', True]):
    s.write(r, 0, v)
w.save(os.path.join(d, 'xls', 'bool_b.xls'))
# Formulas three deep over keys made by UPPER, without stored results as openpyxl writes them; stored() gives a copy
# the results a suite stores.
import re, zipfile
def formulas(name, amounts):
    book(name, [('S1', [['ab', '=UPPER(A%d)' % r, v, '=C%d*3' % r, '=D%d+1' % r, '=E%d*10' % r]
                        for r, v in enumerate(amounts, start=1)] + [['t', None, '=SUM(C1:C2)', '=SUM(F1:F2)']])])
def stored(name, source, results):
    with zipfile.ZipFile(os.path.join(d, source)) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    xml = parts['xl/worksheets/sheet1.xml'].decode()
    for ref, value in results.items():
        kind = ' t="str"' if isinstance(value, str) else ''
        xml, n = re.subn(r'<c r="%s"><f>([^<]*)</f><v></v></c>' % ref, r'<c r="%s"%s><f>\1</f><v>%s</v></c>' % (ref, kind, value), xml)
        assert n == 1, ref
    parts['xl/worksheets/sheet1.xml'] = xml.encode()
    with zipfile.ZipFile(os.path.join(d, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for n, data in parts.items():
            z.writestr(n, data)
# A customer list as offices keep it: a merged title over the header, IDs stored as text (18 digits too), booleans,
# an error, dates of a 1904 workbook, a hidden row; the edited copy (a 1900 workbook) changes one boolean, one ID and
# one date.
import datetime
def customers(name, epoch, rows):
    wb = openpyxl.Workbook(); wb.epoch = epoch; ws = wb.active; ws.title = '客户'
    ws['A1'] = '2024年客户名单'; ws.merge_cells('A1:F1')
    ws.append(['编号', '身份证', '回款', '金额', '日期', '备注'])
    for row in rows:
        ws.append(row)
    for r in range(3, ws.max_row + 1):
        ws.cell(r, 1).number_format = '@'; ws.cell(r, 2).number_format = '@'; ws.cell(r, 5).number_format = 'yyyy-mm-dd'
    ws['D4'].value = '#N/A'; ws['D4'].data_type = 'e'
    ws.row_dimensions[5].hidden = True
    wb.save(os.path.join(d, name))
day = datetime.date
customers('customers.xlsx', openpyxl.utils.datetime.CALENDAR_MAC_1904,
          [['00123', '340104199001011234', True, 10, day(2020, 1, 5), '甲'],
           ['00124', '340104199202022345', False, None, day(2021, 3, 6), '乙'],
           ['00125', '11010119880303111X', True, 5, day(2020, 7, 8), '丙']])
customers('customers-edited.xlsx', openpyxl.utils.datetime.CALENDAR_WINDOWS_1900,
          [['00123', '340104199001011234', False, 10, day(2020, 1, 5), '甲'],
           ['00124', '340104199202022345', False, None, day(2021, 3, 7), '乙'],
           ['00126', '11010119880303111X', True, 5, day(2020, 7, 8), '丙']])
formulas('f_plain.xlsx', [1, 2]); formulas('f_other.xlsx', [1, 5])
stored('f_stored.xlsx', 'f_plain.xlsx', {'B1': 'AB', 'D1': 3, 'E1': 4, 'F1': 40, 'B2': 'AB', 'D2': 6, 'E2': 7,
                                         'F2': 70, 'C3': 3, 'D3': 110})
)";

// Each cell of a copy as openpyxl reads it (value, kind, whether marked), its merged ranges and hidden rows.
const char *copyScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(sorted(str(m) for m in ws.merged_cells.ranges), sorted(k for k, v in ws.row_dimensions.items() if v.hidden))
for row in ws.iter_rows(min_row=3):
    print(' '.join('%s=%r/%s%s' % (c.coordinate, c.value, c.data_type,
                                   '*' if c.fill.fill_type == 'solid' and c.fill.fgColor.rgb == 'FFFF0000' else '')
                   for c in row))
)";

// The report, the copies' marks and their sizes, as openpyxl reads them.
const char *readScript = R"(
import sys, openpyxl
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    print('FILE', path.split('/')[-1], [ws.title for ws in wb.worksheets], wb.active.title)
    for ws in wb.worksheets:
        print('SHEET', ws.title, sorted(str(m) for m in ws.merged_cells.ranges))
        for row in ws.iter_rows():
            for c in row:
                fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == 'solid' else None
                if c.value is not None or fill:
                    rgb = c.font.color.rgb if c.font and c.font.color is not None else None
                    rgb = rgb if isinstance(rgb, str) and len(rgb) == 8 else None
                    print(c.coordinate, repr(c.value), fill, rgb, c.font.b, c.font.sz)
        widths = {}
        for k, v in ws.column_dimensions.items():
            if v.width:
                for n in range(v.min or 1, (v.max or v.min or 1) + 1):
                    widths[openpyxl.utils.get_column_letter(n)] = round(v.width, 2)
        if widths:
            print('WIDTHS', sorted(widths.items()))
)";

// Used to show that an input is byte for byte the same after a run. A file that cannot be opened
// gives an empty array, while a real SHA-1 is 20 bytes long, so the two cannot be mistaken for
// each other.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// One task run in the test thread, its signals recorded.
struct Run
{
    // One text per signal, in the order sent. Differing cells and general notes, such as unequal
    // sheet counts or a skipped empty sheet, both arrive here, so a test counting warnings counts
    // both kinds.
    QStringList warnings;
    QStringList logs;
    QStringList errors;
    // A completed task leaves one entry here. A task that was cancelled or ended in an error
    // leaves none, which is how the tests tell the outcomes apart.
    QStringList finished;
};

} // namespace

// QtTest calls the private slots one after another. The dialog tests set widgets and read the
// DiffSheetInfo carried by the accept signal. The page tests click the start button and answer the
// modal windows that follow. The worker tests go through runTask(), then look at the export folder
// with filesIn(), read() and cells(). The fixtures are written once and shared, so a test must not
// change them, while the export folder changes from test to test.
class DiffSheetTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The books take a while to make and are just read
    // afterwards, so they are not rebuilt for each test.
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
        // The report's name carries the time of the run. With the clock held at 10:15:00 it is
        // 比对报告-101500.xlsx, a name the tests can write down. The member is static, so it also
        // holds for the workers that a page starts itself.
        WorkerDiffSheet::clock = [] { return QTime(10, 15, 0); };
    }
    // QtTest calls this before each test function and again before each data row. The tests
    // compare whole folder listings, which would fail if outputs of an earlier run were still
    // lying there.
    void init() { folders.next(); }

    void dialogAsNew();
    // QtTest finds a function's rows by the _data suffix and then calls the function once per row.
    // Renaming one of the two without the other breaks the pair, and QFETCH would find no data.
    void dialogRanges_data();
    void dialogRanges();
    void dialogWordTables();
    void dialogImports();
    void dialogColours();
    void defaultDescription();
    void pageAsBuilt();
    void pageRefusals();
    void pageKeepsAcceptedSettings();
    void pageCancelsItsTask();
    void sheetPairsByPosition();
    void sheetPairsByName();
    void normalisation_data();
    void normalisation();
    void sizesAndRanges();
    void twoBatchFiles();
    void droppedCustomerLists();
    void unreadableBatchFileIsNotCopied_data();
    void unreadableBatchFileIsNotCopied();
    void reportNamesCollide_data();
    void reportNamesCollide();
    void xlsInputsBecomeXlsx();
    void chartSheetsArePassed_data();
    void chartSheetsArePassed();
    void booleansAsTheSheetShowsThem_data();
    void booleansAsTheSheetShowsThem();
    void largeSheetCrossesTheSaves();
    void cancelLeavesNothing();
    void templateIsNeverReplaced();
    void oldOutputsStayUnlessDone_data();
    void oldOutputsStayUnlessDone();
    void copiesKeepTheRest();
    void formulasWithAndWithoutResults_data();
    void formulasWithAndWithoutResults();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // The folder changes with folders.next(), so a path built from this before such a call points
    // to the previous run's outputs.
    QString out() const { return folders.path; }
    // Calls the worker's slot directly instead of through a thread, so the task is over when this
    // returns and its outputs can be read at once. An error does not stop the test here: the
    // caller has to look at the returned errors itself.
    Run runTask(const QString &templ, const QStringList &batch, const DiffSheetInfo &info,
                const std::function<void(WorkerDiffSheet &)> &prepare = {}, QStringList exports = {})
    {
        // Without given targets each batch file goes to the export folder under its base name as
        // xlsx, so xls/bool_b.xls becomes bool_b.xlsx. The two lists run in parallel: the export
        // at an index belongs to the batch file at the same index.
        if (exports.isEmpty()) {
            for (const QString &path : batch)
                exports.append(out() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx"));
        }
        WorkerDiffSheet worker;
        Run run;
        // The lambdas write into the local Run, which is sound because the worker emits in this
        // same thread and both objects live until the function returns. The connections have to
        // stand before the task starts, or its first texts would be lost.
        connect(&worker, &Worker::workerWarning, [&run](const QString &text) { run.warnings.append(text); });
        connect(&worker, &Worker::workerShowLog, [&run](const QString &text) { run.logs.append(text); });
        connect(&worker, &Worker::workerOnError, [&run](const QString &text) { run.errors.append(text); });
        connect(&worker, &Worker::workerFinished, [&run](const QString &text) { run.finished.append(text); });
        // Called after the recorders are connected. Qt runs slots in the order of their
        // connection, so a warning that makes a prepared handler stop the worker has already been
        // recorded. The cancel test counts on this when it expects exactly three warnings.
        if (prepare)
            prepare(worker);
        worker.slotToDiffSheet(templ, batch, exports, out(), info);
        return run;
    }
    // Checks each book with the package checker before openpyxl reads it, as openpyxl may accept a
    // file with faults in its package. A failure comes back as a single line beginning with LINT
    // or PYTHON, so the comparison in the calling test fails and shows the reason.
    QStringList read(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths.append(out() + QLatin1Char('/') + name);
            const QString lint = TestSupport::lintXlsx(paths.last());
            if (!lint.isEmpty())
                return {QStringLiteral("LINT ") + lint};
        }
        const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(readScript), paths);
        if (!result.ok())
            return {QStringLiteral("PYTHON ") + result.errors};
        // The script prints values with repr, which escapes line breaks, so one cell stays one
        // line even when its text has several.
        return result.output.trimmed().split(QLatin1Char('\n'));
    }
    // The lines of `lines` starting with `prefix` (a cell reference followed by a space).
    static QStringList cells(const QStringList &lines, const QString &sheetTitle, const QStringList &refs)
    {
        // Hits are kept in the order the script printed them, row by row and left to right, not in
        // the order of refs. A reference without value and fill has no line, so asking for one
        // cell too many, as the tests do with A13 or B11, also proves that the rows end there.
        QStringList found;
        bool inSheet = false;
        for (const QString &line : lines) {
            // A new file closes the current sheet, so lines of the next book are not counted to a
            // sheet of the previous one.
            if (line.startsWith(QStringLiteral("FILE ")))
                inSheet = false;
            // The title is the second field between spaces, so this works for titles without
            // spaces. When several books are read and hold a sheet of the same title, the lines of
            // each are returned, one book after the other.
            if (line.startsWith(QStringLiteral("SHEET ")))
                inSheet = line.section(QLatin1Char(' '), 1, 1) == sheetTitle;
            else if (inSheet && refs.contains(line.section(QLatin1Char(' '), 0, 0)))
                found.append(line);
        }
        return found;
    }
    // Gives plain file names sorted by name. Subfolders are left out, which lets tests keep inputs
    // in a folder below the export folder. Hidden files are left out too, so a test looking for
    // leftover working files has to list them itself.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // Deleted with its contents when the test object goes, so the books last for the whole run.
    QTemporaryDir fixtures;
    PageTest::Folders folders;
};

// Pins what a default DiffSheetInfo looks like in the dialog. The widgets are read without showing
// the dialog.
void DiffSheetTest::dialogAsNew()
{
    DiffSheetDialog dialog(DiffSheetInfo{});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("表格对比设置"));
    QCOMPARE(dialog.comboBoxDiffType->currentText(), QStringLiteral("按工作表顺序对应"));
    QCOMPARE(dialog.comboBoxDiffType->count(), 2);
    // The item's data, not its index, is the value that ends up in matchMode: index 1 stands for
    // matching by name and carries 2.
    QCOMPARE(dialog.comboBoxDiffType->itemData(1).toInt(), 2);
    QVERIFY(dialog.lineEditRange->text().isEmpty());
    QCOMPARE(dialog.lineEditRange->placeholderText(), QStringLiteral("什么都不填代表比较整张表"));
    QVERIFY(!dialog.checkBoxCase->isChecked() && !dialog.checkBoxSpace->isChecked()
            && dialog.checkBoxLine->isChecked() && !dialog.checkBoxChEn->isChecked());
    // The chosen colour shows just as the button's icon. The pixel at 8, 8 is the middle of the 16
    // by 16 picture, away from a border.
    QCOMPARE(dialog.pushButtonFontColor->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::black));
    QCOMPARE(dialog.pushButtonBgColor->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    QCOMPARE(dialog.tableWidgetRemove->rowCount(), 0);
    QCOMPARE(dialog.tableWidgetReplace->rowCount(), 0);
    QCOMPARE(dialog.tableWidgetRemove->horizontalHeaderItem(0)->text(), QStringLiteral("删除字符"));
    QCOMPARE(dialog.tableWidgetReplace->horizontalHeaderItem(1)->text(), QStringLiteral("替换后"));
}

// Each row gives the typed text, the range read from it and the text a dialog opened with that
// range shows. The last two differ because an open end is filled with the sheet's bound: A:F is
// kept as A1:F1048576 and shown again as A:F.
void DiffSheetTest::dialogRanges_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("range"); // empty: refused
    QTest::addColumn<QString>("reopened");
    // No text stands for the whole sheet, up to column XFD (16384) and row 1048576. Reopened, the
    // box is empty again and not filled with that long range.
    QTest::newRow("empty") << "" << "A1:XFD1048576" << "";
    QTest::newRow("columns") << "A:F" << "A1:F1048576" << "A:F";
    QTest::newRow("rows") << "1:5" << "A1:XFD5" << "1:5";
    QTest::newRow("cell") << "A5" << "A5" << "A5";
    QTest::newRow("block") << "A1:F5" << "A1:F5" << "A1:F5";
    QTest::newRow("faulty") << "A1:" << "" << "";
    // The box takes one range: a list is refused like any other text it cannot read.
    QTest::newRow("several") << "A1:C10;E:F" << "" << "";
    // One row more than a sheet can have, so this fails on its bounds although its form is right.
    QTest::newRow("past the last row") << "1:1048577" << "" << "";
}

void DiffSheetTest::dialogRanges()
{
    QFETCH(QString, typed);
    QFETCH(QString, range);
    QFETCH(QString, reopened);
    // Stands in for the message boxes and file choosers and records them. It has to exist before
    // the click, or a real box could open and block the test.
    Prompt::Script script;
    DiffSheetDialog dialog(DiffSheetInfo{});
    QSignalSpy accepted(&dialog, &DiffSheetDialog::signalOnDialogAccept);
    dialog.lineEditRange->setText(typed);
    dialog.pushButtonAccept->click();
    // A refused text must not reach the page: the accept signal stays away and the user gets one
    // message that quotes what was typed.
    if (range.isEmpty()) {
        QCOMPARE(accepted.count(), 0);
        // The forms the box takes and the sheet's bounds come with the refusal.
        QCOMPARE(messages(script), QStringList{QStringLiteral("提示|范围解析失败请检查：\n") + typed
                                               + QStringLiteral("\n\n可填写：单元格 A1，区域 A1:C10，整行 1:5，整列 A:C；"
                                                                "行号 1 至 1048576，列 A 至 XFD")});
        return;
    }
    QCOMPARE(accepted.count(), 1);
    const DiffSheetInfo info = accepted.first().first().value<DiffSheetInfo>();
    QCOMPARE(info.range.toString(), range);
    // The way back: a second dialog built from the accepted settings has to show the short form
    // again, not the filled-in bounds.
    DiffSheetDialog again(info);
    QCOMPARE(again.lineEditRange->text(), reopened);
}

// Follows one dialog through two refusals to an accepted state. Both tables hold a faulty row at
// the first click, so the messages also show the order of the checks: the delete table first, then
// the replace table.
void DiffSheetTest::dialogWordTables()
{
    Prompt::Script script;
    DiffSheetDialog dialog(DiffSheetInfo{});
    QSignalSpy accepted(&dialog, &DiffSheetDialog::signalOnDialogAccept);
    // The tables hold line edits as cell widgets, not table items, so the text has to be fetched
    // through the widget. For a cell without a line edit the cast gives null.
    const auto edit = [](QTableWidget *table, int row, int col) {
        return qobject_cast<QLineEdit *>(table->cellWidget(row, col));
    };
    // Three replace rows, the third without its text before; a delete row left empty in row 2.
    for (int i = 0; i < 3; ++i)
        dialog.pushButtonAdd1->click();
    edit(dialog.tableWidgetReplace, 0, 0)->setText(QStringLiteral("一"));
    edit(dialog.tableWidgetReplace, 0, 1)->setText(QStringLiteral("1"));
    edit(dialog.tableWidgetReplace, 1, 0)->setText(QStringLiteral("二"));
    dialog.pushButtonAdd2->click();
    dialog.pushButtonAdd2->click();
    edit(dialog.tableWidgetRemove, 0, 0)->setText(QStringLiteral("元"));
    // At this point delete row 2 and replace row 3 are both empty. The message names row 2 of the
    // delete table, counted from 1 as the user sees it.
    dialog.pushButtonAccept->click();
    QCOMPARE(messages(script).last(), QStringLiteral("错误|第2行：删除的文字不能为空"));
    // The empty delete row removed by its button: the replace table speaks next.
    qobject_cast<QPushButton *>(dialog.tableWidgetRemove->cellWidget(1, 1))->click();
    QCOMPARE(dialog.tableWidgetRemove->rowCount(), 1);
    dialog.pushButtonAccept->click();
    QCOMPARE(messages(script).last(), QStringLiteral("错误|第3行：替换前的文字不能为空"));
    QCOMPARE(accepted.count(), 0);
    // The dialog was never shown, so it is the second half that decides here: a result of 0 means
    // that the refusals have not accepted it.
    QVERIFY(dialog.isVisible() || !dialog.result());
    // Filling the text before is enough. The text after may stay empty, so rows 2 and 3 come out
    // as 二 and 三, each replaced by nothing.
    edit(dialog.tableWidgetReplace, 2, 0)->setText(QStringLiteral("三"));
    dialog.pushButtonAccept->click();
    QCOMPARE(accepted.count(), 1);
    const DiffSheetInfo info = accepted.first().first().value<DiffSheetInfo>();
    QCOMPARE(info.deleteList, QStringList{QStringLiteral("元")});
    QCOMPARE(info.replaceList, (QList<QStringList>{{"一", "1"}, {"二", ""}, {"三", ""}}));
    // Reopened with them.
    DiffSheetDialog again(info);
    QCOMPARE(again.tableWidgetReplace->rowCount(), 3);
    QCOMPARE(edit(again.tableWidgetReplace, 0, 1)->text(), QStringLiteral("1"));
    QCOMPARE(edit(again.tableWidgetRemove, 0, 0)->text(), QStringLiteral("元"));
}

// Imports words from the first sheet of a book into the two tables: one column for the delete
// table, two for the replace table.
void DiffSheetTest::dialogImports()
{
    Prompt::Script script;
    DiffSheetDialog dialog(DiffSheetInfo{});
    // A row made by hand beforehand, so the test can see that an import adds to the table and does
    // not replace it.
    dialog.slotOnPushButtonAdd2Clicked(QStringLiteral("旧"));
    script.answerPath(fixture(QStringLiteral("words_delete.xlsx")));
    dialog.pushButtonImport2->click();
    QStringList removed;
    for (int row = 0; row < dialog.tableWidgetRemove->rowCount(); ++row)
        removed.append(qobject_cast<QLineEdit *>(dialog.tableWidgetRemove->cellWidget(row, 0))->text());
    // The sheet has 元, 角, an empty cell, 分 and 整. The empty cell gives no row, so four words
    // follow the one already there.
    QCOMPARE(removed, (QStringList{"旧", "元", "角", "分", "整"}));
    QCOMPARE(script.requests().first().title, QStringLiteral("选择文件"));
    QCOMPARE(script.requests().first().filter, QStringLiteral("Excel(*.xlsx *.xls)"));

    // A book with a single column has nothing for the second half of a pair. It is refused with a
    // warning as a whole, and the table stays empty.
    script.answerPath(fixture(QStringLiteral("words_one.xlsx")));
    dialog.pushButtonImport1->click();
    QCOMPARE(messages(script).last(), QStringLiteral("提示|文件中的第一个工作表不能少于两列"));
    QCOMPARE(script.requests().last().kind, Prompt::Kind::Warning);
    QCOMPARE(dialog.tableWidgetReplace->rowCount(), 0);

    // Of the three rows, the middle one has an empty first cell and is dropped, as there would be
    // nothing to search for. The last has no second cell and is kept with an empty replacement.
    // Two rows are left.
    script.answerPath(fixture(QStringLiteral("words_pairs.xlsx")));
    dialog.pushButtonImport1->click();
    QCOMPARE(dialog.tableWidgetReplace->rowCount(), 2);
    QCOMPARE(qobject_cast<QLineEdit *>(dialog.tableWidgetReplace->cellWidget(1, 0))->text(), QStringLiteral("二"));
    QVERIFY(qobject_cast<QLineEdit *>(dialog.tableWidgetReplace->cellWidget(1, 1))->text().isEmpty());

    // No file chosen: nothing happens.
    script.clearRequests();
    // No path is queued for this chooser, which then counts as cancelled. The count of 5 is the
    // one from the first import.
    dialog.pushButtonImport2->click();
    QCOMPARE(dialog.tableWidgetRemove->rowCount(), 5);
    QVERIFY(messages(script).isEmpty());
}

// Each colour button opens a modal dialog, and its click does not return until that is closed. The
// handler therefore has to be registered before the click.
void DiffSheetTest::dialogColours()
{
    DiffSheetDialog dialog(DiffSheetInfo{});
    QSignalSpy accepted(&dialog, &DiffSheetDialog::signalOnDialogAccept);
    QStringList titles;
    // Rejecting the first dialog must leave the font colour at black. The titles are collected to
    // show that each button opened the dialog meant for it.
    onNextModal([&titles](QWidget *modal) {
        titles.append(modal->windowTitle());
        qobject_cast<QDialog *>(modal)->reject();
    });
    dialog.pushButtonFontColor->click();
    onNextModal([&titles](QWidget *modal) {
        titles.append(modal->windowTitle());
        auto *colours = qobject_cast<QColorDialog *>(modal);
        colours->setCurrentColor(QColor(0, 128, 0));
        colours->accept();
    });
    dialog.pushButtonBgColor->click();
    QCOMPARE(titles, (QStringList{"选择差异单元格字体颜色", "选择差异单元格背景颜色"}));
    // The icons show the outcome at once, before the settings are accepted, and the accepted
    // settings have to carry the same two colours.
    QCOMPARE(dialog.pushButtonFontColor->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::black));
    QCOMPARE(dialog.pushButtonBgColor->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0, 128, 0));
    dialog.pushButtonAccept->click();
    const DiffSheetInfo info = accepted.first().first().value<DiffSheetInfo>();
    QCOMPARE(info.fontColor, QColor(Qt::black));
    QCOMPARE(info.backColor, QColor(0, 128, 0));
}

// The description lists the switches that are on and says nothing of those that are off. By
// default that is just 忽略换行符, which the second half of the test turns off, so its line disappears.
void DiffSheetTest::defaultDescription()
{
    QCOMPARE(DiffSheetInfo().toString().split(QLatin1Char('\n')),
             (QStringList{"工作表对应方式：按工作表顺序对应", "行列范围：A1:XFD1048576", "忽略换行符",
                          "差异字体色：#000000", "差异背景色：#FF0000"}));
    DiffSheetInfo info;
    info.matchMode = 2;
    info.ignoreCase = true;
    info.ignoreLine = false;
    info.ignoreSymbols = true;
    // With word lists present, two more blocks follow the colours: one line per replacement in the
    // form 一→1, and the words to delete joined by semicolons.
    info.replaceList = {{"一", "1"}};
    info.deleteList = QStringList{"元", "角"};
    QCOMPARE(info.toString().split(QLatin1Char('\n')),
             (QStringList{"工作表对应方式：按工作表名称对应", "行列范围：A1:XFD1048576", "忽略大小写", "忽略常见中文符号",
                          "差异字体色：#000000", "差异背景色：#FF0000", "自定义替换：", "一→1", "自定义删除：",
                          "元;角"}));
}

// Builds the page through the factory, as the program does, so the test also covers that tool
// record 22 leads to this page class.
void DiffSheetTest::pageAsBuilt()
{
    std::unique_ptr<QWidget> made(createToolPage(PageTest::toolRecord(22)));
    // The cast gives null when the factory made another kind of page, and the next check stops the
    // test before the pointer is used. The unique_ptr still owns the page.
    auto *page = qobject_cast<DiffSheet *>(made.get());
    QVERIFY(page);
    QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("普通模式"));
    QVERIFY(!page->comboBoxMode->isEnabled());
    page->show();
    QVERIFY(page->checkBoxCover->isHidden());
    QCOMPARE(page->labelStepOne->text(), QStringLiteral("第一步：拖入原始文件"));
    QCOMPARE(page->labelTemplate->text(), QStringLiteral("原始文件："));
    QCOMPARE(page->labelStepTwo->text(), QStringLiteral("第二步：拖入批量对比的文件"));
    QCOMPARE(page->dropLabel->text(), QStringLiteral("框选待对比的文件，拖入窗口"));
    QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
    QVERIFY(!page->pushButtonTemplate->icon().isNull());
}

// Clicks start twice, first with nothing chosen and then with an original but no batch files. Each
// click gives one message about the first thing lacking, and the settings dialog must not have
// been made in either case.
void DiffSheetTest::pageRefusals()
{
    Prompt::Script script;
    DiffSheet page(PageTest::toolRecord(22));
    page.pushButtonStart->click();
    page.templatePath = fixture(QStringLiteral("three.xlsx"));
    page.pushButtonStart->click();
    QCOMPARE(messages(script), (QStringList{"提示|请选择原始文件", "提示|请拖入待对比的文件到窗口中间"}));
    QVERIFY(page.findChildren<DiffSheetDialog *>().isEmpty());
}

// Accepted settings belong to the page from the moment the dialog is accepted. The test cancels
// the folder choice right after, so no task runs, and then expects the next start to open the
// dialog with the same settings.
void DiffSheetTest::pageKeepsAcceptedSettings()
{
    Prompt::Script script;
    DiffSheet page(PageTest::toolRecord(22));
    page.templatePath = fixture(QStringLiteral("three.xlsx"));
    page.addFiles({fixture(QStringLiteral("two.xlsx"))});
    // 说明 in the dialog shows this page's help, its six entries first.
    QStringList help;
    // Two modal windows are nested here. The outer handler gets the settings dialog and must
    // register the inner handler before it clicks 说明, because that click blocks until the help is
    // closed. The inner one reads the help, closes it, and then changes and accepts the settings
    // dialog, which is still open beneath it.
    onNextModal([&help](QWidget *modal) {
        auto *dialog = qobject_cast<DiffSheetDialog *>(modal);
        QVERIFY(dialog);
        onNextModal([&help, dialog](QWidget *about) {
            help = about->findChild<QTextBrowser *>()->toPlainText().split(QLatin1Char('\n'));
            about->close();
            dialog->checkBoxCase->setChecked(true);
            dialog->comboBoxDiffType->setCurrentIndex(1);
            dialog->lineEditRange->setText(QStringLiteral("A:F"));
            dialog->pushButtonAccept->click();
        });
        dialog->pushButtonAbout->click();
    });
    script.answerPath(QString()); // the folder choice cancelled
    page.pushButtonStart->click();
    // A cancelled folder choice puts the page back at rest: the button offers to start again and
    // nothing was written.
    QCOMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
    QVERIFY(filesIn(out()).isEmpty());
    const QString helpText = help.join(QLatin1Char('\n'));
    QStringList order;
    // Looks up where each title stands in the help. A title that is absent gives -1, which is
    // ruled out first, because a leading -1 could otherwise pass for a rightly sorted position.
    for (const char *title : {"对应方式：", "行列范围：", "中英文符号：", "颜色按钮：", "字符替换选项：", "字符删除选项："})
        order.append(QString::number(helpText.indexOf(QString::fromUtf8(title))));
    QVERIFY2(!order.contains(QStringLiteral("-1")), qPrintable(helpText));
    QStringList sorted = order;
    // The positions are strings and have to be compared as numbers: as text, 100 would come before
    // 20.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(order, sorted);
    QVERIFY(helpText.indexOf(QStringLiteral("字符删除选项：")) < helpText.indexOf(QStringLiteral("B站演示视频地址")));

    bool caseShown = false;
    int modeShown = -1;
    QString rangeShown;
    // The second start. The values are only noted in the handler and checked after the click has
    // returned, and closing the dialog without accepting it keeps a task from starting.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<DiffSheetDialog *>(modal);
        caseShown = dialog->checkBoxCase->isChecked();
        modeShown = dialog->comboBoxDiffType->currentIndex();
        rangeShown = dialog->lineEditRange->text();
        dialog->close();
    });
    page.pushButtonStart->click();
    QVERIFY(caseShown);
    QCOMPARE(modeShown, 1);
    QCOMPARE(rangeShown, QStringLiteral("A:F"));
    // Index 1 in the box is stored as 2, the number for matching by name.
    QCOMPARE(page.diffInfo.matchMode, 2);
}

// Uses the pair of 12,000-row books so that the task is still under way when the second click
// comes. The same button starts and cancels, and its text tells which of the two a click will do.
void DiffSheetTest::pageCancelsItsTask()
{
    Prompt::Script script;
    DiffSheet page(PageTest::toolRecord(22));
    page.templatePath = fixture(QStringLiteral("big_t.xlsx"));
    page.addFiles({fixture(QStringLiteral("big_b.xlsx"))});
    onNextModal([](QWidget *modal) { qobject_cast<DiffSheetDialog *>(modal)->pushButtonAccept->click(); });
    script.answerPath(out());
    page.pushButtonStart->click();
    QCOMPARE(page.pushButtonStart->text(), QStringLiteral("取消"));
    page.pushButtonStart->click();
    // Waits while events are processed, as the task's end reaches the page through the event loop.
    // The folder is checked with its own wait after that, so the clearing up may end a little
    // later than the button changes.
    QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(filesIn(out()).isEmpty(), 10000);
}

// Three sheets against two, paired by position: S1 with S1 and S2 with S2, while S3 has no
// partner. The report is checked cell by cell here, so this test is the place to see its layout.
void DiffSheetTest::sheetPairsByPosition()
{
    const Run run = runTask(fixture(QStringLiteral("three.xlsx")), {fixture(QStringLiteral("two.xlsx"))}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(run.warnings, QStringList{QStringLiteral("工作表数量不同，将忽略多余的工作表")});
    QVERIFY(run.logs.contains(QStringLiteral("S1对比S1")) && run.logs.contains(QStringLiteral("S2对比S2")));
    QVERIFY(!run.logs.contains(QStringLiteral("S3对比S3")));
    QCOMPARE(run.finished.size(), 1);
    QCOMPARE(filesIn(out()), (QStringList{"three.xlsx", "two.xlsx", "比对报告-101500.xlsx"}));
    const QStringList lines = read({QStringLiteral("比对报告-101500.xlsx")});
    // The ranges are sorted as text, which puts E11:E12 before E9:E10. Each pair takes two report
    // rows, one per file, and its count in column E is merged over both.
    QCOMPARE(lines.mid(0, 2), (QStringList{"FILE 比对报告-101500.xlsx ['two'] two",
                                           "SHEET two ['A2:B2', 'A7:E7', 'E11:E12', 'E9:E10']"}));
    // The note on unequal sheet counts takes row 2 and pushes the rest down by one: titles in row
    // 8, first pair in row 9. With equal counts the note is absent and the first pair stands in
    // row 8, which is why other tests look for the count in E8.
    QCOMPARE(cells(lines, "two", {"A1", "A2", "A3", "B3", "A4", "B4", "A5", "B5", "A7", "A8", "E8"}),
             (QStringList{"A1 '按工作表顺序对应' None None True 10.0", "A2 '工作表数量不同，将忽略多余的工作表' None None True 10.0",
                          "A3 '文件名' None None True 10.0", "B3 '工作表数量' None None True 10.0",
                          "A4 'three.xlsx' FFFF0000 FF000000 False 11.0", "B4 3 FFFF0000 FF000000 False 11.0",
                          "A5 'two.xlsx' FFFF0000 FF000000 False 11.0", "B5 2 FFFF0000 FF000000 False 11.0",
                          "A7 '工作表的行数、列数、差异单元格数' None None True 10.0", "A8 '文件名' None None True 10.0",
                          "E8 '差异数' None None True 10.0"}));
    // A count of 0 is still written and has a fill of its own. A13 is asked for and does not
    // appear in the result, so the list ends with row 12 after two pairs.
    QCOMPARE(cells(lines, "two", {"A9", "B9", "C9", "D9", "E9", "A10", "B10", "B11", "B12", "E11", "A13"}),
             (QStringList{"A9 'three.xlsx' None None False 10.0", "B9 'S1' None None False 10.0", "C9 5 None None False 10.0",
                          "D9 3 None None False 10.0", "E9 0 FF00B0F0 None False 10.0", "A10 'two.xlsx' None None False 10.0",
                          "B10 'S1' None None False 10.0", "B11 'S2' None None False 10.0", "E11 0 FF00B0F0 None False 10.0",
                          "B12 'S2' None None False 10.0"}));
    QCOMPARE(lines.filter(QStringLiteral("WIDTHS")),
             QStringList{"WIDTHS [('A', 30.0), ('B', 15.0), ('C', 8.0), ('D', 8.0), ('E', 8.0)]"});
}

// Matching by name against a book whose sheets are S3 and S1, in that order. By position S1 would
// meet S3, but the expected log has S1 against S1 and no other pair. In the report that pair fills
// B9 and B10, and B11 is absent.
void DiffSheetTest::sheetPairsByName()
{
    DiffSheetInfo info;
    info.matchMode = 2;
    const Run run = runTask(fixture(QStringLiteral("three.xlsx")), {fixture(QStringLiteral("byname.xlsx"))}, info);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(run.warnings, QStringList{QStringLiteral("工作表数量不同，将忽略多余的工作表")});
    QCOMPARE(run.logs.filter(QRegularExpression(QStringLiteral("^S\\d对比"))), QStringList{QStringLiteral("S1对比S1")});
    const QStringList lines = read({QStringLiteral("比对报告-101500.xlsx")});
    QCOMPARE(cells(lines, "byname", {"A1", "B9", "B10", "B11"}),
             (QStringList{"A1 '按工作表名称对应' None None True 10.0", "B9 'S1' None None False 10.0",
                          "B10 'S1' None None False 10.0"}));
}

void DiffSheetTest::normalisation_data()
{
    QTest::addColumn<DiffSheetInfo>("info");
    // The rows expected to stay different. The two books hold ABC/abc, a b/ab, （1）/(1), 一/1,
    // 100元/100 and one equal pair in rows 1 to 6. Each option makes just one of the first five
    // alike, so each list is the plain one with a single row taken out.
    QTest::addColumn<QList<int>>("marked"); // rows of column A
    DiffSheetInfo plain;
    DiffSheetInfo caseless;
    caseless.ignoreCase = true;
    DiffSheetInfo spaceless;
    spaceless.ignoreSpace = true;
    DiffSheetInfo symbols;
    symbols.ignoreSymbols = true;
    DiffSheetInfo replaced;
    replaced.replaceList = {{"一", "1"}};
    DiffSheetInfo deleted;
    deleted.deleteList = QStringList{"元"};
    // Colours unlike the defaults, to show that the copies and the report take them from the
    // settings.
    deleted.fontColor = QColor(0, 0, 255);
    deleted.backColor = QColor(255, 255, 0);
    QTest::newRow("plain") << plain << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("ignoreCase") << caseless << QList<int>{2, 3, 4, 5};
    QTest::newRow("ignoreSpace") << spaceless << QList<int>{1, 3, 4, 5};
    QTest::newRow("symbols") << symbols << QList<int>{1, 2, 4, 5};
    QTest::newRow("replace") << replaced << QList<int>{1, 2, 3, 5};
    QTest::newRow("delete, own colours") << deleted << QList<int>{1, 2, 3, 4};
}

// Checks one set of options in four places: the warnings, the template's copy, the batch file's
// copy and the count in the report. The copies must show the original texts, since the options
// serve the comparison and are not written back.
void DiffSheetTest::normalisation()
{
    QFETCH(DiffSheetInfo, info);
    QFETCH(QList<int>, marked);
    const Run run = runTask(fixture(QStringLiteral("norm_t.xlsx")), {fixture(QStringLiteral("norm_b.xlsx"))}, info);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(run.warnings.size(), marked.size());
    // The message quotes both texts as they stand in the sheets, the original's first. It can be
    // checked only where row 1 is among the differing ones, which is not so when case is ignored.
    if (marked.first() == 1)
        QCOMPARE(run.warnings.first(), QStringLiteral("\n行号1，列号1：单元格数据不一致：\nABC\nabc\n"));
    // Turns a QColor name into the form openpyxl prints, with FF for opaque in front: #ffff00
    // becomes FFFFFF00.
    const QString back = QStringLiteral("FF") + info.backColor.name().mid(1).toUpper();
    const QString font = QStringLiteral("FF") + info.fontColor.name().mid(1).toUpper();
    const QStringList lines = read({QStringLiteral("norm_t.xlsx"), QStringLiteral("norm_b.xlsx")});
    const QStringList templateValues{"'ABC'", "'a b'", "'（1）'", "'一'", "'100元'", "'same'"};
    const QStringList batchValues{"'abc'", "'ab'", "'(1)'", "'1'", "'100'", "'same'"};
    QStringList expected;
    for (int row = 1; row <= 6; ++row) {
        const bool mark = marked.contains(row);
        // The template's A1 keeps its bold 14-point font.
        const QString style = row == 1 ? QStringLiteral(" True 14.0") : QStringLiteral(" False 11.0");
        // The row number goes in first, then the other four texts in a single call, so a percent
        // sign inside one of them could not be taken for a placeholder. The style text brings its
        // own leading space.
        expected.append(QStringLiteral("A%1 %2 %3 %4%5")
                            .arg(row)
                            .arg(templateValues.at(row - 1), mark ? back : QStringLiteral("None"),
                                 mark ? font : QStringLiteral("None"), style));
    }
    QStringList refs;
    for (int row = 1; row <= 6; ++row)
        refs.append(QStringLiteral("A%1").arg(row));
    QStringList got = cells(lines, "S1", refs);
    // Both copies hold a sheet S1: the first six lines are the template's, the next six the batch copy's.
    QCOMPARE(got.mid(0, 6).join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    // The batch copy's lines begin at index 6, so row 1 is at 5 + 1. value() gives an empty string
    // when a line is absent, and the check then fails with a message instead of running past the
    // end.
    for (int row = 1; row <= 6; ++row) {
        const bool mark = marked.contains(row);
        QVERIFY2(got.value(5 + row).startsWith(QStringLiteral("A%1 %2 %3").arg(row).arg(batchValues.at(row - 1),
                                                                                     mark ? back : QStringLiteral("None"))),
                 qPrintable(got.value(5 + row)));
    }
    // The report counts the marked cells.
    const QStringList report = read({QStringLiteral("比对报告-101500.xlsx")});
    // One sheet on each side means no note in row 2, so the first pair's count is in E8. Its fill
    // and font are those of the settings, like a marked cell.
    QCOMPARE(cells(report, "norm_b", {"E8"}), QStringList{QStringLiteral("E8 %1 %2 %3 False 11.0")
                                                                .arg(marked.size())
                                                                .arg(back, font)});
}

void DiffSheetTest::sizesAndRanges()
{
    // 10 rows against 12: rows 11 and 12 marked in both copies.
    Run run = runTask(fixture(QStringLiteral("ten.xlsx")), {fixture(QStringLiteral("twelve.xlsx"))}, DiffSheetInfo{});
    QVERIFY(run.errors.isEmpty());
    // Two extra rows of two columns make four differences, one warning for each.
    QCOMPARE(run.warnings.size(), 4);
    // The side without a value is named, so both lines of the difference show.
    QCOMPARE(run.warnings.first(), QStringLiteral("\n行号11，列号1：单元格数据不一致：\n(空白)\nv11\n"));
    QStringList lines = read({QStringLiteral("ten.xlsx")});
    QCOMPARE(lines.filter(QStringLiteral("FFFF0000")).size(), 4);
    // A11 has no value in the shorter book but is marked there too, so the copy has a filled cell
    // where the original had none.
    QVERIFY(lines.filter(QStringLiteral("FFFF0000")).first().startsWith(QStringLiteral("A11 None FFFF0000")));
    lines = read({QStringLiteral("twelve.xlsx")});
    QCOMPARE(lines.filter(QStringLiteral("FFFF0000")).size(), 4);
    QVERIFY(lines.filter(QStringLiteral("FFFF0000")).last().startsWith(QStringLiteral("B12 12 FFFF0000")));

    // Range 1:5 on 100-row sheets: rows 1 to 5 only.
    folders.next();
    DiffSheetInfo info;
    // First row, first column, last row and last column: what the dialog makes of 1:5. The sheets
    // have one column and differ in each of their 100 rows, so five warnings show that the limit
    // was kept.
    info.range = Xlsx::CellRange(1, 1, 5, 16384);
    run = runTask(fixture(QStringLiteral("hundred_t.xlsx")), {fixture(QStringLiteral("hundred_b.xlsx"))}, info);
    QCOMPARE(run.warnings.size(), 5);
    QVERIFY(run.warnings.last().startsWith(QStringLiteral("\n行号5，列号1：")));

    // An empty sheet on either side is skipped, without report rows.
    for (const auto &pair : {qMakePair(QStringLiteral("empty.xlsx"), QStringLiteral("b1.xlsx")),
                             qMakePair(QStringLiteral("b1.xlsx"), QStringLiteral("empty.xlsx"))}) {
        folders.next();
        run = runTask(fixture(pair.first), {fixture(pair.second)}, DiffSheetInfo{});
        QVERIFY(run.errors.isEmpty());
        // The skipped pair is reported as a note, not an error, whichever side is empty, and the
        // task goes on to write its report.
        QCOMPARE(run.warnings, QStringList{QStringLiteral("空表跳过对比【S1】【S1】)")});
        const QStringList report = read({QStringLiteral("比对报告-101500.xlsx")});
        // The size block's titles in row 7, no pair rows under them.
        QVERIFY2(cells(report, QFileInfo(pair.second).completeBaseName(), {"A7", "A8"}).size() == 1,
                 qPrintable(report.join('\n')));
    }
}

// One template against two batch files that each change other cells. The report gets one sheet per
// batch file in the order given, here b2 before b1, and the first of them is the active one.
void DiffSheetTest::twoBatchFiles()
{
    const QByteArray before = hashOf(fixture(QStringLiteral("three.xlsx")));
    const Run run = runTask(fixture(QStringLiteral("two.xlsx")),
                            {fixture(QStringLiteral("b2.xlsx")), fixture(QStringLiteral("b1.xlsx"))}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(before, hashOf(fixture(QStringLiteral("three.xlsx"))));
    const QStringList report = read({QStringLiteral("比对报告-101500.xlsx")});
    QCOMPARE(report.first(), QStringLiteral("FILE 比对报告-101500.xlsx ['b2', 'b1'] b2"));
    // The template copy carries the marks of both comparisons: C2 from b2, A1 and B1 from b1.
    const QStringList copy = read({QStringLiteral("two.xlsx")});
    // Collects the references of the cells filled with the default red. They come in sheet order,
    // A1 and B1 before C2, although the file that changed C2 was compared first.
    QStringList marked;
    for (const QString &line : copy) {
        if (line.contains(QStringLiteral("FFFF0000")))
            marked.append(line.section(QLatin1Char(' '), 0, 0));
    }
    QCOMPARE(marked, (QStringList{"A1", "B1", "C2"}));
}

// The page as a user drives it: the original dropped on the upper part, the edited copy on the list, the settings
// accepted, the folder picked. Only the cells that differ are marked, in both copies, whose values stay as they
// were (IDs as text, booleans, the error, the dates of both date systems); equal dates of a 1904 and a 1900
// workbook are equal. The end box says where the outputs went.
void DiffSheetTest::droppedCustomerLists()
{
    Prompt::Script script;
    DiffSheet page(PageTest::toolRecord(22));
    page.resize(1000, 700);
    page.show();
    // The drops are sent to positions inside the window, so the page has to be shown and laid out
    // before they can be aimed.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Two files dropped where one is taken: the first is, and the page says so.
    PageTest::drop(&page, {fixture(QStringLiteral("customers.xlsx")), fixture(QStringLiteral("two.xlsx"))});
    QCOMPARE(page.lineEditTemplate->text(), fixture(QStringLiteral("customers.xlsx")));
    QCOMPARE(messages(script), QStringList{"提示|只处理第一个文件：customers.xlsx"});
    // The edited copy dropped twice is listed once.
    for (int i = 0; i < 2; ++i)
        PageTest::drop(&page, {fixture(QStringLiteral("customers-edited.xlsx"))},
                       page.dropLabel->isVisible() ? page.dropLabel->mapTo(&page, page.dropLabel->rect().center())
                                                   : page.listWidget->mapTo(&page, page.listWidget->rect().center()));
    QCOMPARE(page.filePathList, QStringList{fixture(QStringLiteral("customers-edited.xlsx"))});
    onNextModal([](QWidget *modal) { qobject_cast<DiffSheetDialog *>(modal)->pushButtonAccept->click(); });
    script.answerPath(out());
    page.pushButtonStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
    // The three are the note on the first file, the folder choice and the end box. Waiting for the
    // count matters, as the end box may come just after the button has changed back.
    QTRY_COMPARE(script.requests().size(), 3);
    QCOMPARE(script.requests().last().text, QStringLiteral("任务完成，导出位置：") + out());
    QCOMPARE(filesIn(out()), (QStringList{"customers-edited.xlsx", "customers.xlsx", "比对报告-101500.xlsx"}));

    // Reads a copy with the other script, which also prints the kind of each value and puts a star
    // behind a marked cell. It starts at row 3, under the merged title and the header. A checker
    // or Python failure comes back as text and so fails the comparison visibly.
    const auto copy = [this](const QString &name) {
        const QString path = out() + QLatin1Char('/') + name;
        const QString lint = TestSupport::lintXlsx(path);
        if (!lint.isEmpty())
            return QStringList{QStringLiteral("LINT ") + lint};
        const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(copyScript), {path});
        return result.ok() ? result.output.trimmed().split(QLatin1Char('\n')) : QStringList{result.errors};
    };
    // The stars belong at C3, E4 and A5 in both copies. A5 lies in the hidden row, so hidden rows
    // are compared as well. D4 holds the same error on both sides and is not a difference.
    QCOMPARE(copy(QStringLiteral("customers.xlsx")),
             (QStringList{
                 "['A1:F1'] [5]",
                 "A3='00123'/s B3='340104199001011234'/s C3=True/b* D3=10/n E3=datetime.datetime(2020, 1, 5, 0, 0)/d F3='甲'/s",
                 "A4='00124'/s B4='340104199202022345'/s C4=False/b D4='#N/A'/e E4=datetime.datetime(2021, 3, 6, 0, 0)/d* F4='乙'/s",
                 "A5='00125'/s* B5='11010119880303111X'/s C5=True/b D5=5/n E5=datetime.datetime(2020, 7, 8, 0, 0)/d F5='丙'/s"}));
    QCOMPARE(copy(QStringLiteral("customers-edited.xlsx")),
             (QStringList{
                 "['A1:F1'] [5]",
                 "A3='00123'/s B3='340104199001011234'/s C3=False/b* D3=10/n E3=datetime.datetime(2020, 1, 5, 0, 0)/d F3='甲'/s",
                 "A4='00124'/s B4='340104199202022345'/s C4=False/b D4='#N/A'/e E4=datetime.datetime(2021, 3, 7, 0, 0)/d* F4='乙'/s",
                 "A5='00126'/s* B5='11010119880303111X'/s C5=True/b D5=5/n E5=datetime.datetime(2020, 7, 8, 0, 0)/d F5='丙'/s"}));
    const QStringList report = read({QStringLiteral("比对报告-101500.xlsx")});
    QCOMPARE(cells(report, QStringLiteral("customers-edited"), {QStringLiteral("E8")}).value(0).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("E8 3"));
}

// A batch file that does not open ends the task naming it and why, and is never copied. Alone, it leaves nothing
// in the export folder; after a file compared, that comparison (its copy, the template's copy, the report) is kept
// and the end box names it.
void DiffSheetTest::unreadableBatchFileIsNotCopied_data()
{
    QTest::addColumn<bool>("afterACompared");
    QTest::newRow("alone") << false;
    QTest::newRow("after a compared file") << true;
}

void DiffSheetTest::unreadableBatchFileIsNotCopied()
{
    QFETCH(bool, afterACompared);
    // Plain text under an xlsx name, so the file has a suffix the page accepts and fails only on
    // being opened. It lies in a subfolder, which filesIn() does not list.
    const QString fake = PageTest::makeFile(folders.path + QStringLiteral("/in/假表格.xlsx"), "名称,金额\n");
    Prompt::Script script;
    DiffSheet page(PageTest::toolRecord(22));
    page.templatePath = fixture(QStringLiteral("two.xlsx"));
    // The order matters: with b1.xlsx first, one comparison is complete before the task meets the
    // file that does not open.
    page.addFiles(afterACompared ? QStringList{fixture(QStringLiteral("b1.xlsx")), fake} : QStringList{fake});
    onNextModal([](QWidget *modal) { qobject_cast<DiffSheetDialog *>(modal)->pushButtonAccept->click(); });
    script.answerPath(out());
    page.pushButtonStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
    // The folder choice and the end box. The unreadable file is not noticed before the task runs,
    // so no box comes earlier.
    QTRY_COMPARE(script.requests().size(), 2);
    QString said = QStringLiteral("打开工作簿失败：\n假表格.xlsx：不是表格文件");
    if (afterACompared)
        said += QStringLiteral("\n\n已完成的对比已保存（1个）：b1.xlsx\n比对报告：比对报告-101500.xlsx\n导出位置：") + out();
    QCOMPARE(script.requests().last().text, said);
    // With no comparison finished there is nothing to keep: neither the template's copy nor an
    // empty report may stay behind.
    if (!afterACompared) {
        QVERIFY2(filesIn(out()).isEmpty(), qPrintable(filesIn(out()).join(',')));
        return;
    }
    QCOMPARE(filesIn(out()), (QStringList{"b1.xlsx", "two.xlsx", "比对报告-101500.xlsx"}));
    const QStringList report = read({QStringLiteral("比对报告-101500.xlsx"), QStringLiteral("b1.xlsx")});
    QCOMPARE(report.first(), QStringLiteral("FILE 比对报告-101500.xlsx ['b1'] b1"));
}

// The report names a sheet after each batch file. Sheet names hold at most 31 characters and
// ignore case, so two different files can ask for the same name. The first row has base names of
// 32 characters that differ just in the last one, the second has names that differ in a capital
// letter.
void DiffSheetTest::reportNamesCollide_data()
{
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("kept");
    const QString a31 = QString(31, QLatin1Char('A'));
    QTest::newRow("first 31 characters") << QStringList{"long/" + a31 + "1.xlsx", "long/" + a31 + "2.xlsx"} << a31
                                         << a31 + "1.xlsx";
    QTest::newRow("letter case") << QStringList{"case1/Book.xlsx", "case2/book.xlsx"} << "book" << "Book.xlsx";
}

void DiffSheetTest::reportNamesCollide()
{
    QFETCH(QStringList, batch);
    QFETCH(QString, sheet);
    QFETCH(QString, kept);
    QStringList paths;
    for (const QString &name : batch)
        paths.append(fixture(name));
    const Run run = runTask(fixture(QStringLiteral("two.xlsx")), paths, DiffSheetInfo{});
    // The first comparison is finished and kept; the second one's copy goes.
    QCOMPARE(run.errors, QStringList{QStringLiteral("报告文件添加工作表失败：") + sheet
                                     + QStringLiteral("\n\n已完成的对比已保存（1个）：%1\n比对报告：比对报告-101500.xlsx\n导出位置：%2")
                                           .arg(kept, out())});
    QVERIFY(run.finished.isEmpty());
    QCOMPARE(filesIn(out()), (QStringList{kept, "two.xlsx", "比对报告-101500.xlsx"}));
}

// The copies are xlsx even where the input is xls. The marks and the original font have to survive
// that change of format.
void DiffSheetTest::xlsInputsBecomeXlsx()
{
    // An xls batch file against an xlsx template, then the other way round.
    Run run = runTask(fixture(QStringLiteral("tmpl/a.xlsx")), {fixture(QStringLiteral("xls/a.xls"))}, DiffSheetInfo{},
                      {}, {out() + QStringLiteral("/a.xlsx")});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    // The template copy takes a-1.xlsx: a.xlsx is the compared copy. Both carry the mark of A1.
    QCOMPARE(filesIn(out()), (QStringList{"a-1.xlsx", "a.xlsx", "比对报告-101500.xlsx"}));
    // Just A1 differs between the books, so each copy has one red cell.
    QCOMPARE(read({QStringLiteral("a-1.xlsx")}).filter(QStringLiteral("FFFF0000")).size(), 1);
    // The font size of 10 is what xlwt gives a cell by default, against 11 from openpyxl. It shows
    // that the copy kept the look of the xls file.
    QCOMPARE(read({QStringLiteral("a.xlsx")}).filter(QStringLiteral("FFFF0000")),
             QStringList{QStringLiteral("A1 'old' FFFF0000 FF000000 False 10.0")});

    folders.next();
    run = runTask(fixture(QStringLiteral("xls/a.xls")), {fixture(QStringLiteral("two.xlsx"))}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(filesIn(out()), (QStringList{"a.xlsx", "two.xlsx", "比对报告-101500.xlsx"}));
    QVERIFY(read({QStringLiteral("a.xlsx")}).first().startsWith(QStringLiteral("FILE a.xlsx ['S1']")));
}

void DiffSheetTest::chartSheetsArePassed_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << "xls";
    QTest::newRow("xlsx") << "xlsx";
}

// A workbook with chart sheets (an xls whose first tab is one, a workbook Excel wrote) against a copy of itself:
// its chart sheets are passed with a line, its sheets with cells compared and found alike.
void DiffSheetTest::chartSheetsArePassed()
{
    QFETCH(QString, format);
    QTemporaryDir in;
    const QString templ = ChartSheetBook::place(format, in.path());
    QVERIFY(!templ.isEmpty());
    QString passed = QStringLiteral("图表工作表【%1】没有单元格，跳过");
    SheetDoc doc(templ);
    // Fills in the name of the chart sheet found in the book. Once the placeholder is used,
    // further calls have nothing to fill, so with several chart sheets the line looked for is that
    // of the first.
    for (int i = 0; i < doc.sheetCount(); ++i)
        if (doc.isChartSheet(i))
            passed = passed.arg(doc.sheetName(i));
    const QString batch = in.filePath(QStringLiteral("copy.") + format);
    QVERIFY(QFile::copy(templ, batch));
    const Run run = runTask(templ, {batch}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(run.finished.size(), 1);
    QVERIFY2(run.logs.contains(passed), qPrintable(run.logs.join('\n')));
    // Looks just at warnings about differing cells. A book compared with its own copy must not
    // give one, while other notes are allowed here.
    QCOMPARE(run.warnings.filter(QStringLiteral("不一致")), QStringList());
}

void DiffSheetTest::booleansAsTheSheetShowsThem_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QStringList>("warnings");
    // Builds the full text of a warning in column 1, so that the rows can be compared with the
    // worker's warnings as whole strings.
    const auto line = [](int row, const char *a, const char *b) {
        return QStringLiteral("\n行号%1，列号1：单元格数据不一致：\n%2\n%3\n").arg(row).arg(QLatin1String(a), QLatin1String(b));
    };
    // A boolean reads TRUE or FALSE: the text "true" differs from it only where case counts.
    const QStringList cased{line(1, "TRUE", "FALSE"), line(3, "TRUE", "true")};
    for (const char *name : {"bool_b.xlsx", "xls/bool_b.xls"}) {
        QTest::newRow(name) << name << false << cased;
        QTest::newRow(qPrintable(QStringLiteral("%1, ignoring case").arg(name))) << name << true
                                                                                 << QStringList{cased.first()};
    }
}

void DiffSheetTest::booleansAsTheSheetShowsThem()
{
    QFETCH(QString, batch);
    QFETCH(bool, ignoreCase);
    QFETCH(QStringList, warnings);
    DiffSheetInfo info;
    info.ignoreCase = ignoreCase;
    const Run run = runTask(fixture(QStringLiteral("bool_t.xlsx")), {fixture(batch)}, info);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(run.warnings, warnings);
    // The marked copies keep the booleans as booleans.
    const QStringList refs{"A1", "A2", "A3", "A4"};
    // The outputs have the same names for the xls and the xlsx batch file. Booleans print without
    // quotes and texts with them, so a boolean turned into text by the copying would show here.
    for (const auto &copy : {qMakePair(QStringLiteral("bool_t.xlsx"), QStringList{"True", "False", "True", "'TRUE'"}),
                             qMakePair(QStringLiteral("bool_b.xlsx"), QStringList{"False", "False", "'true'", "True"})}) {
        QStringList values;
        for (const QString &line : cells(read({copy.first}), "S1", refs))
            values.append(line.section(QLatin1Char(' '), 1, 1));
        QCOMPARE(values, copy.second);
    }
}

void DiffSheetTest::largeSheetCrossesTheSaves()
{
    // 12,000 rows with a difference in every 1000th row (row 7, 1007, ...) against the same on 100 rows (7, 57).
    Run run = runTask(fixture(QStringLiteral("big_t.xlsx")), {fixture(QStringLiteral("big_b.xlsx"))}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    // Rows 7, 1007 and so on up to 11007: twelve in all.
    QCOMPARE(run.warnings.size(), 12);
    QStringList big = read({QStringLiteral("big_t.xlsx")}).filter(QStringLiteral("FFFF0000"));
    QCOMPARE(big.size(), 12);
    for (int k = 0; k < 12; ++k)
        QCOMPARE(big.at(k), QStringLiteral("C%1 'v' FFFF0000 FF000000 False 11.0").arg(k * 1000 + 7));
    // Read before folders.next(), because read() looks in the current folder and that changes with
    // the next run.
    const QStringList bigReport = read({QStringLiteral("比对报告-101500.xlsx")});

    folders.next();
    run = runTask(fixture(QStringLiteral("small_t.xlsx")), {fixture(QStringLiteral("small_b.xlsx"))}, DiffSheetInfo{});
    QCOMPARE(run.warnings.size(), 2);
    QCOMPARE(read({QStringLiteral("small_t.xlsx")}).filter(QStringLiteral("FFFF0000")),
             (QStringList{"C7 'v' FFFF0000 FF000000 False 11.0", "C57 'v' FFFF0000 FF000000 False 11.0"}));
    QStringList smallReport = read({QStringLiteral("比对报告-101500.xlsx")});
    // The same report, scaled: names, row counts and the count differ only as the sizes do.
    for (QString &line : smallReport)
        line.replace(QStringLiteral("small"), QStringLiteral("big"));
    QStringList bigScaled = bigReport;
    for (QString &line : bigScaled) {
        line.replace(QStringLiteral("C8 12000"), QStringLiteral("C8 100"));
        line.replace(QStringLiteral("C9 12000"), QStringLiteral("C9 100"));
        // The blank after the number ties the replacement to the whole value 12, not to a longer
        // number starting with it.
        line.replace(QStringLiteral("E8 12 "), QStringLiteral("E8 2 "));
    }
    QCOMPARE(bigScaled, smallReport);
}

// Stops a task in the middle and expects no output, no error and no finished signal. The hashes
// taken first show that the two inputs were not touched.
void DiffSheetTest::cancelLeavesNothing()
{
    const QByteArray templ = hashOf(fixture(QStringLiteral("big_t.xlsx")));
    const QByteArray batch = hashOf(fixture(QStringLiteral("big_b.xlsx")));
    const Run run = runTask(fixture(QStringLiteral("big_t.xlsx")), {fixture(QStringLiteral("big_b.xlsx"))},
                            DiffSheetInfo{}, [](WorkerDiffSheet &worker) {
                                // Cancelled at the third differing cell, in the middle of the comparison.
                                auto seen = std::make_shared<int>(0);
                                QObject::connect(&worker, &Worker::workerWarning, &worker, [&worker, seen] {
                                    if (++*seen == 3)
                                        worker.stop();
                                });
                            });
    QVERIFY(run.errors.isEmpty());
    QVERIFY(run.finished.isEmpty());
    // Three and no more: the third warning was recorded before the stop, and the comparison
    // reported no further cell after it.
    QCOMPARE(run.warnings.size(), 3);
    QVERIFY2(filesIn(out()).isEmpty(), qPrintable(filesIn(out()).join(',')));
    QCOMPARE(hashOf(fixture(QStringLiteral("big_t.xlsx"))), templ);
    QCOMPARE(hashOf(fixture(QStringLiteral("big_b.xlsx"))), batch);
}

void DiffSheetTest::oldOutputsStayUnlessDone_data()
{
    QTest::addColumn<QString>("outcome"); // done, refused (a finished file refused its place), cancelled
    for (const char *outcome : {"done", "refused", "cancelled"})
        QTest::newRow(outcome) << QString::fromLatin1(outcome);
}

void DiffSheetTest::oldOutputsStayUnlessDone()
{
    // Old files named like the template copy, the report and the compared copy stay byte for byte until the
    // comparison is done and they take their places, and for good when that is refused or the task is cancelled;
    // no working file is left.
    QFETCH(QString, outcome);
    // In the order in which the outputs take their places: the template's copy, the report, then
    // the compared copy. The finished case compares the replaced files with this order.
    const QStringList olds{QStringLiteral("two.xlsx"), QStringLiteral("比对报告-101500.xlsx"),
                           QStringLiteral("b1.xlsx")};
    for (const QString &name : olds)
        PageTest::makeFile(out() + QLatin1Char('/') + name, "old " + name.toUtf8());
    // Has to be in place before the task runs. Its argument says whether a finished file is
    // refused its place, and trashed lists the old files that were put aside.
    StagedReplace staged(outcome == QLatin1String("refused"));
    const Run run = runTask(fixture(QStringLiteral("two.xlsx")), {fixture(QStringLiteral("b1.xlsx"))}, DiffSheetInfo{},
                            [&outcome](WorkerDiffSheet &worker) {
                                // The first differing cell stops the task, so this is a
                                // cancellation before an output could be finished.
                                if (outcome == QLatin1String("cancelled"))
                                    QObject::connect(&worker, &Worker::workerWarning, &worker, [&worker] { worker.stop(); });
                            });
    // Hidden files are listed too, as a working file left behind might have a name starting with a
    // dot.
    const QStringList left = QDir(out()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (outcome == QLatin1String("done")) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(left, (QStringList{"b1.xlsx", "two.xlsx", "比对报告-101500.xlsx"}));
        // b1.xlsx differs in A1 and B1. Finding two marks shows that the new copy, not the old
        // text file, now has the name.
        QCOMPARE(read({QStringLiteral("two.xlsx")}).filter(QStringLiteral("FFFF0000")).size(), 2);
        QCOMPARE(staged.trashed, olds);
        return;
    }
    // The list is in order of replacement, while the folder is listed by name, so it has to be
    // sorted before the two can be compared.
    QStringList sortedOlds = olds;
    sortedOlds.sort();
    QCOMPARE(left, sortedOlds);
    for (const QString &name : olds) {
        QFile file(out() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "old " + name.toUtf8());
    }
    QCOMPARE(staged.trashed, QStringList());
    // A refusal is reported to the user as one error. A cancellation is the user's own wish and
    // gives none.
    QCOMPARE(run.errors.size(), outcome == QLatin1String("refused") ? 1 : 0);
}

void DiffSheetTest::templateIsNeverReplaced()
{
    // A template inside the chosen folder stays; its copy is <name>-1.xlsx.
    const QString templ = out() + QStringLiteral("/t.xlsx");
    QVERIFY(QFile::copy(fixture(QStringLiteral("two.xlsx")), templ));
    const QByteArray before = hashOf(templ);
    const Run run = runTask(templ, {fixture(QStringLiteral("b1.xlsx"))}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QCOMPARE(hashOf(templ), before);
    QCOMPARE(filesIn(out()), (QStringList{"b1.xlsx", "t-1.xlsx", "t.xlsx", "比对报告-101500.xlsx"}));
    QCOMPARE(read({QStringLiteral("t-1.xlsx")}).filter(QStringLiteral("FFFF0000")).size(), 2);
}


// The awkward workbook against a copy of it with one text changed, from the page: the marked copies keep what a user
// keeps (kinds, values, the 1904 dates, formats, formulas without results, hidden rows, columns and sheets).
void DiffSheetTest::copiesKeepTheRest()
{
    const QString input = out() + QStringLiteral("/in/awkward.xlsx");
    const QString other = out() + QStringLiteral("/in/other.xlsx");
    QDir().mkpath(out() + QStringLiteral("/in"));
    QVERIFY(AwkwardBook::write(input));
    QVERIFY(AwkwardBook::write(other));
    TABULON_PYTHON(changed, QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                           "wb['数据']['F4'] = '差'\nwb.save(sys.argv[1])\n"),
                   {other});
    // Taken after the change and before the task, so these are the contents the copies have to
    // match. The next check makes sure that the changed text really is in the second book, as two
    // equal books would prove nothing about marked copies.
    const QStringList inputSeen = AwkwardBook::content(input);
    const QStringList otherSeen = AwkwardBook::content(other);
    QVERIFY(otherSeen.contains(QStringLiteral("F4 s '差' General")));
    // Kept apart from the input folder so that the copies can have the names of their originals.
    // In the same folder the template's copy would become awkward-1.xlsx.
    const QString folder = out() + QStringLiteral("/out");
    QDir().mkpath(folder);
    Prompt::Script script;
    DiffSheet page(PageTest::toolRecord(22));
    page.templatePath = input;
    PageTest::drop(&page, {other}, page.dropLabel->mapTo(&page, page.dropLabel->rect().center()));
    QCOMPARE(page.filePathList, QStringList{other});
    onNextModal([](QWidget *modal) { qobject_cast<DiffSheetDialog *>(modal)->pushButtonAccept->click(); });
    script.answerPath(folder);
    page.pushButtonStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);
    QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + folder);
    for (const QString &name : {QStringLiteral("awkward.xlsx"), QStringLiteral("other.xlsx")})
        TABULON_VERIFY_LINT(folder + QLatin1Char('/') + name);
    AWKWARD_COMPARE(AwkwardBook::content(folder + QStringLiteral("/awkward.xlsx")), inputSeen);
    AWKWARD_COMPARE(AwkwardBook::content(folder + QStringLiteral("/other.xlsx")), otherSeen);
}

// Formulas are compared by what they show: a workbook storing their results and one that does not are the same,
// and a changed input shows in every formula resting on it, three deep and in a total, when neither stores results.
void DiffSheetTest::formulasWithAndWithoutResults_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("compared");
    QTest::addColumn<QStringList>("differences"); // row,column
    QTest::newRow("one side stores results") << "f_stored.xlsx" << "f_plain.xlsx" << QStringList();
    QTest::newRow("other side stores results") << "f_plain.xlsx" << "f_stored.xlsx" << QStringList();
    // The input C2 is 2 in one book and 5 in the other. Row 2 then gives 6, 7, 70 against 15, 16,
    // 160, the sum of C is 3 against 6, and the sum of F is 110 against 200. That makes six cells.
    // The UPPER keys in column B do not depend on the input and stay equal.
    QTest::newRow("neither stores results, an input changed")
        << "f_plain.xlsx" << "f_other.xlsx" << QStringList{"2,3", "2,4", "2,5", "2,6", "3,3", "3,4"};
}

void DiffSheetTest::formulasWithAndWithoutResults()
{
    TABULON_NEEDS_EVALUATOR();
    QFETCH(QString, templ);
    QFETCH(QString, compared);
    QFETCH(QStringList, differences);
    const Run run = runTask(fixture(templ), {fixture(compared)}, DiffSheetInfo{});
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
    QStringList found;
    // Takes row and column out of a difference warning. A warning of any other form fails the
    // test, so a note that some formula could not be compared would not go unnoticed.
    const QRegularExpression place(QStringLiteral("^\n行号(\\d+)，列号(\\d+)：单元格数据不一致"));
    for (const QString &warning : run.warnings) {
        const QRegularExpressionMatch match = place.match(warning);
        QVERIFY2(match.hasMatch(), qPrintable(warning));
        found.append(match.captured(1) + QLatin1Char(',') + match.captured(2));
    }
    QCOMPARE(found, differences);
}

// Provides main() with the application object that widgets need. The include after it is required
// because the class with Q_OBJECT is declared in this source file and not in a header, so its
// generated code has to be compiled in here.
QTEST_MAIN(DiffSheetTest)
#include "tst_diffsheet.moc"
