// The insert-sheets tool: its workers in normal mode and in call mode under both suites' call forms, and its page
// and position dialog as a user drives them offscreen; the files written read back by openpyxl and checked by the
// lint.
#include "tools/sheets/InsertSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>
#include <sheetdoc_xls.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace SheetFixtures;
using TablePageTest::onNextModal;

namespace {

// The first entry selects WorkerInsertSheetXlsx in insertSheets; the other two select
// WorkerInsertSheetCom and are written as they stand to WorkerCom::defaultOffice. The data
// functions that loop over this list get one row or group of rows per entry, so a new entry here
// widens those tests, while reportsProgress_data spells out its own rows.
const QStringList Modes{"normal", "Excel", "WPS"};

// One task of either worker, run in the test's thread, its notices recorded.
struct Outcome
{
    // The order of the fields matters: runWith fills the struct by position, and four neighbouring
    // fields have the same type, so swapping two here would compile and mix up their contents.
    QStringList errors;
    QStringList warnings;
    QStringList logs;
    QStringList finished;
    // Values in the order the worker sent them, not sorted; normal mode's sequence steps back now
    // and then, as reportsProgress expects.
    QList<int> progress;
    // Paths worked out before the worker runs, one per input in the same order. A path here does
    // not mean a file was written: refusesAndSkips uses it to check that none was.
    QStringList targets;
};

// Task is one of the two worker classes, which need share no more than the slot's signature and
// the signals of Worker. callMode is used here just to work out the target paths: for an xls input
// the target ends in .xlsx in normal mode and in .xls in call mode, as objectsIntoAnXlsWorkbook
// checks.
template <typename Task>
Outcome runWith(const QString &templatePath, const QStringList &inputs, const QString &folder, bool callMode,
                const SheetFilterInfo &position, bool replace)
{
    Task worker;
    // The spies have to be connected before the slot is called. The slot is a plain call in this
    // thread, so whatever it emits has been recorded by the time it returns and no event loop is
    // needed.
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy progress(&worker, &Worker::workerComplete);
    QStringList targets;
    for (const QString &input : inputs)
        targets.append(exportPathFor(folder, input, callMode));
    worker.slotToInsertSheet(templatePath, inputs, targets, folder, false, position, replace);
    // Positional initialisation: this list must follow the field order of Outcome.
    return {textsOf(errors), textsOf(warnings), textsOf(logs), textsOf(finished), numbersOf(progress), targets};
}

// Single entry point for the worker tests. The mode string picks both the worker class and the
// callMode flag, so the two cannot disagree.
Outcome insertSheets(const QString &mode, const QString &templatePath, const QStringList &inputs,
                     const QString &folder, const SheetFilterInfo &position, bool replace = false)
{
    // defaultOffice is a static that outlives the call, hence the reset in cleanup(). Normal mode
    // sets it to an empty string so that a value left by an earlier run within the same test does
    // not stay, as when modesInsertTheSameSheets runs both modes in turn.
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    return mode == "normal"
        ? runWith<WorkerInsertSheetXlsx>(templatePath, inputs, folder, false, position, replace)
        : runWith<WorkerInsertSheetCom>(templatePath, inputs, folder, true, position, replace);
}

// A one-sheet template whose cells hold the file-name placeholder in both brace widths and a plain text.
void writePlaceholderTemplate(const QString &path)
{
    // A1 has the placeholder inside a longer text, A2 is nothing but the placeholder in full-width
    // braces, and B1 has none, so a replacement that takes too little or too much shows up in one
    // of the three.
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "模板"
ws["A1"] = "本表来自{文件名}"
ws["A2"] = "｛文件名｝"
ws["B1"] = "其他"
wb.save(sys.argv[1])
)"),
                   {path});
}

// Returns one text per requested cell, in the order asked. The workbook is loaded without
// data_only, so a formula cell gives its formula text, such as "=A1*2", and not its result; an
// empty cell gives "None". A cell text with a line break would split into two entries and shift
// those after it.
QStringList cellTexts(const QString &path, const QString &sheet, const QStringList &cells)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
print("\n".join(str(ws[c].value) for c in sys.argv[3:]))
)"),
                                                                   QStringList{path, sheet} + cells);
    return read.output.trimmed().split('\n');
}

// Looks the record up by its id rather than by its place in the list, so reordering the list does
// no harm. The loop variable is a reference, so what is returned refers to the element in
// appInfoList and not to a copy that dies with the loop. Without a match the first record is
// returned, and pageRunsTheTask then checks the class of the page it gets.
const AppInfo &insertRecord()
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == 47)
            return info;
    }
    return appInfoList.first();
}

QStringList rowTexts(QBoxLayout *row)
{
    QStringList texts;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *widget = row->itemAt(i)->widget();
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            texts << box->text();
        else
            texts << (widget ? widget->metaObject()->className() : "spacer");
    }
    return texts;
}

// indexOf looks at a layout's direct items and not into nested layouts, so the row returned is the
// one that holds the widget itself. Null if no box layout holds it; the caller has to check.
QBoxLayout *statusRowOf(QWidget *page, QWidget *member)
{
    for (QBoxLayout *row : page->findChildren<QBoxLayout *>()) {
        if (row->indexOf(member) >= 0)
            return row;
    }
    return nullptr;
}

} // namespace

// QtTest calls the private slots in turn, running a test once per row of the slot with the same
// name plus "_data", with init() before and cleanup() after each row. The tests come in two kinds:
// those going through insertSheets() run a worker directly in this thread, and those building an
// InsertSheet page drive its widgets with scripted answers to the prompts.
class TestInsertSheet : public QObject
{
    Q_OBJECT

private:
    // Kept for the life of the test object, so it is shared by the tests. place() takes entries of
    // path, sheet names and, where given, the zero-based index of the active sheet; readBook shows
    // A1 of a placed sheet to hold the sheet's name.
    BookCache m_books;
    TaskFolders m_folders;

private slots:
    // Moves on to the next pair of folders before each data row. Rows reuse names such as a.xlsx
    // and template.xlsx, so sharing folders would let one row see what another wrote.
    void init() { m_folders.next(); }

