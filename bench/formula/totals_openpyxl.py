# The total column's peer: what a user would write with openpyxl to add a total column beside every row from row 3
# of the active sheet, as the batch totals tool does: "合计" above it, =Sum(C<r>:<last><r>) in bold black size 11 with
# thin borders, centred both ways. openpyxl cannot compute, so the formulas go without results.
# Usage: totals_openpyxl.py FOLDER INPUT
import os
import sys

import openpyxl
from openpyxl.styles import Alignment, Border, Font, Side
from openpyxl.utils import get_column_letter

folder, path = sys.argv[1], sys.argv[2]
thin = Side(style="thin")
style = dict(font=Font(bold=True, size=11, color="FF000000"), border=Border(left=thin, right=thin, top=thin, bottom=thin),
             alignment=Alignment(horizontal="center", vertical="center"))
wb = openpyxl.load_workbook(path)
ws = wb.active
last_row, last_col = ws.max_row, ws.max_column
column = last_col + 1
letter = get_column_letter(last_col)
for r in range(3, last_row + 1):
    cell = ws.cell(r, column, "=Sum(C%d:%s%d)" % (r, letter, r))
    for key, value in style.items():
        setattr(cell, key, value)
head = ws.cell(2, column, "合计")
for key, value in style.items():
    setattr(head, key, value)
ws.column_dimensions[get_column_letter(column)].width = ws.column_dimensions[letter].width
wb.save(os.path.join(folder, os.path.basename(path)))
