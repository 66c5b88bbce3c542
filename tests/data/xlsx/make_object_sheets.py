# Writes an xlsx workbook to each path given whose sheets beside 数据 (名/值 in A1:B4) hold no value at all: 图 only a
# bar chart on B3 reading 数据!B2:B4, 标 only a picture on C2, 注 only a note on A1 (a cell without a value), then the
# chart sheet 图表 (a pie of 数据!B2:B4).
import os
import sys

import openpyxl
from openpyxl.chart import BarChart, PieChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as Picture

for path in sys.argv[1:]:
    logo = os.path.splitext(path)[0] + "-logo.png"
    Picture.new("RGB", (8, 8), (0, 0, 255)).save(logo)
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "数据"
    for row in (("名", "值"), ("甲", 3), ("乙", 5), ("丙", 2)):
        data.append(row)
    bar = BarChart()
    bar.add_data(Reference(data, min_col=2, min_row=2, max_row=4))
    wb.create_sheet("图").add_chart(bar, "B3")
    wb.create_sheet("标").add_image(Image(logo), "C2")
    wb.create_sheet("注")["A1"].comment = Comment("只有批注", "王")
    pie = PieChart()
    pie.add_data(Reference(data, min_col=2, min_row=2, max_row=4))
    wb.create_chartsheet("图表").add_chart(pie)
    wb.save(path)
