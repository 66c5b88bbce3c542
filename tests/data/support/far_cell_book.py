# A small table sheet with one formatted empty cell far from the data, as real workbooks carry after Ctrl+End
# clean-ups: written to sys.argv[1]; sys.argv[2] names the far cell (XFD1048576, XFD1, A1048576, J1048576, ...) or
# "none" for the same workbook without it; sys.argv[3] the number of records (default 2000).
# Sheet "数据": header row 编号 姓名 部门 金额 日期 备注 (A-F), then the records: IDs stored as text with leading
# zeros, three departments, amounts, dates (yyyy-mm-dd), a note on every tenth row. The far cell has a yellow fill
# and a thin border and no value.
import sys, datetime, openpyxl
from openpyxl.styles import PatternFill, Border, Side

path, far = sys.argv[1], sys.argv[2]
count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数据"
ws.append(["编号", "姓名", "部门", "金额", "日期", "备注"])
departments = ["销售部", "技术部", "财务部"]
start = datetime.date(2024, 1, 1)
for i in range(count):
    r = i + 2
    ws.append(["%05d" % (i + 1), "员工%d" % (i + 1), departments[i % 3], round(100 + i * 1.25, 2),
               start + datetime.timedelta(days=i % 365), "备注%d" % i if i % 10 == 0 else None])
    ws.cell(r, 5).number_format = "yyyy-mm-dd"
if far != "none":
    side = Side(style="thin")
    cell = ws[far]
    cell.fill = PatternFill("solid", fgColor="FFFF00")
    cell.border = Border(left=side, right=side, top=side, bottom=side)
wb.save(path)