    void cleanup()
    {
        // Both calls undo state that is static and would leak into the next row. QtTest runs
        // cleanup() after a failed check as well, which is why this is done here and not at the
        // end of the tests, where a failing QCOMPARE would return past it.
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    void insertsAtThePosition_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("templateSheets");
        QTest::addColumn<QStringList>("sheets");
        // Zero-based index of the input's active sheet, unlike the sheet numbers given to
        // byNumbers, which start at 1.
        QTest::addColumn<int>("active");
        QTest::addColumn<SheetFilterInfo>("position");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("firstCells"); // empty: each sheet's A1 is its name

        const QStringList three{"T1", "T2", "T3"};
        const QStringList xy{"X", "Y"};
        for (const QString &mode : Modes) {
            // Returns the row by reference so that the caller can go on streaming the columns into
            // it. The number and types of the streamed values must match the columns added above.
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name);
            };
            // The position names the sheet to insert before: the template's sheets go ahead of X
            // and keep their own order.
            row("first") << mode << three << xy << 0 << ofType(SheetFilterType::FirstSheet)
                         << QStringList{"T1", "T2", "T3", "X", "Y"} << QStringList();
            // The exception to inserting before the named sheet: the last sheet as a position puts
            // the template after it, giving X, Y, T1, T2, T3. Naming that same sheet Y, as the
            // next row does, puts the template before it.
            row("last") << mode << three << xy << 0 << ofType(SheetFilterType::LastSheet)
                        << QStringList{"X", "Y", "T1", "T2", "T3"} << QStringList();
            row("name, letter case ignored") << mode << three << xy << 0 << byName("y")
                                             << QStringList{"X", "T1", "T2", "T3", "Y"} << QStringList();
            // Active index 1 is Y, so the result equals that of the rows by name "y" and by number
            // 2. An active index of 0 would not tell this position from the first sheet.
            row("active") << mode << three << xy << 1 << ofType(SheetFilterType::ActiveSheet)
                          << QStringList{"X", "T1", "T2", "T3", "Y"} << QStringList();
            row("number") << mode << three << xy << 0 << byNumbers({2})
                          << QStringList{"X", "T1", "T2", "T3", "Y"} << QStringList();
            // The inserted copy gives way and the workbook's own T1 keeps its name. The first
            // cells are listed here because the copy's A1 still reads T1 while the sheet is called
            // T1-1 or T1 (2); they also show that renaming leaves the contents alone.
            row("a template sheet named like a sheet of the workbook")
                << mode << QStringList{"T1"} << QStringList{"T1", "X"} << 0 << ofType(SheetFilterType::FirstSheet)
                << (mode == "normal" ? QStringList{"T1-1", "T1", "X"} : QStringList{"T1 (2)", "T1", "X"})
                << QStringList{"T1", "T1", "X"};
        }
        // Sheet names that differ just in letter case cannot stand side by side in a workbook, so
        // "data" next to "Data" has to count as a clash and become "data-1".
        QTest::newRow("normal: a name equal but for letter case")
            << "normal" << QStringList{"data"} << QStringList{"Data"} << 0 << ofType(SheetFilterType::FirstSheet)
            << QStringList{"data-1", "Data"} << QStringList{"data", "Data"};
    }

    void insertsAtThePosition()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, templateSheets);
        QFETCH(QStringList, sheets);
        QFETCH(int, active);
        QFETCH(SheetFilterInfo, position);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, firstCells);

        const QString templatePath = m_folders.in + "/template.xlsx";
        const QString input = m_folders.in + "/a.xlsx";
        // The template takes the default active sheet; the input's comes from the row, which the
        // active-sheet rows depend on.
        m_books.place({{templatePath, templateSheets}, {input, sheets, active}});
        const Outcome outcome = insertSheets(mode, templatePath, {input}, m_folders.out, position);

        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // Warnings are compared as a whole list, so a notice that does not stop the task fails the
        // test too.
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished, QStringList{"任务完成，导出位置：" + m_folders.out});
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        const Seen seen = readBook(target);
        QCOMPARE(seen.sheets, expected);
        // Checking the cells besides the names catches sheets that have the right names in the
        // right order but each other's contents. With no list in the row, the cells must equal the
        // sheet names.
        QCOMPARE(seen.firstCells, firstCells.isEmpty() ? expected : firstCells);
    }

    // Both modes insert the same template into the same workbook: every picture, note and chart comes along, each
    // chart reading the inserted copy of 数据 (not the user's 数据), the chart sheet with it, hidden, very hidden and
    // protected sheets as they were, the cells and stored results alike. Only the names of clashing copies differ,
    // each mode naming them its own way.
    void modesInsertTheSameSheets_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("expected"); // describe_objects.py's lines, "#" for a clashing copy's suffix
        // Fields of a line: sheet name, state, number of pictures, cells with notes, ranges the
        // charts read, and a last field that is "-" except on the protected sheet. The first seven
        // lines are the template's sheets, the last three the workbook's own. 数据 and 藏 occur in
        // both, so their copies carry the "#".
        const QStringList report{"数据# visible 1 B2,E9 '数据#'!$B$2:$B$6,'数据#'!B1 -",
                                 "图 visible 0 - '数据#'!$A$2:$A$6,'数据#'!$B$2:$B$6,'数据#'!B1 -",
                                 "图表 visible 0 - '数据#'!$B$2:$B$6 -",
                                 "藏# hidden 0 - - -",
                                 "密 veryHidden 0 - - -",
                                 "保护 visible 0 - - CC1A",
                                 "明细 visible 0 - - -",
                                 "数据 visible 0 - - -",
                                 "Data visible 0 - - -",
                                 "藏 hidden 0 - - -"};
        // The quoted prefix for references into the renamed copy. The quotes are needed since the
        // suffix puts a hyphen, or a space and brackets, into the name.
        const QString lo = QStringLiteral("'Data#'!");
        // Here Data is the clashing name, and the chart must read the copy, not the workbook's own
        // Data further down the list. Notes clashes with nothing and keeps its name.
        const QStringList xls{"Data# visible 1 B6 " + lo + "$B$2:$B$10," + lo + "$B$2:$B$5," + lo + "$D$1," + lo
                                  + "$D$2:$D$10," + lo + "$D$2:$D$5 -",
                              "Notes visible 0 A1 - -", "数据 visible 0 - - -", "Data visible 0 - - -",
                              "藏 hidden 0 - - -"};
        // The rows vary just the office: normal mode is run inside each row as the side to compare
        // with, so it needs no row of its own.
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s: report", office) << office << "report.xlsx" << report;
            QTest::addRow("%s: xls report", office) << office << "lo-objects.xls" << xls;
        }
    }

    void modesInsertTheSameSheets()
    {
        QFETCH(QString, office);
        QFETCH(QString, templateName);
        QFETCH(QStringList, expected);
        const QString templatePath = m_folders.in + QLatin1Char('/') + templateName;
        if (templateName.endsWith(QLatin1String(".xls")))
            QVERIFY(QFile::copy(TestSupport::testDataDir() + QStringLiteral("/xls/lo-objects.xls"), templatePath));
        else
            QVERIFY(TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {"--awkward", templatePath}).ok());
        const QString input = m_folders.in + QStringLiteral("/a.xlsx");
        // The leading "~" makes 藏 a hidden sheet, as the expected lines show. The names are chosen
        // to clash: 数据 and 藏 with the report template, Data with the xls one.
        m_books.place({{input, {"数据", "Data", "~藏"}, 0}});
        // When the script fails, its error output becomes the only entry, so the comparison that
        // follows fails with the Python message in view instead of with an empty list.
        const auto lines = [](const QString &script, const QStringList &args) {
            const TestSupport::ProcessResult read = TestSupport::runDataScript(script, args);
            return read.ok() ? read.output.trimmed().split(QLatin1Char('\n')) : QStringList{read.errors};
        };
        // Index 0 holds normal mode's view, index 1 the office's. Both are filled by the loop and
        // compared after it.
        QStringList seen[2];
        for (const QString &mode : {QStringLiteral("normal"), office}) {
            // Both runs write a file called a.xlsx, so each mode gets a folder of its own;
            // otherwise the second run would meet the first one's output.
            const QString folder = m_folders.out + QLatin1Char('/') + mode;
            QDir().mkpath(folder);
            const Outcome outcome =
                insertSheets(mode, templatePath, {input}, folder, ofType(SheetFilterType::FirstSheet));
            QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
            QCOMPARE(outcome.warnings, QStringList());
            const QString target = outcome.targets.first();
            TABULON_VERIFY_LINT(target);
            const QString suffix = mode == QLatin1String("normal") ? QStringLiteral("-1") : QStringLiteral(" (2)");
            const QStringList objects = lines(QStringLiteral("xlsx/describe_objects.py"), {target});
            // replaceInStrings changes the list it is called on, so it works on a copy: expected
            // must still hold its "#" for the second pass. "数据#" becomes "数据-1" in normal mode and
            // "数据 (2)" in call mode.
            QCOMPARE(objects, QStringList(expected).replaceInStrings(QStringLiteral("#"), suffix));
            // Sheet states from the workbook part (openpyxl reads none for a chart sheet), then the cells.
            QStringList &view = seen[mode == QLatin1String("normal") ? 0 : 1];
            view = readBook(target).sheets + lines(QStringLiteral("support/book_content.py"), {target, "--results"});
            // Turns each mode's suffix back into "#" so that the two views can be compared
            // directly. This reaches cell texts as well as sheet names: a template cell reading -1
            // would turn into "#" in normal mode alone and make the views differ, so the fixtures
            // should keep clear of such values.
            view.replaceInStrings(suffix, QStringLiteral("#"));
        }
        QCOMPARE(seen[0], seen[1]);
        // The template's 1904 dates read the same days in the workbook's 1900 system; its formula saved without a
        // result has one.
        if (!templateName.endsWith(QLatin1String(".xls")))
            QVERIFY2(seen[0].contains(QStringLiteral("C2 n 50 General"))
                         && seen[0].contains(QStringLiteral("B2 d datetime.datetime(2024, 3, 1, 0, 0) yyyy-mm-dd")),
                     qPrintable(seen[0].join('\n')));
    }

    // An xls template's chart sheets come in under their own names (one clashing with a sheet of the workbook as
    // the mode names clashing copies), each where it stood among the template's sheets and reading the copy of the
    // sheet it read (not the workbook's own sheet of that name); a chart sheet of a kind not converted is named.
    void xlsChartSheetsKeepTheirNames_data()
    {
        // Also called by xlsChartReadsTheCopiedSheet_data, so a column or row added here reaches
        // that test as well.
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void xlsChartSheetsKeepTheirNames()
    {
        QFETCH(QString, mode);
        // Runs the generator as though from the command line: dropping the first entry of sys.argv
        // leaves the script's path as argv[0] and the folder as argv[1], and run_name makes its
        // __main__ part run.
        TABULON_PYTHON(made, "import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n",
                       {TestSupport::testDataDir() + QStringLiteral("/xls/make_chartsheets.py"), m_folders.in});
        const QString templatePath = m_folders.in + QStringLiteral("/chartsheets.xls");
        const QString input = m_folders.in + QStringLiteral("/a.xlsx");
        // Data clashes with a worksheet of the template and 柱形图 with a chart sheet, so both kinds
        // of renaming are covered. 数据 clashes with nothing here and must come through unchanged.
        m_books.place({{input, {"数据", "Data", "柱形图"}, 0}});
        const Outcome outcome = insertSheets(mode, templatePath, {input}, m_folders.out, ofType(SheetFilterType::FirstSheet));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // The chart sheet that cannot be converted costs one warning and no error: the rest of the
        // template is still inserted, and the expected list below has no line for it.
        QCOMPARE(outcome.warnings, QStringList{"【chartsheets.xls】中的图表工作表【曲面】无法复制，已略过"});
        TABULON_VERIFY_LINT(outcome.targets.first());
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xls/xlsx_chartsheets.py"), {outcome.targets.first()});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        const QString suffix = mode == QLatin1String("normal") ? QStringLiteral("-1") : QStringLiteral(" (2)");
        const QString data = "'Data" + suffix + "'!";
        // The order of the lines is part of the check: 趋势 stands before the copy of Data and 柱形图
        // between it and Plain, so chart sheets gathered at one end would fail. A series line
        // gives the name, then the values, then the categories; "None" stands for a series without
        // a name. The last three lines are the workbook's own sheets.
        QCOMPARE(read.output.trimmed().split(QLatin1Char('\n')),
                 (QStringList{"chart 趋势 visible lineChart",
                              "series None " + data + "$C$2:$C$5 " + data + "$A$2:$A$5",
                              "sheet Data" + suffix,
                              "chart 柱形图" + suffix + " visible barChart col 销量",
                              "series " + data + "$B$1 " + data + "$B$2:$B$5 " + data + "$A$2:$A$5",
                              "series " + data + "$C$1 " + data + "$C$2:$C$5 " + data + "$A$2:$A$5",
                              "sheet Plain",
                              "chart 饼图 hidden pieChart",
                              "series 份额 " + data + "$B$2:$B$5 " + data + "$A$2:$A$5",
                              "chart 面积 visible areaChart",
                              "series None " + data + "$B$2:$B$5 " + data + "$A$2:$A$5",
                              "sheet 数据",
                              "sheet Data",
                              "sheet 柱形图"}));
    }

    // An xls template's chart on 图 reading its 数据 reads the copy of 数据, renamed beside the workbook's own 数据.
    void xlsChartReadsTheCopiedSheet_data() { xlsChartSheetsKeepTheirNames_data(); }

    void xlsChartReadsTheCopiedSheet()
    {
        QFETCH(QString, mode);
        const QString templatePath = m_folders.in + QStringLiteral("/cross.xls");
        QVERIFY(QFile::copy(TestSupport::testDataDir() + QStringLiteral("/xls/lo-crosschart.xls"), templatePath));
        const QString input = m_folders.in + QStringLiteral("/a.xlsx");
        // 数据 is there to clash with the template's sheet of that name. If the chart kept its old
        // reference, it would still point to an existing sheet, so nothing but the sheet name in
        // the reference shows the mistake.
        m_books.place({{input, {"数据", "Data"}, 0}});
        const Outcome outcome = insertSheets(mode, templatePath, {input}, m_folders.out, ofType(SheetFilterType::FirstSheet));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.warnings, QStringList());
        TABULON_VERIFY_LINT(outcome.targets.first());
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {outcome.targets.first()});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        const QString copy = mode == QLatin1String("normal") ? QStringLiteral("数据-1") : QStringLiteral("数据 (2)");
        // 图 comes before the sheet its chart reads, so the reference has to follow a rename of a
        // sheet that stands later in the order.
        QCOMPARE(read.output.trimmed().split(QLatin1Char('\n')),
                 (QStringList{"图 visible 0 - '" + copy + "'!$B$2:$B$3 -", copy + " visible 0 - - -",
                              "数据 visible 0 - - -", "Data visible 0 - - -"}));
    }

    // A template with pictures and notes inserted into an xls workbook: normal mode writes the xlsx with them, call
    // mode keeps the xls (written back from its records) and adds them there, naming only the charts it cannot add.
    // Into a workbook holding pictures and notes of its own, these keep their pictures (the store's entries and
    // their counts) beside the new ones.
    void objectsIntoAnXlsWorkbook_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("input"); // a fixture of tests/data, or empty for a plain xlwt workbook
        for (const QString &mode : Modes) {
            QTest::addRow("%s: plain", qPrintable(mode)) << mode << QString();
            QTest::addRow("%s: drawn", qPrintable(mode)) << mode << QStringLiteral("xls/lo-objects.xls");
        }
    }

    void objectsIntoAnXlsWorkbook()
    {
        QFETCH(QString, mode);
        QFETCH(QString, input);
        const QString templatePath = m_folders.in + QStringLiteral("/template.xlsx");
        // Without --awkward, unlike in modesInsertTheSameSheets; the sheets checked below are the
        // same five plus the chart sheet 图表.
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {templatePath}).ok());
        const QString book = m_folders.in + QStringLiteral("/a.xls");
        if (input.isEmpty()) {
            // A workbook from xlwt with one text cell and no drawings, so the pictures and notes
            // found afterwards can come from nowhere but the template.
            TABULON_PYTHON(made, "import sys, xlwt\nb = xlwt.Workbook()\nb.add_sheet('Sheet1').write(0, 0, 'x')\nb.save(sys.argv[1])\n",
                           {book});
        } else {
            QVERIFY(QFile::copy(QDir(TestSupport::testDataDir()).filePath(input), book));
        }
        const Outcome outcome = insertSheets(mode, templatePath, {book}, m_folders.out, ofType(SheetFilterType::FirstSheet));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        const QString target = outcome.targets.first();
        if (mode == QLatin1String("normal")) {
            QVERIFY(target.endsWith(QLatin1String(".xlsx")));
            QCOMPARE(outcome.warnings, QStringList());
            // _images is openpyxl's own list of a sheet's pictures. The coordinates are sorted as
            // text, which puts B2 before E9.
            TABULON_PYTHON(read, "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['数据']\n"
                                 "print(len(ws._images), sorted(c.coordinate for r in ws.iter_rows() for c in r if c.comment))\n",
                           {target});
            QCOMPARE(read.output.trimmed(), QStringLiteral("1 ['B2', 'E9']"));
            // Normal mode is done here: the rest reads the target as xls, which this mode does not
            // write.
            return;
        }
        QVERIFY(target.endsWith(QLatin1String(".xls")));
        // Sheet order decides the order of the warnings. The two charts lying on worksheets lose
        // just the chart, so 数据 and 图 are still inserted; the chart sheet has nothing else to keep
        // and is missing from the sheet names below.
        QCOMPARE(outcome.warnings, (QStringList{"【a.xls】【数据】中的图表无法写成xls，已略过",
                                                "【a.xls】【图】中的图表无法写成xls，已略过",
                                                "【a.xls】图表工作表【图表】无法写成xls，已略过"}));
        const QStringList old = input.isEmpty() ? QStringList{"Sheet1"} : QStringList{"Data", "Notes"};
        // Sheets and notes as xlrd reads them (the template's on 数据, the workbook's own where they were), and the
        // picture store's entries with the number of pictures showing each.
        TABULON_PYTHON(read, R"PY(
import subprocess, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print(" ".join(b.sheet_names()))
print(" ".join("%s:%d,%d" % (s.name, r, c) for s in b.sheets() for r, c in sorted(s.cell_note_map)))
)PY", {target});
        // xlrd counts rows and columns from 0: 1,1 is B2 and 8,4 is E9 on the template's 数据, while
        // 5,1 is B6 on Data and 0,0 is A1 on Notes. The first line lists five inserted sheets
        // followed by the workbook's own.
        QStringList expected{(QStringList{"数据", "图", "藏", "密", "保护"} + old).join(' '),
                             input.isEmpty() ? "数据:1,1 数据:8,4" : "数据:1,1 数据:8,4 Data:5,1 Notes:0,0"};
        QCOMPARE(read.output.trimmed().split('\n'), expected);
        const TestSupport::ProcessResult store = TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {target});
        // Collects the third space-separated field of each "blip" line, the number of pictures
        // showing that entry; section() counts fields from 0, hence the 2.
        QStringList uses;
        for (const QString &line : store.output.split('\n'))
            if (line.startsWith(QLatin1String("blip ")))
                uses << line.section(' ', 2, 2);
        // The plain workbook ends with one entry shown once. The drawn one ends with two, its own
        // and the template's, each shown once: an entry dropped, doubled or wrongly counted
        // changes this list.
        QCOMPARE(uses, input.isEmpty() ? QStringList({"1"}) : QStringList({"1", "1"}));
        const TestSupport::ProcessResult ids = TestSupport::runDataScript(QStringLiteral("xls/xls_drawing_ids.py"), {target});
        QCOMPARE(ids.output.trimmed(), QStringLiteral("ok"));
        // Our reader finds each sheet's pictures with their own bytes: the template's logo on 数据, the workbook's on
        // Data.
        QFile written(target), original(book);
        QVERIFY(written.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        const QByteArray file = written.readAll();
        // Reads the pictures of one sheet, given by its zero-based index, straight from the bytes
        // of an xls file. Shapes of other kinds are left out, so notes and the like do not count
        // as pictures.
        const auto pictures = [](const QByteArray &bytes, int sheet) {
            QList<QByteArray> images;
            for (const SheetDocXls::ObjectList::Shape &shape : SheetDocXls::xlsObjectList(bytes, sheet).shapes)
                if (shape.kind == SheetDocXls::ObjectList::Picture)
                    images << shape.image;
            return images;
        };
        QByteArray templateLogo;
        {
            Xlsx::Document document(templatePath);
            // sheet(0) returns the base type, so the cast also checks that the template's first
            // sheet is a worksheet. Its one picture is the reference for the comparison below.
            auto *sheet = dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(0));
            QVERIFY(sheet && sheet->imageCount() == 1);
            templateLogo = sheet->imageData(0);
        }
        // 数据 is the first sheet of the target, since the template went in before the first sheet.
        // Comparing the bytes shows that the sheet's picture points to the right entry of the
        // store, which the counts above cannot tell.
        QCOMPARE(pictures(file, 0), QList<QByteArray>({templateLogo}));
        if (!input.isEmpty()) {
            const QList<QByteArray> own = pictures(original.readAll(), 0);
            QCOMPARE(own.size(), 1);
            // Five sheets were inserted ahead of Data, so what was sheet 0 in the original is
            // sheet 5 in the target. Its picture must have the same bytes as before.
            QCOMPARE(pictures(file, 5), own);
        }
    }

    // "{文件名}" in either brace width becomes the workbook's base name when asked, and stays otherwise.
    void fillsTheFileName_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("replace");
        for (const QString &mode : Modes) {
            QTest::addRow("%s: ticked", qPrintable(mode)) << mode << true;
            QTest::addRow("%s: unticked", qPrintable(mode)) << mode << false;
        }
    }

    void fillsTheFileName()
    {
        QFETCH(QString, mode);
        QFETCH(bool, replace);
        const QString templatePath = m_folders.in + "/template.xlsx";
        // The base name is 一月, without the folder or the suffix; that is the text expected in the
        // cells when the option is on.
        const QString input = m_folders.in + "/一月.xlsx";
        writePlaceholderTemplate(templatePath);
        m_books.place({{input, {"X"}}});
        const Outcome outcome =
            insertSheets(mode, templatePath, {input}, m_folders.out, ofType(SheetFilterType::FirstSheet), replace);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        // In A1 just the placeholder part changes and 本表来自 stays. B1 is the same in both lists,
        // and with the option off the braces keep the width they had.
        const QStringList expected = replace ? QStringList{"本表来自一月", "一月", "其他"}
                                             : QStringList{"本表来自{文件名}", "｛文件名｝", "其他"};
        QCOMPARE(cellTexts(outcome.targets.first(), "模板", {"A1", "A2", "B1"}), expected);
    }

    // A template formula nothing can compute goes along as the formula it is, named in the log, in both modes.
    void keepsUncomputedFormulas_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void keepsUncomputedFormulas()
    {
        QFETCH(QString, mode);
        const QString templatePath = m_folders.in + "/式模板.xlsx";
        // openpyxl saves formulas without results, so neither B1 nor C1 has a stored value to fall
        // back on. B1 can be computed (2*2 = 4); C1 calls a function that does not exist.
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "模板"
ws["A1"] = 2; ws["B1"] = "=A1*2"; ws["C1"] = "=NOSUCHFUNCTION(A1)"
wb.save(sys.argv[1])
)PY"),
                       {templatePath});
        const QString input = m_folders.in + "/一月.xlsx";
        m_books.place({{input, {"X"}}});
        const Outcome outcome =
            insertSheets(mode, templatePath, {input}, m_folders.out, ofType(SheetFilterType::FirstSheet));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        // The copy names the formula; the save then names it among those it asks to recalculate on opening, in
        // both modes.
        QCOMPARE(outcome.warnings.size(), 2);
        // The first warning must name C1 and not B1, which shows that a missing result alone is no
        // reason to warn: B1 lacks one too but can be computed.
        QCOMPARE(outcome.warnings.first(), QStringLiteral("文件【式模板.xlsx】工作表【模板】单元格C1的公式"
                                                          "“=NOSUCHFUNCTION(A1)”没有保存的结果，也无法计算，保留公式"));
        QVERIFY2(outcome.warnings.last().contains(QStringLiteral("的公式无法计算，结果可能已过期：模板!C1")),
                 qPrintable(outcome.warnings.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        // Normal mode copies what formulas compute; the office copies them as formulas.
        QCOMPARE(cellTexts(outcome.targets.first(), "模板", {"B1", "C1"}),
                 (QStringList{mode == "normal" ? "4" : "=A1*2", "=NOSUCHFUNCTION(A1)"}));
    }

    // A number beyond the workbook stops the task before anything is inserted; nothing matching skips the
    // workbook without a close line.
    void refusesAndSkips_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void refusesAndSkips()
    {
        QFETCH(QString, mode);
        const QString templatePath = m_folders.in + "/template.xlsx";
        const QString input = m_folders.in + "/一月.xlsx";
        // Three sheets in the input, so number 5 is out of range, and none of them is called zz.
        m_books.place({{templatePath, {"T1", "T2"}}, {input, {"A", "B", "C"}}});

        // First half: an impossible sheet number counts as an error. The task stops with the
        // failing file named and sends no finished notice.
        Outcome outcome = insertSheets(mode, templatePath, {input}, m_folders.out, byNumbers({5}));
        QCOMPARE(outcome.errors, QStringList{"打开工作表失败：\n一月.xlsx"});
        QVERIFY(outcome.finished.isEmpty());
        // The failed input leaves no working copy behind.
        QVERIFY(!QFile::exists(outcome.targets.first()));

        // Second half, with the same files: a name that matches nothing skips the workbook rather
        // than failing on it. It turns into an error here because no other workbook was handled;
        // in reportsProgress a skipped workbook among others gives no error.
        outcome = insertSheets(mode, templatePath, {input}, m_folders.out, byName("zz"));
        // The only workbook skipped: the task ends as an error naming it.
        QCOMPARE(outcome.errors.size(), 1);
        QVERIFY2(outcome.errors.first().startsWith("没有处理任何文件\n未处理的文件1个：\n一月.xlsx"),
                 qPrintable(outcome.errors.first()));
        // The modes differ in the wording and also in the channel: normal mode writes the skip to
        // the log, call mode sends it as a warning.
        const QString nothing = mode == "normal" ? "【一月.xlsx】查找工作表【zz】失败，跳过该文件"
                                                 : "【一月.xlsx】没有匹配到满足条件的工作表，跳过该文件";
        // The log holds other lines too, so it is filtered to those about looking for the sheet;
        // the warnings are compared whole.
        QCOMPARE(mode == "normal" ? outcome.logs.filter("查找工作表") : outcome.warnings, QStringList{nothing});
        QVERIFY(outcome.logs.filter("关闭：").isEmpty());
        QVERIFY(outcome.finished.isEmpty());
        // A skipped workbook leaves no output.
        QVERIFY(!QFileInfo::exists(outcome.targets.first()));
    }

    // Progress counts the inserted copies over the whole task; normal mode adds a step after each workbook. A
    // skipped workbook counts as done.
    void reportsProgress_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("expected");
        // Three workbooks times two template sheets make six copies, shown rounded up: 1/6 is 17,
        // 2/6 is 34, 3/6 is 50, 4/6 is 67, 5/6 is 84. The extra step after a workbook is rounded
        // down, 1/3 to 33 and 2/3 to 66, so the bar goes from 34 back to 33 and from 67 back to
        // 66. The list ends in a single 100.
        QTest::newRow("normal") << "normal" << QList<int>{17, 34, 33, 50, 67, 66, 84, 100};
        // The six copies alone, with the same rounding up and no step per workbook, so these
        // values do not go back.
        QTest::newRow("Excel") << "Excel" << QList<int>{17, 34, 50, 67, 84, 100};
        QTest::newRow("WPS") << "WPS" << QList<int>{17, 34, 50, 67, 84, 100};
    }

    void reportsProgress()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, expected);
        const QString templatePath = m_folders.in + "/template.xlsx";
        QStringList inputs;
        // The list holds character literals, so a new QString is made for each name; that is why
        // the loop takes it by value.
        for (const QString name : {"a", "b", "c"})
            inputs << m_folders.in + "/" + name + ".xlsx";
        m_books.place({{templatePath, {"T1", "T2"}}, {inputs[0], {"X", "Y"}}, {inputs[1], {"X", "Y"}},
                       {inputs[2], {"X", "Y"}}});
        Outcome outcome =
            insertSheets(mode, templatePath, inputs, m_folders.out, ofType(SheetFilterType::FirstSheet));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.progress, expected);

        // The first workbook has no sheet of that name: the bar still ends full.
        for (const QString &target : outcome.targets)
            QFile::remove(target);
        // Replaces the first input alone; the other two still have their sheet X. The targets of
        // the first run were removed just before because this run writes to the same paths.
        m_books.place({{inputs[0], {"Z"}}});
        // "x" matches X in b and c regardless of letter case and nothing in a. Two workbooks were
        // handled, so the task ends without an error.
        outcome = insertSheets(mode, templatePath, inputs, m_folders.out, byName("x"));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.progress.last(), 100);
    }

    // The page as a user drives it: the template picked with "浏览", the batch dropped, "替换{文件名}" ticked, the
    // position dialog answered (a refusal first), the folder chosen.
    void pageRunsTheTask_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << "普通模式";
        QTest::newRow("call") << "调用模式";
    }

    void pageRunsTheTask()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = "Excel";
        const QString templatePath = m_folders.in + "/template.xlsx";
        const QString input = m_folders.in + "/一月.xlsx";
        writePlaceholderTemplate(templatePath);
        m_books.place({{input, {"A", "B", "C"}}});

        // The page is made from its record, as the factory makes it, and owned by the pointer. The
        // cast gives null if the record led to a page of another class, which the next line
        // checks.
        std::unique_ptr<InsertSheet> page(qobject_cast<InsertSheet *>(createToolPage(insertRecord())));
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        // With the attribute left on, closing the page would delete it while the unique_ptr still
        // owns it, and it would be deleted a second time.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        QBoxLayout *row = statusRowOf(page.get(), page->checkBoxCover);
        QVERIFY(row);
        // The tool's own box leads the options, just before 覆盖原文件.
        QCOMPARE(row->indexOf(page->checkBoxReplace) + 1, row->indexOf(page->checkBoxCover));
        // The mode is set after the checks above, which look at the state a new page starts in.
        page->comboBoxMode->setCurrentText(mode);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        Prompt::Script script;
        // The answer has to be queued before the click, since the file prompt is raised while the
        // click is being handled.
        script.answerPath(templatePath);
        page->pushButtonTemplate->click();
        QCOMPARE(page->templatePath, templatePath);
        // The drop position is given in the page's coordinates, so the middle of the label is
        // mapped from the label's own.
        PageTest::drop(page.get(), {input}, page->dropLabel->mapTo(page.get(), page->dropLabel->rect().center()));
        QCOMPARE(page->filePathList.size(), 1);
        page->checkBoxReplace->setChecked(true);
        // Checks that the tick has reached the member besides the box on screen.
        QVERIFY(page->replace);

        QString title, checked;
        QStringList logics, refusals;
        // Has to be set up before the click on the start button: the dialog is modal, and the code
        // below that click runs once it is closed. What the dialog shows is stored in the locals
        // above and compared afterwards.
        onNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            auto *widget = modal->findChild<SheetFilterWidget *>();
            for (QRadioButton *button : widget->findChildren<QRadioButton *>()) {
                if (button->isChecked())
                    checked = button->text();
            }
            auto *logic = widget->findChild<QComboBox *>();
            for (int i = 0; i < logic->count(); ++i)
                logics << logic->itemText(i);
            // Two numbers are not a single position. The dialog must refuse them and stay open, so
            // the same dialog can then be given a valid answer.
            SheetFilterInfo two = byNumbers({2, 3});
            widget->setSheetFilterInfo(two);
            auto *accept = modal->findChild<QPushButton *>("pushButtonAccept");
            accept->click();
            // mid(1) drops the prompt for the template file, which the script recorded earlier,
            // leaving what the first click on the accept button brought up.
            refusals = PageTest::promptTexts(script).mid(1);
            QVERIFY(modal->isVisible());
            widget->setSheetFilterInfo(byNumbers({2}));
            // The folder is asked for after the dialog is accepted, so its answer is queued just
            // before the second click.
            script.answerPath(m_folders.out);
            accept->click();
        });
        page->pushButtonStart->click();
        // The button reads 开始 again once the task is over. The task goes on after the click has
        // returned, so the test waits, up to 60 seconds, before looking at prompts and files.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonStart->text(), QStringLiteral("开始"), 60000);

        QCOMPARE(title, QStringLiteral("插入位置"));
        QCOMPARE(checked, QStringLiteral("首个工作表")); // the page's choice until the user makes another
        QCOMPARE(logics, QStringList{"等于"});
        QCOMPARE(refusals, QStringList{"提示|只能填写一个工作表编号"});
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        // The page keeps the accepted position, not the refused one with two numbers.
        QCOMPARE(page->filterInfo, byNumbers({2}));
        const QString target = m_folders.out + "/一月.xlsx";
        TABULON_VERIFY_LINT(target);
        // Number 2 is B, counted from 1, so the template's sheet lands between A and B.
        QCOMPARE(readBook(target).sheets, (QStringList{"A", "模板", "B", "C"}));
        QCOMPARE(cellTexts(target, "模板", {"A1"}), QStringList{"本表来自一月"});
    }

    // A workbook the tool itself refuses midway ends the batch; the box names it, the workbooks finished before it
    // and those left. With "覆盖原文件" the finished ones are rewritten, the rest stay as they were.
    void stopNamesDoneAndLeft_data()
    {
        // Empty means normal mode. That row still sets defaultOffice to "Excel", so it also shows
        // that the mode chosen on the page decides, not the office setting.
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("cover");
        QTest::newRow("normal") << QString() << false;
        QTest::newRow("Excel") << "Excel" << false;
        QTest::newRow("Excel, 覆盖原文件") << "Excel" << true;
        QTest::newRow("WPS, 覆盖原文件") << "WPS" << true;
    }

    void stopNamesDoneAndLeft()
    {
        QFETCH(QString, office);
        QFETCH(bool, cover);
        WorkerCom::defaultOffice = office.isEmpty() ? "Excel" : office;
        const QString templatePath = m_folders.in + "/template.xlsx";
        QStringList inputs;
        for (const QString name : {"a", "b", "c", "d"})
            inputs << m_folders.in + "/" + name + ".xlsx";
        // The third workbook has no second sheet to insert before.
        m_books.place({{templatePath, {"T"}}, {inputs[0], {"X", "Y"}}, {inputs[1], {"X", "Y"}}, {inputs[2], {"X"}},
                       {inputs[3], {"X", "Y"}}});
        InsertSheet page(insertRecord());
        // The page lives on the stack, so deleting itself on close would free memory that was not
        // allocated with new.
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.comboBoxMode->setCurrentText(office.isEmpty() ? "普通模式" : "调用模式");
        Prompt::Script script;
        script.answerPath(templatePath);
        page.pushButtonTemplate->click();
        PageTest::drop(&page, inputs, page.dropLabel->mapTo(&page, page.dropLabel->rect().center()));
        page.checkBoxCover->setChecked(cover);
        // The position is accepted at the first try here; number 2 fits a, b and d but not c,
        // which has one sheet.
        onNextModal([&](QWidget *modal) {
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(byNumbers({2}));
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonStart->text(), QStringLiteral("开始"), 60000);

        // The box lists a and b as done, c as the one that failed and d as not reached: the batch
        // stops at the failure instead of going on. When the originals are overwritten, the text
        // adds that the finished files were replaced and the others left alone.
        QCOMPARE(PageTest::promptTexts(script).last(),
                 QStringLiteral("提示|打开工作表失败：\nc.xlsx\n\n")
                     + (cover ? "已完成2个（已覆盖原文件）：a.xlsx、b.xlsx\n未处理1个：d.xlsx\n出错的文件和未处理的文件保持原样"
                              : "已完成2个：a.xlsx、b.xlsx\n未处理1个：d.xlsx"));
        // Where the finished workbooks are found: over the inputs when covering, otherwise in the
        // export folder.
        const QString folder = cover ? m_folders.in : m_folders.out;
        for (const QString name : {"a.xlsx", "b.xlsx"}) {
            TABULON_VERIFY_LINT(folder + "/" + name);
            QCOMPARE(readBook(folder + "/" + name).sheets, (QStringList{"X", "T", "Y"}));
        }
        if (cover) {
            // c failed while being worked on and d was not reached; both must still have their
            // original sheets.
            QCOMPARE(readBook(inputs[2]).sheets, QStringList{"X"});
            QCOMPARE(readBook(inputs[3]).sheets, (QStringList{"X", "Y"}));
        } else {
            // An exact list of the folder, so a leftover working copy of c or an output for d
            // would fail the check.
            QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), (QStringList{"a.xlsx", "b.xlsx"}));
        }
    }

    // Normal mode, 活动工作表 and an xls in the batch: refused before the folder is asked, no worker made.
    void activeSheetWithXlsRefused()
    {
        const QString templatePath = m_folders.in + "/template.xlsx";
        const QString a = m_folders.in + "/a.xlsx";
        const QString b = m_folders.in + "/b.xls";
        // One xls next to an xlsx is enough for the refusal; the batch is not split into the files
        // that would work and those that would not.
        m_books.place({{templatePath, {"T1"}}, {a, {"A"}}, {b, {"A"}}});
        InsertSheet page(insertRecord());
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.comboBoxMode->setCurrentText("普通模式");
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        Prompt::Script script;
        script.answerPath(templatePath);
        page.pushButtonTemplate->click();
        PageTest::drop(&page, {a, b}, page.dropLabel->mapTo(&page, page.dropLabel->rect().center()));
        // Forgets the prompt for the template file, so the list compared below starts at the click
        // on the start button. As that list has to match exactly, a prompt for the folder would
        // show up in it.
        script.clearRequests();
        onNextModal([](QWidget *modal) {
            for (QRadioButton *button : modal->findChildren<QRadioButton *>()) {
                // The button is clicked as a user would, rather than the filter set from code as
                // in the other page tests, so the choice passes through the widget's own handling.
                if (button->text() == QStringLiteral("活动工作表"))
                    button->click();
            }
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonStart->click();
        // Read straight after the click with no waiting: the refusal is raised while the click is
        // handled, before a task is started.
        QCOMPARE(PageTest::promptTexts(script),
                 QStringList{"提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                             "或者先使用批量转换格式功能另存为xlsx格式"});
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
        // The choice is stored in the page although the start was refused.
        QCOMPARE(page.filterInfo.type, SheetFilterType::ActiveSheet);
    }
};

// Makes main() with the application object the widgets need. The class is declared in this source
// file and uses Q_OBJECT, so the moc output has to be included after it for the build to succeed.
QTEST_MAIN(TestInsertSheet)
#include "tst_insertsheet.moc"
