# Compares the two sets of outputs of the page-setup benchmark with openpyxl: per sheet the page setup (paper,
# orientation, scale or fit-to-pages, margins, centring, gridlines, headings, header and footer texts, print area,
# title rows and columns), the widths of columns A to J and the cell values. Exits non-zero on the first difference.
# Usage: compare.py OURS_FOLDER THEIRS_FOLDER
import os
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def widths(ws):
    seen = [None] * 10
    for d in ws.column_dimensions.values():
        if d.width and d.customWidth:
            for c in range(d.min, min(d.max, 10) + 1):
                seen[c - 1] = round(d.width, 4)
    return seen


def names(text):
    return None if not text else ",".join(x.split("!")[-1] for x in str(text).replace("$", "").split(","))


def page(ws):
    p, m, o = ws.page_setup, ws.page_margins, ws.print_options
    pr = ws.sheet_properties.pageSetUpPr
    fit = bool(pr is not None and pr.fitToPage)
    return [int(p.paperSize or 0), p.orientation, fit,
            (int(p.fitToWidth), int(p.fitToHeight)) if fit else int(p.scale or 100),
            [round(x, 6) for x in (m.left, m.right, m.top, m.bottom, m.header, m.footer)],
            [bool(o.horizontalCentered), bool(o.verticalCentered), bool(o.gridLines), bool(o.headings)],
            [ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text,
             ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text],
            names(ws.print_area), names(ws.print_title_rows), names(ws.print_title_cols), widths(ws)]


ours, theirs = sys.argv[1], sys.argv[2]
files = sorted(os.listdir(theirs))
if sorted(os.listdir(ours)) != files:
    sys.exit("the output folders hold different files")
for name in files:
    a = openpyxl.load_workbook(os.path.join(ours, name))
    b = openpyxl.load_workbook(os.path.join(theirs, name))
    if a.sheetnames != b.sheetnames:
        sys.exit("%s: sheets differ" % name)
    for wa, wb_ in zip(a.worksheets, b.worksheets):
        if page(wa) != page(wb_):
            sys.exit("%s %s: page setup differs\n  ours   %s\n  theirs %s" % (name, wa.title, page(wa), page(wb_)))
        if list(wa.values) != list(wb_.values):
            sys.exit("%s %s: cells differ" % (name, wa.title))
print("outputs equal: %d workbooks, page setups, column widths and cells" % len(files))
