# Writes a 65,000-row x 20-column xls to argv[1] with xlwt, the workbook the reading target is set on: whole
# numbers, decimals of full precision and in "0.00", booleans, empty cells, repeated and unique texts in Chinese and
# Latin letters (about 1.25 million cells with a value, some 260,000 different texts in the shared-string table).
# The same seed gives the same file.
import random
import sys

import xlwt

random.seed(59)
ROWS, COLUMNS = 65000, 20
general = xlwt.easyxf()
two_places = xlwt.easyxf(num_format_str="0.00")
cities = ["北京", "上海", "广州", "深圳", "Chengdu", "Hangzhou", "武汉", "Nanjing"]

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
            row.set_cell_number(c, round(random.uniform(-100000, 100000), 2), two_places)
        elif kind == 3:
            row.set_cell_boolean(c, (r + c) % 3 == 0, general)
        elif kind == 4:
            row.set_cell_text(c, "item %d" % (r % 500), general)
        elif kind == 5:
            row.set_cell_text(c, "行%d列%d" % (r, c), general)
        elif kind == 6:
            row.set_cell_text(c, cities[(r + c) % len(cities)], general)
        elif kind == 7:
            row.set_cell_text(c, "ID-%06d-%02d" % (r, c), general)
        elif kind == 8:
            row.set_cell_text(c, "客户%d" % (r % 3000), general)
        elif r % 5 >= 2:  # kind 9: two rows in five left empty
            row.set_cell_number(c, (r % 977) / 4.0, two_places)
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
