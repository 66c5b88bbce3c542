# Compares the two filled workbooks with the input they started from: every row keeps A to C, column D holds
# "=B<row>+C<row>" on both sides, every cell has the same number format on both sides, and the results Tabulon
# stored with its formulas are B+C. Exits non-zero on the first difference.
import sys

import openpyxl

source, ours, theirs = sys.argv[1:4]


def rows(path, **options):
    return openpyxl.load_workbook(path, read_only=True, **options).worksheets[0].iter_rows()


checked = 0
for number, (given, mine, other, cached) in enumerate(
        zip(rows(source), rows(ours), rows(theirs), rows(ours, data_only=True)), start=1):
    expected = '=B%d+C%d' % (number, number)
    assert len(mine) == len(other) == 4, (number, len(mine), len(other))
    for column in range(3):
        assert mine[column].value == other[column].value == given[column].value, (number, column)
    assert mine[3].value == other[3].value == expected, (number, mine[3].value, other[3].value)
    for a, b in zip(mine, other):
        assert a.number_format == b.number_format, (a.coordinate, a.number_format, b.number_format)
    assert cached[3].value == given[1].value + given[2].value, (number, cached[3].value)
    checked = number
total = openpyxl.load_workbook(source, read_only=True).worksheets[0].max_row
assert checked == total, (checked, total)
print('filling: both outputs agree on all %d rows (values, formulas, number formats; stored results are B+C)'
      % checked)
