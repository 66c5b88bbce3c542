# Writes looks.xlsx, looks.xls and looks.csv into sys.argv[1]: cells of many looks for reading a sheet row by row.
# Columns hold one look for numbers, texts and dates alike, looks change down a column, some cells are blank with a
# style of their own or missing, and one block has more distinct fills than a reader keeps.
import datetime
import sys

import openpyxl
import xlwt
from openpyxl.styles import Alignment, Font, PatternFill

d = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Looks"
ws.append(["n", "t", "d", "mixed", "b", "gap", "last"])
bold = Font(name="Courier New", size=13, bold=True, italic=True, color="0000FF")
fill = PatternFill("solid", fgColor="FFFF00")
centre = Alignment(horizontal="center", vertical="top")
right = Alignment(horizontal="right", vertical="bottom")
for r in range(2, 40):
    ws.cell(r, 1, r * 1.25)
    ws.cell(r, 2, "t%d" % r)
    ws.cell(r, 3, datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r)).number_format = "yyyy-mm-dd"
    # One look for a number, then a text, then a boolean, then a blank styled cell.
    mixed = ws.cell(r, 4, [r, "x%d" % r, r % 2 == 0, None][r % 4])
    mixed.font, mixed.fill = bold, fill
    ws.cell(r, 5, r % 2 == 1)
    if r % 3:
        ws.cell(r, 7, "z%d" % r)
    for c in (1, 2, 3):
        cell = ws.cell(r, c)
        if r % 5 == 0:
            cell.font, cell.fill, cell.alignment = bold, fill, centre
        elif r % 7 == 0:
            cell.alignment = right
for r in range(40, 80):
    for c in range(1, 8):
        cell = ws.cell(r, c, (r - 40) * 7 + c)
        cell.fill = PatternFill("solid", fgColor="%02X%02X%02X" % ((r * 7 + c) % 256, (r * 3) % 256, c * 30))
wb.save(d + "/looks.xlsx")

x = xlwt.Workbook()
s = x.add_sheet("Looks")
for c, title in enumerate(["n", "t", "d", "mixed", "b", "gap", "last"]):
    s.write(0, c, title)
styled = xlwt.easyxf("font: name Courier New, height 260, bold on, italic on, colour blue;"
                     " pattern: pattern solid, fore_colour yellow; align: horiz center, vert top")
dated = xlwt.easyxf(num_format_str="yyyy-mm-dd")
for r in range(1, 40):
    plain = styled if r % 5 == 0 else xlwt.easyxf("")
    s.write(r, 0, r * 1.25, plain)
    s.write(r, 1, "t%d" % r, plain)
    s.write(r, 2, datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r), dated)
    if r % 4 == 3:
        s.write(r, 3, None, styled)
    else:
        s.write(r, 3, [r, "x%d" % r, r % 2 == 0][r % 4], styled)
    s.write(r, 4, r % 2 == 1)
    if r % 3:
        s.write(r, 6, "z%d" % r)
for r in range(40, 80):
    for c in range(7):
        s.write(r, c, (r - 40) * 7 + c + 1,
                xlwt.easyxf("pattern: pattern solid, fore_colour %s" % ["red", "green", "blue", "yellow", "gray25"][(r + c) % 5]))
x.save(d + "/looks.xls")

with open(d + "/looks.csv", "w", encoding="utf-8", newline="") as f:
    f.write("n,t,gap,last\r\n1.5,a,,z\r\n2,b\r\n,,,\r\n3,\"c,d\",,w\r\n")
