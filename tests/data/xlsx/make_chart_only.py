# Writes an xlsx workbook to each path given that holds no value at all: the chart sheet 图表 (a pie) first, then
# the work sheet 图 holding only a bar chart on B3; both charts read 图!B2:B4, whose numbers were cleared.
import sys

import openpyxl
from openpyxl.chart import BarChart, PieChart, Reference

for path in sys.argv[1:]:
    wb = openpyxl.Workbook()
    sheet = wb.active
    sheet.title = "图"
    bar = BarChart()
    bar.add_data(Reference(sheet, min_col=2, min_row=2, max_row=4))
    sheet.add_chart(bar, "B3")
    pie = PieChart()
    pie.add_data(Reference(sheet, min_col=2, min_row=2, max_row=4))
    wb.create_chartsheet("图表", 0).add_chart(pie)
    wb.save(path)
