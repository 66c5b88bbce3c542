# The openpyxl side of the page-setup options benchmark: what a user would write for the job. Every sheet of each
# input gets A4, landscape, the margins below (centimetres, as the dialog takes them), one page wide and free in
# height, print quality 600, title row 1 and the print area of its used range, and is saved under its name in the
# output folder.
# Usage: set_openpyxl.py OUT_FOLDER INPUT...
import os
import sys

import openpyxl
from openpyxl.worksheet.properties import PageSetupProperties

POINTS_PER_CM = 28.346455


def inches(cm):
    return cm * POINTS_PER_CM / 72


out = sys.argv[1]
for path in sys.argv[2:]:
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        p, m = ws.page_setup, ws.page_margins
        p.paperSize = 9
        p.orientation = "landscape"
        p.horizontalDpi = 600
        ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
        p.fitToWidth, p.fitToHeight = 1, 0
        m.top = m.bottom = inches(1.5)
        m.left = m.right = inches(1.0)
        m.header = m.footer = inches(0.5)
        ws.print_title_rows = "1:1"
        ws.print_area = ws.dimensions
    wb.save(os.path.join(out, os.path.basename(path)))
