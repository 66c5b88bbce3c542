// The insert-head tool: its worker under both suites' call forms on a head of 2 x 4 cells at C3:F4 and a table at
// B5:H20, its dialog and its page as a user drives them offscreen; the files read back by openpyxl (values,
// heights, widths), checked by the lint, and the member calls by the engine's trace.
#include "tools/cells/InsertHead.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "tools/cells/InsertHeadDialog.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>
#include <xls.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace SheetFixtures;
using TablePageTest::onNextModal;

namespace {

// Crossed with the cases of the data-driven tests; insertHead() or the page test puts the name
// into WorkerCom::defaultOffice.
const QStringList Offices{"Excel", "WPS"};

// The head file: C3:F4, rows 3 and 4 high 30 and 24, columns C to F wide 12, 14, 16, 18; `sheets` sheets in all.
void writeHead(const QString &path, int sheets = 1)
{
    // C3 has its placeholder in ASCII braces inside a longer text, E3 has it alone in full-width
    // braces; both forms have to be replaced. The four widths and two heights all differ, so a
    // size that lands on the wrong line shows up. The loop starts at 1 because the head's own
    // sheet counts: 3 adds two more sheets.
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "头"
cells = {"C3": "{文件名}汇总表", "D3": "标题2", "E3": "｛文件名｝", "F3": "t4", "C4": "a", "D4": "b", "E4": "c", "F4": "d"}
for ref, value in cells.items():
    ws[ref] = value
ws.row_dimensions[3].height = 30; ws.row_dimensions[4].height = 24
for letter, width in zip("CDEF", (12, 14, 16, 18)):
    ws.column_dimensions[letter].width = width
for i in range(1, int(sys.argv[2])):
    wb.create_sheet("其他%d" % i)["A1"] = "x"
wb.save(sys.argv[1])
)"),
                   {path, QString::number(sheets)});
}

// A workbook whose sheets (names joined by "|") hold a table at B5:H20 ("r<row>c<col>"), or only A1 with "one".
void writeTarget(const QString &path, const QString &sheets = "Sheet1", bool onlyA1 = false)
{
    // The table has 16 rows and 7 columns, against a head of 2 x 4, so it is wider than one head
    // and takes eight heads down its height. The texts name the original cell, which lets a test
    // see how far it moved. The sheets are created in the order given, which fixes their numbers.
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); wb.remove(wb.active)
for name in sys.argv[2].split("|"):
    ws = wb.create_sheet(name)
    if sys.argv[3] == "1":
        ws["A1"] = "one"
        continue
    for r in range(5, 21):
        for c in range(2, 9):
            ws.cell(r, c, "r%dc%d" % (r, c))
wb.save(sys.argv[1])
)"),
                   {path, sheets, onlyA1 ? "1" : "0"});
}

// The cells asked for as "ref=value", then "h<row>=height" and "w<letter>=width" entries.
QString describe(const QString &path, const QStringList &probes, const QString &sheet = "Sheet1")
{
    // The first letter tells the kinds of probe apart, and case matters: "h5" asks for a row
    // height, while "H22" is a cell. A width is given only when it was set explicitly, otherwise
    // None. A cell in text format gets "@" after its value, so "B5=sheet汇总表@" checks value and
    // format together.
    return TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
out = []
for probe in sys.argv[3:]:
    if probe[0] == "h":
        out.append("%s=%s" % (probe, ws.row_dimensions[int(probe[1:])].height))
    elif probe[0] == "w":
        d = ws.column_dimensions.get(probe[1:])
        out.append("%s=%s" % (probe, d.width if d is not None and d.customWidth else None))
    else:
        c = ws[probe]
        out.append("%s=%s%s" % (probe, c.value, "@" if c.number_format == "@" else ""))
print(" ".join(out))
)"),
                                  QStringList{path, sheet} + probes)
        .output.trimmed();
}

// The signals of one run plus the output paths. insertHead() fills it by position, so the order of
// the members has to match its return statement.
struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList logs;
    QStringList finished;
    QList<int> progress;
    // In the same order as the inputs, one path for each.
    QStringList targets;
};

