# "compare_area.py FOLDER_A FOLDER_B AREAS": fails unless both folders hold the same AREAS workbooks, each with one
# sheet of the same name and the same rows: every value and every number format of the filled cells. openpyxl
# writes a number with 16 significant digits ("%.16g"), so a number of FOLDER_A must be what openpyxl writes of it;
# FOLDER_A is the side that keeps numbers exact. A fourth argument "exact" compares numbers as they are (both sides
# keep them exact).
import os
import sys

import openpyxl


def as_openpyxl_writes(value):
    if isinstance(value, float) and sys.argv[4:] != ['exact']:
        return float('%.16g' % value)
    return value


def rows(path):
    book = openpyxl.load_workbook(path, read_only=True)
    sheets = book.worksheets
    assert len(sheets) == 1, (path, len(sheets))
    found = [[(cell.column, cell.value, cell.number_format) for cell in row if cell.value is not None]
             for row in sheets[0].iter_rows()]
    while found and not found[-1]:
        found.pop()
    book.close()
    return sheets[0].title, found


def main():
    a, b = sys.argv[1], sys.argv[2]
    names = sorted(os.listdir(a))
    assert len(names) == int(sys.argv[3]), ('workbooks written', len(names), 'areas', sys.argv[3])
    assert names == sorted(os.listdir(b)), ('the two sides wrote different files', len(names), len(os.listdir(b)))
    cells = 0
    for name in names:
        title_a, rows_a = rows(os.path.join(a, name))
        title_b, rows_b = rows(os.path.join(b, name))
        assert title_a == title_b, (name, title_a, title_b)
        assert len(rows_a) == len(rows_b), (name, len(rows_a), len(rows_b))
        for r, (x, y) in enumerate(zip(rows_a, rows_b), 1):
            assert [(c, as_openpyxl_writes(v), f) for c, v, f in x] == y, (name, r, x, y)
            cells += len(x)
    print('outputs agree: %d workbooks, %d cells' % (len(names), cells))


main()
