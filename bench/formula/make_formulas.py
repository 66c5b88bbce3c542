# The copy benchmark's input as a script saves it: one sheet of ROWS rows of formulas without stored results
# (openpyxl writes formulas alone). Per row: a name, a quantity, a unit price, then the amount =B*C, the tax
# =ROUND(D*0.13,2), the total =D+E, the running balance =G<r-1>+F<r> (a chain ROWS formulas deep), a class
# =IF(F>1000,"大额","小额"), a date and its month as text =TEXT(I,"yyyy-mm").
# Usage: make_formulas.py PATH ROWS
import datetime
import sys

import openpyxl

path, rows = sys.argv[1], int(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "流水"
ws.append(["名称", "数量", "单价", "金额", "税额", "合计", "累计", "类别", "日期", "月份"])
names = ["苹果", "香蕉", "橙子", "apple", "梨"]
start = datetime.date(2024, 1, 1)
for r in range(2, rows + 2):
    k = r * 7919
    ws.append([names[r % 5], k % 97, (k % 4001) / 4,
               "=B%d*C%d" % (r, r), "=ROUND(D%d*0.13,2)" % r, "=D%d+E%d" % (r, r),
               "=F2" if r == 2 else "=G%d+F%d" % (r - 1, r),
               '=IF(F%d>1000,"大额","小额")' % r, start + datetime.timedelta(days=k % 700),
               '=TEXT(I%d,"yyyy-mm")' % r])
    ws.cell(r, 9).number_format = "yyyy-mm-dd"
wb.save(path)
