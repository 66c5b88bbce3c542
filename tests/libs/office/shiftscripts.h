// The Python scripts the line-shifting tests write their workbooks with and read them back with.
#pragma once

#include <QString>

namespace {

// A workbook of two sheets: Sheet1 with numbers in A5:A10 (A5:D5 bold on red), B1 = SUM(A5:A10), C1 = A2*2,
// B7 = 77, B4:C6 merged, a conditional format and a validation on D5:D9, a picture at E10, row 7 30 points high,
// row 8 hidden, a link in F12 and the name Data = Sheet1!$A$5:$A$10; Sheet2 with A1 = Sheet1!B7. With a last
// argument "edge", A1048576 holds a value too.
QString fixtureScript()
{
    return QStringLiteral(R"PY(
import sys, io, openpyxl
from openpyxl.formatting.rule import CellIsRule
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.drawing.image import Image
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from PIL import Image as Picture
path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(5, 11):
    ws.cell(r, 1, r)
ws["B1"] = "=SUM(A5:A10)"
ws["C1"] = "=A2*2"
ws["B7"] = 77
ws.merge_cells("B4:C6")
ws.conditional_formatting.add("D5:D9", CellIsRule(operator="greaterThan", formula=["A5"],
                              fill=PatternFill("solid", fgColor="FFFF00")))
dv = DataValidation(type="whole", operator="between", formula1="1", formula2="10")
dv.add("D5:D9")
ws.add_data_validation(dv)
png = io.BytesIO()
Picture.new("RGB", (20, 10), (0, 128, 255)).save(png, "PNG")
png.seek(0)
img = Image(png)
img.anchor = "E10"
ws.add_image(img)
ws.row_dimensions[7].height = 30
ws.row_dimensions[8].hidden = True
ws["F12"] = "link"
ws["F12"].hyperlink = "http://localhost/"
for c in range(1, 5):
    ws.cell(5, c).font = Font(bold=True)
    ws.cell(5, c).fill = PatternFill("solid", fgColor="FF0000")
wb.defined_names.append(DefinedName(name="Data", attr_text="Sheet1!$A$5:$A$10"))
wb.create_sheet("Sheet2")["A1"] = "=Sheet1!B7"
if len(sys.argv) > 2:
    ws["A1048576"] = "edge"
wb.save(path)
)PY");
}

// What openpyxl reads of that workbook, as "key=value" lines.
QString readScript()
{
    return QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Sheet1"]
out = {}
out["A"] = ",".join(str(ws.cell(r, 1).value) for r in range(1, 13))
out["B1"] = ws["B1"].value
out["C1"] = ws["C1"].value
out["Sheet2!A1"] = wb["Sheet2"]["A1"].value
out["merges"] = " ".join(sorted(str(m) for m in ws.merged_cells.ranges))
out["cf"] = " ".join(sorted(str(r.sqref) for r in ws.conditional_formatting))
out["dv"] = " ".join(sorted(str(v.sqref) for v in ws.data_validations.dataValidation))
out["picture"] = " ".join(openpyxl.utils.get_column_letter(i.anchor._from.col + 1) + str(i.anchor._from.row + 1)
                          for i in ws._images)
out["heights"] = " ".join("%d:%g" % (r, d.height) for r, d in sorted(ws.row_dimensions.items()) if d.height)
out["hidden"] = " ".join(str(r) for r, d in sorted(ws.row_dimensions.items()) if d.hidden)
out["links"] = " ".join(sorted(c.coordinate for row in ws.iter_rows(max_row=20) for c in row if c.hyperlink))
out["names"] = " ".join("%s=%s" % (n.name, n.attr_text) for n in wb.defined_names.definedName)
out["red"] = " ".join(str(r) for r in range(1, 13) if ws.cell(r, 4).fill.fgColor.rgb in ("FFFF0000", "00FF0000"))
out["last"] = str(ws.cell(1048576, 1).value)
for k, v in out.items():
    print("%s=%s" % (k, v))
)PY");
}

