# Makes lo-pagesetup.xls, committed beside this script: sheets that print their own way, written with openpyxl and
# converted by LibreOffice (lo_convert.py; not on CI). Usage: make_lo_pagesetup.py OUTDIR
#
# Sheet "报表": A1:D20 a table under two title rows; landscape A4, margins 0.5/0.6/0.9/1.1 (left, right, top,
# bottom) with header and footer at 0.4 and 0.45, printed at 80 %, centred across, grid lines printed, header
# "&C季度报表", footer "&R第&P页", print titles rows 1:2, print area A1:D20. Sheet "其他": portrait letter fitted to
# one page wide.
import sys

from openpyxl import Workbook

from lo_convert import save_as_xls

book = Workbook()
report = book.active
report.title = "报表"
report.append(["季度报表"])
report.append(["区域", "一月", "二月", "三月"])
for r in range(3, 21):
    report.append(["区域%d" % r, r, r * 2, r * 3])
report.page_setup.orientation = "landscape"
report.page_setup.paperSize = 9
report.page_setup.scale = 80
report.page_margins.left = 0.5
report.page_margins.right = 0.6
report.page_margins.top = 0.9
report.page_margins.bottom = 1.1
report.page_margins.header = 0.4
report.page_margins.footer = 0.45
report.print_options.horizontalCentered = True
report.print_options.gridLines = True
report.oddHeader.center.text = "季度报表"
report.oddFooter.right.text = "第&P页"
report.print_title_rows = "1:2"
report.print_area = "A1:D20"

other = book.create_sheet("其他")
other["A1"] = 1
other.page_setup.orientation = "portrait"
other.page_setup.paperSize = 1
other.sheet_properties.pageSetUpPr.fitToPage = True
other.page_setup.fitToWidth = 1
other.page_setup.fitToHeight = 0

save_as_xls(book, "lo-pagesetup", sys.argv[1])
