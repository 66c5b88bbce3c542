# Makes lo-charts.xls, committed beside this script: charts of every common kind, written with openpyxl and
# converted by `soffice --headless --convert-to xls`. Needs LibreOffice (not on CI). Usage: make_lo_charts.py OUTDIR
#
# Sheet "Data": 月份, 甲, 乙, 丙 in A1:D1 and six months below (A2:A7), the numbers of each column in B2:D7.
# Its charts, top to bottom (each over 8 rows of column F), all reading Data, titled by their kind:
#   簇状柱形 (B, C by A; axis titles 月份 and 数量), 堆积柱形 (B, C), 百分比条形 (B, C), 带标记折线 (B, C with
#   markers), 折线 (B without markers), 饼图 (B), 圆环 (B), 堆积面积 (B, C), 散点 (C by B), 雷达 (B, C),
#   组合 (B as columns, C as a line), 次坐标轴 (B as columns, D as a line on a second value axis titled 比率).
#   LibreOffice stores the scatter series' own name "乙" as a link to #N/A: it has no name in the xls, and the line
#   on the second axis without its categories and markers.
# lo-charts.xlsx.txt beside it holds what xlsx_charts.py prints of the workbook converted into xlsx, checked by hand
# against the charts above.
# Then the chart sheet "图表", a line chart with markers of B and C by A, which LibreOffice writes into the xls as a
# work sheet holding the chart.
import sys

from lo_convert import save_as_xls
from openpyxl import Workbook
from openpyxl.chart import AreaChart, BarChart, DoughnutChart, LineChart, PieChart, RadarChart, Reference, ScatterChart, Series

out = sys.argv[1]

book = Workbook()
sheet = book.active
sheet.title = "Data"
sheet.append(["月份", "甲", "乙", "丙"])
for k in range(1, 7):
    sheet.append(["%d月" % k, 10 * k, 30 - 3 * k, k / 10])

months = Reference(sheet, min_col=1, min_row=2, max_row=7)


def data(chart, first, last=None):
    chart.add_data(Reference(sheet, min_col=first, max_col=last or first, min_row=1, max_row=7), titles_from_data=True)
    chart.set_categories(months)
    return chart


def markers(chart, symbol):
    for s in chart.series:
        s.marker.symbol = symbol
        s.smooth = False
    return chart


charts = []
c = data(BarChart(), 2, 3); c.type = "col"; c.title = "簇状柱形"; c.x_axis.title = "月份"; c.y_axis.title = "数量"
charts.append(c)
c = data(BarChart(), 2, 3); c.type = "col"; c.grouping = "stacked"; c.overlap = 100; c.title = "堆积柱形"; charts.append(c)
c = data(BarChart(), 2, 3); c.type = "bar"; c.grouping = "percentStacked"; c.overlap = 100; c.title = "百分比条形"
charts.append(c)
charts.append(markers(data(LineChart(), 2, 3), "circle")); charts[-1].title = "带标记折线"
charts.append(markers(data(LineChart(), 2), "none")); charts[-1].title = "折线"
c = data(PieChart(), 2); c.title = "饼图"; charts.append(c)
c = data(DoughnutChart(), 2); c.title = "圆环"; charts.append(c)
c = data(AreaChart(), 2, 3); c.grouping = "stacked"; c.title = "堆积面积"; charts.append(c)
c = ScatterChart(); c.title = "散点"; c.style = 13
s = Series(Reference(sheet, min_col=3, min_row=2, max_row=7), Reference(sheet, min_col=2, min_row=2, max_row=7),
           title_from_data=False, title="乙")
c.series.append(s); charts.append(c)
c = data(RadarChart(), 2, 3); c.type = "marker"; c.title = "雷达"; charts.append(c)
c = data(BarChart(), 2); c.type = "col"; c.title = "组合"
c += data(LineChart(), 3)
charts.append(c)
c = data(BarChart(), 2); c.type = "col"; c.title = "次坐标轴"
line = data(LineChart(), 4); line.y_axis.axId = 200; line.y_axis.title = "比率"; line.y_axis.crosses = "max"
c += line
charts.append(c)
for k, chart in enumerate(charts):
    sheet.add_chart(chart, "F%d" % (1 + 16 * k))

chart_sheet = book.create_chartsheet("图表")
chart_sheet.add_chart(markers(data(LineChart(), 2, 3), "circle"))

save_as_xls(book, "lo-charts", out)
