// Odd sheets through the cell and format tools, in both modes. Sheets whose used area reaches far beyond their
// values (one formatted blank cell at XFD1048576, the sheet's far corner, or at XFD200): fonts and colours,
// alternate-row colours and replace work on the rows and columns up to the last value, end, and keep the file
// small. A workbook Excel wrote with a chart sheet: every per-workbook tool passes the chart sheet over.
#include "testsupport.h"
#include "tests/support/chartsheetbook.h"
#include "tools/cells/HideCell.h"
#include "tools/cells/InsertCell.h"
#include "tools/cells/RemoveCell.h"
#include "tools/cells/RemoveEmpty.h"
#include "tools/cells/ShowCell.h"
#include "tools/cells/WorkerReplace.h"
#include "tools/format/FormulaClear.h"
#include "tools/format/FontColorInfo.h"
#include "tools/format/SpanCancel.h"
#include "tools/format/WorkerDiffColorCom.h"
#include "tools/format/WorkerDiffColorXlsx.h"
#include "tools/format/WorkerFontColor.h"
#include "tools/sheets/InsertSheet.h"
#include "tools/stats/WorkerAppendSumCom.h"
#include "tools/stats/WorkerAppendSumXlsx.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>
#include <SheetDoc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Both sheets hold values in A1:C5 only, row r being "t" plus r, r and ten times r, so row 3 reads
// t3, 3, 30. One filled blank cell in column 16384 stretches the used area to row 1048576 or 200
// while the file itself stays small. The template book has a single sheet with a placeholder in
// A1.
const char *fixtureScript = R"(
import sys, openpyxl
from openpyxl.styles import PatternFill
d = sys.argv[1]
for name, row in (('corner', 1048576), ('row200', 200)):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for r in range(1, 6):
        ws.append(['t%d' % r, r, r * 10])
    ws.cell(row, 16384).fill = PatternFill('solid', fgColor='FFFF00')
    wb.save('%s/%s.xlsx' % (d, name))
wb = openpyxl.Workbook(); wb.active.title = '模板'; wb.active['A1'] = '{文件名}'
wb.save(d + '/template.xlsx')
)";

// The cells holding values with their font colour and fill, then the sheet's size as openpyxl reads it.
const char *readScript = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for r in range(1, 6):
    c = ws.cell(r, 3)
    print(c.value, c.font.color.rgb if c.font.color else None, c.fill.fgColor.rgb if c.fill.fill_type else None)
print(ws.cell(6, 1).value)
)";

} // namespace

