# Writes split-objects.xlsx and the logo it shows, split-logo.png, into the folder argv[1]: a sheet "Sheet" with a
# head row (编号, 名称, 部门, 金额) and 8 records, ids stored as text ("00101"...), 部门 甲 in rows 2-5 and 乙 in rows
# 6-9. The logo sits on F1, a note (审核: 请复核) on B7. A column chart on F6 shows D6:D9 (乙's amounts) by B6:B9,
# its series named by D1; a pie chart on L2 shows all the amounts, D2:D9 by B2:B9, named by D1; a line chart on
# A12 reads sheet "Other".
import os
import sys

import openpyxl
from openpyxl.chart import BarChart, LineChart, PieChart, Reference, Series
from openpyxl.chart.series import SeriesLabel, StrRef
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as Picture

folder = sys.argv[1]
logo = os.path.join(folder, "split-logo.png")
Picture.new("RGB", (48, 20), (200, 30, 30)).save(logo)

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet"
ws.append(["编号", "名称", "部门", "金额"])
for k in range(1, 9):
    ws.append(["%05d" % (100 + k), "item%d" % k, "甲" if k <= 4 else "乙", k * 10])
ws.add_image(Image(logo), "F1")
ws["B7"].comment = Comment("请复核", "审核")

column = BarChart()
series = Series(Reference(ws, min_col=4, min_row=6, max_row=9))
series.tx = SeriesLabel(strRef=StrRef("Sheet!$D$1"))
column.series.append(series)
column.set_categories(Reference(ws, min_col=2, min_row=6, max_row=9))
ws.add_chart(column, "F6")

pie = PieChart()
pie.add_data(Reference(ws, min_col=4, min_row=1, max_row=9), titles_from_data=True)
pie.set_categories(Reference(ws, min_col=2, min_row=2, max_row=9))
ws.add_chart(pie, "L2")

other = wb.create_sheet("Other")
for value in (1, 2, 3):
    other.append([value])
line = LineChart()
line.add_data(Reference(other, min_col=1, min_row=1, max_row=3))
ws.add_chart(line, "A12")

wb.save(os.path.join(folder, "split-objects.xlsx"))
