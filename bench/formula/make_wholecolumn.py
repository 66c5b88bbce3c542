#!/usr/bin/python3
"""The whole-column benchmark's input: sheet "Data" of ROWS rows (A a text, "x" every seventh row; B a number),
sheet "Other" of ROWS // 2 rows (B a number), and sheet "F" whose column A holds whole-column formulas without
stored results, as a user's "last used row" and "matching total" formulas are written.

    /usr/bin/python3 make_wholecolumn.py PATH ROWS
"""
import sys

import openpyxl

FORMULAS = [
    '=SUMPRODUCT(MAX((Data!A:A<>"")*ROW(Data!A:A)))',
    '=SUMPRODUCT((Data!A:A="x")*Other!B:B)',
    '=SUMPRODUCT((Data!A:A="x")*Data!B:B)',
    '=COUNTIF(Data!A:A,"<>")',
    '=SUMPRODUCT(--(Data!B:B>ROWS(Data!B:B)/4))',
]


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    wb = openpyxl.Workbook(write_only=True)
    data = wb.create_sheet("Data")
    for r in range(1, rows + 1):
        data.append(["x" if r % 7 == 0 else "r%d" % r, r % 1000])
    other = wb.create_sheet("Other")
    for r in range(1, rows // 2 + 1):
        other.append([None, 1])
    f = wb.create_sheet("F")
    for formula in FORMULAS:
        f.append([formula])
    wb.save(path)


if __name__ == "__main__":
    main()