// Compares what openpyxl reads of an Excel-made workbook before and after one change of its first sheet: merges,
// conditional formats, validations, links, notes, tables, picture and chart anchors and chart series, each moved
// the way the change moves lines (worked out here on its own); prints every difference.
QString corpusCheckScript()
{
    return QStringLiteral(R"PY(
import sys, re, zipfile, openpyxl
from openpyxl.utils.cell import range_boundaries, get_column_letter
original, result, kind, first, count, remove = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6] == "1"
rows = kind == "rows"
last_line = 1048576 if rows else 16384
def line(n):
    if not remove:
        m = n + count if n >= first else n
        return m if m <= last_line else 0
    if n < first:
        return n
    return n - count if n > first + count - 1 else 0
def span(a, b):
    if not remove:
        a = a + count if a >= first else a
        b = b + count if b >= first else b
        return (a, min(b, last_line)) if a <= last_line else None
    end = first + count - 1
    if a >= first and b <= end:
        return None
    a = a if a < first else (a - count if a > end else first)
    b = b if b < first else (b - count if b > end else first - 1)
    return (a, b) if a <= b else None
def cell_range(text):
    c1, r1, c2, r2 = range_boundaries(text)
    if rows:
        s = span(r1, r2)
        if not s: return None
        r1, r2 = s
    else:
        s = span(c1, c2)
        if not s: return None
        c1, c2 = s
    a = get_column_letter(c1) + str(r1)
    b = get_column_letter(c2) + str(r2)
    return a if a == b else a + ":" + b
def ranges(text):
    out = [cell_range(p) for p in str(text).split()]
    return " ".join(p for p in out if p)
def marker(zero):
    m = line(zero + 1)
    if not m:
        m = first
    return m - 1
def features(path, moved):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    f = {}
    ident = (lambda t: t) if not moved else ranges
    f["merges"] = sorted(filter(None, (ident(str(m)) for m in ws.merged_cells.ranges)))
    f["cf"] = sorted(filter(None, (ident(str(r.sqref)) for r in ws.conditional_formatting)))
    f["dv"] = sorted(filter(None, (ident(str(v.sqref)) for v in ws.data_validations.dataValidation)))
    f["links"] = sorted(filter(None, (ident(c.coordinate) for row in ws.iter_rows() for c in row if c.hyperlink)))
    f["comments"] = sorted(filter(None, (ident(c.coordinate) for row in ws.iter_rows() for c in row if c.comment)))
    f["tables"] = sorted(filter(None, (ident(t.ref) for t in ws.tables.values())))
    anchors = []
    for d in list(ws._images) + list(ws._charts):
        a = d.anchor._from
        col, row = a.col, a.row
        if moved:
            if rows: row = marker(row)
            else: col = marker(col)
        anchors.append((col, row))
    f["anchors"] = sorted(anchors)
    return f
def charts(path):
    texts = []
    with zipfile.ZipFile(path) as z:
        for n in sorted(z.namelist()):
            if n.startswith("xl/charts/chart") and n.endswith(".xml"):
                texts += re.findall(r"<c:f>([^<]*)</c:f>", z.read(n).decode("utf-8"))
    return texts
def moved_formula(text):
    def one(m):
        r = cell_range(m.group(2).replace("$", ""))
        if r is None:
            return m.group(1) + "#REF!"
        parts = r.split(":")
        return m.group(1) + ":".join("$" + re.sub(r"(\d+)", r"$\1", p) for p in parts)
    return re.sub(r"((?:'[^']+'|[A-Za-z0-9_]+)!)(\$[A-Z]+\$\d+(?::\$[A-Z]+\$\d+)?)", one, text)
expected = features(original, True)
got = features(result, False)
problems = [k + ": expected " + str(expected[k]) + " got " + str(got[k]) for k in expected if expected[k] != got[k]]
wb = openpyxl.load_workbook(original)
sheet = wb.worksheets[0].title
exp_charts = [moved_formula(t) if t.startswith(sheet + "!") else t for t in charts(original)]
if exp_charts != charts(result):
    problems.append("charts: expected %s got %s" % (exp_charts, charts(result)))
print("\n".join(problems))
)PY");
}

// An xls workbook: an error cell (#DIV/0!) at B5, the texts "#N/A" at B6 and "#DIV/0!" at C5. With "read": what
// xlrd finds of such cells, as "errors=B5 texts=B6,C5".
QString xlsErrorsScript()
{
    return QStringLiteral(R"PY(
import sys
path = sys.argv[1]
if len(sys.argv) > 2:
    import xlrd
    from openpyxl.utils import get_column_letter
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    found = {1: [], 5: []}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == 5 or (cell.ctype == 1 and cell.value.startswith("#")):
                found[cell.ctype].append(get_column_letter(c + 1) + str(r + 1))
    print("errors=%s texts=%s" % (",".join(found[5]), ",".join(found[1])))
else:
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "top")
    sheet.row(4).set_cell_error(1, "#DIV/0!")
    sheet.write(5, 1, "#N/A")
    sheet.write(4, 2, "#DIV/0!")
    book.save(path)
)PY");
}

} // namespace
