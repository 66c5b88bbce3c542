// Workbook slimming as a user drives it, offscreen: workbooks made by openpyxl (and xlwt) dropped on the page, the
// mode picked, "执行" pressed, the folder chosen; the outputs read back with openpyxl (xlrd for xls) and checked by
// the package checker, the inputs left byte for byte. The normal-mode worker is also called directly where its
// status lines, failures and cancel are the point.
#include "evaluatorready.h"
#include "tools/files/LoseWeight.h"
#include "tools/files/WorkerLoseWeightCom.h"
#include "tools/files/WorkerLoseWeightXlsx.h"

#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/support/stagedreplace.h"
#include "tests/support/testsupport.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>
#include <xls.h>
#include <xlsxdocument.h>

#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using PageTest::toolRecord;

namespace {

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray("<missing>");
}

// A workbook written by openpyxl: `body` runs with `wb` (an empty workbook) and `ws`, its first sheet "Sheet1".
bool makeBook(const QString &path, const QString &body)
{
    const TestSupport::ProcessResult made = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
exec(sys.argv[2])
wb.save(sys.argv[1])
)"),
                                                                   {path, body});
    if (!made.ok())
        qWarning().noquote() << made.errors;
    return made.ok();
}

// What a user sees of a workbook, line by line: the sheets with their states and the active one; per sheet every
// cell holding a value or a style of its own ("A1='x' bold fmt=0.00 fill"), the merged ranges, the row heights and
// column widths set, the hidden rows; an xls by xlrd, values only.
QString describe(const QString &path)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"(
import sys
p = sys.argv[1]
out = []
if p.lower().endswith(".xls"):
    import xlrd
    b = xlrd.open_workbook(p)
    for s in b.sheets():
        out.append("sheet %s" % s.name)
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                if cell.ctype != 0:
                    out.append("%s%d=%r" % (chr(65 + c), r + 1, cell.value))
else:
    import openpyxl
    from openpyxl.utils import get_column_letter
    b = openpyxl.load_workbook(p)
    out.append("active=%s" % b.active.title)
    for s in b.worksheets:
        out.append("sheet %s %s%s" % (s.title, s.sheet_state,
                                       " protected " + str(s.protection.password) if s.protection.sheet else ""))
        for row in s.iter_rows():
            for cell in row:
                if type(cell).__name__ == "MergedCell":
                    continue
                marks = []
                if cell.font is not None and cell.font.b:
                    marks.append("bold")
                if cell.number_format != "General":
                    marks.append("fmt=" + cell.number_format)
                if cell.fill is not None and cell.fill.fill_type == "solid":
                    marks.append("fill")
                if cell.value is not None or marks:
                    out.append(" ".join(["%s=%r" % (cell.coordinate, cell.value)] + marks))
        merges = sorted(str(m) for m in s.merged_cells.ranges)
        if merges:
            out.append("merges " + ",".join(merges))
        heights = ["%d:%g" % (r, d.height) for r, d in sorted(s.row_dimensions.items()) if d.height is not None]
        if heights:
            out.append("heights " + ",".join(heights))
        hidden = ["%d" % r for r, d in sorted(s.row_dimensions.items()) if d.hidden]
        if hidden:
            out.append("hidden " + ",".join(hidden))
        widths = ["%s:%g" % (k, d.width) for k, d in sorted(s.column_dimensions.items()) if d.customWidth]
        if widths:
            out.append("widths " + ",".join(widths))
print("\n".join(out))
)"),
                                                                     {path});
    return result.ok() ? result.output.trimmed() : QStringLiteral("<python failed> ") + result.errors;
}

QStringList textsOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << call.first().toString();
    return texts;
}

// The log's lines without their time stamps; the further lines of one entry carry none and stay whole.
QStringList logOf(ExcelBaseList *page)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    QStringList lines;
    for (QString line : PageTest::logLines(page->textBrowserLog))
        lines << line.remove(stamp);
    return lines;
}

// The normal-mode worker called directly, in this thread; `stopAt`, when given, cancels the task at that log line.
struct NormalRun
{
    QStringList errors, warnings, logs, messages, finished;
    QList<int> progress;
};

NormalRun runNormal(const QStringList &inputs, const QString &folder, const QString &stopAt = QString(),
                    const std::function<void(const QString &)> &onLog = {})
{
    WorkerLoseWeightXlsx worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy messages(&worker, &Worker::workerMessage);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QList<int> progress;
    QObject::connect(&worker, &Worker::workerComplete, &worker, [&](int percent) { progress << percent; });
    QObject::connect(&worker, &Worker::workerShowLog, &worker, [&](const QString &line) {
        if (onLog)
            onLog(line);
        if (!stopAt.isEmpty() && line == stopAt)
            worker.stop();
    });
    QStringList targets;
    for (const QString &input : inputs)
        targets << folder + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx");
    worker.slotToLoseWeight(inputs, targets, folder);
    return {textsOf(errors), textsOf(warnings), textsOf(logs), textsOf(messages), textsOf(finished), progress};
}

// The call-mode worker called directly, in this thread, on the built-in office engine in the given flavour; the
// engine's calls are traced.
struct ComRun
{
    QStringList errors, warnings, logs, finished, trace, targets;
};

ComRun runCom(const QString &office, const QStringList &inputs, const QString &folder,
              const QString &stopAt = QString())
{
    WorkerCom::defaultOffice = office;
    WorkerLoseWeightCom worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QObject::connect(&worker, &Worker::workerShowLog, &worker, [&](const QString &line) {
        if (!stopAt.isEmpty() && line == stopAt)
            worker.stop();
    });
    ComRun run;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        run.targets << folder + QLatin1Char('/')
                + (info.suffix() == QLatin1String("xls") ? info.fileName() : info.completeBaseName() + ".xlsx");
    }
    Office::TestSeam::startTrace();
    worker.slotToLoseWeight(inputs, run.targets, folder);
    run.trace = Office::TestSeam::takeTrace();
    run.errors = textsOf(errors);
    run.warnings = textsOf(warnings);
    run.logs = textsOf(logs);
    run.finished = textsOf(finished);
    return run;
}

// One workbook slimmed in normal mode (`office` empty) or in call mode: the errors, the warnings and the file written.
struct EitherRun
{
    QStringList errors, warnings;
    QString target;
};

EitherRun runEither(const QString &office, const QString &input, const QString &folder)
{
    if (office.isEmpty()) {
        const NormalRun run = runNormal({input}, folder);
        return {run.errors, run.warnings, folder + QLatin1Char('/') + QFileInfo(input).completeBaseName() + ".xlsx"};
    }
    const ComRun run = runCom(office, {input}, folder);
    return {run.errors, run.warnings, run.targets.value(0)};
}

void addOffices()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("Excel") << "Excel";
    QTest::newRow("WPS") << "WPS";
}

// Normal mode and the call mode in each flavour.
void addModes()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("normal") << "normal";
    QTest::newRow("Excel") << "Excel";
    QTest::newRow("WPS") << "WPS";
}

