# peer_openpyxl.py page|office TABLE1.xlsx TABLE2.xlsx OUTPUT: the lookup of bench_lookup with openpyxl. Reads both
# workbooks, looks the table-1 keys (column 1) up in a dict of table 2 (first row of a key), and writes table 1 with
# table 2's columns 2 and 4 appended, titled "<title>-引用一个".
#   page:   table 1 read in read-only mode and written anew in write-only mode (the page's export of table 1);
#   office: table 1 loaded whole, the two columns written into it, saved as OUTPUT (the rest of the workbook kept).
import sys

import openpyxl

mode, path1, path2, out = sys.argv[1:5]
returned = [1, 3]

ws2 = openpyxl.load_workbook(path2, read_only=True).worksheets[0]
rows2 = ws2.iter_rows(values_only=True)
head2 = next(rows2)
found = {}
for row in rows2:
    key = '' if row[0] is None else str(row[0])
    if key not in found:
        found[key] = [row[c] for c in returned]
titles = ['%s-引用一个' % head2[c] for c in returned]
empty = [None] * len(returned)

if mode == 'page':
    ws1 = openpyxl.load_workbook(path1, read_only=True).worksheets[0]
    rows1 = ws1.iter_rows(values_only=True)
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet(ws1.title)
    sheet.append(list(next(rows1)) + titles)
    for row in rows1:
        key = '' if row[0] is None else str(row[0])
        sheet.append(list(row) + found.get(key, empty))
    book.save(out)
else:
    book = openpyxl.load_workbook(path1)
    ws1 = book.worksheets[0]
    first = ws1.max_column + 1
    for i, title in enumerate(titles):
        ws1.cell(1, first + i, title)
    for r in range(2, ws1.max_row + 1):
        key = ws1.cell(r, 1).value
        values = found.get('' if key is None else str(key), empty)
        for i, value in enumerate(values):
            if value is not None:
                ws1.cell(r, first + i, value)
    book.save(out)
