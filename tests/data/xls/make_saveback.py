# Writes workbooks laid out the way the suites save them into the folder argv[1], for saving back: each sheet's
# page setup, print and protection records before its cell table, ROW records in blocks of 32 before their cells,
# then WINDOW2. (see biffwriter.py)
#   shared.xls  a column filled down as one shared formula (B1:B6 = A*2+$C$1, SHRFMLA after B1's FORMULA) and
#               a second one of two cells over another sheet (D1:D2 = Other!A1 + 1)
#   array.xls   an array formula over C1:C2 and a data table over E1:E2 beside plain formulas
#   xlfn.xls    functions of later versions as the suites store them: a hidden function name "_xlfn.IFERROR"
#               (and "_xlfn.STDEV.S") called through PtgName, in plain formulas and in a shared one
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403

out = sys.argv[1]


def save(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def formula(r, c, value, tokens, shared=False):
    return rec(0x0006, cell_header(r, c) + struct.pack("<dHI", value, 0x0008 if shared else 0, 0)
               + struct.pack("<H", len(tokens)) + tokens)


def exp(r, c):
    return struct.pack("<BHH", 0x01, r, c)


def ref(r, c, kind=0x44, row_rel=True, col_rel=True):
    return struct.pack("<BHH", kind, r & 0xFFFF, (c & 0xFF) | (0x4000 if col_rel else 0) | (0x8000 if row_rel else 0))


def area(r1, r2, c1, c2, kind=0x25, rel=True):
    flags = 0xC000 if rel else 0
    return struct.pack("<BHHHH", kind, r1, r2, c1 | flags, c2 | flags)


def ptg_int(n):
    return struct.pack("<BH", 0x1E, n)


def shrfmla(r1, r2, c1, c2, tokens, uses):
    return rec(0x04BC, struct.pack("<HHBBBB", r1, r2, c1, c2, 0, uses) + struct.pack("<H", len(tokens)) + tokens)


ADD, MUL, DIV = b"\x03", b"\x05", b"\x06"

# What comes before the cell table, as the suites write it.
page = (rec(0x000C, struct.pack("<H", 100)) + rec(0x000D, struct.pack("<H", 1)) + rec(0x000F, struct.pack("<H", 1))
        + rec(0x0011, struct.pack("<H", 0)) + rec(0x0010, struct.pack("<d", 0.001)) + rec(0x005F, struct.pack("<H", 1))
        + rec(0x002A, struct.pack("<H", 0)) + rec(0x002B, struct.pack("<H", 1)) + rec(0x0082, struct.pack("<H", 1))
        + rec(0x0080, b"\0" * 8) + rec(0x0225, struct.pack("<HH", 0, 255)) + rec(0x0081, struct.pack("<H", 0x04C1))
        + rec(0x0014, ustr("&CReport")) + rec(0x0015, ustr("&P"))
        + rec(0x0083, struct.pack("<H", 0)) + rec(0x0084, struct.pack("<H", 0))
        + rec(0x0026, struct.pack("<d", 0.75)) + rec(0x0027, struct.pack("<d", 0.75))
        + rec(0x0028, struct.pack("<d", 1.0)) + rec(0x0029, struct.pack("<d", 1.0))
        + rec(0x00A1, struct.pack("<HHHHHHHHdd", 9, 100, 1, 1, 1, 0x0000, 300, 300, 0.5, 0.5) + struct.pack("<H", 1))
        + rec(0x0012, struct.pack("<H", 1)) + rec(0x00DD, struct.pack("<H", 1)) + rec(0x0063, struct.pack("<H", 1))
        + rec(0x0013, struct.pack("<H", 0)) + defcolwidth(8))
# The globals' window and date system, which every suite writes.
head = rec(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x4000, 0x2000, 0x38, 0, 0, 1, 600)) + rec(0x0022, struct.pack("<H", 0))
# The shared strings (each file has one text, in A8) and their index, after the names as the suites write them.
strings = sst(["note"]) + rec(0x00FF, struct.pack("<HIHH", 8, 0, 12, 0))
window = (rec(0x023E, struct.pack("<HHHIHHI", 0x06B6, 0, 0, 64, 0, 0, 0))
          + rec(0x001D, struct.pack("<BHHHHHBB", 3, 0, 0, 0, 1, 0, 0, 0)))


def rows(count, last_column):
    return b"".join(rec(0x0208, struct.pack("<HHHHHHI", r, 0, last_column, 255, 0, 0, 0x100 | (15 << 16)))
                    for r in range(count))


def sheet(count, last_column, cells, text=True):
    if not text:
        return page + dimensions(0, count, 0, last_column) + rows(count, last_column) + cells + window
    return (page + dimensions(0, 8, 0, last_column) + rows(count, last_column)
            + rec(0x0208, struct.pack("<HHHHHHI", 7, 0, 1, 255, 0, 0, 0x100 | (15 << 16))) + cells
            + labelsst(7, 0, 0) + window)


