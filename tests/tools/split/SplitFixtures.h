#pragma once
// Input workbooks of the split tests, written by openpyxl and xlwt, and a reader of every workbook a task wrote
// into a folder, through openpyxl: sheets, the active one, cells (formulas as written), merges, sizes, bold cells,
// number formats and each sheet's selection.
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace SplitFixtures {

// In `dir`:
// - book.xlsx: sheet "S", rows 1-9 x 3: a bold head row, "r2".."r9" in A, r * 1.5 as "0.00" in B, r in C, "合计" in
//   A9; column A 20 wide, B 12; row 2 25 high, row 9 30 high;
// - eleven.xlsx: sheet "S", a head row and 10 data rows;
// - short.xlsx: sheet "S", a head row and 2 data rows; four.xlsx: sheet "S" of 4 rows;
// - two.xlsx: sheets "A" and "B", a head row and 9 data rows each;
// - bar.xlsx: sheets "S" and "a|b", a head row and 6 data rows each;
// - wide.xlsx: sheet "W", 25 x 7 of "R<r>C<c>", D6:F7 merged;
// - old.xls: sheet "X", a head row and 4 data rows;
// - formula.xlsx: sheet "F", 1 2 3 in A1:A3 and "=A<r>*2" in B1:B3; column A 15 wide.
inline void writeInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl, xlwt
from openpyxl.styles import Font
d = sys.argv[1]

def book(name, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for row in rows:
            ws.append(row)
    wb.save(os.path.join(d, name))
    return wb

def table(data):
    return [["名称", "数量", "序号"]] + [["r%d" % r, r * 1.5, r] for r in range(2, data + 2)]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
for row in table(7):
    ws.append(row)
ws.append(["合计", 99, 9])
for c in range(1, 4):
    ws.cell(1, c).font = Font(bold=True)
for r in range(2, 10):
    ws.cell(r, 2).number_format = "0.00"
ws.column_dimensions["A"].width = 20
ws.column_dimensions["B"].width = 12
ws.row_dimensions[2].height = 25
ws.row_dimensions[9].height = 30
wb.save(os.path.join(d, "book.xlsx"))

book("eleven.xlsx", [("S", table(10))])
book("short.xlsx", [("S", table(2))])
book("four.xlsx", [("S", table(3))])
book("two.xlsx", [("A", table(9)), ("B", table(9))])
book("bar.xlsx", [("S", table(6)), ("a|b", table(6))])

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "W"
for r in range(1, 26):
    ws.append(["R%dC%d" % (r, c) for c in range(1, 8)])
ws.merge_cells("D6:F7")
wb.save(os.path.join(d, "wide.xlsx"))

old = xlwt.Workbook()
sh = old.add_sheet("X")
for r, row in enumerate(table(4)):
    for c, v in enumerate(row):
        sh.write(r, c, v)
old.save(os.path.join(d, "old.xls"))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "F"
for r in range(1, 4):
    ws.cell(r, 1, r)
    ws.cell(r, 2, "=A%d*2" % r)
ws.column_dimensions["A"].width = 15
wb.save(os.path.join(d, "formula.xlsx"))
)"),
                   {dir});
}

// In `dir`, for the column-count split:
// - cols.xlsx: sheet "S", 20 rows x 25 columns of "R<r>C<c>", a bold first row, column A 20 wide, row 2 25 high,
//   L5:O6 merged;
// - st.xlsx: sheets "s" (3 rows x 5 columns) and "t" (3 rows x 9 columns) of "R<r>C<c>".
inline void writeColumnInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl
from openpyxl.styles import Font
d = sys.argv[1]

def grid(ws, rows, cols):
    for r in range(1, rows + 1):
        ws.append(["R%dC%d" % (r, c) for c in range(1, cols + 1)])

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
grid(ws, 20, 25)
for c in range(1, 26):
    ws.cell(1, c).font = Font(bold=True)
ws.column_dimensions["A"].width = 20
ws.row_dimensions[2].height = 25
ws.merge_cells("L5:O6")
wb.save(os.path.join(d, "cols.xlsx"))

wb = openpyxl.Workbook()
wb.active.title = "s"
grid(wb.active, 3, 5)
grid(wb.create_sheet("t"), 3, 9)
wb.save(os.path.join(d, "st.xlsx"))
)"),
                   {dir});
}

