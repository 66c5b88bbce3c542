// Copying between workbooks, and between sheets and table models.
#include "sheetdoctest.h"

#include "GridStore.h"
#include "sheetdoc_xls.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using SheetDocTest::ErrorLog;

namespace {

// The charts of sheet "块" of the xlsx at `path`, sorted: kind, anchor row,column (from 0) and each series' name,
// categories and values references.
QStringList chartsOfBlock(const QString &path)
{
    // A category or values object holds its reference as strRef for texts or numRef for numbers,
    // so ref() takes whichever is set. A series without a name or categories prints None in that
    // place instead of failing, which keeps the fields of a line in step. Sorting makes the result
    // independent of the order the charts have in the drawing.
    const QJsonObject book = SheetDocTest::pythonJson(QStringLiteral(R"(
import sys, json, openpyxl
s = openpyxl.load_workbook(sys.argv[1])["块"]
def ref(r):
    held = [getattr(r, kind, None) for kind in ("strRef", "numRef")]
    return next((h.f for h in held if h is not None), None)
charts = ["%s %d,%d %s" % (c.tagname, c.anchor._from.row, c.anchor._from.col,
                           " ".join("%s %s %s" % (x.tx.strRef.f if x.tx and x.tx.strRef else None, ref(x.cat), ref(x.val))
                                    for x in c.series)) for c in s._charts]
print(json.dumps({"charts": sorted(charts)}, ensure_ascii=False))
)"),
                                                      {path});
    return book.value("charts").toVariant().toStringList();
}

// The script gets the fixture directory as its first argument. Some values can be computed from
// their place: Grid holds row times 10 plus column, so A2 is 21 and D11 is 114, and Part is filled
// with cell addresses, so a moved cell tells where it came from. xlwt counts rows and columns from
// 0 while openpyxl cells count from 1, so s.row(2) in hidden.xls is sheet row 3. The raw string
// ends at the first closing bracket directly followed by a double quote, so the script must not
// hold that pair.
const char *FixtureScript = R"(
import sys, openpyxl, xlwt
from openpyxl.styles import Font, PatternFill, Alignment
d = sys.argv[1]

wb = openpyxl.Workbook()
g = wb.active
g.title = "Grid"
g.append(["H1", "H2", "H3", "H4"])
for r in range(2, 12):
    g.append([r * 10 + c for c in range(1, 5)])
g["B3"] = "styled"
g["B3"].font = Font(name="Courier New", size=13, bold=True, color="0000FF")
g["B3"].fill = PatternFill("solid", fgColor="FFFF00")
g["B3"].alignment = Alignment(horizontal="right", vertical="top")

p = wb.create_sheet("Part")
for r in range(1, 11):
    for c in range(1, 4):
        p.cell(r, c, "%s%d" % ("ABC"[c - 1], r))
p.merge_cells("A1:B2")
p.merge_cells("A4:A8")
p["A1"].font = Font(name="Calibri", bold=True)
p.row_dimensions[3].height = 30
p.column_dimensions["B"].width = 22
wb.save(d + "/source.xlsx")

x = xlwt.Workbook()
s = x.add_sheet("Legacy")
s.write(0, 0, "head", xlwt.easyxf("font: bold on"))
s.write_merge(1, 1, 0, 1, "wide")
s.write(2, 1, 3.5)
s.col(0).width = 256 * 15
x.save(d + "/legacy.xls")

x = xlwt.Workbook()
s = x.add_sheet("Boxes")
boxed = xlwt.easyxf("borders: left thin, right thin, top thin, bottom thin")
s.write(0, 0, "a", boxed)
s.write(0, 1, None, boxed)
s.write(0, 2, "c", boxed)
x.save(d + "/boxes.xls")

import datetime
from openpyxl.utils.datetime import CALENDAR_MAC_1904
a = openpyxl.Workbook()
a.epoch = CALENDAR_MAC_1904
w = a.active
w.title = "Awkward"
for v in ("00123", "110101199003077777", "#N/A", "#DIV/0!", True, datetime.datetime(2024, 3, 1)):
    w.append([v, "salary"])
w["A6"].number_format = "yyyy-mm-dd"
w.row_dimensions[3].hidden = True
w.column_dimensions["B"].hidden = True
a.save(d + "/awkward1904.xlsx")

x = xlwt.Workbook()
s = x.add_sheet("Hidden")
for r in range(4):
    s.write(r, 0, "r%d" % r)
    s.write(r, 1, r)
s.row(2).hidden = True
s.col(1).hidden = True
x.save(d + "/hidden.xls")

from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
wb.active.title = "Other"
n = wb.create_sheet("Named")
n["A1"] = 7
wb.defined_names.append(DefinedName("Local", localSheetId=1, attr_text="Named!$A$1"))
wb.defined_names.append(DefinedName("Book", attr_text="Named!$A$1"))
wb.save(d + "/named.xlsx")

x = xlwt.Workbook()
s = x.add_sheet("Guarded")
s.write(0, 0, "locked")
s.protect = True
s.password = "abc"
s = x.add_sheet("Shapes")
s.write(0, 0, "objects only")
s.protect = True
s.obj_protect = True
s.scen_protect = False
x.add_sheet("Open").write(0, 0, "open")
x.save(d + "/guarded.xls")

import PIL.Image
PIL.Image.new("RGB", (4, 4), (255, 0, 0)).save(d + "/red.bmp")
x = xlwt.Workbook()
s = x.add_sheet("Pictured")
s.write(0, 0, "under the picture")
s.insert_bitmap(d + "/red.bmp", 2, 2)
x.add_sheet("Plain").write(0, 0, "plain")
x.save(d + "/pictured.xls")

from openpyxl.chart import BarChart, PieChart, Reference
wb = openpyxl.Workbook()
data = wb.active
data.title = "数据"
for row in (("名", "值"), ("甲", 3), ("乙", 5)):
    data.append(row)
bar = BarChart()
bar.add_data(Reference(data, min_col=2, min_row=1, max_row=3), titles_from_data=True)
wb.create_chartsheet("图").add_chart(bar)
pie = PieChart()
pie.add_data(Reference(data, min_col=2, min_row=2, max_row=3))
hidden = wb.create_chartsheet("藏")
hidden.add_chart(pie)
hidden.sheet_state = "hidden"
wb.save(d + "/charts.xlsx")

with open(d + "/table.csv", "w", newline="") as f:
    f.write("h1,h2,h3\r\n1,2\r\n3,4,5\r\n")
)";

} // namespace

// The fixtures are made once, before the first test, and the tests share them in one directory, so
// they serve as sources and outputs get file names of their own. Most tests follow one path: copy
// with SheetDoc into an output, close it or let the copy write it, then read the file back with
// Python, so that the result is judged by another library than the one that wrote it.
class TestSheetDocCopy : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

private:
    // A role that was never set gives a default brush, whose colour is black, so a lost colour
    // shows up as black in the comparisons rather than as an invalid value.
    static QColor brushColor(const QVariant &value) { return value.value<QBrush>().color(); }
    // Exports the model into a new workbook at `out`, as a page's export does.
    static bool exportModel(QAbstractItemModel *model, const QString &out, bool hasHead)
    {
        // The document is a local, so it is already destroyed when the caller reads the file; no
        // save call is made here or by the callers.
        SheetDoc doc(out);
        // The model is copied only if the sheet opened, and false from either step reaches the
        // caller's QVERIFY.
        return doc.openSheet(0) && doc.copySheetFromModel(model, hasHead);
    }

