# Compares the two slimmed outputs: the same sheets and the same values cell by cell, the empty rows gone
# (ROWS - the empty ones left).
import sys
import openpyxl

a_path, b_path, rows, every = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])


def cells(path):
    book = openpyxl.load_workbook(path, read_only=True)
    out = {}
    for sheet in book.worksheets:
        out[sheet.title] = [tuple(row) for row in sheet.iter_rows(values_only=True)]
    return out


a, b = cells(a_path), cells(b_path)
if list(a) != list(b):
    sys.exit("the sheets differ: %s against %s" % (list(a), list(b)))
empty = len(range(5, rows + 1, every))
for name in a:
    if a[name] != b[name]:
        first = next(i for i, (x, y) in enumerate(zip(a[name], b[name])) if x != y) if len(a[name]) == len(b[name]) else None
        sys.exit("sheet %s differs (%d rows against %d; first differing row %s)" % (name, len(a[name]), len(b[name]), first))
    if len(a[name]) != rows - empty:
        sys.exit("sheet %s has %d rows, %d expected" % (name, len(a[name]), rows - empty))
    if any(all(v is None for v in row) for row in a[name]):
        sys.exit("sheet %s keeps an empty row" % name)
print("outputs agree: %d rows each, no empty row left" % (rows - empty))