// The trace lines of one kind, in order.
QStringList callsOf(const QStringList &trace, const QString &prefix)
{
    QStringList calls;
    for (const QString &line : trace)
        if (line.startsWith(prefix))
            calls << line;
    return calls;
}

const char *const Png1x1 = R"(
from openpyxl.drawing.image import Image
import io, struct, zlib
def png():
    raw = b"\x00\xff\x00\x00"
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
)";

} // namespace

class TestLoseWeight : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_dirs;
    QString m_in, m_out;

    std::unique_ptr<LoseWeight> openPage()
    {
        return std::unique_ptr<LoseWeight>(static_cast<LoseWeight *>(createToolPage(toolRecord(34))));
    }

    // Drops the files, picks the mode, presses "执行", chooses the folder and waits for the end.
    void run(LoseWeight *page, const QStringList &files, const QString &mode, Prompt::Script &script)
    {
        page->clearList();
        PageTest::drop(page, files);
        QCOMPARE(page->filePathList.size(), files.size());
        page->comboBoxMode->setCurrentText(mode);
        script.answerPath(m_out);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 120000);
    }

private slots:
    void init()
    {
        m_dirs.next();
        m_in = m_dirs.path + "/in";
        m_out = m_dirs.path + "/out";
        QDir().mkpath(m_in);
        QDir().mkpath(m_out);
    }
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
        WorkerLoseWeightCom::beforePreRead = nullptr;
    }

    void page()
    {
        auto page = openPage();
        QCOMPARE(page->windowTitle(), QStringLiteral("表格批量减肥"));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("普通模式"));
        QVERIFY(page->comboBoxMode->isEnabled());
        QVERIFY(page->checkBoxCover->isHidden());
        QCOMPARE(page->aboutList.first().title, QStringLiteral("本功能的普通模式和调用模式有何区别？"));
        const QString csv = PageTest::makeFile(m_in + "/a.csv", "1,2");
        PageTest::drop(page.get(), {csv});
        QVERIFY(page->filePathList.isEmpty());
    }

    // Empty rows and columns anywhere go; values, formats, sizes and merges of what is left are packed; a formula
    // gives its stored value; sheet names, order, states and protection stay; an xls gives an xlsx.
    void normalPacking()
    {
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, R"(
ws["A1"] = "名称"; ws["A1"].font = Font(bold=True)
ws["C1"] = "00123"
ws["A3"] = 1.5; ws["C3"] = 2; ws["C3"].number_format = "0.00"
ws["A7"] = True; ws["C7"] = "末"; ws["C7"].fill = PatternFill("solid", fgColor="FFFF00")
ws["B5"].fill = PatternFill("solid", fgColor="FF0000")
ws.row_dimensions[3].height = 30
ws.column_dimensions["C"].width = 20
ws.row_dimensions[7].hidden = True
h = wb.create_sheet("隐藏")
h["B2"] = "h"
h.sheet_state = "hidden"
v = wb.create_sheet("深")
v["C3"] = "v"
v.sheet_state = "veryHidden"
p = wb.create_sheet("护")
p["B2"] = "p"
p.protection.sheet = True; p.protection.password = "abc"
m = wb.create_sheet("合并")
m["A1"] = "m1"; m.merge_cells("A1:C3")
m["D3"] = "d3"
m["B5"] = "b5"; m.merge_cells("B5:B6")
m["A12"] = "wide"; m.merge_cells("A12:F12")
m["F13"] = "f13"
m.merge_cells("A15:B16")
m["A17"] = "a17"
wb.active = 4
)"));
        // A formula with its stored result, as a suite saves it.
        const QString f = m_in + "/f.xlsx";
        {
            Xlsx::Document document;
            QVERIFY(document.addSheet(QStringLiteral("S")));
            Xlsx::Worksheet *sheet = document.currentWorksheet();
            sheet->write(1, 1, 2);
            sheet->write(3, 3, 5);
            QVERIFY(sheet->writeFormula(3, 1, Xlsx::CellFormula(QStringLiteral("A1*C3")), Xlsx::Format(), 10));
            QVERIFY(document.saveAs(f));
        }
        const QString x = m_in + "/x.xls";
        TABULON_PYTHON(xls, QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("表"); ws.write(0, 0, "x"); ws.write(4, 2, 3.5)
for name, state in (("隐藏", 1), ("深", 2), ("护", 0)):
    s = wb.add_sheet(name); s.write(1, 1, name); s.visibility = state
s.protect = True; s.password = "abc"
wb.save(sys.argv[1])
)"),
                       {x});
        const QList<QByteArray> before = {hashOf(a), hashOf(f), hashOf(x)};

        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {a, f, x}, QStringLiteral("普通模式"), script);
        QCOMPARE(PageTest::promptTexts(script).last(),
                 QStringLiteral("提示|任务完成，导出位置：") + QDir::toNativeSeparators(m_out));

        QCOMPARE(describe(m_out + "/a.xlsx"),
                 QStringLiteral("active=Sheet1\n"
                                "sheet Sheet1 visible\n"
                                "A1='名称' bold\nB1='00123'\n"
                                "A2=1.5\nB2=2 fmt=0.00\n"
                                "A3=True\nB3='末' fill\n"
                                "heights 2:30\nhidden 3\nwidths B:20\n"
                                "sheet 隐藏 hidden\n"
                                "A1='h'\n"
                                "sheet 深 veryHidden\n"
                                "A1='v'\n"
                                "sheet 护 visible protected CC1A\n"
                                "A1='p'\n"
                                "sheet 合并 visible\n"
                                "A1='m1'\nC2='d3'\nB3='b5'\nA4='wide'\nD5='f13'\nA6='a17'\n"
                                "merges A1:B2,A4:D4"));
        QCOMPARE(describe(m_out + "/f.xlsx"), QStringLiteral("active=S\nsheet S visible\nA1=2\nA2=10\nB2=5"));
        QCOMPARE(describe(m_out + "/x.xlsx"), QStringLiteral("active=表\nsheet 表 visible\nA1='x'\nB2=3.5\n"
                                "sheet 隐藏 hidden\nA1='隐藏'\nsheet 深 veryHidden\nA1='深'\n"
                                "sheet 护 visible protected CC1A\nA1='护'"));
        for (const char *name : {"a.xlsx", "f.xlsx", "x.xlsx"})
            TABULON_VERIFY_LINT(m_out + "/" + QLatin1String(name));
        QCOMPARE((QList<QByteArray>{hashOf(a), hashOf(f), hashOf(x)}), before);

        const QStringList log = logOf(page.get());
        QVERIFY(log.contains(QStringLiteral("【Sheet1】非空行数：3，非空列数：2")));
        QVERIFY(log.contains(QStringLiteral("完成：a.xlsx")));
    }

    // An xls whose first tab is a chart sheet, followed by a hidden, a very hidden and a protected worksheet: each
    // mode keeps every sheet's state and protection and the chart sheets in their places, the states read by
    // openpyxl (xlsx) and xlrd (xls), the xls chart sheets and protection by the reader.
    void xlsStatesAfterChartSheet_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::newRow("normal") << QString();
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }
    void xlsStatesAfterChartSheet()
    {
        QFETCH(QString, office);
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {m_in, "--states"}).ok());
        const QString input = m_in + QStringLiteral("/chartstates.xls");
        const EitherRun run = runEither(office, input, m_out);
        QCOMPARE(run.errors, QStringList());
        const QString target = run.target;
        const QStringList warnings = run.warnings;
        if (office.isEmpty())
            TABULON_VERIFY_LINT(target);
        // Tab by tab: "name state", a worksheet's protection hash after it, "chart" before a chart sheet.
        QStringList tabs;
        if (target.endsWith(QLatin1String(".xlsx"))) {
            // openpyxl does not give a chart sheet its state: the workbook part does.
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
wb = openpyxl.load_workbook(sys.argv[1])
states = {s.get("name"): s.get("state", "visible") for s in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read(
    "xl/workbook.xml")).iter() if s.get("sheetId")}