// The tests call the workers' slots directly, without a page or a second thread. runTool picks the
// worker and its arguments from two strings, record gathers the signals in a Run, and the tests
// then reopen the written file with openpyxl or SheetDoc to judge the result.
class TestOddSheets : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase and shared by the tests, which treat its workbooks as read-only
    // inputs and write to a folder of their own.
    QTemporaryDir m_fixtures;

    // The outcome of one worker call: its messages by kind and the path the result was expected
    // at.
    struct Run
    {
        QStringList errors;
        QStringList finished;
        QStringList log;
        QString output;
    };

    // Must be called before the worker's slot, or the early messages are lost. The worker is also
    // the context object, so the connections end with it; the lambdas hold run by reference, so
    // run has to outlive the worker.
    template <class TaskWorker>
    static void record(TaskWorker &worker, Run &run)
    {
        QObject::connect(&worker, &Worker::workerOnError, &worker, [&run](const QString &text) { run.errors << text; });
        QObject::connect(&worker, &Worker::workerFinished, &worker,
                         [&run](const QString &text) { run.finished << text; });
        QObject::connect(&worker, &Worker::workerShowLog, &worker, [&run](const QString &text) { run.log << text; });
        // Warnings go into the same list as log lines, so a check on run.log finds a message
        // whichever of the two signals carried it.
        QObject::connect(&worker, &Worker::workerWarning, &worker, [&run](const QString &text) { run.log << text; });
    }

    // Runs one tool on one workbook and returns what it reported. The mode is "normal" for the
    // workers that edit the file themselves, or the name of the suite to drive. The workers are
    // local to their branch, so each is gone before the Run is returned.
    Run runTool(const QString &tool, const QString &mode, const QString &input, const QString &folder)
    {
        Run run;
        const bool call = mode != "normal";
        WorkerCom::defaultOffice = call ? mode : QStringLiteral("Excel");
        // Normal mode writes every output as xlsx; a suite keeps its input's format.
        const QString output = folder + "/"
            + (call ? QFileInfo(input).fileName() : QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx"));
        // Set before the worker runs, so the path is known to the test even when the task fails.
        run.output = output;
        if (tool == "fonts") {
            FontColorInfo info;
            // The whole sheet is asked for, down to the last row and column. The worker has to cut
            // this to the rows and columns with values; otherwise every blank cell in it would be
            // a candidate for formatting.
            info.ranges = {Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns)};
            info.setFontColor = true;
            info.fontColor = QColor(255, 0, 0);
            if (call) {
                WorkerFontColorCom worker;
                record(worker, run);
                worker.slotToFontColor({input}, {output}, folder, false, info);
            } else {
                WorkerFontColorXlsx worker;
                record(worker, run);
                worker.slotToFontColor({input}, {output}, folder, false, info);
            }
        } else if (tool == "colours") {
            // This worker is given a single path and changes that file in place, so the input is
            // copied first and the fixture stays as it was.
            QFile::copy(input, output);
            const TableStyle style = TableStyle::presets().first();
            if (call) {
                WorkerDiffColorCom worker;
                record(worker, run);
                worker.slotToDiffColor(output, 0, 1, false, {}, style);
            } else {
                WorkerDiffColorXlsx worker;
                record(worker, run);
                worker.slotToDiffColor(output, 0, 1, false, {}, style);
            }
        } else if (tool == "unmerge") {
            if (call) {
                WorkerSpanCancelCom worker;
                record(worker, run);
                worker.slotToSpanCancel({input}, {output}, folder, false, true);
            } else {
                WorkerSpanCancelXlsx worker;
                record(worker, run);
                worker.slotToSpanCancel({input}, {output}, folder, false, true);
            }
        } else if (tool == "hide rows") {
            // Hiding, showing and removing share this structure and the same positions; only the
            // action word tells them apart.
            RowTeamRange set;
            set.action = QStringLiteral("隐藏");
            set.positions = {RowTeam(2, 3)};
            if (call) {
                WorkerHideCellCom worker;
                record(worker, run);
                worker.slotToHideCell({input}, {output}, folder, false, SheetFilterInfo(), set);
            } else {
                WorkerHideCellXlsx worker;
                record(worker, run);
                worker.slotToHideCell({input}, {output}, folder, false, SheetFilterInfo(), set);
            }
        } else if (tool == "show rows") {
            // The counterpart of hiding, with the same positions. The input is the untouched
            // workbook, not the result of a hide run.
            RowTeamRange set;
            set.action = QStringLiteral("取消隐藏");
            set.positions = {RowTeam(2, 3)};
            if (call) {
                WorkerShowCellCom worker;
                record(worker, run);
                worker.slotToShowCell({input}, {output}, folder, false, SheetFilterInfo(), set);
            } else {
                WorkerShowCellXlsx worker;
                record(worker, run);
                worker.slotToShowCell({input}, {output}, folder, false, SheetFilterInfo(), set);
            }
        } else if (tool == "remove rows") {
            RowTeamRange set;
            set.action = QStringLiteral("删除");
            set.positions = {RowTeam(2, 3)};
            // This tool has a single worker that goes through the office, so there is no choice by
            // mode here. The data functions pair it, like the other tools of this kind, with the
            // suites only.
            WorkerRemoveCell worker;
            record(worker, run);
            worker.slotToRemoveCell({input}, {output}, folder, false, SheetFilterInfo(), set);
        } else if (tool == "sums") {
            AppendSumInfo info;
            // The values start below a heading row, hence firstRow 2.
            info.appendType = 2; // a total column right of the values
            info.firstRow = 2;
            if (call) {
                WorkerAppendSumCom worker;
                record(worker, run);
                worker.slotToAppendSum({input}, {output}, folder, false, SheetFilterInfo(), info);
            } else {
                WorkerAppendSumXlsx worker;
                record(worker, run);
                worker.slotToAppendSum({input}, {output}, folder, false, SheetFilterInfo(), info);
            }
        } else if (tool == "insert rows") {
            WorkerInsertCell worker;
            record(worker, run);
            worker.slotToInsertCell({input}, {output}, folder, false, SheetFilterInfo(), 1, 2, 2,
                                    QStringLiteral("空白"), false);
        } else if (tool == "remove empty") {
            WorkerRemoveEmptyCom worker;
            record(worker, run);
            // All four options are switched on, so the worker looks for every kind of empty line
            // it knows.
            worker.slotToRemoveEmpty({input}, {output}, folder, false, SheetFilterInfo(),
                                     RemoveEmptyInfo{true, true, true, true});
        } else if (tool == "clear formulas") {
            WorkerFormulaClearCom worker;
            record(worker, run);
            worker.slotToFormulaClear({input}, {output}, folder, false, SheetFilterInfo(),
                                      {Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns)});
        } else {
            // The last branch also takes a tool name that matches none above, so a misspelt name
            // in a data table would run replace. The single pair turns t3, found in A3 of the
            // fixtures, into the new text.
            const QList<QVariantList> pairs{{QStringLiteral("t3"), QStringLiteral("三")}};
            const QList<Xlsx::CellRange> ranges{Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns)};
            if (call) {
                WorkerReplaceCom worker;
                record(worker, run);
                worker.slotToReplaceCell({input}, {output}, folder, false, SheetFilterInfo(), ranges, pairs, true);
            } else {
                WorkerReplaceXlsx worker;
                record(worker, run);
                worker.slotToReplaceCell({input}, {output}, folder, false, SheetFilterInfo(), ranges, pairs, true);
            }
        }
        return run;
    }

