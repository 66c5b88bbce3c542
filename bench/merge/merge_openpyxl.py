# The peer of the merge benchmark: what a user would write with openpyxl to merge workbooks into one, every sheet
# with its values and number formats.
# Usage: merge_openpyxl.py OUTPUT INPUT...
import sys

import openpyxl

out_path, inputs = sys.argv[1], sys.argv[2:]
out = openpyxl.Workbook()
out.remove(out.active)
for path in inputs:
    for src in openpyxl.load_workbook(path).worksheets:
        ws = out.create_sheet(src.title)
        for row in src.iter_rows():
            for cell in row:
                new = ws.cell(row=cell.row, column=cell.column, value=cell.value)
                new.number_format = cell.number_format
out.save(out_path)
