# compare.py A.xlsx B.xlsx: the first sheets of both workbooks, read by openpyxl, agree value by value (whole numbers
# read as whole numbers either way, trailing empty cells ignored). Prints the rows compared.
import sys

import openpyxl


def text(value):
    if value is None:
        return ''
    if isinstance(value, float) and value == int(value):
        return str(int(value))
    return str(value)


def rows(path):
    for row in openpyxl.load_workbook(path, read_only=True).worksheets[0].iter_rows(values_only=True):
        cells = [text(v) for v in row]
        while cells and cells[-1] == '':
            cells.pop()
        yield tuple(cells)


count = 0
a, b = list(rows(sys.argv[1])), list(rows(sys.argv[2]))
while a and not a[-1]:
    a.pop()
while b and not b[-1]:
    b.pop()
for ra, rb in zip(a, b):
    assert ra == rb, (count, ra, rb)
    count += 1
assert len(a) == len(b), (len(a), len(b))
print('outputs agree on %d rows' % count)