private slots:
    void initTestCase()
    {
        // The script gets the fixture folder as its only argument. Its printed result is not
        // needed, only the three workbooks it leaves there.
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {m_fixtures.path()});
        Q_UNUSED(made);
    }

    // Runs after every data row, also a failed one. The test seam and the default office are
    // shared by the whole process, so both go back to their starting state.
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice = QStringLiteral("Excel");
    }

    void workOnTheValues_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fixture");
        // Three tools, three modes and two fixtures give 18 rows. The row name carries all three,
        // so a failure tells which combination broke.
        for (const char *tool : {"fonts", "colours", "replace"})
            for (const char *mode : {"normal", "Excel", "WPS"})
                for (const char *fixture : {"corner", "row200"})
                    QTest::addRow("%s, %s, %s", tool, mode, fixture) << tool << mode << fixture;
    }

    void workOnTheValues()
    {
        QFETCH(QString, tool);
        QFETCH(QString, mode);
        QFETCH(QString, fixture);
        QTemporaryDir folder;
        // The input lies in the fixture folder and the output in this run's own folder, so both
        // may have the same file name.
        const QString input = m_fixtures.filePath(fixture + ".xlsx");
        const Run run = runTool(tool, mode, input, folder.path());
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        // The finish signal must come exactly once; a worker that reported it twice or not at all
        // fails here.
        QCOMPARE(run.finished.size(), 1);
        // A few kilobytes in, a few kilobytes out: no formatted blanks were made.
        QVERIFY2(QFileInfo(run.output).size() < 64 * 1024, qPrintable(QString::number(QFileInfo(run.output).size())));
        TABULON_VERIFY_LINT(run.output);
        TABULON_PYTHON(read, QString::fromUtf8(readScript), {run.output});
        const QStringList lines = read.output.trimmed().split('\n');
        // Five lines for column C of rows 1 to 5, then one for A6. An empty cell prints as None,
        // so the last line is not lost by the trimming.
        QCOMPARE(lines.size(), 6);
        if (tool == "fonts") {
            // C1 holds 10, its font is opaque red (FF for alpha, then FF0000) and it has no fill.
            QCOMPARE(lines.first(), QStringLiteral("10 FFFF0000 None"));
        } else if (tool == "colours") {
            // The second line is C2, value 20. Its line must not end in None, which means a fill
            // is set; which colour it is depends on the preset and is not checked. The log is
            // printed on failure.
            QVERIFY2(lines.at(1).startsWith(QStringLiteral("20 ")) && !lines.at(1).endsWith(QStringLiteral(" None")),
                     qPrintable(lines.at(1) + '\n' + run.log.join('\n')));
        } else {
            // The shared script prints column C only, while the replaced text stands in column A,
            // so A3 is read separately.
            TABULON_PYTHON(third, QStringLiteral("import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active['A3'].value)"),
                           {run.output});
            QCOMPARE(third.output.trimmed(), QStringLiteral("三"));
        }
    }

    void chartSheetIsPassedOver_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("format");
        // For each format, six tools run in three modes and four in two, which makes 26 rows, 52
        // in all.
        for (const char *format : {"xlsx", "xls"}) {
            for (const char *tool : {"unmerge", "fonts", "replace", "hide rows", "show rows", "sums"})
                for (const char *mode : {"normal", "Excel", "WPS"})
                    QTest::addRow("%s, %s, %s", tool, mode, format) << tool << mode << format;
            // Tools that only work through the office.
            for (const char *tool : {"insert rows", "remove rows", "remove empty", "clear formulas"})
                for (const char *mode : {"Excel", "WPS"})
                    QTest::addRow("%s, %s, %s", tool, mode, format) << tool << mode << format;
        }
    }

    // The sheets of a workbook in tab order, a chart sheet marked.
    static QStringList sheetsOf(const QString &path)
    {
        // Serves for the input and the output alike, so two lists compare equal only if names,
        // order and chart marks all agree.
        SheetDoc doc(path);
        QStringList sheets;
        for (int i = 0; i < doc.sheetCount(); ++i)
            sheets << doc.sheetName(i) + (doc.isChartSheet(i) ? QStringLiteral(" (chart)") : QString());
        return sheets;
    }

    void chartSheetIsPassedOver()
    {
        QFETCH(QString, tool);
        QFETCH(QString, mode);
        QFETCH(QString, format);
        QTemporaryDir folder;
        // The input is placed in a subfolder because the suites write the output under the same
        // file name directly in the folder. An empty path means the workbook could not be put
        // there.
        const QString input = ChartSheetBook::place(format, folder.filePath(QStringLiteral("in")));
        QVERIFY(!input.isEmpty());
        // Taken before the run, as the reference for the output and, where the workbook is passed
        // over, for the input itself.
        const QStringList before = sheetsOf(input);
        const Run run = runTool(tool, mode, input, folder.path());
        // The tool must say that it skipped the sheet, not just leave it alone. The filter matches
        // part of a message, and one such message is enough.
        QVERIFY2(run.log.filter(QStringLiteral("没有单元格，跳过")).size() >= 1, qPrintable(run.log.join('\n')));
        if (tool == QLatin1String("remove empty")) {
            // Its sheets with cells hold no empty line: the workbook is passed with its reasons, left as it was.
            QVERIFY2(run.errors.join('\n').contains(QStringLiteral("没有处理任何文件")), qPrintable(run.errors.join('\n')));
            QCOMPARE(sheetsOf(input), before);
            return;
        }
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n') + run.log.join('\n')));
        QCOMPARE(run.finished.size(), 1);
        // The lint is for xlsx packages. A suite keeps an xls input as xls, so those rows are
        // judged by their sheet list alone.
        if (format == QLatin1String("xlsx"))
            TABULON_VERIFY_LINT(run.output);
        QCOMPARE(sheetsOf(run.output), before);
    }

    // Insert sheets with a chart-sheet workbook as input keeps its chart sheet; with it as the template, its
    // worksheet and its chart sheet are inserted, the chart reading the inserted copy of the template's sheet
    // (never the input's own sheet of that name).
    void chartSheetsThroughInsertSheets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("asTemplate");
        for (const char *mode : {"normal", "Excel", "WPS"}) {
            QTest::addRow("%s, input", mode) << mode << false;
            QTest::addRow("%s, template", mode) << mode << true;
        }
    }

    void chartSheetsThroughInsertSheets()
    {
        QFETCH(QString, mode);
        QFETCH(bool, asTemplate);
        QTemporaryDir folder;
        QDir().mkpath(folder.filePath(QStringLiteral("in")));
        // Both workbooks go into the subfolder, so the output, named after the input, does not
        // overwrite either of them.
        const QString charted = folder.filePath(QStringLiteral("in/chartsheet01.xlsx"));
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + QStringLiteral("/chartsheet01.xlsx"), charted));
        const QString plain = folder.filePath(QStringLiteral("in/plain.xlsx"));
        QVERIFY(QFile::copy(m_fixtures.filePath(QStringLiteral("template.xlsx")), plain));
        // The same two files swap roles: whichever is not the input is the template.
        const QString input = asTemplate ? plain : charted;
        const QString templ = asTemplate ? charted : plain;
        const QString output = folder.filePath(QFileInfo(input).fileName());
        // The input's own sheet names, joined with a bar. The template case needs them later to
        // tell the inserted sheets from those that were there before.
        TABULON_PYTHON(own, QStringLiteral("import sys, openpyxl\nprint('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))"),
                       {input});
        Run run;
        QStringList warnings;
        // Generic, so that both worker types go through the same connections and the same call. It
        // captures by reference, so run and warnings have to be declared before it.
        const auto go = [&](auto &worker) {
            record(worker, run);
            // record already puts warnings into run.log, mixed with ordinary log lines. This
            // second connection keeps them apart, so that their absence can be checked.
            QObject::connect(&worker, &Worker::workerWarning, &worker, [&](const QString &text) { warnings << text; });
            worker.slotToInsertSheet(templ, {input}, {output}, folder.path(), false, SheetFilterInfo(), false);
        };
        WorkerCom::defaultOffice = mode == "normal" ? QStringLiteral("Excel") : mode;
        if (mode == "normal") {
            WorkerInsertSheetXlsx worker;
            go(worker);
        } else {
            WorkerInsertSheetCom worker;
            go(worker);
        }
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.finished.size(), 1);
        TABULON_VERIFY_LINT(output);
        TABULON_PYTHON(read, QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                            "print(len(wb.worksheets), len(wb.chartsheets))"), {output});
        if (asTemplate) {
            // The plain input has one worksheet; the template adds its worksheet and its chart
            // sheet, giving two worksheets and one chart sheet.
            QCOMPARE(read.output.trimmed(), QStringLiteral("2 1"));
            QCOMPARE(warnings, QStringList());
            // The inserted worksheet is the one name that is neither the input's own nor a chart
            // sheet's. For the first chart of each chart sheet, the sheet name is cut from the
            // series reference at its last exclamation mark and stripped of quotes, so
            // 'Data'!$B$2:$B$5 gives Data. The names read must be exactly the inserted one. The
            // result variable hides the path of the same name within this block.
            TABULON_PYTHON(charted, QStringLiteral(R"PY(
import sys, re, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
own = sys.argv[2].split("|")
inserted = [n for n in wb.sheetnames if n not in own and n not in [c.title for c in wb.chartsheets]]
read = {re.sub(r"^'|'$", "", f.rsplit("!", 1)[0]) for c in wb.chartsheets for x in c._charts[0].series
        for f in (x.val.numRef.f,)}
print(len(inserted) == 1 and read == set(inserted))
)PY"),
                           {output, own.output.trimmed()});
            QCOMPARE(charted.output.trimmed(), QStringLiteral("True"));
        } else {
            // The same counts reached the other way: the charted input brings one worksheet and
            // its chart sheet, and the template adds one worksheet.
            QCOMPARE(read.output.trimmed(), QStringLiteral("2 1"));
            QVERIFY(warnings.isEmpty());
        }
    }
};

QTEST_MAIN(TestOddSheets)
#include "tst_oddsheets.moc"