// Runs the worker in this thread and returns once it is done. A caller that has to act on the
// worker during the run passes its own; otherwise one is made for the call.
Outcome insertHead(const QString &office, const QString &head, const QStringList &inputs, const QString &folder,
                   DirectType direct, bool sysWidth, const SheetFilterInfo &filter = ofType(SheetFilterType::AllSheets),
                   WorkerInsertHead *given = nullptr)
{
    WorkerCom::defaultOffice = office;
    WorkerInsertHead own;
    WorkerInsertHead &worker = given ? *given : own;
    // Connected before the run, as a spy records only what is emitted after its creation.
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy progress(&worker, &Worker::workerComplete);
    QStringList targets;
    // The worker takes inputs and targets as two parallel lists, so the targets are built in the
    // order of the inputs.
    for (const QString &input : inputs)
        targets.append(exportPathFor(folder, input, true));
    worker.slotToInsertHead(head, inputs, targets, folder, false, filter, direct, sysWidth);
    return {textsOf(errors), textsOf(warnings), textsOf(logs), textsOf(finished), numbersOf(progress), targets};
}

const AppInfo &headRecord()
{
    // Looked up by id, so the position of the tool in appInfoList does not matter.
    for (const AppInfo &info : appInfoList) {
        if (info.id == 39)
            return info;
    }
    return appInfoList.first();
}

} // namespace

class TestInsertHead : public QObject
{
    Q_OBJECT

private:
    TaskFolders m_folders;

private slots:
    // Called before each data row, so no row finds the files of the one before it.
    void init() { m_folders.next(); }

    void cleanup()
    {
        // Kept out of the tests because a failing check leaves a test function early; QTest runs
        // cleanup() after it all the same.
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    void insertsOnEachSide_data()
    {
        QTest::addColumn<QString>("office");
        // The number behind a DirectType: 1 top, 2 bottom, 3 left, 4 right.
        QTest::addColumn<int>("direct");
        // Governs the sizes along the side the head is put on: column widths for top and bottom,
        // row heights for left and right. The other dimension is taken over regardless of it.
        QTest::addColumn<bool>("sysWidth");
        QTest::addColumn<bool>("onlyA1");
        QTest::addColumn<QString>("insert"); // the lines made room for and the shift, or empty
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QString>("expected");

        // Probed for the two rows and four columns of a head whose corner is at B5.
        const QStringList sizes{"h5", "h6", "wB", "wC", "wD", "wE"};
        for (const QString &office : Offices) {
            const auto row = [&office](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(office), name);
            };
            // The head fills B5:E6 and the table moves down by its two rows: r5c2 to B7, r20c8 to
            // H22. F5 stays blank although the table is wider than the head. Only the cells whose
            // placeholder was replaced carry the text format, so C5 has no "@".
            row("top, widths too") << office << 1 << true << false << "5:6|-4121"
                                   << QStringList{"B5", "C5", "D5", "E6", "F5", "B7", "H22"} + sizes
                                   << "B5=sheet汇总表@ C5=标题2 D5=sheet@ E6=d F5=None B7=r5c2 H22=r20c8 "
                                      "h5=30.0 h6=24.0 wB=12.0 wC=14.0 wD=16.0 wE=18.0";
            // With the option off the rows still get the head's heights, and no column gets a
            // width.
            row("top, widths kept") << office << 1 << false << false << "5:6|-4121"
                                    << QStringList{"B5", "B7"} + sizes
                                    << "B5=sheet汇总表@ B7=r5c2 h5=30.0 h6=24.0 wB=None wC=None wD=None wE=None";
            // Here the four columns B:E are inserted, so r5c2 moves to F5 and r20c8 to L20. With
            // the option off the rows keep their heights, but the new columns take the head's
            // widths.
            row("left, heights kept") << office << 3 << false << false << "B:E|-4161"
                                      << QStringList{"B5", "E6", "F5", "F6", "L20"} + sizes
                                      << "B5=sheet汇总表@ E6=d F5=r5c2 F6=r6c2 L20=r20c8 h5=None h6=None wB=12.0 "
                                         "wC=14.0 wD=16.0 wE=18.0";
            // Below row 20 there is nothing to push away, so no insertion is expected. The head
            // stands once in B21:E22: F21 is blank although the table reaches column H, and B23
            // shows that there is no copy underneath.
            row("bottom: once, the table's width") << office << 2 << true << false << ""
                                                   << QStringList{"B21", "E22", "F21", "B23", "h21", "h22"}
                                                   << "B21=sheet汇总表@ E22=d F21=None B23=None h21=30.0 h22=24.0";
            // The head starts in column I, just after H, and is repeated every two rows from 5 to
            // 20, which makes eight copies, the last in rows 19 and 20. Placeholders are replaced
            // in the first copy only, so I7 still shows the braces.
            row("right: repeated down the table's height") << office << 4 << false << false << ""
                                                           << QStringList{"I5", "L6", "I7", "L20", "M5", "I21", "wI"}
                                                           << "I5=sheet汇总表@ L6=d I7={文件名}汇总表 L20=d M5=None "
                                                              "I21=None wI=12.0";
            // With A1 alone in use the table is a single cell. The head, wider than it, still goes
            // in whole at A1:D2, and the old value moves to A3.
            row("top of a one-cell sheet") << office << 1 << true << true << "1:2|-4121"
                                           << QStringList{"A1", "D2", "A3"} << "A1=sheet汇总表@ D2=d A3=one";
            // The head goes below row 1 and keeps all its four columns, though the sheet uses one.
            row("bottom of a one-cell sheet") << office << 2 << true << true << ""
                                              << QStringList{"A1", "A2", "D3"} << "A1=one A2=sheet汇总表@ D3=d";
        }
    }

