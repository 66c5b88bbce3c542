# Writes a 65,000-row x 20-column xls to argv[1] with xlwt: whole numbers, decimals of full precision, shared and
# unique texts (Chinese among them), date-times and dates in formats of the workbook's own, numbers in a format of
# their own, booleans, and formatted blank cells. The same seed gives the same file.
import datetime
import random
import sys

import xlwt

random.seed(48)
ROWS, COLUMNS = 65000, 20
general = xlwt.easyxf()
date_time = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
date_only = xlwt.easyxf(num_format_str="yyyy/mm/dd")
thousandths = xlwt.easyxf(num_format_str="0.000")
grouped = xlwt.easyxf(num_format_str="#,##0.0000")
cities = ["北京", "上海", "广州", "深圳", "Chengdu", "Hangzhou", "武汉"]
start = datetime.datetime(2000, 1, 1)

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Data")
for r in range(ROWS):
    row = sheet.row(r)
    for c in range(COLUMNS):
        kind = c % 10
        if kind == 0:
            row.set_cell_number(c, r * COLUMNS + c, general)
        elif kind == 1:
            row.set_cell_number(c, random.random() * 10 ** random.randint(-3, 9), general)
        elif kind == 2:
            row.set_cell_text(c, "text %d" % (r % 5000), general)
        elif kind == 3:
            row.set_cell_text(c, "行%d列%d" % (r, c), general)
        elif kind == 4:
            when = start + datetime.timedelta(days=random.randint(0, 9000), seconds=random.randint(0, 86399))
            row.set_cell_date(c, when, date_time)
        elif kind == 5:
            row.set_cell_number(c, (r + c) / 7.0, thousandths)
        elif kind == 6:
            if r % 3 == 0:
                row.set_cell_boolean(c, r % 2 == 0, general)
            elif r % 3 == 1:
                row.set_cell_blank(c, thousandths)
        elif kind == 7:
            row.set_cell_date(c, datetime.datetime(2000, 1, 1) + datetime.timedelta(days=r % 9000), date_only)
        elif kind == 8:
            row.set_cell_number(c, -r * 1234.5678 - c, grouped)
        else:
            row.set_cell_text(c, cities[(r + c) % len(cities)], general)
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
