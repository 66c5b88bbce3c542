# "compare.py FOLDER_A FOLDER_B COUNT": fails unless both folders hold the same COUNT workbooks and each pair holds
# the same sheets with the same values and number formats in every cell.
import os
import sys

import openpyxl


def cells(path):
    book = openpyxl.load_workbook(path)
    found = []
    for ws in book.worksheets:
        found.append((ws.title, sorted((c.coordinate, c.value, c.number_format)
                                       for row in ws.iter_rows() for c in row if c.value is not None)))
    return found


def main():
    a, b, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    names = sorted(os.listdir(a))
    assert len(names) == count, ('workbooks written', len(names), 'wanted', count)
    assert names == sorted(os.listdir(b)), ('the two sides wrote different files', len(names), len(os.listdir(b)))
    for name in names:
        x, y = cells(os.path.join(a, name)), cells(os.path.join(b, name))
        assert x == y, (name, [p for p, q in zip(x[0][1], y[0][1]) if p != q][:5])
    print("  outputs compared: %d workbooks, the same sheets, values and number formats" % len(names))


main()
