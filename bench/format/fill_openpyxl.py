# The formula filling task done with openpyxl: "=B<row>+C<row>" into column D of every used row, saved in place.
import sys

import openpyxl

path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
for row in range(1, ws.max_row + 1):
    ws.cell(row, 4).value = '=B%d+C%d' % (row, row)
wb.save(path)
