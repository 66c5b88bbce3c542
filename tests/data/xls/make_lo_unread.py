# Makes lo-unread.xls, committed beside this script: formulas LibreOffice stores in xls with tokens that stand for
# errors, and an array formula, each with the result LibreOffice computed. Written with openpyxl and converted by
# `soffice --headless --convert-to xls`. Needs LibreOffice (not on CI). Usage: make_lo_unread.py OUTDIR
#
# Sheet "Data": A1 =#NAME? (an error constant as the whole formula), A2 =#NAME?<7, A3 =MDETERM(B10:D12) over texts
# (#VALUE!), A4 {=MDETERM(B10:D12)} as an array formula of one cell, A5 {=B10:B11&"x"} an array over A5:A6, A7
# =SUM(B1:B2) (3), A8 =Rate*2 (2) and A9 =Rate/0 (#DIV/0!) reading the defined name Rate (Data!$B$1), B1 1, B2 2,
# B10:D12 the texts "a".."i".
import os
import shutil
import subprocess
import sys
import tempfile

from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName

out = sys.argv[1]
work = tempfile.mkdtemp()
SOFFICE = shutil.which("soffice") or "/usr/lib/libreoffice/program/soffice"

book = Workbook()
sheet = book.active
sheet.title = "Data"
sheet["A1"] = "=#NAME?"
sheet["A2"] = "=#NAME?<7"
sheet["A3"] = "=MDETERM(B10:D12)"
sheet["A4"] = "=MDETERM(B10:D12)"
sheet.formula_attributes["A4"] = {"t": "array", "ref": "A4"}
sheet["A5"] = '=B10:B11&"x"'
sheet.formula_attributes["A5"] = {"t": "array", "ref": "A5:A6"}
sheet["A7"] = "=SUM(B1:B2)"
sheet["A8"] = "=Rate*2"
sheet["A9"] = "=Rate/0"
book.defined_names.append(DefinedName("Rate", attr_text="Data!$B$1"))
sheet["B1"] = 1
sheet["B2"] = 2
for r in range(3):
    for c in range(3):
        sheet.cell(row=10 + r, column=2 + c, value="abcdefghi"[3 * r + c])

xlsx = os.path.join(work, "lo-unread.xlsx")
book.save(xlsx)
subprocess.run([SOFFICE, "--headless", "--convert-to", "xls", "--outdir", work, xlsx], check=True,
               stdout=subprocess.DEVNULL)
shutil.copy(os.path.join(work, "lo-unread.xls"), os.path.join(out, "lo-unread.xls"))
shutil.rmtree(work)
