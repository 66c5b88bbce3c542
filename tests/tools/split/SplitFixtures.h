#pragma once
// Input workbooks of the split tests, written by openpyxl and xlwt, and a reader of every workbook a task wrote
// into a folder, through openpyxl: sheets, the active one, cells (formulas as written), merges, sizes, bold cells,
// number formats and each sheet's selection.
#include "tests/support/testsupport.h"

#include <QDir>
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
        book = {"sheets": wb.sheetnames, "active": wb.index(wb.active), "sheet": {}}
        for ws in wb.worksheets:
            sel = ws.sheet_view.selection[0]
            d = {"cells": {}, "maxRow": ws.max_row, "maxCol": ws.max_column,
                 "merges": sorted(str(m) for m in ws.merged_cells.ranges),
                 "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
                 "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
                 "bold": [], "formats": {}, "selection": "%s %s" % (sel.sqref, sel.activeCell)}
            for row in ws.iter_rows():
                for cell in row:
                    if cell.value is not None:
                        d["cells"][cell.coordinate] = cell.value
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

} // namespace SplitFixtures
