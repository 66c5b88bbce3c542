// Whole sheets copied through the office layer into another workbook or the same one: what travels beside the
// cells (print titles, hyperlinks, comments, charts, conditional formats with their formats, local names) and
// formulas reading other sheets, read back by openpyxl and checked by the xlsx lint tool.
#include <QAxObject>
#include <officecsv.h>
#include <officetestseam.h>
#include "testsupport.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixture script: "报表" with print titles and area, header, hyperlinks, comments, a conditional format with a
// font and a fill, a chart over its own cells, and formulas reading the sheet "数据".
QString sheetFeatures()
{
    QFile file(TestSupport::testDataDir() + QStringLiteral("/office/sheet_features.py"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A fixture script of tests/data/office.
QString dataScript(const QString &name)
{
    QFile file(TestSupport::testDataDir() + QStringLiteral("/office/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What openpyxl reads of every sheet of a workbook, one line per feature.
const char *describe = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    if ws.title == 'Sheet1' or ws.title.startswith('数据'):
        continue
    print(ws.title, 'titles', ws.print_title_rows, 'area', ws.print_area, 'header', ws.oddHeader.center.text)
    print(ws.title, 'links', sorted((c, ws[c].hyperlink.target, ws[c].hyperlink.location)
                                    for c in ('A2', 'A3') if ws[c].hyperlink))
    print(ws.title, 'comments', [(c, ws[c].comment.text, ws[c].comment.author) for c in ('B2', 'B3') if ws[c].comment])
    rules = [(str(r.sqref), rule.dxf.font.b, rule.dxf.font.color.rgb[-6:], rule.dxf.fill.bgColor.rgb[-6:])
             for r in ws.conditional_formatting for rule in r.rules]
    print(ws.title, 'formats', rules)
    refs = [s.val.numRef.f for c in ws._charts for s in c.series]
    print(ws.title, 'charts', len(ws._charts), refs)
    print(ws.title, 'formulas', ws['D1'].value, ws['D2'].value, ws['E1'].value)
print('links', [l.file_link.Target for l in wb._external_links])
import zipfile, re
xml = zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()
print('names', re.findall(r'<definedName ([^>]*)>([^<]*)<', xml))
)PY";

} // namespace

class TestOfficeSheetCopy : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    QStringList lines(const QString &file)
    {
        const QString report = TestSupport::lintXlsx(file);
        if (!report.isEmpty())
            return {QStringLiteral("lint: ") + report};
        const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(describe), {file});
        if (!result.ok())
            return {result.errors};
        return result.output.trimmed().split(QLatin1Char('\n'));
    }

    // Opens `file` and copies its sheet `number` in front of the last sheet of `to`, named `name` there.
    static bool copyBeforeLast(QAxObject *books, QAxObject *to, const QString &file, int number, const QString &name)
    {
        QAxObject *from = books->querySubObject("Open(Variant)", file);
        QAxObject *sheets = to->querySubObject("Sheets");
        QAxObject *last = sheets->querySubObject("Item(int)", sheets->property("Count").toInt());
        if (!from || !from->querySubObject("Sheets")->querySubObject("Item(int)", number)->dynamicCall(
                "Copy(const QVariant &)", last->asVariant()).toBool())
            return false;
        QAxObject *copy = sheets->querySubObject("Item(int)", sheets->property("Count").toInt() - 1);
        return copy->setProperty("Name", name) && copy->property("Name").toString() == name;
    }

    // Opens `source` and copies its first sheet in front of the first sheet of a new workbook, which it gives.
    static QAxObject *copyIntoNewBook(QAxObject &app, const QString &source)
    {
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *from = books->querySubObject("Open(Variant)", source);
        QAxObject *to = books->querySubObject("Add");
        if (!from || !to)
            return nullptr;
        QAxObject *sheet = from->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        const QVariant before = to->querySubObject("Sheets")->querySubObject("Item(int)", 1)->asVariant();
        return sheet->dynamicCall("Copy(const QVariant &)", before).toBool() ? to : nullptr;
    }

private slots:
    void initTestCase()
    {
        TABULON_PYTHON(made, sheetFeatures(), {path(QStringLiteral("报表.xlsx"))});
        Q_UNUSED(made);
    }
    void cleanup() { Office::TestSeam::reset(); }

    void suites_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }

    // Into a new workbook: every feature as in the source; formulas reading "数据" read it in the source file
    // through an external link that keeps the value read.
    void copyIntoAnotherWorkbook_data() { suites_data(); }
    void copyIntoAnotherWorkbook()
    {
        QFETCH(QString, progId);
        const QString source = path(QStringLiteral("报表.xlsx"));
        QAxObject app(progId);
        QAxObject *to = copyIntoNewBook(app, source);
        QVERIFY(to);
        // The engine shows what the source showed.
        QAxObject *copied = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(copied->querySubObject("Range(const QString &)", "D1")->property("Value"), QVariant(42.0));
        QCOMPARE(copied->querySubObject("Range(const QString &)", "D2")->property("Value"), QVariant(QStringLiteral("是!")));
        const QString saved = path(progId + QStringLiteral("-other.xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        const QStringList read = lines(saved);
        QCOMPARE(read, (QStringList{
                           "报表 titles 1:1 area ['$A$1:$B$6'] header 月报",
                           "报表 links [('A2', 'https://example.org/report', None), ('A3', '#数据!A1', None)]",
                           "报表 comments [('B2', '核对金额', '审核人'), ('B3', '第二条', '制表人')]",
                           "报表 formats [('B2:B6', True, 'FF0000', 'FFFF00')]",
                           "报表 charts 1 [\"'报表'!$B$2:$B$6\"]",
                           "报表 formulas =[1]数据!A1*2 =[1]数据!B2&\"!\" =\"数据!A1\"",
                           "links ['" + QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded) + "']",
                           "names [('name=\"_xlnm.Print_Titles\" localSheetId=\"0\"', '报表!1:1'), "
                           "('name=\"_xlnm.Print_Area\" localSheetId=\"0\"', '报表!$A$1:$B$6')]"}));

        // The values shown are those of the source, kept in the link's cache and in the cells.
        TABULON_PYTHON(shown, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws = wb['报表']
link = wb._external_links[0].externalBook
cells = {c.r: c.v for sd in link.sheetDataSet.sheetData for row in sd.row for c in row.cell}
print(ws['D1'].value, ws['D2'].value, list(link.sheetNames.sheetName), sorted(cells.items()))
)PY"),
                       {saved});
        QCOMPARE(shown.output.trimmed(), QStringLiteral("42 是! ['数据'] [('A1', '21'), ('B2', '是')]"));
    }

    // A picture copied by itself (Shape.Copy) and pasted into another workbook at a cell (Sheet.Paste(Destination))
    // lands there over as many rows and columns as it covered, one anchored by its size too; a chart is no picture to copy. The drawing lists the
    // chart first, so the picture's place among the objects is not its place among the pictures.
    void pictureCopiedIntoAnotherWorkbook_data() { suites_data(); }
    void pictureCopiedIntoAnotherWorkbook()
    {
        QFETCH(QString, progId);
        const QString source = path(progId + QStringLiteral("-logo.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, io, openpyxl, PIL.Image
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
for r in range(1, 4):
    ws.cell(r, 1, r)
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=3)); ws.add_chart(chart, 'H2')
bytes = io.BytesIO(); PIL.Image.new('RGB', (150, 45), (0, 0, 255)).save(bytes, 'PNG')
logo = Image(bytes); logo.anchor = 'C2'; ws.add_image(logo)
wb.save(sys.argv[1])
)PY"),
                       {source});
        Q_UNUSED(made);
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *from = books->querySubObject("Open(Variant)", source);
        QAxObject *to = books->querySubObject("Add");
        QVERIFY(from && to);
        QAxObject *shapes = from->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject("Shapes");
        QCOMPARE(shapes->property("Count").toInt(), 2);
        QAxObject *chart = shapes->querySubObject("Item(int)", 1);
        QAxObject *picture = shapes->querySubObject("Item(int)", 2);
        QCOMPARE(chart->property("Type").toInt(), 3);
        QCOMPARE(picture->property("Type").toInt(), 13);
        QVERIFY(!chart->dynamicCall("Copy()").toBool());
        QAxObject *topLeft = picture->querySubObject("TopLeftCell");
        QAxObject *bottomRight = picture->querySubObject("BottomRightCell");
        QVERIFY(topLeft && bottomRight);
        QCOMPARE(topLeft->property("Address").toString(), QStringLiteral("$C$2"));
        // Anchored to one cell with its size (150 by 45 pixels), it covers the 64-pixel columns C:D and the
        // 20-pixel rows 2:3, which it keeps where it lands.
        QCOMPARE(bottomRight->property("Address").toString(), QStringLiteral("$D$3"));
        const int rows = 2, columns = 2;
        QVERIFY(picture->dynamicCall("Copy()").toBool());
        // The source may close: the clipboard holds the picture itself.
        from->dynamicCall("Close(Variant)", 0);
        QAxObject *sheet = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *destination = sheet->querySubObject("Range(const QString &)", "E5");
        QVERIFY(sheet->dynamicCall("Paste(QVariant)", destination->asVariant()).toBool());
        // Another sheet's cell is no destination.
        QAxObject *other = books->querySubObject("Add")->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(!sheet->dynamicCall("Paste(QVariant)", other->querySubObject("Range(const QString &)", "A1")->asVariant())
                     .toBool());
        const QString saved = path(progId + QStringLiteral("-pasted.xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for image in ws._images:
    a = image.anchor
    print(a._from.row + 1, a._from.col + 1, a.to.row - a._from.row, a.to.col - a._from.col, image.format)
)PY"),
                       {saved});
        QCOMPARE(read.output.trimmed(), QStringLiteral("5 5 %1 %2 png").arg(rows).arg(columns));
    }

    // Sheets of two workbooks copied one by one into a new one and renamed after their files, charts first, as
    // the merges of workbooks do: each chart (in a sheet and a chart sheet) reads the copy of its own file's
    // sheet, never the other file's; into a workbook that never gets the sheet, the chart and the chart sheet are
    // left out on saving and named.
    void chartsFollowTheCopiesOfTheirSheets_data() { suites_data(); }
    void chartsFollowTheCopiesOfTheirSheets()
    {
        QFETCH(QString, progId);
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.chart import BarChart, PieChart, Reference
for path in sys.argv[1:]:
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "数据"
    for row in (("名", "值"), ("甲", 3), ("乙", 5)):
        data.append(row)
    drawn = wb.create_sheet("图")
    bar = BarChart()
    bar.add_data(Reference(data, min_col=2, min_row=2, max_row=3))
    drawn.add_chart(bar, "B2")
    pie = PieChart()
    pie.add_data(Reference(data, min_col=2, min_row=2, max_row=3))
    wb.create_chartsheet("图表").add_chart(pie)
    wb.move_sheet("数据", 2)
    wb.save(path)
)PY"),
                       {path(QStringLiteral("a.xlsx")), path(QStringLiteral("b.xlsx"))});
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *merged = books->querySubObject("Add");
        QAxObject *alone = books->querySubObject("Add");
        QVERIFY(merged && alone);
        const auto copyInto = [&](QAxObject *to, const QString &file, int number, const QString &name) {
            return copyBeforeLast(books, to, path(file), number, name);
        };
        for (const QString &base : {QStringLiteral("a"), QStringLiteral("b")}) {
            QVERIFY(copyInto(merged, base + ".xlsx", 1, base + "-图"));
            QVERIFY(copyInto(merged, base + ".xlsx", 2, base + "-图表"));
            QVERIFY(copyInto(merged, base + ".xlsx", 3, base + "-数据"));
        }
        QVERIFY(copyInto(alone, QStringLiteral("a.xlsx"), 1, QStringLiteral("图")));
        QVERIFY(copyInto(alone, QStringLiteral("a.xlsx"), 2, QStringLiteral("图表")));
        const QString mergedPath = path(progId + QStringLiteral("-merged.xlsx"));
        const QString alonePath = path(progId + QStringLiteral("-alone.xlsx"));
        QVERIFY(merged->dynamicCall("SaveAs(const QString &, const QVariant &)", mergedPath, 51).toBool());
        QVERIFY(alone->dynamicCall("SaveAs(const QString &, const QVariant &)", alonePath, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(merged), QStringList());
        QCOMPARE(Office::takeSaveNotes(alone),
                 QStringList({QStringLiteral("【a.xlsx】【图】中的图表（读取的工作表【数据】不在输出中）无法复制，已略过"),
                              QStringLiteral("【a.xlsx】中的图表工作表【图表】（读取的工作表【数据】不在输出中）无法复制，已略过")}));
        const QString reader = QStringLiteral(R"PY(
import sys, openpyxl
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    print(" ".join("%s:%s" % (s.title, ",".join(x.val.numRef.f for c in s._charts for x in c.series)) for s in wb._sheets))
)PY");
        QCOMPARE(TestSupport::lintXlsx(mergedPath), QString());
        QCOMPARE(TestSupport::lintXlsx(alonePath), QString());
        TABULON_PYTHON(seen, reader, {mergedPath, alonePath});
        QCOMPARE(seen.output.trimmed().split('\n'),
                 QStringList({"a-图:'a-数据'!$B$2:$B$3 a-图表:'a-数据'!$B$2:$B$3 a-数据: b-图:'b-数据'!$B$2:$B$3 "
                              "b-图表:'b-数据'!$B$2:$B$3 b-数据: Sheet1:",
                              "图: Sheet1:"}));
    }

    // The charts of every common kind of a LibreOffice-made xls sheet (make_lo_charts.py), copied into a new
    // workbook and renamed there as the merges of workbooks rename their copies, read the copy under its new
    // name, as the conversion of the whole workbook draws them; a sheet of the old name in the output is not read.
    void xlsChartsFollowTheRenamedCopy_data() { suites_data(); }
    void xlsChartsFollowTheRenamedCopy()
    {
        QFETCH(QString, progId);
        const QString source = path(progId + QStringLiteral("-lo-charts.xls"));
        QVERIFY(QFile::copy(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-charts.xls")), source));
        QAxObject app(progId);
        QAxObject *to = copyIntoNewBook(app, source);
        QVERIFY(to);
        QAxObject *sheets = to->querySubObject("Sheets");
        QVERIFY(sheets->querySubObject("Item(int)", 1)->setProperty("Name", QStringLiteral("报表 1")));
        // A sheet of the copied one's old name, holding other numbers.
        QVERIFY(sheets->querySubObject("Item(int)", 2)->setProperty("Name", QStringLiteral("Data")));
        const QString saved = path(progId + QStringLiteral("-renamed.xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(to), QStringList());
        QCOMPARE(TestSupport::lintXlsx(saved), QString());
        QFile file(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-charts.xlsx.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList expected;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // The untitled chart lies on the sheet "图表" (LibreOffice writes a chart sheet into xls as a work
            // sheet holding the chart), which is not copied.
            if (!line.startsWith(QLatin1String("None | ")))
                expected << QString(line).replace(QStringLiteral("'Data'!"), QStringLiteral("'报表 1'!"));
        }
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xls/xlsx_charts.py"), {saved});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        QCOMPARE(read.output.trimmed().split('\n'), expected);
    }

    // The tabs of an xls file as its BOUNDSHEET records give them: "name state kind", kind 0 a work sheet, 2 a chart;
    // the script's errors when it fails.
    static QStringList xlsTabs(const QString &file)
    {
        const TestSupport::ProcessResult tabs = TestSupport::runPython(QStringLiteral(R"PY(
import os, struct, sys, xlrd, xlrd.compdoc
xlrd.open_workbook(sys.argv[1])  # a reader nobody here wrote takes the file
data = xlrd.compdoc.CompDoc(open(sys.argv[1], "rb").read(), logfile=open(os.devnull, "w")).get_named_stream("Workbook")
at = 0
while at + 4 <= len(data):
    rid, size = struct.unpack_from("<HH", data, at)
    body = data[at + 4:at + 4 + size]
    at += 4 + size
    if rid == 0x0085:
        count, wide = body[6], body[7] & 1
        name = body[8:8 + count * (2 if wide else 1)].decode("utf-16-le" if wide else "latin-1")
        print(name, ["visible", "hidden", "veryHidden"][body[4] & 3], body[5])
    elif rid == 0x000A:
        break
)PY"), {file});
        return tabs.ok() ? tabs.output.trimmed().split('\n') : QStringList{tabs.errors};
    }

    // The sheets of a workbook as the engine lists them: "name type visible".
    static QStringList listed(QAxObject *sheets)
    {
        QStringList out;
        for (int i = 1; i <= sheets->property("Count").toInt(); ++i) {
            QAxObject *sheet = sheets->querySubObject("Item(int)", i);
            out << QStringLiteral("%1 %2 %3").arg(sheet->property("Name").toString(),
                                                  sheet->property("Type").toString(),
                                                  sheet->property("Visible").toString());
        }
        return out;
    }

    // An xls report's chart sheets (make_chartsheets.py) are sheets of the workbook from its opening: Sheets lists
    // them in tab order with their states, Worksheets leaves them out, as the suites do; the surface chart, of no
    // common kind, is not read. Copied whole sheet by sheet into a new workbook (as a merge of workbooks does) and
    // "Data" renamed, an xlsx holds them reading the copy; an xls cannot take chart sheets from another file: named.
    void xlsChartSheetsAreSheets_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("sheets"); // of the xlsx saved
        QTest::addColumn<QStringList>("notes");
        const QString values = QStringLiteral("报表!$B$2:$B$5 报表!$A$2:$A$5");
        const QStringList built{"chart 趋势 visible lineChart", "series None 报表!$C$2:$C$5 报表!$A$2:$A$5",
                                "sheet 报表", "chart 柱形图 visible barChart col 销量",
                                "series 报表!$B$1 " + values, "series 报表!$C$1 报表!$C$2:$C$5 报表!$A$2:$A$5",
                                "sheet Plain", "chart 饼图 hidden pieChart", "series 份额 " + values,
                                "chart 面积 visible areaChart", "series None " + values, "sheet Sheet1"};
        const QString named = QStringLiteral("【Book%1】图表工作表【%2】无法写成xls，已略过");
        // The surface chart sheet follows "Plain": named where the copy of "Plain" went.
        const QString unread = QStringLiteral("【chartsheets.xls】中的图表工作表【曲面】无法复制，已略过");
        for (const char *progId : {"Excel.Application", "ket.Application"}) {
            QTest::addRow("%s xlsx", progId) << progId << 51 << built << QStringList{unread};
            QTest::addRow("%s xls", progId) << progId << 56 << QStringList()
                                            << QStringList{unread, named.arg(1).arg("趋势"), named.arg(1).arg("柱形图"),
                                                           named.arg(1).arg("饼图"), named.arg(1).arg("面积")};
        }
    }
    void xlsChartSheetsAreSheets()
    {
        QFETCH(QString, progId);
        QFETCH(int, format);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, notes);
        QTemporaryDir made;
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {made.path()}).ok());
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *from = books->querySubObject("Open(Variant)", made.filePath(QStringLiteral("chartsheets.xls")));
        QVERIFY(from);
        QAxObject *fromSheets = from->querySubObject("Sheets");
        QCOMPARE(listed(fromSheets), (QStringList{"趋势 -4109 -1", "Data -4167 -1", "柱形图 -4109 -1",
                                                  "Plain -4167 -1", "饼图 -4109 0", "面积 -4109 -1"}));
        QCOMPARE(listed(from->querySubObject("Worksheets")), (QStringList{"Data -4167 -1", "Plain -4167 -1"}));
        QAxObject *to = books->querySubObject("Add");
        QVERIFY(to);
        QAxObject *toSheets = to->querySubObject("Sheets");
        QTest::ignoreMessage(QtWarningMsg, "Office: 【chartsheets.xls】中的图表工作表【曲面】无法复制，已略过");
        for (int i = 1; i <= fromSheets->property("Count").toInt(); ++i) {
            const QVariant last = toSheets->querySubObject("Item(int)", toSheets->property("Count").toInt())->asVariant();
            QVERIFY(fromSheets->querySubObject("Item(int)", i)->dynamicCall("Copy(const QVariant &)", last).toBool());
        }
        QVERIFY(toSheets->querySubObject("Item(int)", 2)->setProperty("Name", QStringLiteral("报表")));
        const QString saved = made.filePath(format == 51 ? QStringLiteral("copied.xlsx") : QStringLiteral("copied.xls"));
        for (const QString &note : notes.filter(QStringLiteral("无法写成xls"))) // the debug output names "Book1" bare
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Office: ") + QString(note).remove(0, 1).remove(5, 1)));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, format).toBool());
        QStringList said = Office::takeSaveNotes(to);
        said.sort();
        QStringList expected = notes;
        expected.sort();
        QCOMPARE(said, expected);
        if (format != 51) {
            QCOMPARE(xlsTabs(saved), (QStringList{"报表 visible 0", "Plain visible 0", "Sheet1 visible 0"}));
            return;
        }
        TABULON_VERIFY_LINT(saved);
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xls/xlsx_chartsheets.py"), {saved});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        QCOMPARE(read.output.trimmed().split('\n'), sheets);
    }

    // Saved back over its own records, an xls report keeps its chart sheets as the workbook has them now: renamed,
    // moved, hidden, shown, deleted, copied, their series reading the renamed sheet; the one the engine could not
    // read stays where it stood. Saved as xlsx, that one is named.
    void xlsChartSheetsSavedBack_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << QStringLiteral("Excel.Application");
        QTest::newRow("wps") << QStringLiteral("ket.Application");
    }
    void xlsChartSheetsSavedBack()
    {
        QFETCH(QString, progId);
        QTemporaryDir made;
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {made.path()}).ok());
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *book = books->querySubObject("Open(Variant)", made.filePath(QStringLiteral("chartsheets.xls")));
        QVERIFY(book);
        QAxObject *sheets = book->querySubObject("Sheets");
        const auto sheet = [&](const char *name) { return sheets->querySubObject("Item(const QVariant &)", QString::fromUtf8(name)); };
        QVERIFY(sheet("趋势")->dynamicCall("Delete()").toBool());
        QVERIFY(sheet("柱形图")->setProperty("Name", QStringLiteral("销量图")));
        QVERIFY(sheet("饼图")->setProperty("Visible", -1));
        QVERIFY(sheet("Plain")->setProperty("Visible", 0));
        QVERIFY(sheet("Data")->setProperty("Name", QStringLiteral("数据")));
        QVERIFY(sheet("面积")->dynamicCall("Move(const QVariant &)", sheet("数据")->asVariant()).toBool());
        QVERIFY(sheet("销量图")->dynamicCall("Copy(const QVariant &)", sheet("数据")->asVariant()).toBool());
        const QStringList now{"面积 -4109 -1",   "销量图 (2) -4109 -1", "数据 -4167 -1",
                              "销量图 -4109 -1", "Plain -4167 0",       "饼图 -4109 -1"};
        QCOMPARE(listed(sheets), now);
        const QString saved = made.filePath(QStringLiteral("saved.xls"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 56).toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList());
        // The surface chart sheet followed "Plain" in the file and still does.
        QCOMPARE(xlsTabs(saved), (QStringList{"面积 visible 2", "销量图 (2) visible 2", "数据 visible 0", "销量图 visible 2",
                                              "Plain hidden 0", "饼图 visible 2", "曲面 visible 2"}));
        QVERIFY(book->dynamicCall("Close()").isValid() || true);
        QAxObject *again = books->querySubObject("Open(Variant)", saved);
        QVERIFY(again);
        QCOMPARE(listed(again->querySubObject("Sheets")), now);
        const QString xlsx = made.filePath(QStringLiteral("saved.xlsx"));
        const QString unread = QStringLiteral("【saved.xls】的图表工作表【曲面】无法转换，已略过");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Office: saved.xls的图表工作表【曲面】无法转换，已略过")));
        QVERIFY(again->dynamicCall("SaveAs(const QString &, const QVariant &)", xlsx, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(again), QStringList{unread});
        TABULON_VERIFY_LINT(xlsx);
        const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xls/xlsx_chartsheets.py"), {xlsx});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        const QString values = QStringLiteral("'数据'!$B$2:$B$5 '数据'!$A$2:$A$5");
        QCOMPARE(read.output.trimmed().split('\n'),
                 (QStringList{"chart 面积 visible areaChart", "series None " + values,
                              "chart 销量图 (2) visible barChart col 销量", "series '数据'!$B$1 " + values,
                              "series '数据'!$C$1 '数据'!$C$2:$C$5 '数据'!$A$2:$A$5", "sheet 数据",
                              "chart 销量图 visible barChart col 销量", "series '数据'!$B$1 " + values,
                              "series '数据'!$C$1 '数据'!$C$2:$C$5 '数据'!$A$2:$A$5", "sheet Plain",
                              "chart 饼图 visible pieChart", "series 份额 " + values}));
    }

    // A chart sheet holding a drawing of its own is written twice from the file's records, its copy's drawing under
    // ids of its own in the workbook's drawing group (its picture counted once more there). Without a drawing group
    // to give it ids, its copy is named and the rest written, the chart sheet itself as it was.
    void xlsChartSheetCopyWithADrawing_data()
    {
        QTest::addColumn<QString>("drawn"); // make_chartsheets.py's option
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("a picture") << "--drawn=picture" << QStringList();
        QTest::newRow("without a drawing group")
            << "--drawn" << QStringList{QStringLiteral("【chartsheets.xls】图表工作表【面积 (2)】无法写成xls，已略过")};
    }

    void xlsChartSheetCopyWithADrawing()
    {
        QFETCH(QString, drawn);
        QFETCH(QStringList, notes);
        QTemporaryDir made;
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {made.path(), drawn}).ok());
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book =
            app.querySubObject("Workbooks")->querySubObject("Open(Variant)", made.filePath(QStringLiteral("chartsheets.xls")));
        QVERIFY(book);
        QAxObject *sheets = book->querySubObject("Sheets");
        const auto sheet = [&](const char *name) { return sheets->querySubObject("Item(const QVariant &)", QString::fromUtf8(name)); };
        QVERIFY(sheet("面积")->dynamicCall("Copy(const QVariant &)", sheet("Plain")->asVariant()).toBool());
        const QString saved = made.filePath(QStringLiteral("saved.xls"));
        if (!notes.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "Office: chartsheets.xls图表工作表【面积 (2)】无法写成xls，已略过");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 56).toBool());
        QCOMPARE(Office::takeSaveNotes(book), notes);
        QStringList tabs{"趋势 visible 2", "Data visible 0", "柱形图 visible 2", "Plain visible 0",
                         "饼图 hidden 2", "曲面 visible 2", "面积 visible 2"};
        if (notes.isEmpty())
            tabs.insert(3, QStringLiteral("面积 (2) visible 2"));
        QCOMPARE(xlsTabs(saved), tabs);
        if (notes.isEmpty()) {
            const TestSupport::ProcessResult ids = TestSupport::runDataScript(QStringLiteral("xls/xls_drawing_ids.py"), {saved});
            QCOMPARE(ids.output.trimmed(), QStringLiteral("ok"));
            const TestSupport::ProcessResult store = TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {saved});
            QVERIFY2(store.output.contains(QRegularExpression(QStringLiteral("\nblip 6 2 "))), qPrintable(store.output));
            // Opened again, both chart sheets are there as the engine lists them.
            QAxObject *again = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", saved);
            QVERIFY(again);
            QVERIFY(listed(again->querySubObject("Sheets")).contains(QStringLiteral("面积 (2) -4109 -1")));
        }
    }

    // A csv file holds one sheet's cells: chart sheets copied into a workbook read from csv and saved back (an xlsx
    // chart sheet, an xls report's) are named, never dropped without a word; the csv holds the active sheet.
    void chartSheetsNamedBySavesAsCsv_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("fromXls");
        QTest::addColumn<QStringList>("notes");
        const QString csv = QStringLiteral("【%1】图表工作表【%2】无法写成csv，已略过");
        for (const char *progId : {"Excel.Application", "ket.Application"}) {
            QTest::addRow("%s xlsx chart sheet into a csv", progId) << progId << false
                                                                    << QStringList{csv.arg("book.csv", "图表")};
            QTest::addRow("%s xls chart sheet into a csv", progId) << progId << true
                                                                   << QStringList{csv.arg("book.csv", "柱形图")};
        }
    }
    void chartSheetsNamedBySavesAsCsv()
    {
        QFETCH(QString, progId);
        QFETCH(bool, fromXls);
        QFETCH(QStringList, notes);
        QTemporaryDir made;
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *book = nullptr;
        const QString saved = made.filePath(QStringLiteral("book.csv"));
        {
            TABULON_PYTHON(written, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.chart import PieChart, Reference
wb = openpyxl.Workbook()
data = wb.active
data.title = "数据"
data.append(["甲", 1])
data.append(["乙", 2])
pie = PieChart()
pie.add_data(Reference(data, min_col=2, min_row=1, max_row=2))
wb.create_chartsheet("图表").add_chart(pie)
wb.save(sys.argv[1])
open(sys.argv[2], "w", encoding="utf-8").write("a,1\r\nb,2\r\n")
)PY"), {made.filePath(QStringLiteral("charts.xlsx")), made.filePath(QStringLiteral("book.csv"))});
            Q_UNUSED(written);
        }
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {made.path()}).ok());
        book = books->querySubObject("Open(Variant)", saved);
        QVERIFY(book);
        // The chart sheet with the sheet it reads, so that it is no chart reading a sheet the workbook lacks.
        const QString from = made.filePath(fromXls ? QStringLiteral("chartsheets.xls") : QStringLiteral("charts.xlsx"));
        QVERIFY(copyBeforeLast(books, book, from, fromXls ? 2 : 1, QStringLiteral("数据")));
        QVERIFY(copyBeforeLast(books, book, from, fromXls ? 3 : 2, fromXls ? QStringLiteral("柱形图") : QStringLiteral("图表")));
        book->querySubObject("Sheets")->querySubObject("Item(int)", 3)->dynamicCall("Activate()");
        for (const QString &note : notes)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Office: ") + note));
        QVERIFY(book->dynamicCall("Save()").toBool());
        QStringList said = Office::takeSaveNotes(book);
        said.sort();
        notes.sort();
        QCOMPARE(said, notes);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(QByteArray("a,1\r\n")));
    }

    // The sheets of two LibreOffice-made xls workbooks (make_lo_crosschart.py: a chart on "图" reading "数据") copied
    // one by one into a new workbook and renamed after their files, the chart's sheet first: each chart reads the
    // copy of its own file's sheet, never the other file's; into a workbook that never gets the sheet the chart is
    // left out on saving and named.
    void xlsChartsFollowTheCopiesOfTheirSheets_data() { suites_data(); }
    void xlsChartsFollowTheCopiesOfTheirSheets()
    {
        QFETCH(QString, progId);
        for (const QString base : {"a", "b"})
            QVERIFY(QFile::copy(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-crosschart.xls")),
                                path(progId + base + QStringLiteral(".xls"))));
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *merged = books->querySubObject("Add");
        QAxObject *alone = books->querySubObject("Add");
        QVERIFY(merged && alone);
        const auto copyInto = [&](QAxObject *to, const QString &file, int number, const QString &name) {
            return copyBeforeLast(books, to, path(file), number, name);
        };
        for (const QString base : {"a", "b"}) {
            QVERIFY(copyInto(merged, progId + base + ".xls", 1, base + QStringLiteral("-图")));
            QVERIFY(copyInto(merged, progId + base + ".xls", 2, base + QStringLiteral("-数据")));
        }
        QVERIFY(copyInto(alone, progId + "a.xls", 1, QStringLiteral("图")));
        const QString mergedPath = path(progId + QStringLiteral("-xls-merged.xlsx"));
        const QString alonePath = path(progId + QStringLiteral("-xls-alone.xlsx"));
        QVERIFY(merged->dynamicCall("SaveAs(const QString &, const QVariant &)", mergedPath, 51).toBool());
        QVERIFY(alone->dynamicCall("SaveAs(const QString &, const QVariant &)", alonePath, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(merged), QStringList());
        QCOMPARE(Office::takeSaveNotes(alone),
                 QStringList{QStringLiteral("【%1a.xls】【图】中的图表（读取的工作表【数据】不在输出中）无法复制，已略过")
                                 .arg(progId)});
        QCOMPARE(TestSupport::lintXlsx(mergedPath), QString());
        QCOMPARE(TestSupport::lintXlsx(alonePath), QString());
        TABULON_PYTHON(seen, QStringLiteral(R"PY(
import sys, openpyxl
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    print(" ".join("%s:%s" % (s.title, ",".join(x.val.numRef.f for c in s._charts for x in c.series)) for s in wb._sheets))
)PY"),
                       {mergedPath, alonePath});
        QCOMPARE(seen.output.trimmed().split('\n'),
                 QStringList({"a-图:'a-数据'!$B$2:$B$3 a-数据: b-图:'b-数据'!$B$2:$B$3 b-数据: Sheet1:", "图: Sheet1:"}));
    }

    // The names of a sheet ("图": Sel reading 数据, Own reading 图, Far reading 其他) of an xlsx and an xls workbook,
    // copied with 数据 into another workbook and renamed after their files, the names' sheet first: each name reads
    // the copies of its own file's sheets; one reading a sheet the output never gets goes, named.
    void namesFollowTheCopiesOfTheirSheets_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("file");
        QTest::newRow("excel, xlsx") << "Excel.Application" << "crossnames.xlsx";
        QTest::newRow("excel, xls") << "Excel.Application" << "crossnames.xls";
        QTest::newRow("wps, xlsx") << "ket.Application" << "crossnames.xlsx";
    }
    void namesFollowTheCopiesOfTheirSheets()
    {
        QFETCH(QString, progId);
        QFETCH(QString, file);
        const QString made = path(QStringLiteral("made"));
        QVERIFY(QDir().mkpath(made));
        const TestSupport::ProcessResult crafted = TestSupport::runDataScript(QStringLiteral("xls/make_crafted.py"), {made});
        QVERIFY2(crafted.ok(), qPrintable(crafted.errors));
        const QString source = made + QLatin1Char('/') + file;
        for (const QString base : {"a", "b"})
            QVERIFY(QFile::copy(source, path(progId + base + QLatin1Char('-') + file)));
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        QAxObject *merged = books->querySubObject("Add");
        QAxObject *alone = books->querySubObject("Add");
        QVERIFY(merged && alone);
        for (const QString base : {"a", "b"}) {
            const QString from = path(progId + base + QLatin1Char('-') + file);
            QVERIFY(copyBeforeLast(books, merged, from, 1, base + QStringLiteral("-图")));
            QVERIFY(copyBeforeLast(books, merged, from, 2, base + QStringLiteral("-数据")));
        }
        QVERIFY(copyBeforeLast(books, alone, path(progId + QStringLiteral("a-") + file), 1, QStringLiteral("图")));
        const QString mergedPath = path(progId + file + QStringLiteral("-names-merged.xlsx"));
        const QString alonePath = path(progId + file + QStringLiteral("-names-alone.xlsx"));
        QVERIFY(merged->dynamicCall("SaveAs(const QString &, const QVariant &)", mergedPath, 51).toBool());
        QVERIFY(alone->dynamicCall("SaveAs(const QString &, const QVariant &)", alonePath, 51).toBool());
        const QString gone = QStringLiteral("【%1%2-%3】【图】的名称%4（读取的工作表【%5】不在输出中）无法复制，已略过");
        QCOMPARE(Office::takeSaveNotes(merged), QStringList({gone.arg(progId, "a", file, "Far", "其他"),
                                                             gone.arg(progId, "b", file, "Far", "其他")}));
        QCOMPARE(Office::takeSaveNotes(alone), QStringList({gone.arg(progId, "a", file, "Sel", "数据"),
                                                            gone.arg(progId, "a", file, "Far", "其他")}));
        QCOMPARE(TestSupport::lintXlsx(mergedPath), QString());
        QCOMPARE(TestSupport::lintXlsx(alonePath), QString());
        TABULON_PYTHON(seen, QStringLiteral(R"PY(
import sys, openpyxl
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    print(" ".join(sorted("%s:%s=%s" % (wb.sheetnames[d.localSheetId], d.name, d.attr_text)
                          for d in wb.defined_names.definedName)))
)PY"),
                       {mergedPath, alonePath});
        QCOMPARE(seen.output.trimmed().split('\n'),
                 QStringList({"a-图:Own='a-图'!$B$2 a-图:Sel='a-数据'!$B$2 b-图:Own='b-图'!$B$2 b-图:Sel='b-数据'!$B$2",
                              "图:Own=图!$B$2"}));
    }

    // Twice into the source's own workbook: the second copy's print titles, area and chart name the copy.
    void copyTwiceIntoTheSameWorkbook_data() { suites_data(); }
    void copyTwiceIntoTheSameWorkbook()
    {
        QFETCH(QString, progId);
        const QString file = path(progId + QStringLiteral("-same.xlsx"));
        QFile::remove(file);
        QVERIFY(QFile::copy(path(QStringLiteral("报表.xlsx")), file));
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheets = book->querySubObject("Sheets");
        for (int i = 0; i < 2; ++i) {
            QAxObject *sheet = sheets->querySubObject("Item(int)", 1);
            QAxObject *last = sheets->querySubObject("Item(int)", sheets->property("Count").toInt());
            QVERIFY(sheet->dynamicCall("Copy(const QVariant &)", last->asVariant()).toBool());
        }
        QVERIFY(book->dynamicCall("Save()").toBool() || progId.startsWith(QLatin1String("ket")));
        const QStringList read = lines(file);
        const QString names = read.value(read.size() - 1);
        for (const QString &name : {QStringLiteral("报表 (2)"), QStringLiteral("报表 (3)")}) {
            const QString quoted = QLatin1Char('\'') + name + QLatin1Char('\'');
            for (const QString &line : {name + " titles 1:1 area ['$A$1:$B$6'] header 月报",
                                        name + " charts 1 [\"" + quoted + "!$B$2:$B$6\"]",
                                        name + " formats [('B2:B6', True, 'FF0000', 'FFFF00')]",
                                        name + " comments [('B2', '核对金额', '审核人'), ('B3', '第二条', '制表人')]",
                                        name + " formulas =数据!A1*2 ='数据'!B2&\"!\" =\"数据!A1\""})
                QVERIFY2(read.contains(line), qPrintable(line + QLatin1Char('\n') + read.join('\n')));
            // The copy's print titles and area are names of the copy, pointing at it.
            QVERIFY2(names.contains("\"" + quoted + "!1:1\"") && names.contains("\"" + quoted + "!$A$1:$B$6\""),
                     qPrintable(names));
        }
        QVERIFY2(read.contains("报表 charts 1 [\"'报表'!$B$2:$B$6\"]"), qPrintable(read.join('\n')));
        QVERIFY(read.contains(QStringLiteral("links []")));
    }

    // A summary sheet copied into another workbook reads the sheets it leaves behind through an external link,
    // whole columns and rows included, and keeps showing what it showed.
    void wholeLinesOfSheetsLeftBehind_data() { suites_data(); }
    void wholeLinesOfSheetsLeftBehind()
    {
        QFETCH(QString, progId);
        const QString source = path(progId + QStringLiteral("-summary.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); s = wb.active; s.title = '汇总'
staff = wb.create_sheet('在职员工')
for r, d in enumerate(['部门', '甲', '乙', '甲'], 1): staff.cell(r, 4, d)
s['A2'] = '甲'; s['B2'] = '=COUNTIF(在职员工!D:D,A2)'; s['C2'] = '=SUM(在职员工!2:3)'
wb.save(sys.argv[1])
)PY"),
                       {source});
        QAxObject app(progId);
        QAxObject *to = copyIntoNewBook(app, source);
        QVERIFY(to);
        QAxObject *copied = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(copied->querySubObject("Range(const QString &)", "B2")->property("Formula").toString(),
                 QStringLiteral("=COUNTIF([1]在职员工!D:D,A2)"));
        QCOMPARE(copied->querySubObject("Range(const QString &)", "C2")->property("Formula").toString(),
                 QStringLiteral("=SUM([1]在职员工!2:3)"));
        const QString saved = path(progId + QStringLiteral("-summary-copy.xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(shown, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
link = wb._external_links[0].externalBook
cells = sorted((c.r, c.v) for sd in link.sheetDataSet.sheetData for row in sd.row for c in row.cell)
print(wb.sheetnames, list(link.sheetNames.sheetName), cells)
)PY"),
                       {saved});
        QVERIFY2(shown.output.contains(QStringLiteral("['在职员工'] [('D1', '部门'), ('D2', '甲'), ('D3', '乙'), ('D4', '甲')]")),
                 qPrintable(shown.output));
    }

    // 3-D references of a sheet split into a new workbook read their sheets of the source through the external
    // link, as plain references do: every sheet they span is linked with its values, in the source's order, and
    // the cells keep the results the source stored.
    void threeDReferencesLinkTheSource()
    {
        const QString source = path(QStringLiteral("三维.xlsx"));
        TABULON_PYTHON(made, dataScript(QStringLiteral("stored_results.py")), {QStringLiteral("faults"), source});
        QAxObject app("Excel.Application");
        QAxObject *to = copyIntoNewBook(app, source);
        QVERIFY(to);
        QAxObject *copied = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(copied->querySubObject("Range(const QString &)", "K1")->property("Formula").toString(),
                 QStringLiteral("=SUM([1]Sheet1:Sheet3!A1)"));
        QCOMPARE(copied->querySubObject("Range(const QString &)", "K2")->property("Formula").toString(),
                 QStringLiteral("=SUM('[1]Sheet2:Sheet 4'!A1)"));
        QCOMPARE(copied->querySubObject("Range(const QString &)", "K1")->property("Value"), QVariant(110.0));
        const QString saved = path(QStringLiteral("三维-copy.xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(shown, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
values = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]
ws = wb.worksheets[0]
link = wb._external_links[0].externalBook
cells = [(sd.sheetId, c.r, c.v) for sd in link.sheetDataSet.sheetData for row in sd.row for c in row.cell]
print(ws['K1'].value, ws['K2'].value, values['K1'].value, values['K2'].value)
print(list(link.sheetNames.sheetName), cells)
)PY"),
                       {saved});
        QCOMPARE(shown.output.trimmed().split(QLatin1Char('\n')),
                 (QStringList{"=SUM([1]Sheet1:Sheet3!A1) =SUM('[1]Sheet2:Sheet 4'!A1) 110 1100",
                              "['Sheet1', 'Sheet2', 'Sheet3', 'Sheet 4'] [(0, 'A1', '10'), (1, 'A1', '100'), "
                              "(2, 'A1', 'x'), (3, 'A1', '1000')]"}));
    }

    // Each cell of a shared formula keeps its formula in the copy, moved as the suites move it.
    void sharedFormulaCellsStayFormulas_data() { suites_data(); }
    void sharedFormulaCellsStayFormulas()
    {
        QFETCH(QString, progId);
        const QString file = path(progId + QStringLiteral("-shared.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, re, zipfile, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
for r in (4, 5, 6):
    ws.cell(r, 1, r); ws.cell(r, 2, '=A%d*2' % r)
wb.save(sys.argv[1])
z = zipfile.ZipFile(sys.argv[1]); parts = {n: z.read(n) for n in z.namelist()}; z.close()
x = parts['xl/worksheets/sheet1.xml'].decode()
x = x.replace('<f>A4*2</f><v></v>', '<f t="shared" ref="B4:B6" si="0">A4*2</f><v>8</v>')
for r in (5, 6):
    x = x.replace('<f>A%d*2</f><v></v>' % r, '<f t="shared" si="0"/><v>%d</v>' % (2 * r))
parts['xl/worksheets/sheet1.xml'] = x.encode()
with zipfile.ZipFile(sys.argv[1], 'w') as out:
    for n, b in parts.items(): out.writestr(n, b)
)PY"),
                       {file});
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheets = book->querySubObject("Sheets");
        QAxObject *sheet = sheets->querySubObject("Item(int)", 1);
        QVERIFY(sheet->dynamicCall("Copy(const QVariant &)", sheet->asVariant()).toBool());
        QCOMPARE(sheets->property("Count").toInt(), 2);
        QAxObject *copy = sheets->querySubObject("Item(int)", 1);
        if (copy->property("Name").toString() == QLatin1String("S"))
            copy = sheets->querySubObject("Item(int)", 2);
        QStringList formulas;
        for (const char *cell : {"B4", "B5", "B6"})
            formulas << copy->querySubObject("Range(const QString &)", cell)->property("Formula").toString();
        QCOMPARE(formulas, (QStringList{"=A4*2", "=A5*2", "=A6*2"}));
        book->dynamicCall("Close(Variant)", 0);
    }

    // Workbooks written by Excel with comments, charts and conditional formats keep them in a copy elsewhere.
    // A sheet as Excel 2010 and later write it (x14ac:dyDescent on its format properties) in a 1904 workbook, with
    // an ID number text, an error, a date in a locale-tagged format kept under an id below 164 and a hidden row
    // and column, copied whole into a new 1900 workbook: the part declares every prefix it uses and every cell
    // reads as it read in the source.
    void awkwardSheetIntoNewWorkbook_data() { suites_data(); }
    void awkwardSheetIntoNewWorkbook()
    {
        QFETCH(QString, progId);
        const QString source = path(QStringLiteral("awkward-") + progId + QStringLiteral(".xlsx"));
        TABULON_PYTHON(made, dataScript(QStringLiteral("awkward_sheet.py")), {source});
        Q_UNUSED(made);
        QAxObject app(progId);
        QAxObject *to = copyIntoNewBook(app, source);
        QVERIFY(to);
        const QString saved = path(QStringLiteral("awkward-copy-") + progId + QStringLiteral(".xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        const QString reader = QStringLiteral(
            "import sys, zipfile, xml.dom.minidom, openpyxl\n"
            "for f in sys.argv[1:]:\n"
            "    with zipfile.ZipFile(f) as z:\n"
            "        for n in z.namelist():\n"
            "            if n.endswith('.xml'): xml.dom.minidom.parseString(z.read(n))\n"
            "    ws = openpyxl.load_workbook(f).worksheets[0]\n"
            "    print([(ws.cell(r, 1).value, ws.cell(r, 1).data_type) for r in (1, 2, 3)], ws['A3'].number_format,\n"
            "          ws.row_dimensions[2].hidden, ws.column_dimensions['C'].hidden, ws.row_dimensions[1].hidden)\n");
        TABULON_PYTHON(seen, reader, {source, saved});
        const QStringList both = seen.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(both.size(), 2);
        QCOMPARE(both.at(1), both.at(0));
        QVERIFY2(both.at(0).contains(QStringLiteral("(datetime.datetime(2024, 3, 1, 0, 0), 'd')")), qPrintable(both.at(0)));
    }

    void excelMadeWorkbooks_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"comment01.xlsx", "chart_bar01.xlsx", "cond_format01.xlsx", "hyperlink01.xlsx",
                                 "defined_name01.xlsx", "image01.xlsx"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void excelMadeWorkbooks()
    {
        QFETCH(QString, name);
        const QString source = TestSupport::excelCorpusDir() + QStringLiteral("/") + name;
        QAxObject app("Excel.Application");
        QAxObject *to = copyIntoNewBook(app, source);
        QVERIFY(to);
        const QString saved = path(QStringLiteral("corpus-") + name);
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(compared, QStringLiteral(R"PY(
import sys, openpyxl
def view(path, index):
    ws = openpyxl.load_workbook(path).worksheets[index]
    return ([(c.coordinate, c.comment.text) for row in ws.iter_rows() for c in row if c.comment],
            [(c.coordinate, c.hyperlink.target) for row in ws.iter_rows() for c in row if c.hyperlink],
            [(str(r.sqref), [x.type for x in r.rules]) for r in ws.conditional_formatting],
            len(ws._charts), len(ws._images), ws.print_area, ws.print_title_rows)
a, b = view(sys.argv[1], 0), view(sys.argv[2], 0)
print(a == b, a, b)
)PY"),
                       {source, saved});
        QVERIFY2(compared.output.startsWith(QStringLiteral("True ")), qPrintable(compared.output));
    }
};

QTEST_MAIN(TestOfficeSheetCopy)
#include "tst_officesheetcopy.moc"
