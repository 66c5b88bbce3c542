# Prints the two export workbooks of bench/datatools (PREFIX-unique.xlsx, PREFIX-repeated.xlsx) as lines: the sheet
# name, then each row's values with their Python types, so both sides' outputs can be compared (see README.md).
import sys, openpyxl
for ending in ('-unique.xlsx', '-repeated.xlsx'):
    wb = openpyxl.load_workbook(sys.argv[1] + ending, read_only=True)
    ws = wb.worksheets[0]
    print(ws.title)
    for row in ws.iter_rows(values_only=True):
        print('\t'.join('%s:%r' % (type(v).__name__, v) for v in row))
