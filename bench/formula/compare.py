# Compares the formula benchmark's outputs; prints what differs first and exits 1 then.
#   compare.py totals NORMAL CALL OPENPYXL   the three folders of the total column: the same cells and values
#                                            (formulas as their text) in all three, the same number formats but in
#                                            the total column, and each mode's stored results equal to the sums of
#                                            the rows
#   compare.py copy TABULON PEER             the two copies: the same cells, numbers equal to 12 significant
#                                            digits, texts and dates exactly, the same number formats
import datetime
import os
import sys

import openpyxl


def cells(path, data_only):
    sheet = openpyxl.load_workbook(path, read_only=True, data_only=data_only).active
    # LibreOffice writes the date code yyyy-mm-dd as yyyy\-mm\-dd: the same code.
    return {(c.row, c.column): (c.value, c.number_format.replace("\\", "")) for row in sheet.iter_rows() for c in row
            if c.value is not None}


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return isinstance(a, (int, float)) and isinstance(b, (int, float)) and \
            abs(a - b) <= 1e-12 * max(abs(a), abs(b), 1e-300)
    return a == b


def differ(x, y, what, loose_column=None):
    """The same cells, values and number formats; the column `loose_column` by its values alone."""
    if x.keys() != y.keys():
        sys.exit("%s: cells with values differ, e.g. %s" % (what, sorted(x.keys() ^ y.keys())[:5]))
    for key, value in sorted(x.items()):
        if not same(value[0], y[key][0]) or (value[1] != y[key][1] and key[1] != loose_column):
            sys.exit("%s cell %s: %r against %r" % (what, key, value, y[key]))


def totals(normal, call, peer):
    count = 0
    for name in sorted(os.listdir(peer)):
        theirs = cells(os.path.join(peer, name), False)
        column = max(c for _, c in theirs)
        for folder in (normal, call):
            path = os.path.join(folder, name)
            # Call mode gives the label above the totals the text format ("@"), normal mode and openpyxl none.
            differ(cells(path, False), theirs, path, column)
            stored = cells(path, True)
            for (r, c), (value, _) in stored.items():
                if c == column and r >= 3:
                    expected = sum(stored[(r, k)][0] for k in range(3, column) if (r, k) in stored)
                    if value != expected:
                        sys.exit("%s row %d: stored total %r against the sum %r" % (path, r, value, expected))
        count += len(theirs)
    print("same: %d cells in both modes and the openpyxl script's; the stored totals equal the sums" % count)


def copy(ours, peer):
    x, y = cells(ours, True), cells(peer, True)
    differ(x, y, ours)
    print("same: %d cells, the values Tabulon computed and LibreOffice's" % len(x))


if sys.argv[1] == "totals":
    totals(*sys.argv[2:5])
else:
    copy(*sys.argv[2:4])
