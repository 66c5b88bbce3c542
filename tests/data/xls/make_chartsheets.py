# Writes chartsheets.xls into the folder argv[1] (see biffwriter.py): a report whose charts are sheets of their own.
#
# First the chart sheet "趋势", a line chart of C2:C5. Sheet "Data": 月份, 销量, 成本 in A1:C1 and four months below.
# Then the chart sheet "柱形图": a column chart titled "销量" of B2:B5 and C2:C5 (named by B1 and C1) over the months
# A2:A5, its legend at the bottom; the worksheet "Plain"; the hidden chart sheet "饼图", a pie of B2:B5 named "份额";
# the chart sheet "曲面", a surface chart, which has no counterpart among the common kinds; the chart sheet "面积", an
# area chart of B2:B5. With "--drawn" after the folder, "面积" also holds a drawing of its own (an empty one, as a
# chart sheet with a shape drawn over its chart begins); with "--drawn=picture", a picture over its chart, shown from
# the workbook's picture store. With "--plain=TEXT", TEXT is the worksheet "Plain"'s A1 ("plain" otherwise).
# With "--states" the file is chartstates.xls, whose tabs after "趋势" begin with the hidden worksheet "藏", the very
# hidden worksheet "密" and the worksheet "护", protected with the password "abc" (hash CC1A), each holding its name
# in A1; "Data" and the rest follow.
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403

BEGIN, END = rec(0x1033), rec(0x1034)


def ref3d(r, c):
    return struct.pack("<BHHH", 0x3A, 0, r, c)  # EXTERNSHEET entry 0 is Data


def series_text(text):
    return rec(0x100D, struct.pack("<H", 0) + short_ustr(text))


def series(values, categories=None, name_cell=None, name=None):
    body = (brai(0, ref3d(*name_cell)) if name_cell else rec(0x1051, struct.pack("<BBHHH", 0, 1, 0, 0, 0)))
    body += brai(1, values)
    if categories:
        body += brai(2, categories)
    if name:
        body += series_text(name)
    return rec(0x1003, struct.pack("<HHHHHH", 1, 1, 4, 4, 1, 0)) + BEGIN + body + END


def title(text):
    return rec(0x1025, b"\0" * 32) + BEGIN + rec(0x1027, struct.pack("<HHH", 1, 0, 0)) + series_text(text) + END


def legend(where):
    return rec(0x1015, struct.pack("<IIIIBBH", 0, 0, 0, 0, where, 1, 0x0F))


def chart(kind_record, body):
    group = rec(0x1014, b"\0" * 16 + struct.pack("<HH", 0, 0)) + BEGIN + kind_record + END
    return rec(0x1002, struct.pack("<IIII", 0, 0, 600 << 16, 400 << 16)) + BEGIN + body + group + END


months = area3d(0, 1, 4, 0, 0)
column = chart(rec(0x1017, struct.pack("<hhH", 0, 150, 0)) + legend(0),
               series(area3d(0, 1, 4, 1, 1), months, (0, 1)) + series(area3d(0, 1, 4, 2, 2), months, (0, 2))
               + title("销量"))
pie = chart(rec(0x1019, struct.pack("<HHH", 0, 0, 0)), series(area3d(0, 1, 4, 1, 1), months, name="份额"))
surface = chart(rec(0x103F, struct.pack("<HH", 0, 0)), series(area3d(0, 1, 4, 1, 1), months))
line = chart(rec(0x1018, struct.pack("<H", 0)), series(area3d(0, 1, 4, 2, 2), months))
area = chart(rec(0x101A, struct.pack("<H", 0)), series(area3d(0, 1, 4, 1, 1), months))
plain = next((a[len("--plain="):] for a in sys.argv[2:] if a.startswith("--plain=")), "plain")
states = []
if "--states" in sys.argv[2:]:
    protected = rec(0x0012, struct.pack("<H", 1)) + rec(0x0013, struct.pack("<H", 0xCC1A))
    states = [("藏", label(0, 0, "藏"), 0, 1), ("密", label(0, 0, "密"), 0, 2), ("护", protected + label(0, 0, "护"))]
data_tab = 1 + len(states)
references = (rec(0x01AE, struct.pack("<HH", 7 + len(states), 0x0401))
              + rec(0x0017, struct.pack("<HHHH", 1, 0, data_tab, data_tab)))
if "--drawn" in sys.argv[2:]:
    # The drawing container (version 15, type 0xF002) holding its FDG atom (drawing 1, no shapes).
    area = rec(0x00EC, struct.pack("<HHI", 0x000F, 0xF002, 16) + struct.pack("<HHIII", 0x0010, 0xF008, 8, 0, 0)) + area
elif "--drawn=picture" in sys.argv[2:]:
    import io
    from PIL import Image
    png = io.BytesIO()
    Image.new("RGB", (5, 4), (30, 60, 200)).save(png, "PNG")
    area += (rec(0x00EC, drawing_start(2, 1025) + shape(1025, 75, anchor(1, 1, 4, 6), blip=1)) + obj(8, 1))
    references += drawing_group([art(0xF01E, b"\x11" * 16 + b"\xff" + png.getvalue(), 0x6E0)])

data = (dimensions(0, 5, 0, 3) + label(0, 0, "月份") + label(0, 1, "销量") + label(0, 2, "成本")
        + b"".join(label(r, 0, "%d月" % r) + number(r, 1, 10 * r) + number(r, 2, 4 * r) for r in range(1, 5)))
book = workbook([("趋势", line, CHART_SHEET)] + states
                + [("Data", data), ("柱形图", column, CHART_SHEET), ("Plain", label(0, 0, plain)),
                   ("饼图", pie, CHART_SHEET, 1), ("曲面", surface, CHART_SHEET), ("面积", area, CHART_SHEET)],
                extra_globals=references)
with open(os.path.join(sys.argv[1], "chartstates.xls" if states else "chartsheets.xls"), "wb") as f:
    f.write(compound({"Workbook": book}))
