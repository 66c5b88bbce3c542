# Makes lo-saveback.xls, committed beside this script: formulas the way a suite saves them into xls, written with
# openpyxl and converted by `soffice --headless --convert-to xls`. Needs LibreOffice (not on CI). Usage:
# make_lo_saveback.py OUTDIR
#
# Sheet "Data": A1:A8 hold 1..8, C1 holds 1; B1:B8 = A*2+$C$1 (a shared formula), D1:D8 = IFERROR(A/C,0) (later
# function, shared too), E1:E8 = STDEV.S(A1:A<row>), F1 = SUM(A1:A8*2) as an array formula over F1, G1:G2 =
# A1:A2*3 as an array; landscape page setup with a header, grid lines printed, the sheet protected. Sheet "Sums":
# B1 = SUM(Data!A1:A8) and a date in A1 formatted dd-mmm-yyyy.
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

from openpyxl import Workbook

out = sys.argv[1]
work = tempfile.mkdtemp()

book = Workbook()
sheet = book.active
sheet.title = "Data"
for r in range(1, 9):
    sheet.cell(r, 1, r)
    sheet.cell(r, 2, "=A%d*2+$C$1" % r)
    sheet.cell(r, 4, "=IFERROR(A%d/C%d,0)" % (r, r))
    sheet.cell(r, 5, "=_xlfn.STDEV.S(A1:A%d)" % r)
sheet["C1"] = 1
sheet["F1"] = "=SUM(A1:A8*2)"
sheet.formula_attributes["F1"] = {"t": "array", "ref": "F1"}
sheet["G1"] = "=A1:A2*3"
sheet.formula_attributes["G1"] = {"t": "array", "ref": "G1:G2"}
sheet.print_options.gridLines = True
sheet.page_setup.orientation = "landscape"
sheet.oddHeader.center.text = "Report"
sheet.protection.sheet = True
sums = book.create_sheet("Sums")
sums["A1"] = datetime.date(2024, 3, 5)
sums["A1"].number_format = "dd-mmm-yyyy"
sums["B1"] = "=SUM(Data!A1:A8)"

xlsx = os.path.join(work, "lo-saveback.xlsx")
book.save(xlsx)
subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", work, xlsx], check=True,
               stdout=subprocess.DEVNULL)
shutil.copy(os.path.join(work, "lo-saveback.xls"), os.path.join(out, "lo-saveback.xls"))
shutil.rmtree(work)
