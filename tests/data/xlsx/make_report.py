# Writes a report workbook at each path given: sheet 数据 (名/值 over A1:B6, a logo on D2, a note inside the table on
# B2 and one outside it on E9, a line chart on D12 reading B1:B6), sheet 图 (A1 "见图", a bar chart on B3 reading
# 数据!B2:B6 by 数据!A2:A6, named by 数据!B1), chart sheet 图表 (a pie of 数据!B2:B6), hidden sheet 藏, very hidden
# sheet 密 and sheet 保护, protected with the password "abc". With "--awkward" first, the workbook uses the 1904
# date system and ends with sheet 明细: IDs stored as text ("00123", "00456"), a date, a formula without a stored
# result (=LEN(A2)*10) and a formatted empty cell at XFD1048576.
import datetime
import os
import sys

import openpyxl
from openpyxl.chart import BarChart, LineChart, PieChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.styles import PatternFill
from PIL import Image as Picture

awkward = sys.argv[1:2] == ["--awkward"]
for path in sys.argv[2 if awkward else 1:]:
    logo = os.path.splitext(path)[0] + "-logo.png"
    Picture.new("RGB", (8, 8), (0, 0, 255)).save(logo)
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "数据"
    for row in (("名", "值"), ("甲", 3), ("乙", 5), ("丙", 2), ("丁", 8), ("戊", 6)):
        data.append(row)
    data["B2"].comment = Comment("在表内", "王")
    data["E9"].comment = Comment("在表外", "李")
    data.add_image(Image(logo), "D2")
    own = LineChart()
    own.add_data(Reference(data, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    data.add_chart(own, "D12")
    drawn = wb.create_sheet("图")
    drawn["A1"] = "见图"
    bar = BarChart()
    bar.add_data(Reference(data, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    bar.set_categories(Reference(data, min_col=1, min_row=2, max_row=6))
    drawn.add_chart(bar, "B3")
    pie = PieChart()
    pie.add_data(Reference(data, min_col=2, min_row=2, max_row=6))
    wb.create_chartsheet("图表").add_chart(pie)
    for name, state in (("藏", "hidden"), ("密", "veryHidden")):
        ws = wb.create_sheet(name)
        ws["A1"] = name
        ws.sheet_state = state
    guarded = wb.create_sheet("保护")
    guarded["A1"] = "locked"
    guarded.protection.sheet = True
    guarded.protection.password = "abc"
    if awkward:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
        detail = wb.create_sheet("明细")
        detail.append(("编号", "日期", "长度"))
        for number, day in (("00123", 1), ("00456", 2)):
            row = detail.max_row + 1
            detail.append((number, datetime.date(2024, 3, day), "=LEN(A%d)*10" % row))
            detail.cell(row, 2).number_format = "yyyy-mm-dd"
        detail["XFD1048576"].fill = PatternFill("solid", fgColor="FFFF00")
    wb.save(path)
