# Compares two extraction outputs (first sheet each): the same cells holding values, the same values (numbers
# exactly, dates as dates), number formats, bold, font colour, fill colour and left border; the same merged ranges
# and row heights; and columns A and B as wide. Prints what differs first and exits 1 then.
# Usage: compare.py A.xlsx B.xlsx
import re
import sys
import zipfile

import openpyxl


def colour(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else None


def cells(path):
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    found = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                fill = colour(cell.fill.fgColor) if cell.fill is not None and cell.fill.fill_type else None
                found[(cell.row, cell.column)] = (cell.value, cell.number_format, bool(cell.font.b),
                                                  colour(cell.font.color) or "FF000000", fill, cell.border.left.style)
    return sheet.title, found


def sheet_xml(path):
    with zipfile.ZipFile(path) as package:
        workbook = package.read("xl/workbook.xml").decode("utf-8")
        rels = package.read("xl/_rels/workbook.xml.rels").decode("utf-8")
        rid = re.search(r'<sheet [^>]*r:id="([^"]+)"', workbook).group(1)
        target = re.search(r'<Relationship [^>]*Id="%s"[^>]*>' % rid, rels).group(0)
        target = re.search(r'Target="([^"]+)"', target).group(1).lstrip("/")
        return package.read(target if target.startswith("xl/") else "xl/" + target).decode("utf-8")


def layout(path):
    xml = sheet_xml(path)
    merges = set(re.findall(r'<mergeCell ref="([^"]+)"', xml))
    heights = {}
    for tag in re.findall(r'<row [^>]*>', xml):
        ht = re.search(r' ht="([0-9.]+)"', tag)
        if ht:
            heights[int(re.search(r' r="(\d+)"', tag).group(1))] = float(ht.group(1))
    widths = {}
    for tag in re.findall(r'<col [^>]*/?>', xml):
        low, high = (int(re.search(r' %s="(\d+)"' % k, tag).group(1)) for k in ("min", "max"))
        width = re.search(r' width="([0-9.]+)"', tag)
        for col in range(low, min(high, 64) + 1):
            widths[col] = float(width.group(1)) if width else None
    return merges, heights, widths


a, b = sys.argv[1:3]
(title_a, x), (title_b, y) = cells(a), cells(b)
if title_a != title_b:
    sys.exit("sheet names: %r against %r" % (title_a, title_b))
if x.keys() != y.keys():
    sys.exit("cells with values differ, e.g. %s" % sorted(x.keys() ^ y.keys())[:5])
for key, value in x.items():
    if value != y[key] or type(value[0]) is not type(y[key][0]):
        sys.exit("cell %s: %r against %r" % (key, value, y[key]))
(merges_a, heights_a, widths_a), (merges_b, heights_b, widths_b) = layout(a), layout(b)
if merges_a != merges_b:
    sys.exit("merged ranges differ: %s" % sorted(merges_a ^ merges_b)[:5])
if {r: h for r, h in heights_a.items() if h != 15} != {r: h for r, h in heights_b.items() if h != 15}:
    sys.exit("row heights differ: %s" % sorted(set(heights_a.items()) ^ set(heights_b.items()))[:5])
for col in (1, 2):
    if abs((widths_a.get(col) or 0) - (widths_b.get(col) or 0)) > 1:
        sys.exit("column %d: width %r against %r" % (col, widths_a.get(col), widths_b.get(col)))
print("same: sheet %s, %d cells with values, formats, %d merged ranges, %d set row heights"
      % (title_a, len(x), len(merges_a), len(heights_a)))
