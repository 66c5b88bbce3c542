# Writes the writer benchmark's sheet with xlwt to argv[1] and prints the seconds taken: 65,000 rows x 20 columns
# of numbers, short Chinese texts and dates, the same cells bench_xls_writer writes with our writer.
import sys
import time
import xlwt

start = time.perf_counter()
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Data")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
for r in range(65000):
    row = sheet.row(r)
    for c in range(20):
        kind = c % 3
        if kind == 0:
            row.set_cell_number(c, r * 20 + c + 0.25)
        elif kind == 1:
            row.set_cell_text(c, "行%d列" % (r % 1000))
        else:
            row.set_cell_number(c, 45000 + r % 1000, date)
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
print("%.6f" % (time.perf_counter() - start))
