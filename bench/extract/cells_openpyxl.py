# The peer of the cell extraction (提取表格内容): what a user would write with openpyxl to take, from every sheet
# of many workbooks, the cells of two position rules (A1, B3) and of three keyword rules (the cell right of "姓名",
# the cell below "电话", the cell right of a cell containing "编号"; spaces and line breaks in the cells ignored,
# empty cells skipped) into one new sheet "数据提取": a header, then per sheet as many rows as its longest rule
# found, after the file and sheet name, each value in its source style; column A 20 wide. The header and the name
# columns are framed on white in 宋体 11, the header bold and centred.
# Usage: cells_openpyxl.py OUTPUT INPUT...
import os
import sys
from copy import copy

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

out_path, inputs = sys.argv[1], sys.argv[2:]
# (title, kind, details): a position (row, column) or a keyword rule (row step, column step from the keyword
# cell to the wanted one, comparison, keyword).
rules = [("1行1列", "pos", (1, 1)), ("3行2列", "pos", (3, 2)),
         ("(左1等于)姓名", "key", (0, 1, "eq", "姓名")),
         ("(上1等于)电话", "key", (1, 0, "eq", "电话")),
         ("(左1包含)编号", "key", (0, 1, "in", "编号"))]

thin = Side(style="thin")
frame = Border(left=thin, right=thin, top=thin, bottom=thin)
white = PatternFill(fill_type="solid", fgColor="FFFFFFFF")
head_font = Font(name="宋体", size=11, bold=True, color="FF000000")
body_font = Font(name="宋体", size=11, color="FF000000")
centred = Alignment(horizontal="center", vertical="center")
middle = Alignment(vertical="center")


def framed(cell, font, alignment):
    cell.font, cell.fill, cell.border, cell.alignment = font, white, frame, alignment


out = openpyxl.Workbook()
target = out.active
target.title = "数据提取"
for col, title in enumerate(["文件名", "工作表"] + [r[0] for r in rules], start=1):
    framed(target.cell(row=1, column=col, value=title), head_font, centred)
target.column_dimensions["A"].width = 20
next_row = 2


def clean(value):
    return "" if value is None else str(value).replace(" ", "").replace("\n", "").replace("\r", "")


for path in inputs:
    base = os.path.splitext(os.path.basename(path))[0]
    for ws in openpyxl.load_workbook(path).worksheets:
        last_row, last_col = ws.max_row, ws.max_column
        grid = [[cell for cell in row] for row in ws.iter_rows(min_row=1, max_row=last_row, max_col=last_col)]
        found = []
        for title, kind, detail in rules:
            hits = []
            if kind == "pos":
                cell = grid[detail[0] - 1][detail[1] - 1] if detail[0] <= last_row and detail[1] <= last_col else None
                if cell is not None and cell.value is not None:
                    hits.append(cell)
            else:
                down, right, logic, keyword = detail
                for row in grid:
                    for cell in row:
                        text = clean(cell.value)
                        if (text == keyword) if logic == "eq" else (keyword in text):
                            r, c = cell.row + down, cell.column + right
                            if r <= last_row and c <= last_col and grid[r - 1][c - 1].value is not None:
                                hits.append(grid[r - 1][c - 1])
            found.append(hits)
        count = max(len(h) for h in found)
        for x in range(count):
            framed(target.cell(row=next_row + x, column=1, value=base), body_font, middle)
            framed(target.cell(row=next_row + x, column=2, value=ws.title), body_font, middle)
            for k, hits in enumerate(found):
                if x < len(hits):
                    source = hits[x]
                    new = target.cell(row=next_row + x, column=3 + k, value=source.value)
                    new.font = copy(source.font)
                    new.number_format = source.number_format
                    new.border = copy(source.border)
                    new.fill = copy(source.fill)
                    new.alignment = copy(source.alignment)
        next_row += count
out.save(out_path)