for s in wb._sheets:
    if isinstance(s, openpyxl.chartsheet.Chartsheet):
        print("chart", s.title, states[s.title])
    else:
        print(s.title, s.sheet_state, *(["protected", s.protection.password] if s.protection.sheet else []))
)"),
                           {target});
            tabs = read.output.trimmed().split(QLatin1Char('\n'));
        } else {
            const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(target).toStdString());
            QVERIFY(book);
            const auto state = [](Xls::SheetVisibility visibility) {
                return visibility == Xls::SheetVisibility::Hidden       ? QStringLiteral("hidden")
                    : visibility == Xls::SheetVisibility::VeryHidden ? QStringLiteral("veryHidden")
                                                                      : QStringLiteral("visible");
            };
            const std::vector<Xls::ChartSheet> charts = book->chartSheets();
            for (int k = 0; k <= book->sheetCount(); ++k) {
                for (const Xls::ChartSheet &chart : charts)
                    if (chart.after == k)
                        tabs << QStringLiteral("chart %1 %2").arg(QString::fromStdString(chart.name), state(chart.visibility));
                if (k == book->sheetCount())
                    break;
                const std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(k);
                QVERIFY(sheet && sheet->parse() == Xls::ParseResult::Ok);
                QString line = QString::fromStdString(book->sheetName(k)) + QLatin1Char(' ')
                    + state(book->sheets()[size_t(k)].visibility);
                if (sheet->protection().sheet)
                    line += QStringLiteral(" protected ")
                        + QString::number(sheet->protection().passwordHash, 16).rightJustified(4, QLatin1Char('0')).toUpper();
                tabs << line;
            }
            TABULON_PYTHON(states, "import sys, xlrd\nprint(*[(s.name, s.visibility) for s in "
                                   "xlrd.open_workbook(sys.argv[1]).sheets()])\n",
                           {target});
            QCOMPARE(states.output.trimmed(),
                     QStringLiteral("('藏', 1) ('密', 2) ('护', 0) ('Data', 0) ('Plain', 0)"));
        }
        // The surface chart has no counterpart in an xlsx: normal mode names it.
        QStringList expected{"chart 趋势 visible", "藏 hidden", "密 veryHidden", "护 visible protected CC1A",
                             "Data visible",       "chart 柱形图 visible", "Plain visible", "chart 饼图 hidden",
                             "chart 曲面 visible", "chart 面积 visible"};
        if (office.isEmpty())
            expected.removeAll(QStringLiteral("chart 曲面 visible"));
        QCOMPARE(tabs, expected);
        QCOMPARE(warnings, office.isEmpty() ? QStringList{"【chartstates.xls】的图表工作表【曲面】无法转换，已略过"}
                                            : QStringList());
    }

    // The trailing cells a file states beyond its data, and the sheets without content.
    void emptySheets()
    {
        const QString t = m_in + "/t.xlsx";
        QVERIFY(makeBook(t, R"(
for r in range(1, 21):
    ws.cell(r, 1, r); ws.cell(r, 3, "x")
ws.cell(1000, 2).fill = PatternFill("solid", fgColor="FF0000")
e = wb.create_sheet("Sheet2")
b = wb.create_sheet("Sheet3")
b["B2"].border = Border(left=Side(style="thin"))
wb.active = 2
)"));
        const QString none = m_in + "/none.xlsx";
        QVERIFY(makeBook(none, "wb.create_sheet('B')"));
        const NormalRun run = runNormal({t, none}, m_out);
        QCOMPARE(run.errors, QStringList());
        QVERIFY(run.logs.contains(QStringLiteral("【Sheet1】普通模式下xlsx格式文件导入时自动检测到尾部空行空列")));
        QVERIFY(run.logs.contains(QStringLiteral("【Sheet1】总行数：1000，总列数：3；有效行数：20，有效列数：3")));
        QVERIFY(run.logs.contains(QStringLiteral("【Sheet1】非空行数：20，非空列数：2")));
        QVERIFY(run.logs.contains(QStringLiteral("【Sheet2】是空表，跳过")));
        QVERIFY(run.logs.contains(QStringLiteral("【Sheet3】非空行数：0，非空列数：0")));
        const QString out = describe(m_out + "/t.xlsx");
        QVERIFY2(out.startsWith(QStringLiteral("active=Sheet1\nsheet Sheet1 visible\nA1=1\nB1='x'\n")), qPrintable(out));
        QVERIFY2(out.endsWith(QStringLiteral("A20=20\nB20='x'\nsheet Sheet3 visible")), qPrintable(out));
        // Every sheet skipped: the closing save still leaves a workbook.
        QCOMPARE(describe(m_out + "/none.xlsx"), QStringLiteral("active=Sheet1\nsheet Sheet1 visible"));
        TABULON_VERIFY_LINT(m_out + "/t.xlsx");
        TABULON_VERIFY_LINT(m_out + "/none.xlsx");
        QCOMPARE(run.finished, QStringList{QStringLiteral("任务完成，导出位置：") + m_out});
    }

    // Below 30,000 non-empty rows each cell keeps its format and merges stay; from 30,000 on, values and heights
    // only, the last row included.
    void largeSheets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("formatted");
        QTest::newRow("29999") << 29999 << true;
        QTest::newRow("30000") << 30000 << false;
        QTest::newRow("30001") << 30001 << false;
    }

    void largeSheets()
    {
        QFETCH(int, rows);
        QFETCH(bool, formatted);
        const QString big = m_in + "/big.xlsx";
        // An empty row after the first, so the rows move up by one; a bold title merged over two columns.
        QVERIFY(makeBook(big, QStringLiteral(R"(
ws["A1"] = "t"; ws["A1"].font = Font(bold=True); ws.merge_cells("A1:B1")
ws.row_dimensions[3].height = 25
for r in range(3, %1 + 2):
    ws.cell(r, 1, r); ws.cell(r, 2, "v")
)")
                                   .arg(rows)));
        const NormalRun run = runNormal({big}, m_out);
        QCOMPARE(run.errors, QStringList());
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
s = b.active
print(s.max_row, s["A1"].value, s["A1"].font.b, [str(m) for m in s.merged_cells.ranges],
      s.row_dimensions[2].height, s.cell(s.max_row, 1).value, s.cell(s.max_row, 2).value)
)"),
                       {m_out + "/big.xlsx"});
        const QString expected = QStringLiteral("%1 t %2 %3 25.0 %4 v")
                                     .arg(rows)
                                     .arg(formatted ? "True" : "False")
                                     .arg(formatted ? "['A1:B1']" : "[]")
                                     .arg(rows + 1);
        QCOMPARE(read.output.trimmed(), expected);
    }

    // The status line names the file and the sheet among several; the copy's stages follow.
    void status()
    {
        QStringList inputs;
        for (const char *name : {"s1.xlsx", "s2.xlsx", "s3.xlsx"}) {
            inputs << m_in + "/" + QLatin1String(name);
            QVERIFY(makeBook(inputs.last(), "ws['A1'] = 1\nwb.create_sheet('B')['A1'] = 2"));
        }
        const NormalRun three = runNormal(inputs, m_out);
        QVERIFY(three.messages.contains(QStringLiteral("批量减肥<2/3>文件<1/2>工作表")));
        QVERIFY(three.messages.contains(QStringLiteral("批量减肥<3/3>文件<2/2>工作表")));
        QVERIFY(three.messages.contains(QStringLiteral("提取行高列宽")));
        QVERIFY(three.messages.contains(QStringLiteral("提取合并单元格")));
        const QString one = m_in + "/one.xlsx";
        QVERIFY(makeBook(one, "ws['A1'] = 1"));
        const NormalRun single = runNormal({one}, m_out);
        QCOMPARE(single.messages.first(), QStringLiteral("批量减肥"));
        for (const QString &message : single.messages)
            QVERIFY2(!message.contains(QLatin1Char('<')), qPrintable(message));
    }

    // One bar across the task: it never goes back, and reaches 100% with the last sheet of the last file.
    void oneProgressBar()
    {
        QStringList inputs;
        for (const char *name : {"p1.xlsx", "p2.xlsx"}) {
            inputs << m_in + "/" + QLatin1String(name);
            QVERIFY(makeBook(inputs.last(), "for r in range(1, 301): ws.cell(r, 1, r)\n"
                                            "b = wb.create_sheet('B')\nfor r in range(1, 301): b.cell(r, 1, r)"));
        }
        const NormalRun run = runNormal(inputs, m_out);
        QVERIFY(!run.progress.isEmpty());
        QCOMPARE(run.progress.last(), 100);
        QCOMPARE(run.progress.count(100), 1);
        for (int i = 1; i < run.progress.size(); ++i)
            QVERIFY2(run.progress.at(i) >= run.progress.at(i - 1), qPrintable(QString::number(i)));
        QVERIFY(run.progress.contains(50));
    }

    // A chart sheet is passed with a line and kept with its chart in both modes; a filter dropped shows the rows it
    // hid.
    void chartSheetAndFilter_data() { addModes(); }
    void chartSheetAndFilter()
    {
        QFETCH(QString, mode);
        const QString a = m_in + "/lw1.xlsx";
        QVERIFY(makeBook(a, R"(
from openpyxl.chart import BarChart, Reference
for r, v in enumerate(["h", "a", "b", "a", "b"], 1):
    ws.cell(r, 1, v); ws.cell(r, 2, r)
ws.auto_filter.ref = "A1:B5"
ws.auto_filter.add_filter_column(0, ["a"])
ws.row_dimensions[3].hidden = True
ws.row_dimensions[5].hidden = True
cs = wb.create_chartsheet("图表")
chart = BarChart(); chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=5)); cs.add_chart(chart)
t = wb.create_sheet("后")
t["A1"] = "after"
)"));
        QStringList errors, logs;
        QString target;
        if (mode == QLatin1String("normal")) {
            const NormalRun run = runNormal({a}, m_out);
            errors = run.errors;
            logs = run.logs;
            target = m_out + "/lw1.xlsx";
        } else {
            const ComRun run = runCom(mode, {a}, m_out);
            errors = run.errors;
            logs = run.logs;
            target = run.targets.first();
        }
        QCOMPARE(errors, QStringList());
        QVERIFY2(logs.contains(QStringLiteral("图表工作表【图表】没有单元格，跳过")), qPrintable(logs.join('\n')));
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
s = b["Sheet1"]
print(b.sheetnames, [s.row_dimensions[r].hidden for r in range(1, 6)], b["后"]["A1"].value,
      [(c.title, [x.val.numRef.f for x in c._charts[0].series]) for c in b.chartsheets])
)"),
                       {target});
        QCOMPARE(read.output.trimmed(), QStringLiteral("['Sheet1', '图表', '后'] [False, False, False, False, False] after "
                                                       "[('图表', [\"'Sheet1'!$B$1:$B$5\"])]"));
        TABULON_VERIFY_LINT(target);
    }

    // Both modes on the same workbooks keep the same sheets in the same states, with their protection, the chart
    // sheets reading the cells they read wherever the slimming moved them, no picture or note, the same cells and
    // stored results, and the same lines for the chart sheets they pass or cannot keep. (Normal mode writes a new
    // workbook in the 1900 date system; the dates read the same.)
    void modesKeepTheSameSheets_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("sheets"); // describe_objects.py's lines of the xlsx output
        const QStringList report{"数据 visible 0 - - -", "图 visible 0 - - -", "图表 visible 0 - '数据'!$B$2:$B$6 -",
                                 "藏 hidden 0 - - -", "密 veryHidden 0 - - -", "保护 visible 0 - - CC1A",
                                 "明细 visible 0 - - -"};
        const QStringList gap{"Sheet1 visible 0 - - -", "图表 visible 0 - 'Sheet1'!$A$2:$A$5,'Sheet1'!$B$1,'Sheet1'!$B$2:$B$5 -"};
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s: report", office) << office << "report.xlsx" << report;
            QTest::addRow("%s: report with a locked structure and passwords", office)
                << office << "locked.xlsx" << report;
            QTest::addRow("%s: empty row and column under a chart sheet", office) << office << "gap.xlsx" << gap;
            QTest::addRow("%s: xls chart sheets", office) << office << "chartsheets.xls" << QStringList();
            QTest::addRow("%s: xls report with a logo, charts and notes", office)
                << office << "lo-objects.xls" << QStringList();
        }
    }

    void modesKeepTheSameSheets()
    {
        QFETCH(QString, office);
        QFETCH(QString, fixture);
        QFETCH(QStringList, sheets);
        const QString input = m_in + QLatin1Char('/') + fixture;
        if (fixture == QLatin1String("report.xlsx") || fixture == QLatin1String("locked.xlsx")) {
            QVERIFY(TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {"--awkward", input}).ok());
            // Structure locked with a password. (A password to modify makes call mode refuse to save in place.)
            if (fixture == QLatin1String("locked.xlsx")) {
                const TestSupport::ProcessResult locked = TestSupport::runPython(QStringLiteral(R"(
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    parts = {i: z.read(i.filename) for i in z.infolist()}
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in parts.items():
        if info.filename == "xl/workbook.xml":
            data = data.replace(b"<workbookProtection/>",
                                b"<workbookProtection workbookPassword=\x22CC1A\x22 lockStructure=\x221\x22/>", 1)
        z.writestr(info, data)
)"),
                                                                                 {input});
                QVERIFY2(locked.ok(), qPrintable(locked.errors));
            }
        } else if (fixture == QLatin1String("gap.xlsx")) {
            QVERIFY(makeBook(input, R"(
from openpyxl.chart import BarChart, Reference
for r in (1, 2, 4, 5, 6):
    ws.cell(r, 1, "k%d" % r); ws.cell(r, 3, r)
chart = BarChart()
chart.add_data(Reference(ws, min_col=3, min_row=1, max_row=6), titles_from_data=True)
chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
wb.create_chartsheet("图表").add_chart(chart)
)"));
        } else if (fixture == QLatin1String("lo-objects.xls")) {
            QVERIFY(QFile::copy(TestSupport::testDataDir() + QStringLiteral("/xls/lo-objects.xls"), input));
        } else {
            const TestSupport::ProcessResult made = TestSupport::runPython(
                QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n"),
                {TestSupport::testDataDir() + QStringLiteral("/xls/make_chartsheets.py"), m_in});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }
        QDir().mkpath(m_out + QStringLiteral("/normal"));
        QDir().mkpath(m_out + QStringLiteral("/call"));
        const NormalRun normal = runNormal({input}, m_out + QStringLiteral("/normal"));
        const ComRun call = runCom(office, {input}, m_out + QStringLiteral("/call"));
        QCOMPARE(normal.errors, QStringList());
        QCOMPARE(call.errors, QStringList());
        const QString slim = m_out + QStringLiteral("/normal/") + QFileInfo(input).completeBaseName() + ".xlsx";
        TABULON_VERIFY_LINT(slim);
        const auto passed = [](const QStringList &logs) {
            return logs.filter(QStringLiteral("图表工作表"));
        };
        // The chart sheets in tab order with their states: "名 visible".
        const auto chartSheetsOf = [](const QString &path) {
            QStringList lines;
            if (path.endsWith(QLatin1String(".xls"))) {
                const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(path).toStdString());
                for (const Xls::ChartSheet &sheet : book ? book->chartSheets() : std::vector<Xls::ChartSheet>())
                    lines << QString::fromStdString(sheet.name)
                            + (sheet.visibility == Xls::SheetVisibility::Visible ? " visible" : " hidden");
                return lines;
            }
            const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xls/xlsx_chartsheets.py"), {path});
            for (const QString &line : read.output.split(QLatin1Char('\n')).filter(QRegularExpression("^chart ")))
                lines << line.section(QLatin1Char(' '), 1, 2);
            return lines;
        };
        if (fixture == QLatin1String("lo-objects.xls")) {
            // No picture, chart or note left in either output: the xlsx by openpyxl, the xls by xlrd (its notes)
            // and by the reader (its drawing), each saying it cleared them.
            TABULON_PYTHON(xlsx, "import sys, openpyxl\nfor ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
                                 "    print(ws.title, len(ws._images), len(ws._charts), "
                                 "sum(1 for r in ws.iter_rows() for c in r if c.comment))\n",
                           {slim});
            QCOMPARE(xlsx.output.trimmed(), QStringLiteral("Data 0 0 0\nNotes 0 0 0"));
            const QString called = call.targets.first();
            TABULON_PYTHON(xls, "import sys, xlrd\nfor s in xlrd.open_workbook(sys.argv[1]).sheets():\n"
                                "    print(s.name, len(s.cell_note_map))\n",
                           {called});
            QCOMPARE(xls.output.trimmed(), QStringLiteral("Data 0\nNotes 0"));
            const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(called).toStdString());
            QVERIFY(book);
            for (int k = 0; k < 2; ++k) {
                const std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(k);
                QVERIFY(sheet && sheet->parse() == Xls::ParseResult::Ok);
                const Xls::SheetObjects left = sheet->objects();
                QVERIFY(left.drawn.empty() && left.notes.empty());
            }
            QVERIFY(call.logs.contains(QStringLiteral("【Data】对象数量：3")));
            QVERIFY(!call.logs.contains(QStringLiteral("清除单元格批注：失败")));
            QCOMPARE(call.warnings, QStringList());
            return;
        }
        if (fixture.endsWith(QLatin1String(".xls"))) {
            // The xls keeps every chart sheet; normal mode builds those of the common kinds and names the other.
            const QStringList kept{"趋势 visible", "柱形图 visible", "饼图 hidden", "曲面 visible", "面积 visible"};
            QCOMPARE(chartSheetsOf(call.targets.first()), kept);
            QCOMPARE(chartSheetsOf(slim), (QStringList{"趋势 visible", "柱形图 visible", "饼图 hidden", "面积 visible"}));
            QCOMPARE(normal.warnings, QStringList{"【chartsheets.xls】的图表工作表【曲面】无法转换，已略过"});
            QCOMPARE(call.warnings, QStringList());
            return;
        }
        const QString called = call.targets.first();
        TABULON_VERIFY_LINT(called);
        // A reference moved may be written absolute where it was relative: the cells are the point.
        const auto objectLines = [](const QString &path) {
            const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {path});
            QStringList lines = read.output.trimmed().split(QLatin1Char('\n'));
            for (QString &line : lines) {
                QStringList fields = line.remove(QLatin1Char('$')).split(QLatin1Char(' '));
                QStringList references = fields.value(4).split(QLatin1Char(','));
                references.sort();
                if (fields.size() > 4)
                    fields[4] = references.join(QLatin1Char(','));
                line = fields.join(QLatin1Char(' '));
            }
            return lines;
        };
        sheets.replaceInStrings(QStringLiteral("$"), QString());
        QCOMPARE(objectLines(slim), sheets);
        QCOMPARE(objectLines(called), sheets);
        QCOMPARE(chartSheetsOf(slim), chartSheetsOf(called));
        const auto content = [](const QString &path) {
            const TestSupport::ProcessResult read =
                TestSupport::runDataScript(QStringLiteral("support/book_content.py"), {path, "--results"});
            return read.output.trimmed().split(QLatin1Char('\n')).mid(1); // the date system left out
        };
        QCOMPARE(content(slim), content(called));
        QCOMPARE(normal.warnings, QStringList());
        QCOMPARE(call.warnings, QStringList());
        QCOMPARE(passed(normal.logs), QStringList{"图表工作表【图表】没有单元格，跳过"});
        QCOMPARE(passed(call.logs), passed(normal.logs));
        // The workbook's protection and password to modify, as openpyxl and the package read them.
        const auto lockOf = [](const QString &path) {
            const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, re, zipfile, openpyxl
s = openpyxl.load_workbook(sys.argv[1]).security
xml = zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml").decode()
sharing = re.search(r"<(?:\w+:)?fileSharing\b[^>]*>", xml)
print(bool(s and s.lockStructure), bool(s and s.lockWindows), s.workbookPassword if s else None,
      re.findall(r"reservationPassword=\x22([^\x22]*)\x22", sharing.group(0)) if sharing else [])
)"),
                                                                           {path});
            return read.ok() ? read.output.trimmed() : QStringLiteral("<python failed> ") + read.errors;
        };
        const QString lock = fixture == QLatin1String("locked.xlsx") ? QStringLiteral("True False CC1A []")
                                                                      : QStringLiteral("False False None []");
        QCOMPARE(lockOf(slim), lock);
        QCOMPARE(lockOf(called), lock);
        if (fixture == QLatin1String("report.xlsx"))
            QVERIFY2(content(slim).contains("C2 n 50 General"), qPrintable(content(slim).join('\n')));
    }

    // Normal mode: a workbook that does not open (cut short, or no workbook at all) is passed with its reason
    // and named in the closing notice; the workbooks around it are slimmed.
    void unreadableWorkbooksArePassed()
    {
        QStringList inputs;
        for (const char *name : {"a", "cut", "b", "text"}) {
            const QString path = m_in + "/" + name + ".xlsx";
            QVERIFY(makeBook(path, QStringLiteral("ws['A1'] = '%1'; ws['C3'] = 3").arg(QLatin1String(name))));
            inputs << path;
        }
        {
            QFile cut(inputs.at(1));
            QVERIFY(cut.resize(cut.size() / 2));
        }
        PageTest::makeFile(inputs.at(3), "not a workbook");
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), inputs, QStringLiteral("普通模式"), script);
        QCOMPARE(PageTest::promptTexts(script).last(),
                 QStringLiteral("提示|任务完成，导出位置：") + QDir::toNativeSeparators(m_out)
                     + QStringLiteral("\n打开失败，未处理的文件2个：\ncut.xlsx：文件损坏\ntext.xlsx：不是表格文件"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), (QStringList{"a.xlsx", "b.xlsx"}));
        for (const char *name : {"a", "b"}) {
            TABULON_VERIFY_LINT(m_out + "/" + name + ".xlsx");
            QCOMPARE(describe(m_out + "/" + name + ".xlsx"),
                     QStringLiteral("active=Sheet1\nsheet Sheet1 visible\nA1='%1'\nB2=3").arg(QLatin1String(name)));
        }
        const QString log = logOf(page.get()).join('\n');
        for (const char *line : {"cut.xlsx：文件损坏", "text.xlsx：不是表格文件"})
            QVERIFY2(log.count(QStringLiteral("打开工作簿失败：\n") + QString::fromUtf8(line) + QStringLiteral("\n跳过该文件"))
                         == 1,
                     qPrintable(log));
        QCOMPARE(page->progressBar->value(), 100);
    }

    void normalFailures_data()
    {
        QTest::addColumn<bool>("trashRefused"); // else the folder refuses the finished file its target's place
        QTest::newRow("replace refused") << false;
        QTest::newRow("old file will not go") << true;
    }

    // A save that cannot take the place of an old output of the same name fails with the reason; the old output
    // stays byte for byte and nothing is left beside it.
    void normalFailures()
    {
        QFETCH(bool, trashRefused);
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, "ws['A1'] = 1"));
        const QString target = m_out + "/a.xlsx";
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old output");
        }
        StagedReplace staged(!trashRefused, trashRefused);
        NormalRun run = runNormal({a}, m_out);
        QVERIFY(!run.errors.isEmpty());
        const QString expected = trashRefused ? QStringLiteral("导出失败：导出位置存在同名文件且无法删除：\n") + target
                                              : QStringLiteral("保存失败：");
        QVERIFY2(run.errors.last().startsWith(expected) && run.errors.last().contains(target), qPrintable(run.errors.last()));
        QVERIFY(run.finished.isEmpty());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old output"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
    }

    // Sheets without data go unless one is all the workbook has; pictures go from the last to the first with
    // their parts; rows and columns past the last used cell go.
    void comSheetsAndShapes_data() { addOffices(); }
    void comSheetsAndShapes()
    {
        QFETCH(QString, office);
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, QString::fromLatin1(Png1x1) + R"(
ws.title = "空1"
wb.create_sheet("空2")
s = wb.create_sheet("数据")
for r in range(1, 21):
    for c in range(1, 6):
        s.cell(r, c, r * c)
s.cell(100, 8).fill = PatternFill("solid", fgColor="FF0000")
for at in ("B2", "C5", "D9"):
    s.add_image(Image(io.BytesIO(png())), at)
)"));
        const QString one = m_in + "/one.xlsx";
        QVERIFY(makeBook(one, "ws.title = 'Only'"));
        const QByteArray before = hashOf(a);
        const ComRun run = runCom(office, {a, one}, m_out);
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(hashOf(a), before);
        for (const char *line : {"工作表【空1】没有数据", "工作表【空2】没有数据", "【数据】对象数量：3", "清除所有对象：成功",
                                 "检测到底部空行：80", "成功删除空行：80", "检测到右侧空列：3", "成功删除空列：3",
                                 "【数据】总行数：100，总列数：8", "工作表【Only】没有数据"})
            QVERIFY2(run.logs.contains(QString::fromUtf8(line)), line);
        QCOMPARE(callsOf(run.trace, "Shapes.Item("), (QStringList{"Shapes.Item(3)", "Shapes.Item(2)", "Shapes.Item(1)"}));
        QCOMPARE(callsOf(run.trace, "Worksheet.Range(").first(), QStringLiteral("Worksheet.Range(A1:E20)"));
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, zipfile, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
s = b["数据"]
names = zipfile.ZipFile(sys.argv[1]).namelist()
print(b.sheetnames, s.max_row, s.max_column, len(s._images), [n for n in names if "drawing" in n or "media" in n])
print(openpyxl.load_workbook(sys.argv[2]).sheetnames)
)"),
                       {run.targets.at(0), run.targets.at(1)});
        QCOMPARE(read.output.trimmed(), QStringLiteral("['数据'] 20 5 0 []\n['Only']"));
        TABULON_VERIFY_LINT(run.targets.at(0));
        QCOMPARE(run.finished, QStringList{QStringLiteral("任务完成，导出位置：") + m_out});
    }

    // A formula reading another sheet's empty row (and an empty sheet) keeps its value, in both modes: the
    // cleanup never leaves #REF! behind.
    void crossSheetReferences_data() { formulasWithoutResults_data(); }
    void crossSheetReferences()
    {
        QFETCH(QString, office);
        const QString a = m_in + "/引用.xlsx";
        QVERIFY(makeBook(a, R"PY(
ws.title = "Sheet1"
for r in list(range(1, 12)) + [13]:
    ws.cell(r, 1, "k%d" % r); ws.cell(r, 2, r)
s = wb.create_sheet("Sheet2")
s["A1"] = "=300+Sheet1!B12"; s["B1"] = "=Sheet1!B13*2"; s["C1"] = "=1+空!A1"
wb.create_sheet("空")
)PY"));
        QString target;
        if (office.isEmpty()) {
            const NormalRun run = runNormal({a}, m_out);
            QCOMPARE(run.errors, QStringList());
            target = m_out + QStringLiteral("/引用.xlsx");
        } else {
            const ComRun run = runCom(office, {a}, m_out);
            QCOMPARE(run.errors, QStringList());
            target = run.targets.first();
        }
        TABULON_VERIFY_LINT(target);
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
print(b.sheetnames, [c.value for c in b["Sheet2"][1]], b["Sheet1"].max_row)
)"),
                       {target});
        QCOMPARE(read.output.trimmed(), QStringLiteral("['Sheet1', 'Sheet2'] [300, 26, 1] 12"));
    }

    // Inside a block from A1, runs of empty rows are deleted bottom first, then empty columns; what refers to the
    // cells below moves up with them; formulas that give "" leave an empty row once pasted as values.
    // Formulas without stored results, as a script saves them, keep their values in both modes: a COUNTIF, a
    // chain three deep, a text; one nothing can compute is named in the log, never emptied without a word.
    // The unknown function reads a plain cell, or reads besides every kind of argument its own column.
    void formulasWithoutResults_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("unknown"); // the formula of B3
        for (const char *unknown : {"=NOSUCHFUNCTION(A1)", "=NOSUCH(1E5,true,$A$1,$A:B)"}) {
            QTest::newRow(qPrintable(QStringLiteral("normal %1").arg(unknown))) << QString() << unknown;
            QTest::newRow(qPrintable(QStringLiteral("Excel %1").arg(unknown))) << "Excel" << unknown;
            QTest::newRow(qPrintable(QStringLiteral("WPS %1").arg(unknown))) << "WPS" << unknown;
        }
    }
    void formulasWithoutResults()
    {
        TABULON_NEEDS_EVALUATOR({"=COUNTIF(A1:A3,\"x\")", "=TEXT(4.5,\"0.00\")"});
        QFETCH(QString, office);
        QFETCH(QString, unknown);
        const QString a = m_in + "/公式.xlsx";
        QVERIFY(makeBook(a, QStringLiteral(R"PY(
for r, v in enumerate(["x", "y", "x"], start=1):
    ws.cell(r, 1, v)
ws["B1"] = '=COUNTIF(A1:A3,"x")'; ws["C1"] = "=B1*2"; ws["D1"] = "=C1+1"; ws["E1"] = "=D1*10"
ws["B2"] = '=UPPER(A2)&"-"&TEXT(4.5,"0.00")'; ws["B3"] = "%1"
)PY").arg(unknown)));
        const EitherRun run = runEither(office, a, m_out);
        QCOMPARE(run.errors, QStringList());
        const QString target = run.target;
        const QStringList warnings = run.warnings;
        QVERIFY2(warnings.filter(QStringLiteral("单元格B3的公式“%1”没有保存的结果，也无法计算").arg(unknown)).size() == 1,
                 qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.filter(QStringLiteral("循环引用")).isEmpty(), qPrintable(warnings.join('\n')));
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print([[c.value for c in row] for row in s.iter_rows()])
)"),
                       {target});
        // The normal-mode copy packs rows and columns, so the formula cannot go along; in place it stays.
        QCOMPARE(read.output.trimmed(), QStringLiteral("[['x', 2, 4, 5, 50], ['y', 'Y-4.50', None, None, None], "
                                                       "['x', %1, None, None, None]]")
                                            .arg(office.isEmpty() ? QStringLiteral("None") : "'" + unknown + "'"));
        TABULON_VERIFY_LINT(target);
    }

    void comRuns_data() { addOffices(); }
    void comRuns()
    {
        QFETCH(QString, office);
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, R"(
from openpyxl.formatting.rule import CellIsRule
for r in (1, 2, 3, 4, 8, 10):
    for c in range(1, 4):
        ws.cell(r, c, "v%d" % r)
ws.merge_cells("A10:B10")
ws.conditional_formatting.add("C10", CellIsRule(operator="equal", formula=['"v10"'], fill=PatternFill("solid", fgColor="00FF00")))
k = wb.create_sheet("列")
for r in range(1, 4):
    k.cell(r, 1, r); k.cell(r, 3, r)
f = wb.create_sheet("式")
f["A1"] = "x"; f["A2"] = '=""'; f["B2"] = '=IF(1>2,1,"")'; f["A3"] = "y"; f["B1"] = "=1+1"
)"));
        const ComRun run = runCom(office, {a}, m_out);
        QCOMPARE(run.errors, QStringList());
        // The runs of a sheet go in one deletion, the lowest first in its address.
        QCOMPARE(callsOf(run.trace, "Worksheet.Range(9:9").value(0), QStringLiteral("Worksheet.Range(9:9,5:7)"));
        QVERIFY(run.logs.contains(QStringLiteral("成功删除空行：4")));
        QVERIFY(run.logs.contains(QStringLiteral("【Sheet1】剩余行数：6，剩余列数：3")));
        // The column sheet: a column deleted though no row was.
        const int columns = run.logs.indexOf(QStringLiteral("【列】剩余行数：3，剩余列数：2"));
        QVERIFY(columns > 0);
        QCOMPARE(run.logs.at(columns - 1), QStringLiteral("成功删除空列：1"));
        QCOMPARE(run.logs.at(columns - 2), QStringLiteral("开始检测空列"));
        QVERIFY(run.logs.contains(QStringLiteral("【式】剩余行数：2，剩余列数：2")));
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
s = b["Sheet1"]
print([[c.value for c in row] for row in s.iter_rows()])
print([str(m) for m in s.merged_cells.ranges], [str(r.sqref) for r in s.conditional_formatting])
k = b["列"]
print([[c.value for c in row] for row in k.iter_rows()])
f = b["式"]
print([[c.value for c in row] for row in f.iter_rows()])
)"),
                       {run.targets.first()});
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("[['v1', 'v1', 'v1'], ['v2', 'v2', 'v2'], ['v3', 'v3', 'v3'], ['v4', 'v4', 'v4'], "
                                "['v8', 'v8', 'v8'], ['v10', None, 'v10']]\n"
                                "['A6:B6'] ['C6']\n"
                                "[[1, 1], [2, 2], [3, 3]]\n"
                                "[['x', 2], ['y', None]]"));
        TABULON_VERIFY_LINT(run.targets.first());
    }

    // A block that does not start at A1 is turned into values where it stands and not scanned; notes, the outline
    // and a filter's criteria go; formats and page setup stay.
    void comInPlace_data() { addOffices(); }
    void comInPlace()
    {
        QFETCH(QString, office);
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, R"(
from openpyxl.comments import Comment
ws["B3"] = 2; ws["C3"] = "=B3*2"; ws["B4"] = 1.5; ws["B4"].number_format = "0.00"
ws["C4"].fill = PatternFill("solid", fgColor="FFFF00")
ws["B3"].comment = Comment("note", "me")
ws.row_dimensions.group(3, 4, outline_level=1)
ws.page_setup.orientation = "landscape"
f = wb.create_sheet("筛选")
for r, v in enumerate(["h", "a", "b", "a", "b"], 1):
    f.cell(r, 1, v); f.cell(r, 2, r)
f.auto_filter.ref = "A1:B5"
f.auto_filter.add_filter_column(0, ["a"])
f.row_dimensions[3].hidden = True
f.row_dimensions[5].hidden = True
)"));
        const ComRun run = runCom(office, {a}, m_out);
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.logs.count(QStringLiteral("开始检测空行")), 1); // the filtered sheet only
        QVERIFY(run.logs.contains(QStringLiteral("清除单元格批注：成功")));
        QVERIFY(run.logs.contains(QStringLiteral("清除分级显示：成功")));
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, zipfile, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
s = b["Sheet1"]
print(s["B3"].value, s["C3"].value, s["B4"].number_format, s["C4"].fill.fill_type, s["B3"].comment,
      s.row_dimensions[3].outline_level, s.page_setup.orientation)
