# Writes a 65,000-row x 20-column xls (numbers, decimals and shared texts) to argv[1].
import sys
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Data")
for r in range(65000):
    row = sheet.row(r)
    for c in range(20):
        kind = c % 4
        if kind == 0:
            row.set_cell_number(c, r * 20 + c)
        elif kind == 1:
            row.set_cell_number(c, (r + c) / 7.0)
        elif kind == 2:
            row.set_cell_text(c, "text %d" % (r % 5000))
        else:
            row.set_cell_text(c, "行%d列%d" % (r, c))
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
