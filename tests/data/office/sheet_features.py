# A workbook whose sheet "报表" holds what a whole-sheet copy must carry: print titles and area, a header,
# hyperlinks (to a web page and to a cell), comments, a conditional format with a font and a fill, a chart over its
# own cells, and formulas reading the sheet "数据" (whose A1 is argv[2], 21 by default).
# Usage: sheet_features.py OUTPUT.xlsx [VALUE]
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Font, PatternFill
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '报表'
ws.append(['月份', '金额'])
for r in range(1, 6):
    ws.append(['%d月' % r, r * 10])
ws['D1'] = '=数据!A1*2'
ws['D2'] = "='数据'!B2&" + '"!"'
ws['E1'] = '="数据!A1"'
ws.print_title_rows = '1:1'
ws.print_area = 'A1:B6'
ws.oddHeader.center.text = '月报'
ws['A2'].hyperlink = 'https://example.org/report'
ws['A3'].hyperlink = '#数据!A1'
ws['B2'].comment = Comment('核对金额', '审核人')
ws['B3'].comment = Comment('第二条', '制表人')
ws.conditional_formatting.add('B2:B6', CellIsRule(operator='greaterThan', formula=['20'],
                              font=Font(bold=True, color='FF0000'), fill=PatternFill('solid', bgColor='FFFF00')))
chart = BarChart(); chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=6), titles_from_data=True)
chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6)); ws.add_chart(chart, 'F2')
data = wb.create_sheet('数据'); data['A1'] = int(sys.argv[2]) if len(sys.argv) > 2 else 21; data['B2'] = '是'
wb.save(sys.argv[1])
