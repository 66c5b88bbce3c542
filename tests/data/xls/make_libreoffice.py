# Makes the LibreOffice fixtures lo-*.xls committed beside this script: an xlsx written with openpyxl, converted
# by `soffice --headless --convert-to xls`. Needs LibreOffice (not on CI). Usage: make_libreoffice.py OUTDIR
import os
import shutil
import subprocess
import sys
import tempfile

from openpyxl import Workbook
from openpyxl.styles import Alignment, Font, PatternFill

out = sys.argv[1]
work = tempfile.mkdtemp()

book = Workbook()
sheet = book.active
sheet.title = "Values"
sheet["A1"] = "Title"
sheet["A1"].font = Font(name="Arial", size=14, bold=True, color="FF0000")
sheet["A1"].fill = PatternFill("solid", fgColor="FFFF00")
sheet["A1"].alignment = Alignment(horizontal="center", vertical="top")
sheet["B1"] = "italic underlined"
sheet["B1"].font = Font(name="Times New Roman", size=10.5, italic=True, underline="single", color="0000FF")
sheet["B1"].alignment = Alignment(horizontal="right", vertical="center", wrap_text=True)
sheet["C1"] = "filled"
sheet["C1"].fill = PatternFill("solid", fgColor="00FF00")
sheet["C1"].alignment = Alignment(horizontal="left", vertical="bottom")
numbers = [0, 1, -7, 3.25, 1e-7, 123456789012, -0.5, 65535, 2 ** 31]
for r, n in enumerate(numbers, start=2):
    sheet.cell(row=r, column=1, value=n)
sheet["B2"] = True
sheet["B3"] = False
sheet["C2"] = "=1/0"
sheet["C3"] = "=NA()"
sheet["C4"] = '="abc"&"def"'
sheet["C5"] = "=A3*2"
sheet["C6"] = "=1=1"
sheet["C7"] = '=""'
sheet["C8"] = '=REPT("long ",2000)'
for r in range(2, 400):
    sheet.cell(row=r, column=5, value="unique string number %d with some length to fill the table" % r)
sheet["F2"] = "x" * 9000
sheet.merge_cells("B10:D11")
sheet["B10"] = "merged block"
sheet.merge_cells("A12:A14")
sheet["A12"] = "merged column"
sheet.row_dimensions[2].height = 30
sheet.row_dimensions[5].height = 8
sheet.column_dimensions["A"].width = 20
sheet.column_dimensions["D"].width = 3
second = book.create_sheet("中文表")
second["A1"] = "汉字与 ASCII"
second["B2"] = 42
second.merge_cells("C3:E3")
book.create_sheet("Empty")
xlsx = os.path.join(work, "lo-values.xlsx")
book.save(xlsx)

subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", work, xlsx], check=True,
               stdout=subprocess.DEVNULL)
shutil.copy(os.path.join(work, "lo-values.xls"), os.path.join(out, "lo-values.xls"))
shutil.rmtree(work)
