# Writes a 65,000-row x 20-column xls holding 50 pictures (argv[2] pictures when given) to argv[1] with xlwt: numbers, shared and unique texts
# (Chinese among them) and 50 small bitmaps spread down the sheet. The same seed gives the same file.
import os
import random
import struct
import sys
import tempfile

import xlwt

random.seed(59)
ROWS, COLUMNS, PICTURES = 65000, 20, int(sys.argv[2]) if len(sys.argv) > 2 else 50


def bitmap(path, width, height, colour):
    """A 24-bit BMP of one colour."""
    stride = (width * 3 + 3) & ~3
    pixels = (bytes(colour) * width).ljust(stride, b"\0") * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Data")
cities = ["北京", "上海", "广州", "深圳", "Chengdu", "Hangzhou", "武汉"]
for r in range(ROWS):
    row = sheet.row(r)
    for c in range(COLUMNS):
        kind = c % 4
        if kind == 0:
            row.set_cell_number(c, r * COLUMNS + c)
        elif kind == 1:
            row.set_cell_number(c, random.random() * 1000)
        elif kind == 2:
            row.set_cell_text(c, cities[(r + c) % len(cities)])
        else:
            row.set_cell_text(c, "编号%d-%d" % (r, c))
with tempfile.TemporaryDirectory() as folder:
    for p in range(PICTURES):
        path = os.path.join(folder, "p%d.bmp" % p)
        bitmap(path, 40, 20, (p * 5 % 256, 80, (200 - p * 3) % 256))
        sheet.insert_bitmap(path, p * (ROWS // PICTURES) + 2, 22)
    book.save(sys.argv[1])
