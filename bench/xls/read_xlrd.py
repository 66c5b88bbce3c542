# Reads every cell of argv[1] with xlrd (formatting_info=True, as the tests compare) and prints the seconds taken.
import sys
import time
import xlrd

start = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
total = 0
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for cell in sheet.row(r):
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                total += 1
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                total += len(cell.value)
            total += cell.xf_index
print("%.6f %d" % (time.perf_counter() - start, total))
