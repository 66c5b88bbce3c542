# Compares two merged workbooks sheet by sheet, in order: the same cells holding values, the same values (every
# number exactly, dates as dates) and the same number formats. Prints what differs first and exits 1 then.
# Usage: compare.py A.xlsx B.xlsx
import sys

import openpyxl


def cells(sheet):
    found = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                found[(cell.row, cell.column)] = (cell.value, cell.number_format)
    return found


a, b = (openpyxl.load_workbook(path, read_only=True) for path in sys.argv[1:3])
if len(a.worksheets) != len(b.worksheets):
    sys.exit("sheets: %d against %d" % (len(a.worksheets), len(b.worksheets)))
total = 0
for index, (left, right) in enumerate(zip(a.worksheets, b.worksheets)):
    x, y = cells(left), cells(right)
    if x.keys() != y.keys():
        sys.exit("sheet %d: cells with values differ, e.g. %s" % (index + 1, sorted(x.keys() ^ y.keys())[:5]))
    for key, value in x.items():
        if value != y[key] or type(value[0]) is not type(y[key][0]):
            sys.exit("sheet %d cell %s: %r against %r" % (index + 1, key, value, y[key]))
    total += len(x)
print("same: %d sheets, %d cells with values and their number formats" % (len(a.worksheets), total))