f = b["筛选"]
print([f.row_dimensions[r].hidden for r in range(1, 6)], f.auto_filter.ref, len(f.auto_filter.filterColumn))
print([n for n in zipfile.ZipFile(sys.argv[1]).namelist() if "comment" in n or "vml" in n])
)"),
                       {run.targets.first()});
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("2 4 0.00 solid None 0 landscape\n"
                                "[False, False, False, False, False] A1:B5 0\n[]"));
        TABULON_VERIFY_LINT(run.targets.first());
    }

    // Each input keeps its format: an xlsx as xlsx, an xls as xls with its formula's value.
    void comFormats_data() { addOffices(); }
    void comFormats()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, "ws['A1'] = 1\nws['A3'] = 2"));
        const QString x = m_in + "/x.xls";
        TABULON_PYTHON(xls, QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet("S")
ws.write(0, 0, 2); ws.write(0, 1, 3); ws.write(2, 0, xlwt.Formula("A1*B1")); wb.save(sys.argv[1])
)"),
                       {x});
        const QList<QByteArray> before = {hashOf(a), hashOf(x)};
        QGuiApplication::clipboard()->setText(QStringLiteral("用户的剪贴板"));
        auto page = openPage();
        Prompt::Script script;
        run(page.get(), {a, x}, QStringLiteral("调用模式"), script);
        QCOMPARE(PageTest::promptTexts(script).last(),
                 QStringLiteral("提示|任务完成，导出位置：") + QDir::toNativeSeparators(m_out));
        QCOMPARE(describe(m_out + "/a.xlsx"), QStringLiteral("active=Sheet1\nsheet Sheet1 visible\nA1=1\nA2=2"));
        QCOMPARE(describe(m_out + "/x.xls"), QStringLiteral("sheet S\nA1=2.0\nB1=3.0\nA2=6.0"));
        TABULON_VERIFY_LINT(m_out + "/a.xlsx");
        QCOMPARE((QList<QByteArray>{hashOf(a), hashOf(x)}), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("用户的剪贴板"));
        QVERIFY(logOf(page.get()).contains(
            QStringLiteral("本功能调用模式后台作业期间会有复制粘贴操作，任务执行期间请不要复制粘贴，以免影响后台作业")));
    }

    // Failures staged through the engine's seam end the task with their messages; a pre-read that runs out of
    // memory only warns and the workbook is cleaned without the trailing cut.
    void comFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("error"); // %1 the file name, %2 the target
        for (const QString &office : {QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray o = office.toLatin1();
            QTest::addRow("%s open", o.constData()) << office << "Open" << "打开工作簿失败：\n%1";
            QTest::addRow("%s shapes", o.constData()) << office << "Shapes" << "获取工作表对象失败：%1 Sheet1";
            QTest::addRow("%s copy", o.constData()) << office << "Copy" << "复制工作表失败：\n%1\nSheet1";
            QTest::addRow("%s save", o.constData()) << office << "Save" << "保存失败：\n%2";
        }
    }

    void comFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(QString, error);
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, "ws['A1'] = 1\nws['B1'] = '=A1+1'"));
        Office::TestSeam::failNext(member);
        const ComRun run = runCom(office, {a}, m_out);
        const QString expected =
            QString(error).replace("%1", "a.xlsx").replace("%2", QDir::toNativeSeparators(run.targets.first()));
        QCOMPARE(run.errors.value(0).left(expected.size()), expected);
        QVERIFY(run.finished.isEmpty());
        QVERIFY(!run.logs.contains(QStringLiteral("任务完成，导出位置：") + m_out));
    }

    void comPreReadOutOfMemory()
    {
        const QString a = m_in + "/a.xlsx";
        QVERIFY(makeBook(a, "ws['A1'] = 1\nws['A2'] = 2\nws.cell(50, 4).fill = PatternFill('solid', fgColor='FF0000')"));
        WorkerLoseWeightCom::beforePreRead = [](const QString &) { throw std::bad_alloc(); };
        const ComRun run = runCom("Excel", {a}, m_out);
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.warnings, QStringList{QStringLiteral("检测到大文件处理，请关注任务管理器内存使用情况")});
        for (const QString &line : run.logs)
            QVERIFY2(!line.startsWith(QStringLiteral("检测到底部空行")) && !line.startsWith(QStringLiteral("检测到右侧空列")),
                     qPrintable(line));
        QCOMPARE(run.finished.size(), 1);
    }

    // A cancel during the second file, in either mode, takes back both outputs without the closing notice.
    void cancel_data() { addModes(); }

    void cancel()
    {
        QFETCH(QString, mode);
        const QString a = m_in + "/a.xlsx", b = m_in + "/b.xlsx";
        QVERIFY(makeBook(a, "ws['A1'] = 1"));
        QVERIFY(makeBook(b, "ws['A1'] = 2"));
        QStringList finished;
        if (mode == QLatin1String("normal")) {
            finished = runNormal({a, b}, m_out, QStringLiteral("打开：b.xlsx")).finished;
        } else {
            const ComRun run = runCom(mode, {a, b}, m_out, QStringLiteral("打开：b.xlsx"));
            QVERIFY(run.logs.contains(QStringLiteral("关闭：a.xlsx\n")));
            finished = run.finished;
        }
        QCOMPARE(finished, QStringList());
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestLoseWeight)
#include "tst_loseweight.moc"
