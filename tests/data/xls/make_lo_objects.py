# Makes lo-objects.xls, committed beside this script: a report as office users keep them, written with openpyxl
# and converted by `soffice --headless --convert-to xls`. Needs LibreOffice (not on CI). Usage:
# make_lo_objects.py OUTDIR
#
# Sheet "Data": a head row (编号, 名称, 部门, 金额) and 9 data rows, ids stored as text ("00101"...), 部门 甲/乙;
# a PNG logo (logo.png of this folder's lo-logo.png) over F1:G3; a note by "审核" on B6 ("请复核"); a column chart
# of D2:D10 by B2:B10 titled "金额" at I2; a pie chart of D2:D5 at I20. Sheet "Notes": one note on A1 only.
import io
import os
import shutil
import subprocess
import sys
import tempfile

from openpyxl import Workbook
from openpyxl.chart import BarChart, PieChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as PilImage

out = sys.argv[1]
work = tempfile.mkdtemp()

logo = PilImage.new("RGB", (24, 16), (200, 30, 30))
for x in range(8, 16):
    for y in range(4, 12):
        logo.putpixel((x, y), (255, 255, 255))
logo_path = os.path.join(out, "lo-logo.png")
logo.save(logo_path)

book = Workbook()
sheet = book.active
sheet.title = "Data"
sheet.append(["编号", "名称", "部门", "金额"])
for k in range(1, 10):
    sheet.append(["%05d" % (100 + k), "item%d" % k, "甲" if k % 2 else "乙", k * 10])
for r in range(2, 11):
    sheet.cell(row=r, column=1).number_format = "@"
sheet["B6"].comment = Comment("请复核", "审核")
picture = Image(logo_path)
sheet.add_image(picture, "F1")

column = BarChart()
column.type = "col"
column.title = "金额"
column.add_data(Reference(sheet, min_col=4, min_row=1, max_row=10), titles_from_data=True)
column.set_categories(Reference(sheet, min_col=2, min_row=2, max_row=10))
sheet.add_chart(column, "I2")

pie = PieChart()
pie.title = "占比"
pie.add_data(Reference(sheet, min_col=4, min_row=1, max_row=5), titles_from_data=True)
pie.set_categories(Reference(sheet, min_col=2, min_row=2, max_row=5))
sheet.add_chart(pie, "I20")

notes = book.create_sheet("Notes")
notes["A1"] = "only a note"
notes["A1"].comment = Comment("单独的批注", "Tester")

xlsx = os.path.join(work, "lo-objects.xlsx")
book.save(xlsx)
subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", work, xlsx], check=True,
               stdout=subprocess.DEVNULL)
shutil.copy(os.path.join(work, "lo-objects.xls"), os.path.join(out, "lo-objects.xls"))
shutil.rmtree(work)
