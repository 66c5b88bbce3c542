# Compares the packed copies of the two sides file by file: the same sheets in order, the same cells holding
# values, the same values (every number exactly) and the same number formats, the same merged ranges. Prints what
# differs first and exits 1 then.
# Usage: compare.py FOLDER_A FOLDER_B
import os
import sys

import openpyxl


def cells(sheet):
    found = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                found[(cell.row, cell.column)] = (cell.value, cell.number_format)
    return found


left, right = sys.argv[1:3]
names = sorted(os.listdir(left))
if names != sorted(os.listdir(right)):
    sys.exit("files: %s against %s" % (names, sorted(os.listdir(right))))
total = 0
for name in names:
    a, b = (openpyxl.load_workbook(os.path.join(folder, name)) for folder in (left, right))
    if a.sheetnames != b.sheetnames:
        sys.exit("%s: sheets %s against %s" % (name, a.sheetnames, b.sheetnames))
    for x, y in zip(a.worksheets, b.worksheets):
        p, q = cells(x), cells(y)
        if p.keys() != q.keys():
            sys.exit("%s %s: cells with values differ, e.g. %s" % (name, x.title, sorted(p.keys() ^ q.keys())[:5]))
        for key, value in p.items():
            if value != q[key] or type(value[0]) is not type(q[key][0]):
                sys.exit("%s %s cell %s: %r against %r" % (name, x.title, key, value, q[key]))
        if sorted(map(str, x.merged_cells.ranges)) != sorted(map(str, y.merged_cells.ranges)):
            sys.exit("%s %s: merged ranges differ" % (name, x.title))
        total += len(p)
print("same: %d files, %d cells with values, their number formats and merged ranges" % (len(names), total))
