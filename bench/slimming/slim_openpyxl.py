# The openpyxl side of the slimming benchmark: for every input a packed copy in FOLDER, as a user would script
# it: every sheet's non-empty rows and columns in their order, with values, row heights and column widths, and
# below 30,000 non-empty rows each cell's style and the merged ranges carried over.
# Usage: slim_openpyxl.py FOLDER INPUT...
import copy
import os
import sys
from bisect import bisect_left, bisect_right

import openpyxl
from openpyxl.utils import get_column_letter

folder = sys.argv[1]
for path in sys.argv[2:]:
    source = openpyxl.load_workbook(path)
    out = openpyxl.Workbook()
    out.remove(out.active)
    for sheet in source.worksheets:
        filled_rows, filled_cols = set(), set()
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None and cell.value != "":
                    filled_rows.add(cell.row)
                    filled_cols.add(cell.column)
        if not filled_rows and sheet.max_row <= 1 and sheet.max_column <= 1:
            continue
        rows, cols = sorted(filled_rows), sorted(filled_cols)
        row_at = {r: k + 1 for k, r in enumerate(rows)}
        col_at = {c: m + 1 for m, c in enumerate(cols)}
        styled = len(rows) < 30000
        target = out.create_sheet(sheet.title)
        for row in sheet.iter_rows():
            for cell in row:
                if cell.row not in row_at or cell.column not in col_at:
                    continue
                if cell.value is None and not (styled and cell.has_style):
                    continue
                new = target.cell(row_at[cell.row], col_at[cell.column], cell.value)
                if styled and cell.has_style:
                    new._style = copy.copy(cell._style)
                elif cell.is_date:
                    new.number_format = cell.number_format
        for r, dimension in sheet.row_dimensions.items():
            if r in row_at and dimension.height is not None:
                target.row_dimensions[row_at[r]].height = dimension.height
        for letter, dimension in sheet.column_dimensions.items():
            c = openpyxl.utils.column_index_from_string(letter)
            if c in col_at and dimension.customWidth:
                target.column_dimensions[get_column_letter(col_at[c])].width = dimension.width
        if styled:
            for merged in sheet.merged_cells.ranges:
                r1, r2 = bisect_left(rows, merged.min_row), bisect_right(rows, merged.max_row) - 1
                c1, c2 = bisect_left(cols, merged.min_col), bisect_right(cols, merged.max_col) - 1
                if r1 > r2 or c1 > c2 or (r1 == r2 and c1 == c2):
                    continue
                target.merge_cells(start_row=r1 + 1, start_column=c1 + 1, end_row=r2 + 1, end_column=c2 + 1)
    if not out.worksheets:
        out.create_sheet("Sheet1")
    out.save(os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".xlsx"))