// In `dir`, for the totalled split; every sheet has the head row "名称", "数" and data rows "<sheet>-<n>", n:
// - t1.xlsx: sheets "one" (150 data rows; head row 30 high, bold, column A 18 wide) and "two" (70 data rows);
// - t2.xlsx: sheet "three" (30 data rows; row 3 bold and filled, A5:B5 merged, row 6 40 high);
// - headonly.xlsx: sheet "h", the head row "X", "Y" only;
// - big.xlsx: sheet "big", 400 data rows;
// - m1.xlsx: sheet "m", rows "h1".."h6" in A and "x1".."x6" in B, A2:A3 merged;
// - m2.xlsx: the same rows with A1:A2 merged.
inline void writeTotalInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl
from openpyxl.styles import Font, PatternFill
d = sys.argv[1]

def sheet(wb, title, rows):
    ws = wb.create_sheet(title)
    ws.append(["名称", "数"])
    for n in range(1, rows + 1):
        ws.append(["%s-%d" % (title, n), n])
    return ws

def book(name, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    made = [sheet(wb, title, rows) for title, rows in sheets]
    return wb, made

wb, (one, two) = book("t1.xlsx", [("one", 150), ("two", 70)])
one.row_dimensions[1].height = 30
one.column_dimensions["A"].width = 18
one["A1"].font = Font(bold=True)
wb.save(os.path.join(d, "t1.xlsx"))

wb, (three,) = book("t2.xlsx", [("three", 30)])
three["A3"].font = Font(bold=True)
three["A3"].fill = PatternFill("solid", fgColor="FFFF00")
three.merge_cells("A5:B5")
three.row_dimensions[6].height = 40
wb.save(os.path.join(d, "t2.xlsx"))

wb = openpyxl.Workbook()
wb.active.title = "h"
wb.active.append(["X", "Y"])
wb.save(os.path.join(d, "headonly.xlsx"))

wb, _ = book("big.xlsx", [("big", 400)])
wb.save(os.path.join(d, "big.xlsx"))

for name, merged in (("m1.xlsx", "A2:A3"), ("m2.xlsx", "A1:A2")):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "m"
    for r in range(1, 7):
        ws.append(["h%d" % r, "x%d" % r])
    ws.merge_cells(merged)
    wb.save(os.path.join(d, name))
)"),
                   {dir});
}

// Every xlsx under `folder` by its path relative to it: {"sheets": [...], "active": i, "sheet": {name: {"cells":
// {"A1": v}, "maxRow": n, "maxCol": n, "merges": [...], "widths": {"A": w}, "heights": {"2": h}, "bold": [...],
// "formats": {"B2": "0.00"}, "selection": "A1 A1"}}}.
inline QJsonObject describeFolder(const QString &folder)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, os, json, openpyxl
root = sys.argv[1]
out = {}
for base, dirs, files in os.walk(root):
    for f in files:
        if not f.endswith(".xlsx"):
            continue
        path = os.path.join(base, f)
        wb = openpyxl.load_workbook(path)
        stored = openpyxl.load_workbook(path, data_only=True)
        book = {"sheets": wb.sheetnames, "active": wb.index(wb.active), "sheet": {}}
        for ws in wb.worksheets:
            sel = ws.sheet_view.selection[0]
            d = {"cells": {}, "maxRow": ws.max_row, "maxCol": ws.max_column,
                 "merges": sorted(str(m) for m in ws.merged_cells.ranges),
                 "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
                 "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
                 "bold": [], "formats": {}, "selection": "%s %s" % (sel.sqref, sel.activeCell), "results": {}}
            for row in ws.iter_rows():
                for cell in row:
                    if cell.value is not None:
                        d["cells"][cell.coordinate] = cell.value
                    if cell.data_type == "f":
                        d["results"][cell.coordinate] = stored[ws.title][cell.coordinate].value
                    if cell.font is not None and cell.font.b:
                        d["bold"].append(cell.coordinate)
                    if cell.number_format != "General":
                        d["formats"][cell.coordinate] = cell.number_format
            book["sheet"][ws.title] = d
        out[os.path.relpath(path, root)] = book
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {folder});
    const QJsonDocument document = QJsonDocument::fromJson(read.output.toUtf8());
    if (!read.ok() || !document.isObject())
        qWarning().noquote() << "openpyxl could not read" << folder << read.errors;
    return document.object();
}

// A committed fixture of tests/data (`relative` to it) copied into `dir`; its path there, empty when it failed.
inline QString placeDataFile(const QString &dir, const QString &relative)
{
    const QString path = QDir(dir).filePath(relative.section('/', -1));
    QFile::remove(path);
    return QFile::copy(QDir(TestSupport::testDataDir()).filePath(relative), path) ? path : QString();
}

