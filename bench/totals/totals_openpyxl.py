# The peer of the totals benchmark: what a user would write with openpyxl to append a total row to many workbooks,
# each copied into the export folder: under the last row of the active sheet, a Sum formula over columns C to G
# from row 3, "合计" before them, bold black size 11, thin borders, centred both ways, the row 24 high.
# Usage: totals_openpyxl.py FOLDER INPUT...
import os
import sys

import openpyxl
from openpyxl.styles import Alignment, Border, Font, Side
from openpyxl.utils import get_column_letter

folder, inputs = sys.argv[1], sys.argv[2:]
thin = Side(style="thin")
border = Border(left=thin, right=thin, top=thin, bottom=thin)
font = Font(bold=True, size=11, color="FF000000")
align = Alignment(horizontal="center", vertical="center")


def styled(cell, value):
    cell.value = value
    cell.font = font
    cell.border = border
    cell.alignment = align


for path in inputs:
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    last = ws.max_row
    total = last + 1
    for col in range(3, 8):
        letter = get_column_letter(col)
        styled(ws.cell(row=total, column=col), "=Sum(%s3:%s%d)" % (letter, letter, last))
    styled(ws.cell(row=total, column=2), "合计")
    ws.row_dimensions[total].height = 24
    wb.save(os.path.join(folder, os.path.basename(path)))
