# peer_openpyxl.py INPUT OUTPUT: the pivot of bench_pivot with openpyxl and dicts: the sheet read in read-only
# mode, column 1 down the side and column 2 across (each in order of first appearance), the sums of column 3 in
# the cells, a total column (合计) and a total row, written in write-only mode with the page's layout (two header
# rows, the row title merged over both). An OUTPUT ending in .tsv gets the same rows as tab-separated text (see
# write_tsv.py): 20,000 column keys do not fit into a sheet.
import sys

from write_tsv import write_tsv

import openpyxl

ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = ws.iter_rows(values_only=True)
head = next(rows)
text = lambda v: '' if v is None else str(v)
number = lambda v: v if isinstance(v, (int, float)) and not isinstance(v, bool) else None
columns, cells = {}, {}
for row in rows:
    columns.setdefault(text(row[1]), None)
    line = cells.setdefault(text(row[0]), {})
    value = number(row[2])
    if value is not None:
        line.setdefault(text(row[1]), []).append(float(value))
keys = list(columns)

out = []
append = out.append
append([head[0]] + keys + ['合计'])
append([head[0]] + [head[2]] * (len(keys) + 1))
totals = [[] for _ in range(len(keys) + 1)]
for area, line in cells.items():
    values = []
    for key in keys:
        found = line.get(key)
        total = None
        if found:
            total = 0.0
            for v in found:
                total += v
        values.append(total)
    row_total = 0.0
    for v in values:
        if v is not None:
            row_total += v
    values.append(row_total)
    for k, v in enumerate(values):
        if v is not None:
            totals[k].append(v)
    append([area] + values)
sums = []
for column in totals:
    total = 0.0
    for v in column:
        total += v
    sums.append(total)
append(['合计'] + sums)
if sys.argv[2].endswith('.tsv'):
    write_tsv(sys.argv[2], out)
else:
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet(ws.title)
    for row in out:
        sheet.append(row)
    sheet.merged_cells.add('A1:A2')
    book.save(sys.argv[2])