// The logo the xls fixture lo-objects.xls shows.
inline QString fixtureLogo() { return QDir(TestSupport::testDataDir()).filePath("xls/lo-logo.png"); }

// The pictures, notes and charts of every xlsx under `folder`, through openpyxl: {file: {sheet: ["picture F1 <png
// bytes same as `picture`>", "note B6 <author>: <text>", "chart barChart F2 <each series' name, categories and
// values references>", ...]}}, each sheet's in that order, the notes sorted.
inline QJsonObject describeObjects(const QString &folder, const QString &picture)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, os, json, openpyxl
from openpyxl.utils import get_column_letter
root, expected = sys.argv[1], open(sys.argv[2], "rb").read()
out = {}
for base, dirs, files in os.walk(root):
    for f in files:
        if f.endswith(".xlsx"):
            wb = openpyxl.load_workbook(os.path.join(base, f))
            book = out.setdefault(os.path.relpath(os.path.join(base, f), root), {})
            for ws in wb.worksheets:
                items = []
                for image in ws._images:
                    at = image.anchor._from
                    same = image.ref.getvalue() == expected
                    items.append("picture %s%d %s" % (get_column_letter(at.col + 1), at.row + 1, "same" if same else "other"))
                items += sorted("note %s %s: %s" % (c.coordinate, c.comment.author, c.comment.text)
                                for row in ws.iter_rows() for c in row if c.comment)
                for chart in ws._charts:
                    at = chart.anchor._from
                    refs = lambda r: next((h.f for h in (getattr(r, k, None) for k in ("strRef", "numRef")) if h), None)
                    items.append("chart %s %s%d %s" % (chart.tagname, get_column_letter(at.col + 1), at.row + 1,
                                                       " ".join("%s %s %s" % (refs(x.tx), refs(x.cat), refs(x.val))
                                                                for x in chart.series)))
                book[ws.title] = items
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {folder, picture});
    const QJsonDocument document = QJsonDocument::fromJson(read.output.toUtf8());
    if (!read.ok() || !document.isObject())
        qWarning().noquote() << "openpyxl could not read" << folder << read.errors;
    return document.object();
}

// describeObjects as one sorted list of "file|sheet|object" lines.
inline QStringList objectLines(const QString &folder, const QString &picture)
{
    QStringList lines;
    const QJsonObject files = describeObjects(folder, picture);
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QJsonObject sheets = file.value().toObject();
        for (auto sheet = sheets.begin(); sheet != sheets.end(); ++sheet) {
            for (const QJsonValue &object : sheet.value().toArray())
                lines << file.key() + QLatin1Char('|') + sheet.key() + QLatin1Char('|') + object.toString();
        }
    }
    lines.sort();
    return lines;
}

// The workbook `name` a script of tests/data (given relative to it) writes into `dir`; empty when it fails.
inline QString scriptBook(const QString &dir, const QString &script, const QString &name)
{
    const TestSupport::ProcessResult made = TestSupport::runDataScript(script, {dir});
    if (!made.ok())
        qWarning().noquote() << made.errors;
    return made.ok() ? QDir(dir).filePath(name) : QString();
}

// split-charts.xls (tests/data/xls/make_split_charts.py) written into `dir`; empty when the script fails.
inline QString splitChartsBook(const QString &dir)
{
    return scriptBook(dir, QStringLiteral("xls/make_split_charts.py"), QStringLiteral("split-charts.xls"));
}

// The report of a source "xls" (split-charts.xls), "xlsx" (split-objects.xlsx of
// tests/data/xlsx/make_split_objects.py, beside the logo it shows) or a fixture of tests/data put into `dir`, with
// the logo it may show in `logo`; empty when it could not be made.
inline QString splitObjectsBook(const QString &source, const QString &dir, QString &logo)
{
    logo = fixtureLogo();
    if (source == QLatin1String("xls"))
        return splitChartsBook(dir);
    if (source != QLatin1String("xlsx"))
        return placeDataFile(dir, source);
    logo = QDir(dir).filePath(QStringLiteral("split-logo.png"));
    return scriptBook(dir, QStringLiteral("xlsx/make_split_objects.py"), QStringLiteral("split-objects.xlsx"));
}

// The files under `folder`, relative to it, sorted.
inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The paths of the files under `folder`.
inline QStringList pathsUnder(const QString &folder)
{
    QStringList paths;
    for (const QString &file : filesUnder(folder))
        paths << QDir(folder).filePath(file);
    return paths;
}

} // namespace SplitFixtures
