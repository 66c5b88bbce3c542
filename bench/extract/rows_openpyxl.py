# The peer of the row extraction (批量提取行列): what a user would write with openpyxl to gather rows 2..ROWS of
# every sheet of many workbooks into one new workbook, each row after three source cells (file, sheet, row number
# in a small framed white style), with values, cell styles, row heights and merges; the first block passes its
# column widths on, and the source columns are 24 and 12 wide. Each source style is copied once (fonts, borders,
# fills, number format, alignment) and its result reused for every later cell of that style, as a careful user
# does: copying the style objects cell by cell takes about three times as long.
# Usage: rows_openpyxl.py OUTPUT ROWS INPUT...
import os
import sys
from copy import copy

import openpyxl
from openpyxl.cell.cell import MergedCell
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter

out_path, last, inputs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
thin = Side(style="thin")
source_font = Font(name="宋体", size=9, color="FF000000")
source_align = Alignment(horizontal="center", vertical="center", wrap_text=True)
source_border = Border(left=thin, right=thin, top=thin, bottom=thin)
source_fill = PatternFill(fill_type="solid", fgColor="FFFFFFFF")

out = openpyxl.Workbook()
target = out.active
target.title = "Sheet1"
next_row = 1
first_block = True
for path in inputs:
    base = os.path.splitext(os.path.basename(path))[0]
    book = openpyxl.load_workbook(path)
    styles = {}
    for ws in book.worksheets:
        shift = next_row - 2
        for row in ws.iter_rows(min_row=2, max_row=last):
            if not row:
                continue
            at = row[0].row + shift
            for col, value in enumerate((base, ws.title, row[0].row), start=1):
                cell = target.cell(row=at, column=col, value=value)
                cell.font, cell.alignment, cell.border, cell.fill = source_font, source_align, source_border, source_fill
            for cell in row:
                if isinstance(cell, MergedCell) or (cell.value is None and not cell.has_style):
                    continue
                new = target.cell(row=at, column=cell.column + 3, value=cell.value)
                if cell.has_style:
                    key = cell.style_id
                    if key not in styles:
                        new.font = copy(cell.font)
                        new.border = copy(cell.border)
                        new.fill = copy(cell.fill)
                        new.number_format = cell.number_format
                        new.alignment = copy(cell.alignment)
                        styles[key] = copy(new._style)
                    else:
                        new._style = copy(styles[key])
        for number, dimension in ws.row_dimensions.items():
            if 2 <= number <= last and dimension.height is not None:
                target.row_dimensions[number + shift].height = dimension.height
        for merged in ws.merged_cells.ranges:
            if merged.min_row >= 2 and merged.max_row <= last:
                target.merge_cells(start_row=merged.min_row + shift, start_column=merged.min_col + 3,
                                   end_row=merged.max_row + shift, end_column=merged.max_col + 3)
        if first_block:
            for letter, dimension in ws.column_dimensions.items():
                if dimension.width is not None and dimension.customWidth:
                    column = openpyxl.utils.column_index_from_string(letter) + 3
                    target.column_dimensions[get_column_letter(column)].width = dimension.width
            target.column_dimensions["A"].width = 24
            target.column_dimensions["B"].width = 12
            first_block = False
        next_row = shift + last + 1
out.save(out_path)
