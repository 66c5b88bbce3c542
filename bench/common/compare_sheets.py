# compare_sheets.py A.xlsx B.xlsx [--merged]: the first sheets of both workbooks, read by openpyxl, agree cell by cell
# (numbers within a relative 1e-12, so 5 and 5.0 agree; trailing empty cells ignored); with --merged they are read
# whole and their merged ranges must agree too, else in read-only mode. Prints what it compared.
import sys

import openpyxl

merged = '--merged' in sys.argv[3:]


def load(path):
    ws = openpyxl.load_workbook(path, read_only=not merged).worksheets[0]
    rows = []
    for row in ws.iter_rows(values_only=True):
        cells = list(row)
        while cells and cells[-1] is None:
            cells.pop()
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows, sorted(str(r) for r in ws.merged_cells.ranges) if merged else []


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-12 * max(1.0, abs(a), abs(b))
    return ('' if a is None else str(a)) == ('' if b is None else str(b))


(rows_a, merged_a), (rows_b, merged_b) = load(sys.argv[1]), load(sys.argv[2])
assert len(rows_a) == len(rows_b), (len(rows_a), len(rows_b))
for n, (a, b) in enumerate(zip(rows_a, rows_b)):
    assert len(a) == len(b) and all(same(x, y) for x, y in zip(a, b)), (n, a, b)
assert merged_a == merged_b, (merged_a, merged_b)
# A long list of merged ranges is told by its count.
ranges = ' '.join(merged_a) if len(merged_a) <= 20 else '%d ranges' % len(merged_a)
print('outputs agree on %d rows x %d columns%s' % (len(rows_a), len(rows_a[0]) if rows_a else 0,
                                                   ', merged ' + ranges if merged else ''))
