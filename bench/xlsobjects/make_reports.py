# Writes the inputs of the xls objects benchmark: FOLDER/objects/报表NN.xls, reports of ROWS data rows under a title
# row (a text id, a department, a quantity, an amount, a date text), each holding a logo (a PNG in the workbook's
# picture store, over F1:G3) and a column chart of its first twelve amounts by id (over H2:O16); FOLDER/plain/ the
# same reports without them. Each report has its own values. Made with the tests' BIFF writer.
# Usage: make_reports.py FOLDER [REPORTS [ROWS]]
import io
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "data", "xls"))
from biffwriter import *  # noqa: E402,F403
from PIL import Image  # noqa: E402

folder = sys.argv[1]
reports = int(sys.argv[2]) if len(sys.argv) > 2 else 50
rows = int(sys.argv[3]) if len(sys.argv) > 3 else 5000

logo = io.BytesIO()
Image.new("RGB", (40, 20), (200, 30, 30)).save(logo, "PNG")
logo_blip = art(0xF01E, b"\x22" * 16 + b"\xff" + logo.getvalue(), 0x6E0)
departments = ["销售部", "财务部", "Logistics", "研发中心", "华东大区"]
titles = ["编号", "部门", "数量", "金额", "日期"]


def cells(seed):
    out = [dimensions(0, rows + 1, 0, 5)] + [label(0, c, t) for c, t in enumerate(titles)]
    for r in range(1, rows + 1):
        k = r * 7 + seed * 13
        out += [label(r, 0, "%05d" % (seed * 100000 + r)), label(r, 1, departments[k % 5]), number(r, 2, k % 97),
                number(r, 3, (k % 4099) / 8), label(r, 4, "2026-%02d-%02d" % (k % 12 + 1, k % 28 + 1))]
    return b"".join(out)


# The chart shows D2:D13 by A2:A13 (EXTERNSHEET entry 0 is the sheet), titled by D1.
chart = (bof(0x0020) + rec(0x1002, struct.pack("<IIII", 0, 0, 400 << 16, 240 << 16))
         + rec(0x1003, struct.pack("<HHHHHH", 1, 1, 12, 12, 1, 0)) + rec(0x1033)
         + brai(0, area3d(0, 0, 0, 3, 3)) + brai(1, area3d(0, 1, 12, 3, 3)) + brai(2, area3d(0, 1, 12, 0, 0))
         + rec(0x1034) + rec(0x1017, struct.pack("<hhH", 0, 50, 0)) + eof())
objects = (rec(0x00EC, drawing_start(3, 1026) + shape(1025, 75, anchor(5, 0, 6, 2), blip=1)) + obj(8, 1)
           + rec(0x00EC, shape(1026, 201, anchor(7, 1, 14, 15))) + obj(5, 2) + chart)
window = rec(0x023E, struct.pack("<HHHIHHI", 0x06B6, 0, 0, 64, 0, 0, 0))
references = rec(0x01AE, struct.pack("<HH", 1, 0x0401)) + rec(0x0017, struct.pack("<HHHH", 1, 0, 0, 0))
for kind in ("objects", "plain"):
    os.makedirs(os.path.join(folder, kind), exist_ok=True)
for i in range(1, reports + 1):
    data = cells(i)
    for kind, drawn in (("objects", True), ("plain", False)):
        body = data + (objects if drawn else b"") + window
        extra = references + (drawing_group([logo_blip]) if drawn else b"")
        with open(os.path.join(folder, kind, "报表%02d.xls" % i), "wb") as f:
            f.write(compound({"Workbook": workbook([("Data", body)], extra_globals=extra)}))
