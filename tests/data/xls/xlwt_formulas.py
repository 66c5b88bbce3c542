# Writes the formulas given after the file name with xlwt, one a row in column F of "Sheet1", with numbers in
# A1:C10 and the sheets "Sheet2", "一月" and "二月" for references to point at.
import sys
import xlwt

book = xlwt.Workbook(encoding="utf-8")
first = book.add_sheet("Sheet1")
for name in ("Sheet2", "一月", "二月"):
    book.add_sheet(name).write(0, 0, 1)
for r in range(10):
    for c in range(3):
        first.write(r, c, r + c)
for r, text in enumerate(sys.argv[2:]):
    first.write(r, 5, xlwt.Formula(text))
book.save(sys.argv[1])