    void insertsOnEachSide()
    {
        QFETCH(QString, office);
        QFETCH(int, direct);
        QFETCH(bool, sysWidth);
        QFETCH(bool, onlyA1);
        QFETCH(QString, insert);
        QFETCH(QStringList, probes);
        QFETCH(QString, expected);

        const QString head = m_folders.in + "/head.xlsx";
        // The file's base name is what the placeholder turns into, hence "sheet汇总表" in the
        // expected texts.
        const QString input = m_folders.in + "/sheet.xlsx";
        writeHead(head);
        writeTarget(input, "Sheet1", onlyA1);
        // Started after the files are written and taken right after the run, so it covers this one
        // run.
        Office::TestSeam::startTrace();
        const Outcome outcome = insertHead(office, head, {input}, m_folders.out, DirectType(direct), sysWidth);
        const QStringList trace = Office::TestSeam::takeTrace();
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished, QStringList{"任务完成，导出位置：" + m_folders.out});
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        // One text holds all the probes in the order asked, so a failure shows the neighbouring
        // cells and sizes too.
        QCOMPARE(describe(target, probes), expected);
        const QStringList inserts = trace.filter(".Insert(");
        // Room is made by a single Insert over all the lines needed, not by one call per row or
        // column; bottom and right need none.
        QCOMPARE(inserts.size(), insert.isEmpty() ? 0 : 1);
        if (!insert.isEmpty()) {
            // "5:6|-4121" is split at the bar: the first part has to appear as a requested range,
            // the second as the first argument of Insert.
            QVERIFY(trace.contains("Worksheet.Range(" + insert.section('|', 0, 0) + ")"));
            QCOMPARE(inserts.first(), "Range.Insert(" + insert.section('|', 1) + ")");
        }
    }

    // A title merged over the head's width arrives merged, with its font and fill, on every copy of the head: once
    // above the table (with its row's height), repeated down its height to its right (the table's rows keep
    // theirs); the head's number formats come along. From an xlsx head and from an xls head alike.
    void headMergesTravel_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("headFile");
        QTest::addColumn<int>("direct");
        QTest::addColumn<QString>("expected");
        for (const QString &office : Offices) {
            for (const QString &headFile : {QStringLiteral("merged.xlsx"), QStringLiteral("merged.xls")}) {
                // The head is five columns wide, so its merged title A1:E1 arrives as B5:F5, with
                // the row height of 32. The expected text follows the print order of the reading
                // script below.
                QTest::addRow("%s: %s, top", qPrintable(office), qPrintable(headFile))
                    << office << headFile << 1 << "['B5:F5'] 月报 True solid 32.0 标题 0.0%";
                QTest::addRow("%s: %s, right", qPrintable(office), qPrintable(headFile))
                    << office << headFile << 4
                    << "['I11:M11', 'I13:M13', 'I15:M15', 'I17:M17', 'I19:M19', 'I5:M5', 'I7:M7', 'I9:M9'] 月报 True "
                       "solid None 标题 0.0%";
            }
        }
    }

    void headMergesTravel()
    {
        QFETCH(QString, office);
        QFETCH(QString, headFile);
        QFETCH(int, direct);
        QFETCH(QString, expected);
        const QString head = m_folders.in + "/" + headFile;
        // Both branches have to build the same head. xls stores heights in twentieths of a point,
        // so 640 is the 32 of the xlsx branch, and xlwt writes it as a custom height only with
        // height_mismatch set. Columns count from 0 in xlwt and from 1 in openpyxl, so c == 1 and
        // B2 are the same cell.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl, xlwt
from openpyxl.styles import Font, PatternFill
texts = ["标题", 0.25, "c", "d", "e"]
if sys.argv[1].endswith(".xls"):
    wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("Sheet1")
    ws.write_merge(0, 0, 0, 4, "月报", xlwt.easyxf("font: bold on; pattern: pattern solid, fore_colour yellow"))
    ws.row(0).height_mismatch = True; ws.row(0).height = 640
    for c, text in enumerate(texts):
        ws.write(1, c, text, xlwt.easyxf(num_format_str="0.0%") if c == 1 else xlwt.Style.default_style)
else:
    wb = openpyxl.Workbook(); ws = wb.active
    ws["A1"] = "月报"; ws["A1"].font = Font(bold=True); ws["A1"].fill = PatternFill("solid", fgColor="FFFF00")
    ws.merge_cells("A1:E1"); ws.row_dimensions[1].height = 32
    for c, text in enumerate(texts, 1):
        ws.cell(2, c, text)
    ws["B2"].number_format = "0.0%"
wb.save(sys.argv[1])
)"),
                       {head});
        const QString input = m_folders.in + "/sheet.xlsx";
        writeTarget(input);
        const Outcome outcome = insertHead(office, head, {input}, m_folders.out, DirectType(direct), false);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        const QString target = outcome.targets.first();
        TABULON_VERIFY_LINT(target);
        // The first cell of the first copy: the table's own corner when the head goes on top, or
        // the column after H when it goes to the right.
        const QString corner = direct == 1 ? "B5" : "I5";
        // Reads the title's cell, then the cell below it and the one diagonal to it, which are A2
        // and B2 of the head, the latter with the number format.
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Sheet1"]
c = ws[sys.argv[2]]
below = ws.cell(c.row + 1, c.column)
print(sorted(str(r) for r in ws.merged_cells.ranges), c.value, c.font.b, c.fill.fill_type,
      ws.row_dimensions[c.row].height, below.value, ws.cell(c.row + 1, c.column + 1).number_format)
)"),
                       {target, corner});
        QCOMPARE(read.output.trimmed(), expected);
    }

    // A head with a logo and a note put on top of a user's xls report written back as xls: the logo and the note
    // join the sheet's drawing, whose logo, note and charts move down with the table; a report without drawings
    // gets one. xlrd reads the old and new notes, the picture store holds both logos, our reader finds them.
    void headObjectsIntoXls_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("notes"); // of the first sheet, as xls_objects.py prints them
        QTest::addColumn<int>("charts");
        // Both reports get the same head. The first already has a note of its own, which has to
        // survive beside the new one; the second starts with no note and no chart. The head's note
        // is in B2, which is 1 1 when counted from zero.
        for (const QString &office : Offices) {
            QTest::addRow("%s: drawn", qPrintable(office))
                << office << "lo-objects.xls"
                << QStringList{"note 0 1 1 0 审核人|'请填写部门'", "note 0 7 1 0  |'请复核'"} << 2;
            QTest::addRow("%s: without drawings", qPrintable(office))
                << office << "lo-values.xls" << QStringList{"note 0 1 1 0 审核人|'请填写部门'"} << 0;
        }
    }

    void headObjectsIntoXls()
    {
        QFETCH(QString, office);
        QFETCH(QString, report);
        QFETCH(QStringList, notes);
        QFETCH(int, charts);
        const QString head = m_folders.in + "/head.xlsx";
        // The logo is made in memory and its bytes are printed as hex, so the test can later
        // compare the stored picture byte for byte. It is anchored at E1, and the head is two rows
        // high, which gives the offsets checked at the end.
        TABULON_PYTHON(made, QStringLiteral(R"(
import io, sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as Pil
wb = openpyxl.Workbook(); ws = wb.active
for c, text in enumerate(["月报", "部门", "c", "d", "e", "f"], 1):
    ws.cell(1, c, text); ws.cell(2, c, "x%d" % c)
ws["B2"].comment = Comment("请填写部门", "审核人")
png = io.BytesIO(); Pil.new("RGB", (12, 6), (0, 120, 60)).save(png, "PNG")
logo = Image(io.BytesIO(png.getvalue())); ws.add_image(logo, "E1")
wb.save(sys.argv[1])
print(png.getvalue().hex())
)"),
                       {head});
        const QByteArray logo = QByteArray::fromHex(made.output.trimmed().toLatin1());
        const QString input = m_folders.in + "/" + report;
        // The report is copied into the test's own folder, which keeps the shared test data apart
        // from the run.
        QVERIFY(QFile::copy(TestSupport::testDataDir() + "/xls/" + report, input));
        std::unique_ptr<Xls::Workbook> was = Xls::Workbook::open(QFile::encodeName(input).toStdString());
        QVERIFY(was);
        std::unique_ptr<Xls::Worksheet> before = was->worksheet(0);
        // The sheet is parsed before its objects are asked for; the same order is kept for the
        // output below.
        QCOMPARE(before->parse(), Xls::ParseResult::Ok);
        // The drawing objects before the run, kept as the measure for what has to be found
        // unchanged or moved afterwards.
        const Xls::SheetObjects then = before->objects();

        const Outcome outcome =
            insertHead(office, head, {input}, m_folders.out, DirectType::Top, false, byNumbers({1}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished, QStringList{"任务完成，导出位置：" + m_folders.out});
        // Other warnings are allowed, but none whose text contains "xls", which includes any that
        // names the report file.
        QVERIFY2(outcome.warnings.filter("xls").isEmpty(), qPrintable(outcome.warnings.join('\n')));
        const QString target = outcome.targets.first();
        QVERIFY(target.endsWith(".xls"));

        QCOMPARE(TestSupport::runDataScript("xls/xls_drawing_ids.py", {target}).output.trimmed(), QStringLiteral("ok"));
        const TestSupport::ProcessResult read = TestSupport::runDataScript("xls/xls_objects.py", {target});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        const QStringList lines = read.output.trimmed().split('\n');
        QCOMPARE(lines.filter(QRegularExpression("^note 0 ")), notes);
        // One stored image more than the report had pictures: the old ones are still there and the
        // logo was added once.
        QCOMPARE(lines.filter(QRegularExpression("^blip ")).size(), int(then.pictures.size()) + 1);

        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(target).toStdString());
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        const Xls::SheetObjects now = sheet->objects();
        QCOMPARE(int(now.charts.size()), charts);
        QCOMPARE(now.pictures.size(), then.pictures.size() + 1);
        // The old pictures keep their order and come first, so index p is the same picture on both
        // sides. Its bytes are unchanged, and its top row has moved down by the two rows of the
        // head.
        for (size_t p = 0; p < then.pictures.size(); ++p) {
            QVERIFY(now.pictures[p].bytes == then.pictures[p].bytes);
            QCOMPARE(int(now.pictures[p].from.row), then.pictures[p].from.row + 2);
        }
        // The logo is the last picture, and its bytes have to be the very PNG put into the head,
        // not a re-encoded one.
        QVERIFY(QByteArray(reinterpret_cast<const char *>(now.pictures.back().bytes.data()),
                           int(now.pictures.back().bytes.size()))
                == logo);
        // E1 counted from zero is row 0, column 4, so the logo sits where it sat in the head.
        QCOMPARE(int(now.pictures.back().from.row), 0);
        QCOMPARE(int(now.pictures.back().from.column), 4);
    }

    // The head read once from the first of three sheets, the placeholder logged, the head file closed at the end;
    // a sheet number beyond the workbook warned about and the workbook still saved.
    void readsTheHeadAndWarnsOnNumbers_data()
    {
        QTest::addColumn<QString>("office");
        for (const QString &office : Offices)
            QTest::newRow(qPrintable(office)) << office;
    }

    void readsTheHeadAndWarnsOnNumbers()
    {
        QFETCH(QString, office);
        const QString head = m_folders.in + "/head.xlsx";
        // The dot inside the name matters: the placeholder has to become 一月.报表, with only the
        // suffix cut off.
        const QString input = m_folders.in + "/一月.报表.xlsx";
        writeHead(head, 3);
        writeTarget(input, "S1|S2|S3");
        // Of the numbers 2 and 9 only the first exists among the three sheets. The 9 gives a
        // warning and does not keep sheet 2 from being done.
        const Outcome outcome =
            insertHead(office, head, {input}, m_folders.out, DirectType::Bottom, true, byNumbers({2, 9}));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.warnings, QStringList{"输入的工作表编号：9，大于当前文件的工作表个数：3"});
        QVERIFY(outcome.logs.contains("\n表头文件内有多个工作表，程序从第1个工作表读取表头\n"));
        QVERIFY(outcome.logs.contains("读取表头成功：方向：底部， 行数：2"));
        QVERIFY(outcome.logs.contains("替换一月.报表汇总表"));
        QVERIFY(outcome.logs.contains("替换一月.报表"));
        // Takes the second and third entries from the end, leaving the last one out: the workbook
        // is closed first, the head file after it.
        QCOMPARE(outcome.logs.mid(outcome.logs.size() - 3, 2),
                 (QStringList{"关闭：一月.报表.xlsx\n", "关闭表头文件"}));
        QCOMPARE(outcome.progress, QList<int>{100});
        const QString target = outcome.targets.first();
        // C3 and E3 of the head land in B21 and D21, so both brace forms are covered. Each is in
        // text format after the replacement.
        QCOMPARE(describe(target, {"B21", "D21"}, "S2"), QStringLiteral("B21=一月.报表汇总表@ D21=一月.报表@"));
        // Sheet S1 was not among the numbers, so the row below its table has to stay empty.
        QCOMPARE(describe(target, {"B21"}, "S1"), QStringLiteral("B21=None"));
    }

    // Failures of the members, through the seam: each ends the task with its message, or (the used range) skips
    // the sheet with the warning.
    void reportsFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("direct");
        QTest::addColumn<QString>("member");
        // How many calls of the member succeed before the one that fails; 0 makes the very first
        // call fail.
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("warning");
        for (const QString &office : Offices) {
            const auto row = [&office](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(office), name);
            };
            row("insert rows") << office << 1 << "Insert" << 0 << "向下移动失败" << "";
            row("insert columns") << office << 3 << "Insert" << 0 << "向右移动失败" << "";
            // The message names the whole target block B21:H22, two rows high and as wide as the
            // table, not just the four columns of the head.
            row("copy") << office << 2 << "Copy" << 0 << "【a.xlsx】【Sheet1】复制表头B21:H22失败" << "";
            // The head's used range is the first one asked for.
            row("used range of the sheet") << office << 2 << "UsedRange" << 1 << ""
                                           << "【a.xlsx】【Sheet1】获取使用范围失败，跳过该工作表";
        }
    }

    void reportsFailures()
    {
        QFETCH(QString, office);
        QFETCH(int, direct);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, error);
        QFETCH(QString, warning);
        const QString head = m_folders.in + "/head.xlsx";
        const QString input = m_folders.in + "/a.xlsx";
        writeHead(head);
        writeTarget(input);
        // Armed after the files are written and just before the run. The count starts here, which
        // is why a skip of 1 passes over the head's used range and hits that of the sheet.
        Office::TestSeam::failNext(member, skip);
        const Outcome outcome = insertHead(office, head, {input}, m_folders.out, DirectType(direct), true);
        QCOMPARE(outcome.errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(outcome.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
        // Each row expects either an error or a warning. With a warning the task still finishes
        // once and the skipped sheet has no head in B21; with an error there must be no finish
        // signal.
        if (error.isEmpty()) {
            QCOMPARE(outcome.finished.size(), 1);
            QCOMPARE(describe(outcome.targets.first(), {"B21"}), QStringLiteral("B21=None"));
        } else {
            QVERIFY(outcome.finished.isEmpty());
        }
    }

    // A cancel during the third of five workbooks: the third is finished, the rest skipped, the head file closed,
    // every copy removed, no finish.
    void cancelRemovesTheCopies()
    {
        const QString head = m_folders.in + "/head.xlsx";
        writeHead(head);
        QStringList inputs;
        for (int i = 1; i <= 5; ++i) {
            inputs << m_folders.in + QStringLiteral("/b%1.xlsx").arg(i);
            writeTarget(inputs.last());
        }
        WorkerInsertHead worker;
        // The slot runs inside the worker's own log call, as both live in this thread, so the stop
        // request arrives at a fixed point, just as b3.xlsx is opened, and not after some delay.
        // This is why the test makes the worker itself and hands it to insertHead().
        QObject::connect(&worker, &Worker::workerShowLog, &worker, [&worker](const QString &text) {
            if (text == QStringLiteral("打开：b3.xlsx"))
                worker.stop();
        });
        const Outcome outcome =
            insertHead("Excel", head, inputs, m_folders.out, DirectType::Bottom, true, ofType(SheetFilterType::AllSheets),
                       &worker);
        QVERIFY(outcome.errors.isEmpty());
        QVERIFY(outcome.finished.isEmpty());
        // The order tells how a stop works: it does not break off the open workbook, which is
        // still closed, but no further one is opened.
        QVERIFY(outcome.logs.contains("关闭：b3.xlsx\n"));
        QVERIFY(!outcome.logs.contains("打开：b4.xlsx"));
        QVERIFY(outcome.logs.contains("关闭表头文件"));
        // Also covers b1.xlsx and b2.xlsx, which were complete when the stop came: a cancelled
        // task leaves no files in the output folder.
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
    }

    // The dialog opens on the page's choices, relabels its box with the direction and sends what was chosen.
    void dialogFollowsTheDirection()
    {
        InsertHeadDialog dialog(ofType(SheetFilterType::ActiveSheet), DirectType::Top, true);
        auto *combo = dialog.findChild<QComboBox *>("comboBox");
        auto *box = dialog.findChild<QCheckBox *>("checkBoxWidth");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选项设置"));
        QStringList texts;
        // Text and stored value are checked as a pair, since the combo's index counts from 0 and
        // DirectType from 1: index 3 is 右侧4.
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i) + QString::number(int(combo->itemData(i).value<DirectType>()));
        QCOMPARE(texts, (QStringList{"顶部1", "底部2", "左侧3", "右侧4"}));
        QVERIFY(!combo->isEditable());
        QVERIFY(combo->minimumWidth() >= 80);
        QCOMPARE(combo->currentText(), QStringLiteral("顶部"));
        QVERIFY(box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("同步表头列宽"));
        // Pairs of combo index and expected label. The order alternates between rows and columns,
        // so each step has to change the label, starting from the widths shown for the top. The
        // tick must survive all the changes.
        const QList<QPair<int, QString>> steps{{3, "同步表头行高"}, {1, "同步表头列宽"}, {2, "同步表头行高"}, {0, "同步表头列宽"}};
        for (const auto &step : steps) {
            combo->setCurrentIndex(step.first);
            QCOMPARE(box->text(), step.second);
            QVERIFY(box->isChecked());
        }
        // Opened directly on the left side, so the label has to be right from construction,
        // without any change of the combo.
        InsertHeadDialog left(ofType(SheetFilterType::AllSheets), DirectType::Left, false);
        QCOMPARE(left.findChild<QCheckBox *>("checkBoxWidth")->text(), QStringLiteral("同步表头行高"));
        QVERIFY(!left.findChild<QCheckBox *>("checkBoxWidth")->isChecked());
    }

    // The page as a user drives it: the head picked, the batch dropped, the dialog answered (left, box cleared),
    // the folder chosen; the choices come back next time.
    void pageRunsTheTask_data()
    {
        QTest::addColumn<QString>("office");
        for (const QString &office : Offices)
            QTest::newRow(qPrintable(office)) << office;
    }

    void pageRunsTheTask()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString head = m_folders.in + "/head.xlsx";
        const QString input = m_folders.in + "/a.xlsx";
        writeHead(head);
        writeTarget(input);

        std::unique_ptr<InsertHead> page(qobject_cast<InsertHead *>(createToolPage(headRecord())));
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        // The unique_ptr owns the page. With the attribute left on, closing the page would delete
        // it as well, and it would be destroyed twice.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->labelStepOne->text(), QStringLiteral("第一步：选择一个只有表头的表格"));
        QCOMPARE(page->labelTemplate->text(), QStringLiteral("表头文件："));
        QCOMPARE(page->labelStepTwo->text(), QStringLiteral("第二步：拖入需要批量插入表头的文件"));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        QCOMPARE(page->aboutList.first().lines.size(), 4);
        page->show();
        // The drop further down uses the position of a child widget, so the page has to be shown
        // and laid out before it.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        Prompt::Script script;
        // The answer is queued first because the click opens the file choice at once.
        script.answerPath(head);
        page->pushButtonTemplate->click();
        // Dropped at the centre of the drop label, mapped to the page's coordinates because the
        // page is the receiver of the event.
        PageTest::drop(page.get(), {input}, page->dropLabel->mapTo(page.get(), page->dropLabel->rect().center()));
        QCOMPARE(page->filePathList.size(), 1);
        QString opening;
        onNextModal([&](QWidget *modal) {
            auto *combo = modal->findChild<QComboBox *>("comboBox");
            auto *box = modal->findChild<QCheckBox *>("checkBoxWidth");
            QString checked;
            // The sheet filter is a widget inside the dialog with its own radio buttons; the text
            // of the checked one stands for the opening choice.
            for (QRadioButton *button : modal->findChild<SheetFilterWidget *>()->findChildren<QRadioButton *>()) {
                if (button->isChecked())
                    checked = button->text();
            }
            opening = checked + '|' + combo->currentText() + '|' + box->text() + '|' + (box->isChecked() ? "1" : "0");
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(ofType(SheetFilterType::FirstSheet));
            // Index 3 is the right side. It is set before the box is cleared, and the folder's
            // answer is queued before Accept, as the folder is asked for after it.
            combo->setCurrentIndex(3);
            box->setChecked(false);
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonStart->click();
        // Keeps the event loop going until the button reads 开始, for up to 60 seconds, so the
        // output is read only after the task.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonStart->text(), QStringLiteral("开始"), 60000);
        QCOMPARE(opening, QStringLiteral("活动工作表|顶部|同步表头列宽|1"));
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        const QString target = m_folders.out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        // Right of the table the head starts in column I. The first copy has the file's base name,
        // a, the copy in row 7 keeps its placeholder, and the width comes along although the box
        // was cleared, since that box is about heights here.
        QCOMPARE(describe(target, {"I5", "I7", "wI"}), QStringLiteral("I5=a汇总表@ I7={文件名}汇总表 wI=12.0"));

        QString again;
        onNextModal([&](QWidget *modal) {
            auto *box = modal->findChild<QCheckBox *>("checkBoxWidth");
            again = modal->findChild<QComboBox *>("comboBox")->currentText() + '|' + box->text() + '|'
                + (box->isChecked() ? "1" : "0");
            // Closed without accepting, so the second click starts no task and only shows which
            // choices the page remembered.
            modal->close();
        });
        page->pushButtonStart->click();
        QCOMPARE(again, QStringLiteral("右侧|同步表头行高|0"));
    }
};

QTEST_MAIN(TestInsertHead)
#include "tst_inserthead.moc"
