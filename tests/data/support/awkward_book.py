# A workbook as users have them, written to sys.argv[1]: the 1904 date system; on the table sheet "数据" (a header
# row, then three records) IDs stored as text (leading zeros, 18 digits), dates, amounts in "¥#,##0", booleans,
# error values, a formula without a stored result, a text holding "_x000a_" literally, a hidden row (3) and a hidden
# column (H); a hidden sheet "备用".
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = "数据"
ws.append(["编号", "身份证号", "日期", "金额", "在职", "状态", "双倍", "备注"])
records = [
    ("00123", "110101199003077777", datetime.datetime(2024, 3, 1), 459, True, "#N/A", "甲"),
    ("00456", "110101199003077788", datetime.datetime(2024, 3, 2), 1200, False, "#DIV/0!", "乙"),
    # openpyxl writes texts as they are: the note stores the escaped underscore, so it reads "丙_x000a_" literally.
    ("00123", "110101199003077799", datetime.datetime(2024, 3, 3), 80, True, "好", "丙_x005F_x000a_"),
]
for r, (code, person, day, amount, active, state, note) in enumerate(records, start=2):
    ws.append([code, person, day, amount, active, state, "=D%d*2" % r, note])
    ws.cell(r, 3).number_format = "yyyy-mm-dd"
    ws.cell(r, 4).number_format = "¥#,##0"
ws.row_dimensions[3].hidden = True
ws.column_dimensions["H"].hidden = True
spare = wb.create_sheet("备用")
spare["A1"] = "00789"
spare.sheet_state = "hidden"
wb.save(sys.argv[1])
