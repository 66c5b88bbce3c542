# The template of the page-setup benchmark: three sheets whose page setups differ in paper, orientation, scaling
# (a zoom, fit to one page wide, a zoom), margins, centring, headers and footers, print area and title rows, each
# with its own widths for columns A to D of its used range.
import sys
import openpyxl
from openpyxl.worksheet.properties import PageSetupProperties

wb = openpyxl.Workbook()
wb.remove(wb.active)
for n in (1, 2, 3):
    ws = wb.create_sheet("T%d" % n)
    for c in range(1, 5):
        ws.cell(1, c, "t%d" % c)
        ws.column_dimensions["ABCD"[c - 1]].width = 8 + 2 * n + c
    p, m, o = ws.page_setup, ws.page_margins, ws.print_options
    if n == 1:
        p.paperSize, p.orientation, p.scale = 9, "portrait", 85
        m.left, m.right, m.top, m.bottom, m.header, m.footer = 0.5, 0.6, 0.7, 0.8, 0.2, 0.25
        o.horizontalCentered = True
        ws.oddHeader.left.text = "左一"
        ws.oddFooter.center.text = "第 &P 页"
        ws.print_area = "A1:J50"
        ws.print_title_rows = "1:1"
    elif n == 2:
        p.paperSize, p.orientation = 8, "landscape"
        ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
        p.fitToWidth, p.fitToHeight = 1, 0
        m.left, m.right, m.top, m.bottom, m.header, m.footer = 0.3, 0.3, 1.2, 1.1, 0.4, 0.45
        o.verticalCentered = True
        ws.oddHeader.center.text = "二"
        ws.print_title_cols = "A:A"
    else:
        p.paperSize, p.orientation, p.scale = 11, "landscape", 70
        m.left, m.right, m.top, m.bottom, m.header, m.footer = 1.0, 0.9, 0.5, 0.55, 0.1, 0.15
        o.gridLines = True
        o.headings = True
        ws.oddHeader.right.text = "三"
        ws.oddFooter.left.text = "尾"
wb.save(sys.argv[1])
