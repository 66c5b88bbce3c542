# The peer side of the xls reading benchmark, one fresh process a run: reads every cell of argv[1] with xlrd
# (formatting_info=True) as a tool would (the value, dates as date-times, the number format), then prints the seconds
# that took, the cells read and a digest of every value and format (made after the timing, as bench_xls makes it;
# with --no-digest, the timed read alone, the digest printed as "-").
import hashlib
import struct
import sys
import time

import xlrd

SKIP = (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)


def number_format(book, recorded, xf_index):
    key = book.xf_list[xf_index].format_key
    if key in recorded:
        return recorded[key]
    return "" if key == 0 else "#%d" % key


def value_of(book, cell):
    if cell.ctype == xlrd.XL_CELL_DATE:
        return xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
    return cell.value


def canonical(book, recorded, s, r, c, cell):
    value = value_of(book, cell)
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        text = "n:%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]
    elif cell.ctype == xlrd.XL_CELL_DATE:
        text = "d:" + value.strftime("%Y-%m-%dT%H:%M:%S") + ".%03d" % (value.microsecond // 1000)
    elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
        text = "b:%d" % value
    elif cell.ctype == xlrd.XL_CELL_ERROR:
        text = "s:" + xlrd.error_text_from_code[value]
    else:
        text = "s:" + value
    return "%d\t%d\t%d\t%s\t%s\n" % (s, r + 1, c + 1, text, number_format(book, recorded, cell.xf_index))


start = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
recorded = {f.format_key: f.format_str for f in book.format_list}
cells = 0
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for cell in sheet.row(r):
            if cell.ctype in SKIP:
                continue
            value = value_of(book, cell)
            shown = number_format(book, recorded, cell.xf_index)
            cells += 1
seconds = time.perf_counter() - start

if sys.argv[2:] == ["--no-digest"]:
    print("%.3f %d -" % (seconds, cells))
    sys.exit(0)
digest = hashlib.sha1()
for s, sheet in enumerate(book.sheets()):
    for r in range(sheet.nrows):
        for c, cell in enumerate(sheet.row(r)):
            if cell.ctype not in SKIP:
                digest.update(canonical(book, recorded, s, r, c, cell).encode("utf-8"))
print("%.3f %d %s" % (seconds, cells, digest.hexdigest()))
