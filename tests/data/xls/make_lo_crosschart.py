# Makes lo-crosschart.xls, committed beside this script: a report whose chart sits on one sheet and reads
# another, written with openpyxl and converted by `soffice --headless --convert-to xls`. Needs LibreOffice (not on
# CI). Usage: make_lo_crosschart.py OUTDIR
#
# Sheet "图" first: a column chart at B2 of 数据!B2:B3. Sheet "数据": 名, 值 in A1:B1, then 甲 3 and 乙 5.
import sys

from lo_convert import save_as_xls
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference

book = Workbook()
drawn = book.active
drawn.title = "图"
data = book.create_sheet("数据")
for row in (("名", "值"), ("甲", 3), ("乙", 5)):
    data.append(row)
bar = BarChart()
bar.add_data(Reference(data, min_col=2, min_row=2, max_row=3))
drawn.add_chart(bar, "B2")
save_as_xls(book, "lo-crosschart", sys.argv[1])
