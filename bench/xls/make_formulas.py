# Writes a 65,000-row x 20-column xls to argv[1] with xlwt (argv[2], when given, sets the rows): every fifth column
# a formula over cells of its row, 260,000 of them, which xlwt stores without results (SheetDoc computes each one);
# another column dates, the rest numbers and shared texts. The same seed gives the same file.
import datetime
import random
import sys

import xlwt

random.seed(61)
ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 65000
COLUMNS = 20
general = xlwt.easyxf()
date_only = xlwt.easyxf(num_format_str="yyyy-mm-dd")
two_places = xlwt.easyxf(num_format_str="0.00")
cities = ["北京", "上海", "广州", "深圳", "Chengdu", "Hangzhou", "武汉"]
start = datetime.date(2000, 1, 1)
# Formulas by column (five kinds, the column's row filled in): arithmetic, a function, a comparison, text joining.
formulas = ["A{r}*2+B{r}", "SUM(A{r}:C{r})", "IF(B{r}>500,\"high\",\"low\")", "ROUND(C{r}/7,2)", "D{r}&\"-\"&E{r}"]

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Data")
for r in range(ROWS):
    row = sheet.row(r)
    for c in range(COLUMNS):
        if c % 5 == 4:
            text = formulas[c // 5 % len(formulas)].format(r=r + 1)
            row.write(c, xlwt.Formula(text), two_places if c == 14 else general)
        elif c % 5 == 3:
            row.set_cell_date(c, start + datetime.timedelta(days=(r * 7 + c) % 9000), date_only)
        elif c % 5 == 2:
            row.set_cell_number(c, round(random.uniform(0, 1000), 2), two_places)
        elif c % 5 == 1:
            row.set_cell_number(c, random.randint(0, 1000), general)
        elif c == 0:
            row.set_cell_number(c, r, general)
        else:
            row.set_cell_text(c, cities[(r + c) % len(cities)], general)
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
