# Writes split-charts.xls into the folder argv[1] (see biffwriter.py): a sheet "Sheet" with a head row (编号, 名称,
# 部门, 金额) and 8 records, ids stored as text ("00101"...), 部门 甲 in rows 2-5 and 乙 in rows 6-9. A column
# chart over F6:J14 shows D6:D9 (乙's amounts) by B6:B9, its series named by D1; a pie chart over L2:P10 shows all
# the amounts, D2:D9 by B2:B9, named by D1.
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403


cells = dimensions(0, 9, 0, 4)
for column, text in enumerate(["编号", "名称", "部门", "金额"]):
    cells += label(0, column, text)
for k in range(1, 9):
    cells += (label(k, 0, "%05d" % (100 + k)) + label(k, 1, "item%d" % k) + label(k, 2, "甲" if k <= 4 else "乙")
              + number(k, 3, k * 10))

column_chart = embedded_chart(rec(0x1017, struct.pack("<HHH", 0, 150, 0)), ref3d(0, 3), area3d(0, 5, 8, 3, 3),
                     area3d(0, 5, 8, 1, 1))
pie_chart = embedded_chart(rec(0x1019, struct.pack("<HH", 0, 0)), ref3d(0, 3), area3d(0, 1, 8, 3, 3), area3d(0, 1, 8, 1, 1))
drawing = (rec(0x00EC, drawing_start(3, 1026) + shape(1025, 201, anchor(5, 5, 9, 13))) + obj(5, 1) + column_chart
           + rec(0x00EC, shape(1026, 201, anchor(11, 1, 15, 9))) + obj(5, 2) + pie_chart)
window = rec(0x023E, struct.pack("<HHHIHHI", 0x06B6, 0, 0, 64, 0, 0, 0))
references = rec(0x01AE, struct.pack("<HH", 1, 0x0401)) + rec(0x0017, struct.pack("<HHHH", 1, 0, 0, 0))
book = workbook([("Sheet", cells + drawing + window)], extra_globals=references + drawing_group([]))
with open(os.path.join(sys.argv[1], "split-charts.xls"), "wb") as f:
    f.write(compound({"Workbook": book}))
