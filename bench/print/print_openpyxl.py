# The openpyxl side of the page-setup benchmark: what a user would write for the job. The template's page setup of
# each sheet (paper, orientation, scaling, margins, centring, headers and footers, gridlines and headings, print
# area and titles) and the widths of its used columns are read once; each input gets, sheet by sheet, the setup of
# the template sheet at the same position (the last one for further sheets) and its widths by position from the
# first used column (the last width for further columns), and is saved under its name in the output folder.
# Usage: print_openpyxl.py TEMPLATE OUT_FOLDER INPUT...
import copy
import os
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def used_widths(ws):
    widths = []
    for c in range(ws.min_column, ws.max_column + 1):
        d = ws.column_dimensions.get(get_column_letter(c))
        widths.append(d.width if d is not None and d.width else 8.43)
    return widths


template = openpyxl.load_workbook(sys.argv[1])
pages = []
for ws in template.worksheets:
    pages.append({
        "setup": copy.copy(ws.page_setup), "margins": copy.copy(ws.page_margins),
        "options": copy.copy(ws.print_options), "fit": copy.copy(ws.sheet_properties.pageSetUpPr),
        "header": copy.copy(ws.oddHeader), "footer": copy.copy(ws.oddFooter),
        "area": ws.print_area, "rows": ws.print_title_rows, "cols": ws.print_title_cols,
        "widths": used_widths(ws)})

out = sys.argv[2]
for path in sys.argv[3:]:
    wb = openpyxl.load_workbook(path)
    for k, ws in enumerate(wb.worksheets):
        page = pages[min(k, len(pages) - 1)]
        ws.page_setup = copy.copy(page["setup"])
        ws.page_margins = copy.copy(page["margins"])
        ws.print_options = copy.copy(page["options"])
        ws.sheet_properties.pageSetUpPr = copy.copy(page["fit"])
        ws.oddHeader = copy.copy(page["header"])
        ws.oddFooter = copy.copy(page["footer"])
        area = page["area"]
        if isinstance(area, str):
            area = area.split(",")
        if area:
            ws.print_area = [a.split("!")[-1] for a in area]
        if page["rows"]:
            ws.print_title_rows = page["rows"].split("!")[-1].replace("$", "")
        if page["cols"]:
            ws.print_title_cols = page["cols"].split("!")[-1].replace("$", "")
        widths = page["widths"]
        for x, c in enumerate(range(ws.min_column, ws.max_column + 1)):
            ws.column_dimensions[get_column_letter(c)].width = widths[min(x, len(widths) - 1)]
    wb.save(os.path.join(out, os.path.basename(path)))
