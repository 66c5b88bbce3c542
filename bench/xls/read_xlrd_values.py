# The peer side of the values-only xls reading benchmark, one fresh process a run: opens argv[1] with
# xlrd.open_workbook() (no formatting information) and takes every row's values with row_values(), then prints the
# seconds that took, the cells holding a value and a digest of them (made after the timing, as bench_xls --values
# makes it; with --no-digest the digest is printed as "-"). Cells holding a value: numbers, booleans, errors and
# texts that are not empty.
import hashlib
import struct
import sys
import time

import xlrd

start = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1])
rows = []
for sheet in book.sheets():
    rows.append([sheet.row_values(r) for r in range(sheet.nrows)])
seconds = time.perf_counter() - start

cells = sum(1 for sheet in rows for values in sheet for value in values if value != "")
if sys.argv[2:] == ["--no-digest"]:
    print("%.3f %d -" % (seconds, cells))
    sys.exit(0)
digest = hashlib.sha1()
for s, sheet in enumerate(book.sheets()):
    for r in range(sheet.nrows):
        types = sheet.row_types(r)
        for c, value in enumerate(rows[s][r]):
            kind = types[c]
            if kind == xlrd.XL_CELL_NUMBER or kind == xlrd.XL_CELL_DATE:
                text = "n:%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]
            elif kind == xlrd.XL_CELL_BOOLEAN:
                text = "b:%d" % value
            elif kind == xlrd.XL_CELL_ERROR:
                text = "s:" + xlrd.error_text_from_code[value]
            elif kind == xlrd.XL_CELL_TEXT and value != "":
                text = "s:" + value
            else:
                continue
            digest.update(("%d\t%d\t%d\t%s\n" % (s, r + 1, c + 1, text)).encode("utf-8"))
print("%.3f %d %s" % (seconds, cells, digest.hexdigest()))
