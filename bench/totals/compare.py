# Compares the totals benchmark's two sets of outputs, file by file: the same cells holding values, the same values
# (formulas as their text), the same number formats; on the total row the same bold, size, colour, borders and
# alignment, and the row 24 high; and Tabulon's stored results equal to the sums of the columns.
# Prints what differs first and exits 1 then.
# Usage: compare.py TABULON_FOLDER OPENPYXL_FOLDER
import os
import re
import sys
import zipfile

import openpyxl

ours, peer = sys.argv[1:3]
names = sorted(os.listdir(peer))
if sorted(os.listdir(ours)) != names:
    sys.exit("files: %s against %s" % (sorted(os.listdir(ours)), names))


def look(cell):
    f, b, a = cell.font, cell.border, cell.alignment
    return (bool(f.b), float(f.sz or 11), f.color.rgb if f.color is not None else None,
            tuple(getattr(b, side).style for side in ("left", "right", "top", "bottom")),
            a.horizontal, a.vertical)


def row_height(path, row):
    with zipfile.ZipFile(path) as package:
        sheet = [n for n in package.namelist() if n.startswith("xl/worksheets/sheet")][0]
        xml = package.read(sheet).decode("utf-8")
    found = re.search(r'<row [^>]*r="%d"[^>]*>' % row, xml)
    height = found and re.search(r'ht="([0-9.]+)"', found.group(0))
    return float(height.group(1)) if height else None


cells_total = 0
for name in names:
    a = openpyxl.load_workbook(os.path.join(ours, name), read_only=True).active
    b = openpyxl.load_workbook(os.path.join(peer, name), read_only=True).active
    x, y, styles_a, styles_b = {}, {}, {}, {}
    for sheet, found, styles in ((a, x, styles_a), (b, y, styles_b)):
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    found[(cell.row, cell.column)] = (cell.value, cell.number_format)
    last = max(r for r, _ in y)
    if x.keys() != y.keys():
        sys.exit("%s: cells with values differ, e.g. %s" % (name, sorted(x.keys() ^ y.keys())[:5]))
    for key, value in x.items():
        other = y[key]
        if key[0] == last:
            value, other = value[0], other[0]
        if value != other:
            sys.exit("%s cell %s: %r against %r" % (name, key, value, other))
    for sheet, styles in ((a, styles_a), (b, styles_b)):
        for row in sheet.iter_rows(min_row=last, max_row=last, min_col=2, max_col=7):
            for cell in row:
                styles[cell.column] = look(cell)
    if styles_a != styles_b:
        sys.exit("%s total row format: %r against %r" % (name, styles_a, styles_b))
    for folder in (ours, peer):
        if row_height(os.path.join(folder, name), last) != 24:
            sys.exit("%s in %s: total row height %r" % (name, folder, row_height(os.path.join(folder, name), last)))
    stored = openpyxl.load_workbook(os.path.join(ours, name), read_only=True, data_only=True).active
    results = [c.value for row in stored.iter_rows(min_row=last, max_row=last, min_col=3, max_col=7) for c in row]
    sums = [sum(y[(r, c)][0] for r in range(3, last) if (r, c) in y) for c in range(3, 8)]
    if results != sums:
        sys.exit("%s: stored totals %r against the sums %r" % (name, results, sums))
    cells_total += len(x)
print("same: %d workbooks, %d cells with values, the total rows' formulas, formats and heights; Tabulon's stored "
      "totals equal the sums" % (len(names), cells_total))