# shared.xls: A1:A6 hold 1..6, C1 holds 10; B1:B6 = A1*2+$C$1 as one shared formula. D1:D2 = Other!A1+1 shared too,
# through EXTERNSHEET entry 1 (the sheet Other).
shared_tokens = ref(0, -1, kind=0x4C) + ptg_int(2) + MUL + ref(0, 2, kind=0x44, row_rel=False, col_rel=False) + ADD
other_tokens = struct.pack("<BHHH", 0x5A, 1, 0, 0xC000) + ptg_int(1) + ADD
cells = b""
for r in range(6):
    cells += number(r, 0, r + 1) + formula(r, 1, (r + 1) * 2 + 10, exp(0, 1), shared=True)
    if r == 0:
        cells += shrfmla(0, 5, 1, 1, shared_tokens, 6)
    if r == 0:
        cells += number(0, 2, 10)
    if r < 2:
        cells += formula(r, 3, 8 + r, exp(0, 3), shared=True)
        if r == 0:
            cells += shrfmla(0, 1, 3, 3, other_tokens, 2)
other = sheet(2, 1, number(0, 0, 7) + number(1, 0, 8), text=False)
references = (rec(0x01AE, struct.pack("<HH", 2, 0x0401))
              + rec(0x0017, struct.pack("<H", 2) + struct.pack("<HHH", 0, 0, 0) + struct.pack("<HHH", 0, 1, 1)))
save("shared.xls", compound({"Workbook": workbook([("Data", sheet(6, 4, cells)), ("Other", other)],
                                                  extra_globals=references + strings, head_globals=head)}))

# array.xls: A1:A2 hold 1 and 2; C1:C2 = {A1:A2*3} as an array; E1:E2 a data table with A1 as its row input; F1 a
# plain formula A1+A2.
cells = (number(0, 0, 1) + formula(0, 2, 3, exp(0, 2))
         + rec(0x0221, struct.pack("<HHBBHI", 0, 1, 2, 2, 0, 0) + struct.pack("<H", 11) + area(0, 1, 0, 0, kind=0x65)
               + ptg_int(3) + MUL)
         + formula(0, 4, 7, struct.pack("<BHH", 0x02, 0, 4))
         + rec(0x0236, struct.pack("<HHBBHHHHH", 0, 1, 4, 4, 0x0004, 0, 0, 0xFFFF, 0xFFFF))
         + formula(0, 5, 3, ref(0, 0) + ref(1, 0) + ADD)
         + number(1, 0, 2) + formula(1, 2, 6, exp(0, 2)) + formula(1, 4, 8, struct.pack("<BHH", 0x02, 0, 4)))
save("array.xls", compound({"Workbook": workbook([("Data", sheet(2, 6, cells))], extra_globals=strings,
                                                 head_globals=head)}))


# xlfn.xls: A1:A3 hold 4, 0, 9 and B1:B3 2, 0, 3. C1:C3 = IFERROR(A1/B1,0) as one shared formula, D1 =
# IFERROR(A1/B1,-1) and E1 = STDEV.S(A1:A3), each calling the hidden function name (1 IFERROR, 2 STDEV.S).
def function_name(name):
    data = struct.pack("<HBBHHHBBBB", 0x000B, 0, len(name), 2, 0, 0, 0, 0, 0, 0) + b"\x00" + name.encode("latin-1")
    return rec(0x0018, data + b"\x1c\x1d")  # the name's own formula: #NAME?


iferror = struct.pack("<BHH", 0x23, 1, 0) + ref(0, -2, kind=0x4C) + ref(0, -1, kind=0x4C) + DIV + ptg_int(0) \
    + struct.pack("<BBH", 0x42, 3, 255)
plain_iferror = (struct.pack("<BHH", 0x23, 1, 0) + ref(0, 0) + ref(0, 1) + DIV + b"\x1e\x01\x00\x13"
                 + struct.pack("<BBH", 0x42, 3, 255))
stdev = struct.pack("<BHH", 0x23, 2, 0) + area(0, 2, 0, 0) + struct.pack("<BBH", 0x42, 2, 255)
cells = b""
values = [(4, 2), (0, 0), (9, 3)]
for r, (a, b) in enumerate(values):
    cells += number(r, 0, a) + number(r, 1, b) + formula(r, 2, a / b if b else 0, exp(0, 2), shared=True)
    if r == 0:
        cells += shrfmla(0, 2, 2, 2, iferror, 3)
        cells += formula(0, 3, 2, plain_iferror) + formula(0, 4, 4.509249752822894, stdev)
save("xlfn.xls", compound({"Workbook": workbook([("Data", sheet(3, 5, cells))],
                                                extra_globals=function_name("_xlfn.IFERROR")
                                                + function_name("_xlfn.STDEV.S") + strings,
                                                head_globals=head)}))