private slots:
    // Qt Test runs this slot by name before the others, and a failure here keeps the test
    // functions from running, so none of them has to check that the fixtures exist.
    void initTestCase()
    {
        // An empty string means that the script succeeded; otherwise the text is passed on as the
        // failure message.
        const QString error = makeFixtures(FixtureScript);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The first sheet row becomes the head, so sheet row r lands in model row r - 2: B3, the
    // styled cell, is read at model row 1, column 1.
    void sheetToModel()
    {
        SheetDoc doc(path("source.xlsx"));
        QVERIFY(doc.openSheet(0));
        GridStore model;
        // The model is sized before the copy, as the size of the target matters to it. Grid has 11
        // rows by 4 columns, and the head row takes no model row, which leaves 10 by 4.
        model.setColumnCount(4);
        model.setRowCount(10);
        doc.copySheetToModel(&model);
        QCOMPARE(model.headList(), QStringList({"H1", "H2", "H3", "H4"}));
        // Model 0,0 is sheet cell A2, filled with 2 * 10 + 1 = 21. The far corner 9,3 is D11 with
        // 11 * 10 + 4 = 114, so the two together show that neither the first nor the last data row
        // is dropped.
        QCOMPARE(model.data(0, 0).toDouble(), 21.0);
        QCOMPARE(model.data(9, 3).toDouble(), 114.0);
        QCOMPARE(model.data(1, 1).toString(), QStringLiteral("styled"));
        // The colours are the ones the fixture gives B3: fill FFFF00 is Qt's yellow and font
        // colour 0000FF its blue.
        QCOMPARE(brushColor(model.data(1, 1, Qt::BackgroundRole)), QColor(Qt::yellow));
        QCOMPARE(brushColor(model.data(1, 1, Qt::ForegroundRole)), QColor(Qt::blue));
        // The role carries both directions in one number, so the horizontal and the vertical flag
        // have to be combined before comparing.
        QCOMPARE(model.data(1, 1, Qt::TextAlignmentRole).toUInt(), unsigned(Qt::AlignRight | Qt::AlignTop));
        const QFont font = model.data(1, 1, Qt::FontRole).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Courier New"));
        QCOMPARE(font.pointSize(), 13);
        QVERIFY(font.bold());
    }

    // Grid covers model rows 0 to 9 and columns 0 to 3. The kept cells are chosen around that
    // area: 10,0 is the first row below it, 11,5 is outside in both directions, and head 5 is to
    // its right. A copy that cleared or resized the model would lose them.
    void largerModelKeepsItsExtraCells()
    {
        SheetDoc doc(path("source.xlsx"));
        QVERIFY(doc.openSheet(0));
        GridStore model;
        model.setColumnCount(6);
        model.setRowCount(12);
        model.setData(11, 5, QStringLiteral("keep"));
        model.setData(10, 0, QStringLiteral("keep too"));
        model.setHeadText(5, QStringLiteral("own title"));
        doc.copySheetToModel(&model);
        QCOMPARE(model.data(11, 5).toString(), QStringLiteral("keep"));
        QCOMPARE(model.data(10, 0).toString(), QStringLiteral("keep too"));
        QCOMPARE(model.headText(5), QStringLiteral("own title"));
        // The last sheet row still arrives, as A11 with 11 * 10 + 1 = 111, directly above the kept
        // cell at 10,0.
        QCOMPARE(model.data(9, 0).toDouble(), 111.0);
    }

    // The file has three lines of 3, 2 and 3 fields. The short middle line checks that the column
    // count comes from the widest line and that a missing field stays an unset value, not an empty
    // text.
    void csvToModel()
    {
        SheetDoc doc(path("table.csv"));
        QVERIFY(doc.openSheet(0));
        GridStore model;
        model.setColumnCount(doc.m_cols);
        // The first line becomes the head, so the model needs one row less than the sheet: 3 - 1 =
        // 2.
        model.setRowCount(doc.m_rows - 1);
        doc.copySheetToModel(&model);
        QCOMPARE(model.headList(), QStringList({"h1", "h2", "h3"}));
        QCOMPARE(model.data(0, 1).toString(), QStringLiteral("2"));
        QVERIFY(!model.data(0, 2).isValid()); // beyond a short row
        QCOMPARE(model.data(1, 2).toString(), QStringLiteral("5"));
    }

    // With a head row, model row r is written to sheet row r + 2, so the three model rows are
    // checked at rows 2 to 4. Each cell sets a different mix of roles, to tell what the export
    // takes from the model and what it supplies itself.
    void modelToSheet()
    {
        QStandardItemModel model(3, 2);
        model.setHorizontalHeaderLabels({"日期", "Name"});
        // A plain date and a full date with time, set further down, must get different number
        // formats, so both types are put into the same column.
        model.setData(model.index(0, 0), QDate(2023, 5, 1));
        // The day 1900-01-01 marks a value that is a time of day: the export is expected to give
        // this cell the format hh:mm:ss, without the date part.
        model.setData(model.index(0, 1), QDateTime(QDate(1900, 1, 1), QTime(10, 0)));
        model.setData(model.index(1, 0), QStringLiteral("yellow"));
        model.setData(model.index(1, 0), QColor(Qt::yellow), Qt::BackgroundRole);
        model.setData(model.index(1, 1), 42);
        QFont font(QStringLiteral("Courier New"), 14);
        font.setBold(true);
        font.setItalic(true);
        font.setUnderline(true);
        model.setData(model.index(2, 0), QDateTime(QDate(2023, 5, 1), QTime(8, 30)));
        model.setData(model.index(2, 0), font, Qt::FontRole);
        // Both directions are set here, while the cell beside it sets only the horizontal one, so
        // the vertical flag is checked on A4 alone.
        model.setData(model.index(2, 0), unsigned(Qt::AlignHCenter | Qt::AlignTop), Qt::TextAlignmentRole);
        model.setData(model.index(2, 1), QStringLiteral("left text"));
        model.setData(model.index(2, 1), QColor(Qt::red), Qt::ForegroundRole);
        model.setData(model.index(2, 1), unsigned(Qt::AlignRight), Qt::TextAlignmentRole);

        const QString out = path("from-model.xlsx");
        QVERIFY(exportModel(&model, out, true));
        // The macro declares the variable named first and fills it with the JSON object the Python
        // code prints. The code uses wb, json and rgb without defining them, so they have to come
        // from what the macro puts in front of it. Values are turned into plain strings, numbers
        // and nulls because JSON has no type for a date or a style.
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb.active\n"
                           "def cell(ref):\n"
                           "    c = ws[ref]\n"
                           "    return {'value': str(c.value), 'format': c.number_format, 'fill': rgb(c.fill.fgColor),\n"
                           "            'pattern': c.fill.fill_type,\n"
                           "            'color': rgb(c.font.color), 'font': c.font.name, 'size': c.font.sz,\n"
                           "            'bold': bool(c.font.b), 'italic': bool(c.font.i), 'underline': c.font.u,\n"
                           "            'h': c.alignment.horizontal, 'v': c.alignment.vertical,\n"
                           "            'border': c.border.left.style}\n"
                           "print(json.dumps({'height': ws.row_dimensions[1].height,\n"
                           " 'cells': {ref: cell(ref) for ref in ['A1', 'B1', 'A2', 'B2', 'A3', 'B3', 'A4', 'B4']}}))");
        // The model has no say in row heights, so the 20 of the head row is set by the export.
        QCOMPARE(book.value("height").toDouble(), 20.0);
        const QJsonObject cells = book.value("cells").toObject();
        // A reference that was not read back gives an empty object, whose values are empty or
        // zero. The comparisons with a real text or size then fail.
        auto cell = [&](const char *ref) { return cells.value(QLatin1String(ref)).toObject(); };

        QCOMPARE(cell("A1").value("value").toString(), QStringLiteral("日期"));
        // The head cells have no font or alignment role in the model. Font, size 11, bold and
        // centring are the export's own look for a head.
        QCOMPARE(cell("A1").value("font").toString(), QStringLiteral("宋体"));
        QVERIFY(cell("A1").value("bold").toBool());
        QCOMPARE(cell("B1").value("size").toDouble(), 11.0);
        QCOMPARE(cell("B1").value("h").toString(), QStringLiteral("center"));

        QCOMPARE(cell("A2").value("format").toString(), QStringLiteral("yyyy-MM-dd"));
        // openpyxl returns a date cell as a datetime, so a stored pure date shows midnight. This
        // also proves that the cell holds a date number and not the text of a date.
        QCOMPARE(cell("A2").value("value").toString(), QStringLiteral("2023-05-01 00:00:00"));
        QCOMPARE(cell("A2").value("h").toString(), QStringLiteral("center")); // dates are centred
        QCOMPARE(cell("B2").value("format").toString(), QStringLiteral("hh:mm:ss"));
        QCOMPARE(cell("A4").value("format").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));

        // No colours at all: no fill, black text. A background without a text colour: the fill, and no font colour.
        QVERIFY(cell("B3").value("pattern").isNull());
        QCOMPARE(cell("B3").value("color").toString(), QStringLiteral("000000"));
        // The model sets no alignment for the number 42, so the right alignment comes from the
        // export, as centring does for dates.
        QCOMPARE(cell("B3").value("h").toString(), QStringLiteral("right"));
        QCOMPARE(cell("A3").value("fill").toString(), QStringLiteral("FFFF00"));
        QVERIFY(cell("A3").value("color").isNull());
        // The border has no role in the model either; it is checked on one data cell.
        QCOMPARE(cell("A3").value("border").toString(), QStringLiteral("thin"));

        QCOMPARE(cell("A4").value("font").toString(), QStringLiteral("Courier New"));
        QCOMPARE(cell("A4").value("size").toDouble(), 14.0);
        QVERIFY(cell("A4").value("bold").toBool());
        QVERIFY(cell("A4").value("italic").toBool());
        QCOMPARE(cell("A4").value("underline").toString(), QStringLiteral("single"));
        QCOMPARE(cell("A4").value("v").toString(), QStringLiteral("top"));
        // The text cell shows that the model's roles win: its colour is red instead of the black
        // default, and it stands right because the model says so.
        QCOMPARE(cell("B4").value("color").toString(), QStringLiteral("FF0000"));
        QCOMPARE(cell("B4").value("h").toString(), QStringLiteral("right"));
    }

    // More looks than the export keeps formats for: each cell still gets its own fill and font colour, also a look
    // seen again after it made room for others.
    void modelToSheetManyLooks()
    {
        // Looks repeat after 100 rows, so rows 100 to 149 use looks 0 to 49 again, long after
        // those were first written. With rows no greater than looks, the case of a look coming
        // back would not be tested.
        const int rows = 150, looks = 100;
        // Hues must stay below 360. The last look is 99, giving hue 297, so each look has a hue of
        // its own and a mixed-up format cannot pass by chance.
        const auto fill = [](int look) { return QColor::fromHsv(look * 3, 200, 255); };
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            const int look = r % looks;
            model.setData(r, 0, r);
            // The same colour is used as a fill in column 0 and as a text colour in column 1, so
            // each row needs two different formats and both kinds of colour are checked.
            model.setData(model.index(r, 0), fill(look), Qt::BackgroundRole);
            model.setData(model.index(r, 1), QStringLiteral("t%1").arg(r));
            model.setData(model.index(r, 1), fill(look), Qt::ForegroundRole);
        }
        const QString out = path("many-looks.xlsx");
        QVERIFY(exportModel(&model, out, false));
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb.active\n"
                           "print(json.dumps({'fills': [rgb(ws.cell(r, 1).fill.fgColor) for r in range(1, ws.max_row + 1)],\n"
                           " 'colors': [rgb(ws.cell(r, 2).font.color) for r in range(1, ws.max_row + 1)]}))");
        const QJsonArray fills = book.value("fills").toArray();
        const QJsonArray colors = book.value("colors").toArray();
        // The list runs to the sheet's last row, so its size also shows that no head row was
        // written and no row was added.
        QCOMPARE(fills.size(), rows);
        for (int r = 0; r < rows; ++r) {
            // QColor's name is lower case with a leading hash sign, while the read-back colours
            // are upper case without one. Look 0, for example, is hue 0 at saturation 200: its
            // name is #ff3737, and the expected text FF3737 is used for rows 0 and 100.
            const QString expected = fill(r % looks).name().mid(1).toUpper();
            QCOMPARE(fills.at(r).toString(), expected);
            QCOMPARE(colors.at(r).toString(), expected);
        }
    }

    // Without a head the model's 0,0 goes to A1 and 1,1 to B2, one row higher than in the export
    // with a head.
    void modelToSheetWithoutHeader()
    {
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(2);
        model.setData(0, 0, QStringLiteral("first"));
        model.setData(1, 1, 7);
        const QString out = path("no-header.xlsx");
        QVERIFY(exportModel(&model, out, false));
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb.active\n"
                           "print(json.dumps({'a1': ws['A1'].value, 'b2': ws['B2'].value, 'rows': ws.max_row,\n"
                           " 'pattern': ws['A1'].fill.fill_type, 'color': rgb(ws['A1'].font.color)}))");
        QCOMPARE(book.value("a1").toString(), QStringLiteral("first"));
        QCOMPARE(book.value("b2").toDouble(), 7.0);
        // Two model rows give two sheet rows; a head row written by mistake, even an empty one
        // above the data, would make it three.
        QCOMPARE(book.value("rows").toInt(), 2);
        // The look of a cell without colours is the same as in the export with a head: no fill and
        // black text.
        QVERIFY(book.value("pattern").isNull());
        QCOMPARE(book.value("color").toString(), QStringLiteral("000000"));
    }

    // A shown table's error values and hidden lines go back to the sheet as they came: an error marked by its table
    // is that error (a text of the same letters is text), a row or column one of its cells was hidden in is hidden.
    void modelKeepsErrorsAndHiddenLines()
    {
        GridStore model;
        model.setColumnCount(3);
        model.setRowCount(3);
        model.setHeadList({"a", "b", "c"});
        // The values are laid out row by row, three to a row: index i goes to row i / 3, column i
        // % 3. Index 3 is therefore the second #N/A, at 1,0, which gets no error mark and has to
        // stay a text.
        const QVariantList values{QStringLiteral("#N/A"), 1, QStringLiteral("#DIV/0!"), QStringLiteral("#N/A"), 2, 3,
                                  QStringLiteral("x"), 4, 5};
        for (int i = 0; i < values.size(); ++i)
            model.setData(i / 3, i % 3, values.at(i));
        model.setData(0, 0, true, GridStore::ErrorValueRole);
        model.setData(0, 2, true, GridStore::ErrorValueRole);
        model.setData(2, 0, true, GridStore::ErrorValueRole); // "x" is no error text: written as the text
        // The marks sit on single cells but speak for whole lines. Hidden row is set in column 0
        // and hidden column in row 2, so neither line depends on its other cells being marked too.
        model.setData(1, 0, GridCell::HiddenRow, GridStore::HiddenLinesRole);
        model.setData(2, 1, GridCell::HiddenColumn, GridStore::HiddenLinesRole);
        const QString out = path("model-errors.xlsx");
        {
            // The block ends the document's life before the file is read back.
            SheetDoc doc(out);
            QVERIFY(doc.openSheet(0));
            QVERIFY(doc.copySheetFromModel(&model, true));
        }
        // The data type tells an error (e) from a text (s) where the value alone would be the
        // same, as for A2 and A3, which both read #N/A.
        SHEETDOC_READ_BACK(book, out,
                           "ws = wb.active\n"
                           "print(json.dumps({'cells': [[ws[r].data_type, ws[r].value] for r in ['A2', 'C2', 'A3', 'A4']],\n"
                           " 'rows': [r for r in range(1, 5) if ws.row_dimensions[r].hidden],\n"
                           " 'columns': [c for c in 'ABC' if ws.column_dimensions[c].hidden]}))");
        QCOMPARE(QString::fromUtf8(QJsonDocument(book.value("cells").toArray()).toJson(QJsonDocument::Compact)),
                 QStringLiteral("[[\"e\",\"#N/A\"],[\"e\",\"#DIV/0!\"],[\"s\",\"#N/A\"],[\"s\",\"x\"]]"));
        // Model row 1 is sheet row 3, counting the head row and the count from 1. The read-back
        // looks at rows 1 to 4 and columns A to C, so a wrongly hidden neighbour would also be
        // listed.
        QCOMPARE(book.value("rows").toArray(), QJsonArray{3});
        // The mark was set on model column 1, which is sheet column B.
        QCOMPARE(book.value("columns").toArray(), QJsonArray{"B"});
    }

    void modelToCsv()
    {
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(2);
        model.setHeadList({"a", "b,c"});
        model.setData(0, 0, QStringLiteral("x"));
        model.setData(1, 1, 2.5);
        const QString out = path("model.csv");
        // This document is still open when the file is read below, so the copy itself has to have
        // written the csv; nothing may wait for a save or for the destructor.
        SheetDoc doc(out);
        QVERIFY(doc.openSheet(0));
        QVERIFY(doc.copySheetFromModel(&model, true));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A field holding the separator is quoted, lines end in CR LF, and an empty cell still
        // takes its place: row 0 has only its first cell, giving x and a comma, and row 1 only its
        // second, giving a comma and 2.5.
        QCOMPARE(file.readAll(), QByteArray("a,\"b,c\"\r\nx,\r\n,2.5\r\n"));

        SheetDoc xls(path("legacy.xls"));
        ErrorLog errors(&xls);
        QVERIFY(xls.openSheet(0));
        // An xls can be opened as a source but is no target for a model. The refusal is told by
        // the return value alone, and no error message is sent.
        QVERIFY(!xls.copySheetFromModel(&model, true));
        QVERIFY(errors.messages().isEmpty());
    }

    // The row and column are the target cell, counted from 1, where the top left of the range
    // lands. Each expected merge is the part of the source's merge inside the range, moved by the
    // same distance. The order of the columns here must match the order of the values in each row.
    void copyPart_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("withFormat");
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<QString>("firstCell");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<bool>("widths");

        // A1 lands on B5, two steps apart in direction, so swapped row and column would be
        // noticed. Without formats the merges are not made.
        QTest::newRow("values only") << "A1:C10" << 5 << 2 << false << QStringList() << "B5" << "A1" << false;
        // The range starts at row 2, so the merge A1:B2 has lost its top left cell and is dropped.
        // A4:A8 is cut to A4:A5 at the range's end and moves up one row to A3:A4. C1 is checked
        // because it receives C2, which is in no merge.
        QTest::newRow("merge from above the range is skipped")
            << "A2:C5" << 1 << 1 << true << QStringList{"A3:A4"} << "C1" << "C2" << true;
        // Nothing moves here, so the expected merges are simply the source's own: A1:B2 whole and
        // A4:A8 cut to A4:A5.
        QTest::newRow("merges inside and cut at the edge")
            << "A1:C5" << 1 << 1 << true << QStringList{"A1:B2", "A4:A5"} << "A1" << "A1" << true;
        // The shift is two rows down and one column right: A1:B2 becomes B3:C4 and the cut A4:A5
        // becomes B6:B7.
        QTest::newRow("moved down keeps no widths")
            << "A1:C5" << 3 << 2 << true << QStringList{"B3:C4", "B6:B7"} << "B3" << "A1" << false;
    }

    void copyPart()
    {
        QFETCH(QString, range);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, withFormat);
        QFETCH(QStringList, merges);
        QFETCH(QString, firstCell);
        QFETCH(QString, firstText);
        QFETCH(bool, widths);

        SheetDoc source(path("source.xlsx"));
        QVERIFY(source.openSheet(QStringLiteral("Part")));
        // Each data row writes a file of its own, named after its tag with the blanks replaced,
        // such as part-values-only.xlsx, so no row starts from the output of another.
        const QString out = path(QStringLiteral("part-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '-'));
        {
            SheetDoc target(out);
            QVERIFY(target.openSheet(0));
            QVERIFY(target.copyPartFromExcel(&source, Xlsx::CellRange(range), row, col, withFormat));
        }
        const Xlsx::CellRange copied(range);
        // The row height must be looked for where the row landed: for A2:C5 copied to row 1 that
        // is 3 - 2 + 1 = 2, for A1:C5 copied to row 3 it is 3 - 1 + 3 = 5.
        const int heightRow = 3 - copied.firstRow() + row; // the source's row 3 is 30 high
        // Source column B lies one step from A, then moves with the range: with target column 1
        // the letter stays B, with target column 2 it is C. Adding to a letter like this holds for
        // columns up to Z.
        const QString widthColumn = QString(QChar('A' + 1 - copied.firstColumn() + col)); // source column B is 22
        TABULON_VERIFY_LINT(out);
        QString error;
        // The row, the column letter and the cell to check differ between data rows, so they are
        // passed as arguments after the file's path and read as sys.argv[2] to sys.argv[4].
        const QJsonObject result = SheetDocTest::pythonJson(
            SheetDocTest::openpyxlReader("ws = wb.active\n"
                                         "r, col, first = int(sys.argv[2]), sys.argv[3], sys.argv[4]\n"
                                         "c = ws[first]\n"
                                         "print(json.dumps({'merges': sorted(str(m) for m in ws.merged_cells.ranges),\n"
                                         " 'first': c.value, 'font': c.font.name, 'bold': bool(c.font.b),\n"
                                         " 'height': ws.row_dimensions[r].height,\n"
                                         " 'width': ws.column_dimensions[col].width}))"),
            {out, QString::number(heightRow), widthColumn, firstCell}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(result.value("merges").toVariant().toStringList(), merges);
        QCOMPARE(result.value("first").toString(), firstText);
        // The font tells whether formats were copied: Calibri is the source's, and 宋体 is what a
        // cell gets when only values are copied.
        QCOMPARE(result.value("font").toString(), withFormat ? QStringLiteral("Calibri") : QStringLiteral("宋体"));
        // The fixture makes only A1 bold. The row whose first checked cell holds C2 must read as
        // not bold even though its formats were copied.
        QCOMPARE(result.value("bold").toBool(), withFormat && firstText == QLatin1String("A1"));
        // Unlike merges and fonts, the row's height is expected for each data row, also for the
        // one that copies values only and for those that move the range.
        QCOMPARE(result.value("height").toDouble(), 30.0);
        // Widths are expected where the range is copied to column 1. In the other two rows column
        // B lands on C, which must not have taken over the 22.
        if (widths)
            QCOMPARE(result.value("width").toDouble(), 22.0);
        else
            QVERIFY(result.value("width").toDouble() != 22.0);
    }

    // An empty cell of an xls keeps its borders: B1 between bordered A1 and C1 stays bordered.
    void emptyXlsCellKeepsItsBorder()
    {
        SheetDoc source(path("boxes.xls"));
        QVERIFY(source.openSheet(0));
        const QString out = path("boxes.xlsx");
        {
            SheetDoc target(out);
            QVERIFY(target.openSheet(0));
            // The range names the empty B1 together with its neighbours, so a copy that passes
            // over cells without a value would leave a gap in the row of borders.
            QVERIFY(target.copyPartFromExcel(&source, Xlsx::CellRange("A1:C1"), 1, 1, true));
        }
        SHEETDOC_READ_BACK(result, out,
                           "ws = wb.active\n"
                           "print(json.dumps({'borders': [ws.cell(1, c).border.left.style for c in (1, 2, 3)],\n"
                           " 'values': [ws.cell(1, c).value for c in (1, 2, 3)]}))");
        QCOMPARE(result.value("borders").toVariant().toStringList(), QStringList({"thin", "thin", "thin"}));
        // The border must come without inventing a value: the cell is still empty, not an empty
        // text or a zero.
        QCOMPARE(result.value("values").toArray().at(1).isNull(), true);
    }

    void copyPartNeedsAnXlsxTarget()
    {
        SheetDoc source(path("source.xlsx"));
        QVERIFY(source.openSheet(0));
        // The target is a csv file, so there is no xlsx workbook behind it to take the cells. The
        // call has to return false and say so, in exactly one message.
        SheetDoc csv(path("table.csv"));
        ErrorLog errors(&csv);
        QVERIFY(!csv.copyPartFromExcel(&source, Xlsx::CellRange("A1:B2"), 1, 1, false));
        QCOMPARE(errors.messages(), QStringList{"m_xlsx未初始化"});
    }

    void copyWholeSheets()
    {
        const QString out = path("sheets.xlsx");
        // The output already has a sheet named Part, so the first copy cannot have the name it
        // asks for and becomes Part-1.
        QVERIFY(SheetDoc::createXlsx(out, {"Part"}));
        {
            SheetDoc source(path("source.xlsx"));
            SheetDoc legacy(path("legacy.xls"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QVERIFY(target.copySheetfromExcel(&source, QStringLiteral("Part"), QStringLiteral("Part")));
            // After the copy the target's counts describe the sheet just copied, which has 10 rows
            // and 3 columns, and no longer what was open before.
            QCOMPARE(target.m_rows, 10);
            QCOMPARE(target.m_cols, 3);
            QCOMPARE(target.m_sheetIndex, -1);
            QVERIFY(target.copySheetfromExcel(&legacy, 0, QStringLiteral("旧表")));
            // The file has one sheet, so index 1 does not exist. This ends in false without a
            // message, whereas a missing name, tried next, is reported.
            QVERIFY(!target.copySheetfromExcel(&legacy, 1, QStringLiteral("none")));
            QVERIFY(errors.messages().isEmpty());

            // A failed copy leaves no sheet behind, in the document or in its file.
            QVERIFY(!target.copySheetfromExcel(&source, QStringLiteral("Missing"), QStringLiteral("M")));
            // The message comes from the target but names the source's path, since that is the
            // file in which the sheet was not found.
            QCOMPARE(errors.messages(),
                     QStringList{QStringLiteral("<%1>的工作表<Missing>加载失败").arg(source.m_filePath)});
            // Neither of the two failed copies may add a name; the order is that of the successful
            // copies after the sheet already there.
            QCOMPARE(target.sheetNames(), QStringList({"Part", "Part-1", "旧表"}));
        }
        // This reads the file after the document is gone, so it also shows that the copies were
        // written without a save call.
        SHEETDOC_READ_BACK(book, out,
                           "p, o = wb['Part-1'], wb['旧表']\n"
                           "print(json.dumps({'names': wb.sheetnames,\n"
                           " 'merges': sorted(str(m) for m in p.merged_cells.ranges), 'a10': p['A10'].value,\n"
                           " 'c10': p['C10'].value, 'height': p.row_dimensions[3].height,\n"
                           " 'width': p.column_dimensions['B'].width, 'bold': bool(p['A1'].font.b),\n"
                           " 'head': o['A1'].value, 'headBold': bool(o['A1'].font.b), 'number': o['B3'].value,\n"
                           " 'oldMerges': [str(m) for m in o.merged_cells.ranges], 'oldWidth': o.column_dimensions['A'].width,\n"
                           " 'sized': [r for r in range(1, 11) if p.row_dimensions[r].height is not None],\n"
                           " 'widened': sorted(k for k, d in p.column_dimensions.items() if d.customWidth),\n"
                           " 'oldSized': [r for r in range(1, 4) if o.row_dimensions[r].height is not None]}))");
        QCOMPARE(book.value("names").toVariant().toStringList(), QStringList({"Part", "Part-1", "旧表"}));
        // Only the sizes the source sets itself are copied; the other rows and columns keep the default.
        QCOMPARE(book.value("sized").toVariant().toList(), QVariantList{3});
        // Only a column with a width of its own counts, so columns A and C, which the fixture
        // leaves alone, must not be listed.
        QCOMPARE(book.value("widened").toVariant().toStringList(), QStringList{"B"});
        QCOMPARE(book.value("oldSized").toVariant().toList(), QVariantList());
        // The whole sheet is copied, so A4:A8 keeps its full length here, in contrast to the part
        // copies that cut it.
        QCOMPARE(book.value("merges").toVariant().toStringList(), QStringList({"A1:B2", "A4:A8"}));
        QCOMPARE(book.value("a10").toString(), QStringLiteral("A10"));
        QCOMPARE(book.value("c10").toString(), QStringLiteral("C10"));
        QCOMPARE(book.value("height").toDouble(), 30.0);
        QCOMPARE(book.value("width").toDouble(), 22.0);
        QVERIFY(book.value("bold").toBool());
        QCOMPARE(book.value("head").toString(), QStringLiteral("head"));
        QVERIFY(book.value("headBold").toBool());
        QCOMPARE(book.value("number").toDouble(), 3.5);
        // The fixture's write_merge counts from 0: row 1, columns 0 to 1 is A2:B2.
        QCOMPARE(book.value("oldMerges").toVariant().toStringList(), QStringList{"A2:B2"});
        // xlwt gives widths in 256ths of a character, so 256 * 15 is a width of 15.
        QCOMPARE(book.value("oldWidth").toDouble(), 15.0);
    }

    // An xls sheet's pictures (an older bitmap record of xlwt) and notes come along into the xlsx copy: openpyxl
    // sees the image with the bytes of the bitmap inserted and the note with its text and author. What cannot be
    // converted (a chart, a picture whose image the file does not hold) is named and the copy goes on.
    void xlsSheetObjectsComeAlong()
    {
        // The xls with the note and with the objects that cannot be converted is made at run time,
        // next to the shared fixtures.
        const TestSupport::ProcessResult kept = TestSupport::runDataScript(QStringLiteral("xls/make_kept.py"), {m_dir.path()});
        QVERIFY2(kept.ok(), qPrintable(kept.errors));
        const QString out = path("pictured-copy.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        SheetDoc legacy(path("pictured.xls"));
        SheetDoc noted(path("kept.xls"));
        SheetDoc target(out);
        ErrorLog errors(&target);
        // Things left out are reported by this signal and not as errors, because the copy as a
        // whole succeeds. Both lists are checked: no errors, and exactly the warnings expected.
        QSignalSpy warnings(&target, &SheetDoc::signExcelWarning);
        QVERIFY(target.copySheetfromExcel(&legacy, 0, QStringLiteral("图")));
        QVERIFY(target.copySheetfromExcel(&noted, 0, QStringLiteral("注")));
        QCOMPARE(errors.messages(), QStringList());
        QStringList warned;
        for (const QList<QVariant> &call : warnings)
            warned.append(call.value(0).toString());
        // The first arg call fills %1 with the file name and leaves %2 open. Each later call on
        // the result then fills the lowest place left, which is %2, once with the word for a
        // picture and once with that for a chart.
        const QString skipped = QStringLiteral("【%1】【Data】中的%2无法转换，已略过").arg(noted.m_fileName);
        QCOMPARE(warned, QStringList({skipped.arg(QStringLiteral("图片")), skipped.arg(QStringLiteral("图表"))}));
        TABULON_VERIFY_LINT(out);
        // The script gets the bitmap itself as a second argument and compares bytes, so a picture
        // that was converted or encoded again would not count as the same. The anchor is packed
        // into one number, row * 100 + column.
        const QJsonObject book = SheetDocTest::pythonJson(QStringLiteral(R"(
import sys, json, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
p, n = b["图"], b["注"]
image = p._images[0]
print(json.dumps({"same": image.ref.getvalue() == open(sys.argv[2], "rb").read() and image.format == "bmp", "at": image.anchor._from.row * 100 + image.anchor._from.col,
                  "a1": p["A1"].value, "note": [n["B2"].comment.text, n["B2"].comment.author], "notes": sum(1 for r in n.iter_rows() for c in r if c.comment)}))
)"),
                                                {out, path("red.bmp")});
        QVERIFY(book.value("same").toBool());
        // The bitmap was inserted at row 2, column 2, counted from 0 (cell C3): 2 * 100 + 2 = 202.
        QCOMPARE(book.value("at").toInt(), 202);
        QCOMPARE(book.value("a1").toString(), QStringLiteral("under the picture"));
        QCOMPARE(book.value("note").toVariant().toStringList(), QStringList({"checked", "Tester"}));
        // The one note at B2 is the only one on the sheet, so no copied cell gained a note by
        // mistake.
        QCOMPARE(book.value("notes").toInt(), 1);
    }

    // An xls sheet's protection comes along with the sheet: the password's hash as the file holds it, and what
    // it protects; an open sheet stays open.
    void xlsProtectionComesAlong()
    {
        const QString out = path("guarded-copy.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        {
            SheetDoc legacy(path("guarded.xls"));
            SheetDoc target(out);
            // The source's three sheets are, in order, protected with a password, protected
            // without one but including objects, and open. The suffix gives each copy a name that
            // is easy to look up.
            for (int sheet = 0; sheet < 3; ++sheet)
                QVERIFY(target.addSheetCopy(&legacy, sheet, legacy.sheetName(sheet) + QStringLiteral("-1")));
            // Sheets added with addSheetCopy are followed by one save for them all, made while the
            // source is still open.
            QVERIFY(target.save());
        }
        // The hash that openpyxl computes for the fixture's password is compared with the stored
        // one, which works without knowing its value. The first sheet is the output's own and is
        // passed over.
        SHEETDOC_READ_BACK(book, out,
                           "from openpyxl.worksheet.protection import hash_password\n"
                           "def guard(ws):\n"
                           "    p = ws.protection\n"
                           "    return [p.sheet, p.password == hash_password('abc'), p.password is None, p.objects,\n"
                           "            p.scenarios, p.formatCells, p.selectLockedCells]\n"
                           "print(json.dumps({n: guard(wb[n]) for n in wb.sheetnames[1:]}))");
        // The order is that of guard(): protected, hash equal, no password, objects, scenarios,
        // formatCells, selectLockedCells. In the file, true for the last four means that the
        // action is locked, so formatting cells is barred here while selecting locked cells stays
        // allowed.
        QCOMPARE(book.value("Guarded-1").toArray(), QJsonArray({true, true, false, false, false, true, false}));
        // The hash comparison is false because this sheet has no password at all, as the next
        // value says. Objects are locked and scenarios are not, matching what the fixture sets.
        QCOMPARE(book.value("Shapes-1").toArray(), QJsonArray({true, false, true, true, false, true, false}));
        QCOMPARE(book.value("Open-1").toArray().first().toBool(), false);
    }

    // A copy of an xls sheet prints as the sheet did: orientation, paper, margins, scaling, centring, grid lines,
    // header and footer, print titles and print area (reading the copy).
    void xlsPageSetupComesAlong()
    {
        const QString out = path("printed-copy.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        {
            SheetDoc legacy(QDir(TestSupport::testDataDir()).filePath("xls/lo-pagesetup.xls"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warned(&target, &SheetDoc::signExcelWarning);
            // The two sheets are set up in different ways, one with a fixed scale and one fitted
            // to pages, so both kinds of scaling are covered.
            for (int sheet = 0; sheet < 2; ++sheet)
                QVERIFY(target.addSheetCopy(&legacy, sheet, QStringLiteral("x-") + legacy.sheetName(sheet)));
            QVERIFY(target.save());
            QCOMPARE(errors.messages(), QStringList());
            QCOMPARE(warned.count(), 0);
        }
        // The settings are joined into one line in a fixed order, with None for a setting the file
        // does not hold, so a setting added by the copy shows up as well as one that is lost.
        SHEETDOC_READ_BACK(book, out,
                           "def page(ws):\n"
                           "    s, m, o = ws.page_setup, ws.page_margins, ws.print_options\n"
                           "    return ' '.join(str(v) for v in (s.orientation, s.paperSize, s.scale, s.fitToWidth, s.fitToHeight,\n"
                           "        ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else None,\n"
                           "        m.left, m.right, m.top, m.bottom, m.header, m.footer, o.horizontalCentered, o.gridLines,\n"
                           "        ws.oddHeader.center.text, ws.oddFooter.right.text, ws.print_title_rows, ws.print_area))\n"
                           "print(json.dumps({n: page(wb[n]) for n in wb.sheetnames[1:]}, ensure_ascii=False))");
        // Read in the order above: landscape, paper 9, scale 80 with no fitting, the six margins,
        // centred, grid lines on, then header, footer, title rows 1 to 2 and print area. In the
        // footer &P is the code for the page number and has to arrive as the code.
        QCOMPARE(book.value("x-报表").toString(),
                 QStringLiteral("landscape 9 80 None None None 0.5 0.6 0.9 1.1 0.4 0.45 True True 季度报表 第&P页 1:2 ['$A$1:$D$20']"));
        // Here the scale is absent and fitting is on: 1 page wide and 0 high, where 0 means as
        // many pages as needed. Only the start of the line is checked, since the rest is not what
        // this sheet is about.
        QVERIFY(book.value("x-其他").toString().startsWith(QStringLiteral("portrait 1 None 1 0 True ")));
    }

    // A name a sheet defines for itself comes along with the sheet under the copy's name and reads the copy; the
    // workbook's names stay behind.
    void localNamesFollowTheCopy()
    {
        const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xls/make_crafted.py"), {m_dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString out = path("named-copy.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        {
            SheetDoc xls(path("keptnames.xls"));
            SheetDoc xlsx(path("named.xlsx"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warned(&target, &SheetDoc::signExcelWarning);
            // One source is an xls and the other an xlsx, copied into the same output. Each has a
            // local name called Local, so the two must be kept apart by the sheet they belong to.
            QVERIFY(target.addSheetCopy(&xls, QStringLiteral("Gone"), QStringLiteral("x-Gone")));
            QVERIFY(target.addSheetCopy(&xlsx, QStringLiteral("Named"), QStringLiteral("x-Named")));
            QVERIFY(target.save());
            QCOMPARE(errors.messages(), QStringList());
            QCOMPARE(warned.count(), 0);
        }
        SHEETDOC_READ_BACK(book, out,
                           "print(json.dumps({'names': sorted('%s %s %s' % (d.name, d.localSheetId, d.attr_text)\n"
                           "                                  for d in wb.defined_names.definedName)}))");
        // The middle number is the sheet's place in the output counted from 0: First is 0, x-Gone
        // 1 and x-Named 2. In named.xlsx the name belonged to sheet 1, so the number has to be
        // worked out anew. The sheet names are quoted because of the hyphen. The workbook name
        // Book must not appear.
        QCOMPARE(book.value("names").toArray(), QJsonArray({"Local 1 'x-Gone'!$A$1", "Local 2 'x-Named'!$A$1"}));
    }

    // A name of a copied sheet reading another copied sheet reads that sheet's copy, whichever was copied first; one
    // reading a sheet left out goes, named, rather than read whatever sheet takes the old name.
    void localNamesFollowRenamedSheets_data()
    {
        // Two file kinds times two copy orders give four rows, and the test expects the same
        // result from each.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("readerFirst");
        QTest::newRow("xlsx, reader first") << QStringLiteral("crossnames.xlsx") << true;
        QTest::newRow("xlsx, read first") << QStringLiteral("crossnames.xlsx") << false;
        QTest::newRow("xls, reader first") << QStringLiteral("crossnames.xls") << true;
        QTest::newRow("xls, read first") << QStringLiteral("crossnames.xls") << false;
    }

    void localNamesFollowRenamedSheets()
    {
        QFETCH(QString, file);
        QFETCH(bool, readerFirst);
        const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xls/make_crafted.py"), {m_dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString out = path(QStringLiteral("crossnames-%1.xlsx").arg(QTest::currentDataTag()));
        // The output already holds a sheet of the old name, which no name may read.
        QVERIFY(SheetDoc::createXlsx(out, {"其他"}));
        {
            SheetDoc source(path(file));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warned(&target, &SheetDoc::signExcelWarning);
            // Sheet 图 owns the names and 数据 is one of the sheets they read. With the reader first,
            // the copy of 数据 does not exist yet when the names come along, so they cannot be
            // settled before the later sheets are known.
            const QStringList order = readerFirst ? QStringList{"图", "数据"} : QStringList{"数据", "图"};
            for (const QString &sheet : order)
                QVERIFY(target.addSheetCopy(&source, sheet, QStringLiteral("x-") + sheet));
            QVERIFY(target.save());
            QCOMPARE(errors.messages(), QStringList());
            // One name is left out, the one called Far, and it is reported once after saving,
            // whichever order was used. The output's own 其他 does not count as the sheet it read.
            QCOMPARE(warned.count(), 1);
            QCOMPARE(warned.first().first().toString(),
                     QStringLiteral("【%1】【图】的名称Far（读取的工作表【其他】不在输出中）无法复制，已略过").arg(file));
        }
        // The owner is printed by its name and not by its number, because x-图 is sheet 1 or sheet
        // 2 depending on the copy order and the expected list is the same for both.
        SHEETDOC_READ_BACK(book, out,
                           "print(json.dumps({'names': sorted('%s %s %s' % (d.name, wb.sheetnames[d.localSheetId], d.attr_text)\n"
                           "                                  for d in wb.defined_names.definedName)}, ensure_ascii=False))");
        QCOMPARE(book.value("names").toVariant().toStringList(),
                 QStringList({"Own x-图 'x-图'!$B$2", "Sel x-图 'x-数据'!$B$2"}));
    }

    // The chart sheets of an xls workbook come along with the sheets they read, named as those copies were and
    // reading them, hidden as they were, in their places beside them; one of an uncommon kind, whose cells are not
    // read, is named with the sheet it follows. A copy of a sheet no chart sheet reads brings none.
    void xlsChartSheetsFollowTheirSheets()
    {
        const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {m_dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString out = path("chartsheets-copy.xlsx");
        const QString alone = path("plain-copy.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        QVERIFY(SheetDoc::createXlsx(alone, {"First"}));
        {
            SheetDoc xls(path("chartsheets.xls"));
            SheetDoc target(out);
            QSignalSpy warned(&target, &SheetDoc::signExcelWarning);
            // The chart sheets are not asked for by name. They come because Data, which they read,
            // is copied, and Plain is copied too so that places between and behind the sheets can
            // be checked.
            QVERIFY(target.addSheetCopy(&xls, QStringLiteral("Data"), QStringLiteral("x-Data")));
            QVERIFY(target.addSheetCopy(&xls, QStringLiteral("Plain"), QStringLiteral("x-Plain")));
            QVERIFY(target.save());
            // The chart sheet that cannot be converted is reported once for the two copies, not
            // once for each of them.
            QCOMPARE(warned.count(), 1);
            QCOMPARE(warned.first().first().toString(), QStringLiteral("【chartsheets.xls】中的图表工作表【曲面】无法复制，已略过"));
            SheetDoc plain(alone);
            QSignalSpy named(&plain, &SheetDoc::signExcelWarning);
            // The same source is copied again into a second output, this time without Data. The
            // warning still appears, since the chart sheet it names goes with Plain.
            QVERIFY(plain.addSheetCopy(&xls, QStringLiteral("Plain"), QStringLiteral("Plain")));
            QVERIFY(plain.save());
            QCOMPARE(named.count(), 1);
            QCOMPARE(named.first().first().toString(), warned.first().first().toString());
        }
        // The hidden state and the order are taken from the raw workbook part, and the references
        // from the chart sheets as openpyxl loads them. Each chart entry is the sheet's title
        // followed by the values reference of each series.
        SHEETDOC_READ_BACK(book, out,
                           "import re, zipfile\n"
                           "tags = re.findall(r'<sheet [^>]*>', zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode())\n"
                           "hidden = [re.search(r'name=\"([^\"]*)\"', t).group(1) for t in tags if 'state=\"hidden\"' in t]\n"
                           "print(json.dumps({'names': wb.sheetnames, 'hidden': hidden, 'charts': [[c.title] + "
                           "[s.val.numRef.f for x in c._charts for s in x.series] for c in wb.chartsheets]}, ensure_ascii=False))");
        // The chart sheets stand around the copies as they did in the source, in front of, between
        // and behind them, all after the output's own First.
        QCOMPARE(book.value("names").toVariant().toStringList(),
                 QStringList({"First", "x-趋势", "x-Data", "x-柱形图", "x-Plain", "x-饼图", "x-面积"}));
        QCOMPARE(book.value("hidden").toVariant().toStringList(), QStringList{"x-饼图"});
        const QJsonArray charts{QJsonArray{"x-趋势", "'x-Data'!$C$2:$C$5"},
                                QJsonArray{"x-柱形图", "'x-Data'!$B$2:$B$5", "'x-Data'!$C$2:$C$5"},
                                QJsonArray{"x-饼图", "'x-Data'!$B$2:$B$5"}, QJsonArray{"x-面积", "'x-Data'!$B$2:$B$5"}};
        // Both sides go through the same compact JSON writer, so the lists are compared as text,
        // including the order of sheets and series.
        QCOMPARE(QJsonDocument(book.value("charts").toArray()).toJson(QJsonDocument::Compact),
                 QJsonDocument(charts).toJson(QJsonDocument::Compact));
        {
            SHEETDOC_READ_BACK(plainBook, alone, "print(json.dumps({'names': wb.sheetnames}))");
            QCOMPARE(plainBook.value("names").toVariant().toStringList(), QStringList({"First", "Plain"}));
        }
    }

    // A report LibreOffice saved as xls, copied into an xlsx under another name: its column chart and pie chart
    // come along as charts of their kinds, with their titles, legends and axes, their series pointing at the copy;
    // its logo and note come along too, and nothing is named as skipped.
    void xlsChartsComeAlong()
    {
        const QString source = QDir(TestSupport::testDataDir()).filePath("xls/lo-objects.xls");
        const QString out = path("charted.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        {
            SheetDoc report(source);
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warnings(&target, &SheetDoc::signExcelWarning);
            // The new name holds a blank, so references to it need quotes; this checks the
            // renaming and the quoting together.
            QVERIFY(target.copySheetfromExcel(&report, 0, QStringLiteral("报表 1")));
            QCOMPARE(errors.messages(), QStringList());
            QCOMPARE(warnings.count(), 0);
        }
        TABULON_VERIFY_LINT(out);
        // The charts are sorted by type, so barChart comes before pieChart and the two can be
        // picked by position below. The text of a title is joined from its runs, as it may be
        // stored in several pieces.
        const QJsonObject book = SheetDocTest::pythonJson(QStringLiteral(R"(
import sys, json, openpyxl
b = openpyxl.load_workbook(sys.argv[1])
s = b["报表 1"]
def text(t):
    return "".join(r.t for p in t.tx.rich.p for r in (p.r or [])) if t is not None and t.tx is not None and t.tx.rich is not None else None
charts = []
for c in s._charts:
    ser = [[x.tx.strRef.f if x.tx and x.tx.strRef else None, x.cat.strRef.f if x.cat and x.cat.strRef else (x.cat.numRef.f if x.cat and x.cat.numRef else None), x.val.numRef.f] for x in c.series]
    charts.append({"type": c.tagname, "dir": getattr(c, "barDir", None), "title": text(c.title), "series": ser,
                   "legend": c.legend.position if c.legend is not None else None,
                   "at": "%d,%d" % (c.anchor._from.row, c.anchor._from.col)})
charts.sort(key=lambda c: c["type"])
print(json.dumps({"charts": charts, "images": len(s._images), "note": s["B6"].comment.text if s["B6"].comment else None}, ensure_ascii=False))
)"),
                                                          {out});
        const QJsonArray charts = book.value("charts").toArray();
        QCOMPARE(charts.size(), 2);
        const QJsonObject column = charts.at(0).toObject(), pie = charts.at(1).toObject();
        QCOMPARE(column.value("type").toString(), QStringLiteral("barChart"));
        QCOMPARE(column.value("dir").toString(), QStringLiteral("col"));
        QCOMPARE(column.value("title").toString(), QStringLiteral("金额"));
        // A series is listed as name, categories and values. The name is the head cell D1 and the
        // data rows run from 2 to 10, with the sheet's new name in each reference.
        QCOMPARE(column.value("series").toVariant().toList().value(0).toStringList(),
                 QStringList({"'报表 1'!$D$1", "'报表 1'!$B$2:$B$10", "'报表 1'!$D$2:$D$10"}));
        // Rows and columns of the anchor count from 0, so 1,8 is cell I2.
        QCOMPARE(column.value("at").toString(), QStringLiteral("1,8"));
        QVERIFY(!column.value("legend").toString().isEmpty());
        QCOMPARE(pie.value("type").toString(), QStringLiteral("pieChart"));
        QCOMPARE(pie.value("title").toString(), QStringLiteral("占比"));
        // The pie reads just the first four data rows, 2 to 5, so its ranges must not have been
        // widened to those of the column chart.
        QCOMPARE(pie.value("series").toVariant().toList().value(0).toStringList(),
                 QStringList({"'报表 1'!$D$1", "'报表 1'!$B$2:$B$5", "'报表 1'!$D$2:$D$5"}));
        QCOMPARE(book.value("images").toInt(), 1);
        QCOMPARE(book.value("note").toString(), QStringLiteral("请复核"));
    }

    // The charts of every common kind of a LibreOffice-made xls (make_lo_charts.py) come along with the sheet
    // copied into an xlsx under another name, each as the conversion of the whole workbook gives it, reading the
    // copy; nothing is named as skipped.
    void xlsChartKindsComeAlong()
    {
        const QString out = path("kinds.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"First"}));
        {
            SheetDoc charts(QDir(TestSupport::testDataDir()).filePath("xls/lo-charts.xls"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warnings(&target, &SheetDoc::signExcelWarning);
            QVERIFY(target.copySheetfromExcel(&charts, 0, QStringLiteral("报表 1")));
            QCOMPARE(errors.messages(), QStringList());
            QCOMPARE(warnings.count(), 0);
        }
        TABULON_VERIFY_LINT(out);
        // The expected lines were written for the whole workbook converted, so they are adapted
        // here: the line of the chart sheet is dropped, because only sheet 0 is copied, and the
        // sheet name in the references becomes the copy's.
        QFile file(QDir(TestSupport::testDataDir()).filePath("xls/lo-charts.xlsx.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList expected;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith("None | ")) // the chart sheet's
                expected << QString(line).replace("'Data'!", "'报表 1'!");
        }
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xls/xlsx_charts.py"), {out});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        // Lines are compared in order, so the charts have to be stored in the same sequence as in
        // the whole conversion, not only with the same content.
        QCOMPARE(read.output.trimmed().split('\n'), expected);
    }

    // An xls sheet's metafile pictures (an EMF stored deflated, a WMF stored without its placeable header) and its
    // text box come into the xlsx: the whole sheet, and a block of it moved to another sheet (the pictures on the
    // block go where it lands, the text box outside it is left to the caller to name). The metafiles are parts of
    // their own type holding the original bytes, the text is in the drawing, openpyxl loads the package.
    void xlsMetafilesAndTextBoxesComeAlong()
    {
        const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xls/make_pictures.py"), {m_dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString out = path("metafiles.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"Block"}));
        {
            SheetDoc source(path("pictures.xls"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warnings(&target, &SheetDoc::signExcelWarning);
            // The whole-sheet copy is complete in itself and must neither fail nor warn, before
            // the same objects are carried a second time piece by piece.
            QVERIFY(target.copySheetfromExcel(&source, 0, QStringLiteral("整表")));
            QCOMPARE(errors.messages(), QStringList());
            QCOMPARE(warnings.count(), 0);
            QVERIFY(source.openSheet(0));
            // The source's sheet is opened before the carrier is made from it. The carrier then
            // works on the opened sheet and writes straight into the worksheet it is given.
            SheetDocXls::XlsObjectCarrier carrier(source);
            QVERIFY(target.openSheet(QStringLiteral("Block")));
            // The last numbers are the shift: 2 rows down and 2 columns left. The pictures at 1,2
            // and 1,6 therefore land at 3,0 and 3,4. The returned list names what could not be
            // converted and is empty here.
            QCOMPARE(carrier.carry({}, Xlsx::CellRange("C1:I6"), 2, -2, target.m_xlsx->currentWorksheet()), QStringList());
            // The text box sits at 7,0, outside C1:I6, so it is reported as missed and not as
            // failed.
            QCOMPARE(carrier.missed(), QStringList{QStringLiteral("文本框")});
            // The carrier changes the workbook in memory only as far as this test relies on it, so
            // it is saved here explicitly.
            QVERIFY(target.m_xlsx->save());
        }
        TABULON_VERIFY_LINT(out);
        // The generator prints the paths of the two original metafiles, one to a line. They are
        // handed to the reading script, which compares the stored parts with them.
        const QStringList metafiles = made.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(metafiles.size(), 2);
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xls/xlsx_pictures.py"), {out, metafiles.at(0), metafiles.at(1)});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        QCOMPARE(read.output.trimmed().split(QLatin1Char('\n')),
                 QStringList({"picture Block 3,0 emf image/x-emf same WMF 9x9",
                              "picture Block 3,4 wmf image/x-wmf same WMF 60x60",
                              "picture 整表 1,2 emf image/x-emf same WMF 9x9",
                              "picture 整表 1,6 wmf image/x-wmf same WMF 60x60", "text 整表 7,0 季度小结|第二行"}));
    }

    // A chart sheet comes whole, with its chart reading the copy of the sheet it read and its visibility, under a
    // name of its own beside sheets of the same name; each copy has parts of its own.
    void chartSheetsComeWhole()
    {
        // The output starts with sheets of the same names as those copied, so the copies have to
        // take free names and the charts have to follow them.
        const QString out = path("chartsheets.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"图", "数据"}));
        {
            SheetDoc source(path("charts.xlsx"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QVERIFY(target.addSheetCopy(&source, QStringLiteral("数据"), QStringLiteral("数据")));
            QVERIFY(target.copySheetfromExcel(&source, QStringLiteral("图"), QStringLiteral("图")));
            // Index 1 is the same chart sheet as the one copied by name just before. The second
            // copy must not share or replace the first, and takes the next free name, 图-2.
            QVERIFY(target.copySheetfromExcel(&source, 1, QStringLiteral("图")));
            // The name really given comes back through this pointer. 藏 is not taken in the output,
            // so here it equals the name asked for.
            QString given;
            QVERIFY(target.addSheetCopy(&source, 2, QStringLiteral("藏"), &given));
            QCOMPARE(given, QStringLiteral("藏"));
            QVERIFY(target.save());
            QCOMPARE(errors.messages(), QStringList());
        }
        SHEETDOC_READ_BACK(book, out,
                           "import re, zipfile\n"
                           "tags = re.findall(r'<sheet [^>]*>', zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode())\n"
                           "hidden = [re.search(r'name=\"([^\"]*)\"', t).group(1) for t in tags if 'state=\"hidden\"' in t]\n"
                           "print(json.dumps({'names': wb.sheetnames, 'charts': [[c.title, c.title in hidden] + "
                           "[[type(x).__name__] + [s.val.numRef.f for s in x.series] for x in c._charts] "
                           "for c in wb.chartsheets]}, ensure_ascii=False))");
        // The output's two sheets come first, then the copies in the order they were made: 数据-1,
        // 图-1, 图-2 and 藏.
        QCOMPARE(book.value("names").toVariant().toStringList(),
                 QStringList({"图", "数据", "数据-1", "图-1", "图-2", "藏"}));
        // They read the copy of their sheet, never the output's own 数据.
        const QJsonArray bar{"BarChart", "'数据-1'!$B$2:$B$3"};
        // The entries are title, hidden or not, then the chart's class and its values reference.
        // The bar chart took its title from row 1, so like the pie it reads values from rows 2 to
        // 3 only.
        const QJsonArray charts{QJsonArray{"图-1", false, bar}, QJsonArray{"图-2", false, bar},
                                QJsonArray{"藏", true, QJsonArray{"PieChart", "'数据-1'!$B$2:$B$3"}}};
        QCOMPARE(QJsonDocument(book.value("charts").toArray()).toJson(QJsonDocument::Compact),
                 QJsonDocument(charts).toJson(QJsonDocument::Compact));
    }

    // Whole xlsx sheets copied one by one carry their pictures, notes (inside and outside the table) and charts,
    // their states and protection (its hash); a chart reads the copy of the sheet it read, under the copy's name,
    // whichever was copied first, never the output's own sheet of the old name. A chart (or chart sheet) whose
    // sheet the output never gets is left out on saving and named.
    void wholeSheetCopiesCarryEverything_data()
    {
        QTest::addColumn<QStringList>("copies"); // "sheet>wanted", in order, into an output holding 数据
        QTest::addColumn<QStringList>("sheets"); // "name state pictures notes charts(reading) protection"
        QTest::addColumn<QStringList>("warnings");
        // Each sheet takes a name with a prefix that is free in the output, so the names asked for
        // are the names given. The states visible, hidden and veryHidden are told apart, and a
        // dash stands for none.
        QTest::newRow("file and sheet names")
            << QStringList({"数据>r-数据", "图>r-图", "图表>r-图表", "藏>r-藏", "密>r-密", "保护>r-保护"})
            << QStringList({"r-数据 visible 1 B2,E9 'r-数据'!$B$2:$B$6,'r-数据'!B1 -",
                            "r-图 visible 0 - 'r-数据'!$A$2:$A$6,'r-数据'!$B$2:$B$6,'r-数据'!B1 -",
                            "r-图表 visible 0 - 'r-数据'!$B$2:$B$6 -", "r-藏 hidden 0 - - -",
                            "r-密 veryHidden 0 - - -", "r-保护 visible 0 - - CC1A"})
            << QStringList();
        // The charts are copied before the sheet they read, and that sheet cannot keep its name
        // since the output has its own 数据. It becomes 数据-1 only afterwards, and the charts copied
        // earlier must still name it so.
        QTest::newRow("charts first, their sheet renamed after")
            << QStringList({"图>图", "图表>图表", "数据>数据"})
            << QStringList({"图 visible 0 - '数据-1'!$A$2:$A$6,'数据-1'!$B$2:$B$6,'数据-1'!B1 -",
                            "图表 visible 0 - '数据-1'!$B$2:$B$6 -",
                            "数据-1 visible 1 B2,E9 '数据-1'!$B$2:$B$6,'数据-1'!B1 -"})
            << QStringList();
        // 数据 is never copied. The chart on 图 is left out while the sheet itself stays, and the
        // chart sheet 图表 disappears as a whole; each gets a warning of its own. The output's own
        // 数据 must not be read in their place.
        QTest::newRow("without the sheet the charts read")
            << QStringList({"图>图", "图表>图表"}) << QStringList({"图 visible 0 - - -"})
            << QStringList({"【report.xlsx】【图】中的图表（读取的工作表【数据】不在输出中）无法复制，已略过",
                            "【report.xlsx】中的图表工作表【图表】（读取的工作表【数据】不在输出中）无法复制，已略过"});
    }

    void wholeSheetCopiesCarryEverything()
    {
        const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {path("report.xlsx")});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        QFETCH(QStringList, copies);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, warnings);
        const QString out = path("whole-copies.xlsx");
        // The data rows share one output name, so the file of the row before is removed first.
        QFile::remove(out);
        QVERIFY(SheetDoc::createXlsx(out, {"数据"}));
        {
            SheetDoc source(path("report.xlsx"));
            SheetDoc target(out);
            ErrorLog errors(&target);
            QSignalSpy warned(&target, &SheetDoc::signExcelWarning);
            // The text before the first > is the source's sheet and the rest after it is the
            // wanted name.
            for (const QString &copy : copies)
                QVERIFY(target.addSheetCopy(&source, copy.section('>', 0, 0), copy.section('>', 1)));
            QVERIFY(target.save());
            QCOMPARE(errors.messages(), QStringList());
            QStringList texts;
            for (const QList<QVariant> &call : warned)
                texts.append(call.value(0).toString());
            // The warnings are compared after saving, as a chart whose sheet is missing can be
            // judged only when no more copies can follow.
            QCOMPARE(texts, warnings);
        }
        TABULON_VERIFY_LINT(out);
        const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {out, "1"});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        QCOMPARE(read.output.trimmed().split('\n'), sheets);
    }

    // A part of an xls report copied into an xlsx takes the charts sitting in it that read only cells in it, their
    // series moved with the cells and naming the copy; a chart reading cells outside the part is named, one outside
    // the part is left to the caller to name (target 0). Blocks copied into one target in several calls (a head
    // row, then data rows under it) bring the charts reading them once all their cells are in, wherever the charts
    // sit, each reference where its cells landed and the chart moved as its first reference; cells landing apart,
    // in another target or before the target was forgotten complete nothing, and the charts are named as missed.
    void xlsChartsGoWithTheirBlocks_data()
    {
        QTest::addColumn<QStringList>("blocks"); // "target range rowShift columnShift", or "forget target"
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("missed");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<QStringList>("charts"); // kind, anchor row,column and series (name, categories, values)
        const QStringList none;
        // Each place moves by 2 rows and 1 column: the column chart's anchor from 1,8 to 3,9, its
        // name from D1 to E3 and its categories from B2:B10 to C4:C12.
        QTest::newRow("all of it, moved")
            << QStringList{"0 A1:P40 2 1"} << none << none << none
            << QStringList({"barChart 3,9 '块'!$E$3 '块'!$C$4:$C$12 '块'!$E$4:$E$12",
                            "pieChart 21,9 '块'!$E$3 '块'!$C$4:$C$7 '块'!$E$4:$E$7"});
        // The column chart reads down to row 10 and fits into the 12 rows. The pie chart sits at
        // row 20, below the part, so it is missed although the cells it reads were copied.
        QTest::newRow("the column chart's rows")
            << QStringList{"0 A1:P12 0 0"} << none << QStringList{"图表"} << none
            << QStringList({"barChart 1,8 '块'!$D$1 '块'!$B$2:$B$10 '块'!$D$2:$D$10"});
        // Both charts sit in the part but take their series name from D1, which is left out, so
        // none is made and the kind is reported once. The logo is missed, as it lies outside the
        // part.
        QTest::newRow("without the head row")
            << QStringList{"0 A2:P40 3 0"} << QStringList{"图表"} << QStringList{"图片"} << none << none;
        // After the third block rows 1 to 5 are in, which is what the pie chart reads, so it comes
        // although it sits at row 20. The anchor moves by 2 rows as its first reference does, from
        // 19 to 21. Copying rows 4 to 5 again must not add a second pie. The column chart needs
        // rows up to 10 and stays out, although it sits in a copied block.
        QTest::newRow("head row, then data rows in parts, one twice")
            << QStringList({"1 A1:P1 2 0", "1 A2:P3 2 0", "1 A4:P5 2 0", "1 A4:P5 2 0"}) << none
            << QStringList{"批注"} << QStringList{"图表"}
            << QStringList{"pieChart 21,8 '块'!$D$3 '块'!$B$4:$B$7 '块'!$D$4:$D$7"};
        // Columns A to B stay and D moves one to the left, so within a chart the categories keep
        // column B while name and values change to C. The anchor follows the first reference, the
        // name, and goes from column 8 to 7.
        QTest::newRow("columns, each moved its own way")
            << QStringList({"1 A1:B10 0 0", "1 D1:D10 0 -1"}) << none << QStringList{"图片"} << none
            << QStringList({"barChart 1,7 '块'!$C$1 '块'!$B$2:$B$10 '块'!$C$2:$C$10",
                            "pieChart 19,7 '块'!$C$1 '块'!$B$2:$B$5 '块'!$C$2:$C$5"});
        // Rows 2 to 3 stay while rows 4 to 5 move down by 3, so B2:B5 would be split into B2:B3
        // and B7:B8. One range cannot describe that, and no chart is made.
        QTest::newRow("data rows landing apart")
            << QStringList({"1 A1:P1 0 0", "1 A2:P3 0 0", "1 A4:P5 3 0"}) << none << QStringList({"批注", "图表"})
            << QStringList{"图表"} << none;
        // The rows keep their places, but the head row went to target 1 and the data to target 2,
        // so neither target holds all the cells a chart reads.
        QTest::newRow("head row in another target")
            << QStringList({"1 A1:P1 0 0", "2 A2:P5 0 0"}) << none << QStringList({"批注", "图表"})
            << QStringList{"图表"} << none;
        // Without the forget step these blocks would complete the pie chart. Forgetting target 1
        // drops the record of its head row, so the data rows that follow start from nothing.
        QTest::newRow("head row forgotten")
            << QStringList({"1 A1:P1 0 0", "forget 1", "1 A2:P5 0 0"}) << none << QStringList({"批注", "图表"})
            << QStringList{"图表"} << none;
    }

    void xlsChartsGoWithTheirBlocks()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, missed);
        QFETCH(QStringList, placed);
        QFETCH(QStringList, charts);
        const QString out = path("block.xlsx");
        // The output has the same name for each data row and is removed before it is made again.
        QFile::remove(out);
        QVERIFY(SheetDoc::createXlsx(out, {QStringLiteral("块")}));
        {
            SheetDoc report(QDir(TestSupport::testDataDir()).filePath("xls/lo-objects.xls"));
            SheetDoc target(out);
            QVERIFY(report.openSheet(0) && target.openSheet(0));
            SheetDocXls::XlsObjectCarrier carrier(report);
            // The helper carries the blocks one after another into the same worksheet and returns
            // what was reported as skipped on the way.
            QCOMPARE(SheetDocTest::carryBlocks(carrier, blocks, target.m_xlsx->currentWorksheet()), skipped);
            QStringList placedSeen;
            // What was missed can be asked only after the last block, since a later block may
            // still complete a chart. The list filled through the pointer holds the kind of a
            // chart that sits in a copied block but did not get all its cells, as the column chart
            // in the rows copied in parts.
            QCOMPARE(carrier.missed(&placedSeen), missed);
            QCOMPARE(placedSeen, placed);
            QVERIFY(target.m_xlsx->save());
        }
        TABULON_VERIFY_LINT(out);
        QCOMPARE(chartsOfBlock(out), charts);
    }

    // Every copy keeps what the source held: texts that look like numbers, errors of their kind, booleans, dates
    // of a 1904 workbook (shown as the same dates in the 1900 output), hidden rows and columns.
    void copiesKeepWhatTheSourceHeld()
    {
        // The two sheets made here receive range copies, with and without formats, and the
        // whole-sheet copies are added to them, so the same source reaches the output in three
        // ways.
        const QString out = path("kept.xlsx");
        QVERIFY(SheetDoc::createXlsx(out, {"Range", "Values"}));
        {
            SheetDoc source(path("awkward1904.xlsx"));
            SheetDoc legacy(path("hidden.xls"));
            SheetDoc target(out);
            // A workbook counting from 1904 stores a date 1462 days lower than one counting from
            // 1900: 2024-03-01 is 43890 there and 45352 here. The number has to be converted, or
            // the copy would show a day four years earlier.
            QVERIFY(target.addSheetCopy(&source, 0, QStringLiteral("Whole")));
            QVERIFY(target.addSheetCopy(&legacy, 0, QStringLiteral("Legacy")));
            QVERIFY(target.openSheet(QStringLiteral("Range")));
            QVERIFY(source.openSheet(0));
            QVERIFY(target.writeRangeCopy(&source, Xlsx::CellRange("A1:B6"), 1, 1, true));
            QVERIFY(target.openSheet(QStringLiteral("Values")));
            // The last argument leaves the formats out, yet the same result is expected as with
            // them: the date must still read as a date, and hidden lines stay hidden.
            QVERIFY(target.writeRangeCopy(&source, Xlsx::CellRange("A1:B6"), 1, 1, false));
            QVERIFY(target.m_xlsx->save());
        }
        // Each hidden list starts with the lines the fixture hides, row 3 and column B, followed
        // by row 2 and column A as visible neighbours to compare with.
        SHEETDOC_READ_BACK(book, out,
                           "def cells(ws):\n"
                           "    return [[repr(ws.cell(r, 1).value), ws.cell(r, 1).data_type] for r in range(1, 7)]\n"
                           "def hidden(ws):\n"
                           "    return [ws.row_dimensions[3].hidden, ws.column_dimensions['B'].hidden,\n"
                           "            ws.row_dimensions[2].hidden, ws.column_dimensions['A'].hidden]\n"
                           "print(json.dumps({n: {'cells': cells(wb[n]), 'hidden': hidden(wb[n])} for n in wb.sheetnames}))");
        // The raw string uses the delimiter J because the text holds a closing bracket followed by
        // a double quote, in the datetime entry, which would end a plain one. The values are
        // Python's repr, so the quotes show that 00123 and the long digit string are still texts.
        const QJsonArray kinds = QJsonDocument::fromJson(R"J([["'00123'", "s"], ["'110101199003077777'", "s"],
            ["'#N/A'", "e"], ["'#DIV/0!'", "e"], ["True", "b"], ["datetime.datetime(2024, 3, 1, 0, 0)", "d"]])J")
                                     .array();
        const QJsonArray hidden = QJsonArray({true, true, false, false});
        for (const char *name : {"Whole", "Range", "Values"}) {
            QCOMPARE(book.value(name).toObject().value("cells").toArray(), kinds);
            QCOMPARE(book.value(name).toObject().value("hidden").toArray(), hidden);
        }
        // The xls hides row 2 and column 1 counted from 0, which are row 3 and column B as well,
        // so the same list fits.
        QCOMPARE(book.value("Legacy").toObject().value("hidden").toArray(), hidden);
    }
};

// The fonts, colours and brushes used above belong to Qt Gui, so the tests run under the
// application object this macro creates. The moc include that follows is needed because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSheetDocCopy)
#include "tst_sheetdoc_copy.moc"
