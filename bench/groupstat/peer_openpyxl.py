# peer_openpyxl.py INPUT OUTPUT: the group statistics of bench_groupstat with openpyxl: the sheet read in read-only
# mode, the rows sorted by column 1 (stable), the sum of column 2 and the median of column 3 per group, written in
# write-only mode into two new columns right of those as the page exports them: the group's result in its first row,
# merged over the group's rows.
import sys

import openpyxl
from openpyxl.utils import get_column_letter
from openpyxl.worksheet.cell_range import CellRange

ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = ws.iter_rows(values_only=True)
head = next(rows)
rows = sorted(rows, key=lambda row: '' if row[0] is None else str(row[0]))


def numbers(values):
    taken = []
    for v in values:
        if isinstance(v, (int, float)) and not isinstance(v, bool):
            taken.append(float(v))
        elif isinstance(v, str):
            try:
                taken.append(float(v))
            except ValueError:
                pass
    return taken


def median(values):
    values = sorted(values)
    n = len(values)
    if n == 0:
        return None
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet(ws.title)
sheet.append([head[0], head[1], '【%s】分组求和' % head[1], head[2], '【%s】分组中位数' % head[2]] + list(head[3:]))
start = 0
while start < len(rows):
    stop = start
    while stop < len(rows) and rows[stop][0] == rows[start][0]:
        stop += 1
    group = rows[start:stop]
    total = 0.0
    for v in numbers(r[1] for r in group):
        total += v
    middle = median(numbers(r[2] for r in group))
    first = True
    for row in group:
        sheet.append([row[0], row[1], total if first else None, row[2], middle if first else None] + list(row[3:]))
        first = False
    if stop - start > 1:
        for column in (3, 5):
            letter = get_column_letter(column)
            # Row 1 is the title row.
            sheet.merged_cells.add(CellRange('%s%d:%s%d' % (letter, start + 2, letter, stop + 1)))
    start = stop
book.save(sys.argv[2])
