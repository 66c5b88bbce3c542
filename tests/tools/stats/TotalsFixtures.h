#pragma once
// Workbooks for the totals tests, written by openpyxl from a few lines of Python, and what openpyxl (or xlrd for
// an xls) reads back of them: every stored cell with its formula text, stored result and format, row heights,
// column widths, merged ranges and the active sheet.
#include "tests/support/testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtTest>

namespace TotalsFixtures {

// Writes a workbook with openpyxl: `body` is Python run with `wb` (one sheet "Sheet1", `ws`) and `grid(ws, rows,
// cols)` (fills rows x cols with row * 10 + column, row 1 holding titles "T1".."Tn") defined; the workbook is
// saved afterwards.
inline bool makeBook(const QString &path, const QString &body)
{
    const QString script = QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Alignment
path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
def grid(ws, rows, cols):
    for c in range(1, cols + 1):
        ws.cell(1, c, "T%d" % c)
    for r in range(2, rows + 1):
        for c in range(1, cols + 1):
            ws.cell(r, c, r * 10 + c)
)") + body + QStringLiteral("\nwb.save(path)\n");
    const TestSupport::ProcessResult made = TestSupport::runPython(script, {path});
    if (!made.ok())
        qWarning() << "openpyxl could not write" << path << made.errors;
    return made.ok();
}

// Writes an xls with xlwt: one sheet "Sheet1" of rows x cols numbers as `grid` fills them.
inline bool makeXls(const QString &path, int rows, int cols)
{
    const TestSupport::ProcessResult made = TestSupport::runPython(QStringLiteral(R"(
import sys, xlwt
path, rows, cols = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
book = xlwt.Workbook()
sh = book.add_sheet("Sheet1")
for c in range(cols):
    sh.write(0, c, "T%d" % (c + 1))
for r in range(1, rows):
    for c in range(cols):
        sh.write(r, c, (r + 1) * 10 + c + 1)
book.save(path)
)"),
                                                                   {path, QString::number(rows), QString::number(cols)});
    return made.ok();
}

// openpyxl's view: {"active": i, "names": [...], "sheets": {name: {"cells": {coord: {...}}, "heights": {row: h},
// "widths": {letter: w}, "merged": [...]}}}; per cell "v" value or formula text, "d" stored result, "b" bold, "sz"
// size, "fc" font colour "RRGGBB", "bd" the four border styles joined by ",", "ha" / "va" alignment, "nf" number
// format.
inline QJsonObject readBook(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json, openpyxl
from openpyxl.utils import get_column_letter
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
def rgb(color):
    if color is None or color.type != "rgb" or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:]
out = {"active": wb.index(wb.active), "names": wb.sheetnames, "sheets": {}}
for ws in wb.worksheets:
    cells = {}
    for (r, c), cell in ws._cells.items():
        b = cell.border
        cells[cell.coordinate] = {
            "v": cell.value, "d": values[ws.title].cell(r, c).value, "b": bool(cell.font.b), "sz": cell.font.sz,
            "fc": rgb(cell.font.color),
            "bd": ",".join(str(s.style) for s in (b.left, b.top, b.right, b.bottom)),
            "ha": cell.alignment.horizontal, "va": cell.alignment.vertical, "nf": cell.number_format}
    heights = {str(r): d.height for r, d in ws.row_dimensions.items() if d.height is not None}
    widths = {}
    for letter, d in ws.column_dimensions.items():
        if d.width is None:
            continue
        for c in range(d.min or openpyxl.utils.column_index_from_string(letter),
                       (d.max or openpyxl.utils.column_index_from_string(letter)) + 1):
            widths[get_column_letter(c)] = d.width
    out["sheets"][ws.title] = {"cells": cells, "heights": heights, "widths": widths,
                               "merged": sorted(str(m) for m in ws.merged_cells.ranges)}
print(json.dumps(out, ensure_ascii=False, default=str))
)"),
                                                                   {path});
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    if (!read.ok() || object.isEmpty())
        qWarning() << "openpyxl could not read" << path << read.errors;
    return object;
}

inline QJsonObject sheetOf(const QJsonObject &book, const QString &name = QStringLiteral("Sheet1"))
{
    return book.value(QStringLiteral("sheets")).toObject().value(name).toObject();
}

inline QJsonObject cellOf(const QJsonObject &sheet, const QString &coordinate)
{
    return sheet.value(QStringLiteral("cells")).toObject().value(coordinate).toObject();
}

inline QString textOf(const QJsonObject &sheet, const QString &coordinate)
{
    return cellOf(sheet, coordinate).value(QStringLiteral("v")).toVariant().toString();
}

inline bool hasCell(const QJsonObject &sheet, const QString &coordinate)
{
    return sheet.value(QStringLiteral("cells")).toObject().contains(coordinate);
}

inline QStringList mergedOf(const QJsonObject &sheet)
{
    return sheet.value(QStringLiteral("merged")).toVariant().toStringList();
}

} // namespace TotalsFixtures
