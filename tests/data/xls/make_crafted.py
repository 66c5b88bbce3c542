# Writes the hand-made fixtures of the reader test into the folder argv[1] (see biffwriter.py).
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403

out = sys.argv[1]


def save(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def rk_int(n):
    return ((n & 0x3FFFFFFF) << 2) | 0x02


def rk_double(v):
    return struct.unpack("<Q", struct.pack("<d", v))[0] >> 32 & 0xFFFFFFFC


# Records of every cell kind, in a workbook small enough for the mini stream.
strings = ["shared one", "共享", ""]
cells = (dimensions(0, 6, 0, 6)
         + labelsst(0, 0, 0) + labelsst(0, 1, 1) + labelsst(0, 2, 2)
         + mulrk(1, 0, [(15, rk_int(7)), (15, rk_int(-3) | 1), (15, rk_double(2.5)), (15, rk_double(-1.5) | 1)])
         + rk(1, 4, rk_int(123456))
         + mulblank(2, 1, [15, 15, 15])
         + boolerr(3, 0, 1, False) + boolerr(3, 1, 0, False) + boolerr(3, 2, 0x2A, True)
         + boolerr(3, 3, 0x07, True) + boolerr(3, 4, 0x0F, True)
         + formula_number(4, 0, 42.5)
         + formula_special(4, 1, 0) + string("formula text")
         + formula_special(4, 2, 1, 1) + formula_special(4, 3, 2, 0x17) + formula_special(4, 4, 3)
         + label(5, 0, "label ü") + rstring(5, 1, "rich", [(0, 0), (2, 0)]) + number(5, 2, -0.125)
         + blank(5, 5))
small = workbook([("Cells", cells)], strings=strings)
assert len(small) < 4096
save("ministream.xls", compound({"Workbook": small}))

# Shared strings across CONTINUE records: wide text that goes on compressed and the reverse.
long_strings = []
for i in range(60):
    if i % 2:
        long_strings.append("汉" * (150 + i) + "a" * (200 + 3 * i))
    else:
        long_strings.append("b" * (250 + 5 * i) + "字" * (100 + i))
sst_cells = b"".join(labelsst(r, 0, r) for r in range(len(long_strings)))
sst_cells += formula_special(60, 0, 0) + string("x" * 50 + "長" * 40 + "y" * 60, limit=100)
save("sstcontinue.xls", compound({"Workbook": workbook([("S", dimensions(0, 61, 0, 1) + sst_cells)],
                                                         strings=long_strings, sst_limit=600)}))

# Password protected.
save("filepass.xls", compound({"Workbook": workbook([("S", label(0, 0, "secret"))], filepass=True)}))

# A compound file without a Workbook stream.
save("nostream.xls", compound({"Other": b"\0" * 5000}))

# The same workbook with 4096-byte sectors.
save("sector4096.xls", compound({"Workbook": small + b"\0" * 5000}, sector_shift=12))

# Enough FAT sectors that the DIFAT chain is needed (more than 109).
big_body = dimensions(0, 1, 0, 1) + label(0, 0, "far away") + rec(0x00EF, b"\0" * 8000) * 1000
save("difat.xls", compound({"Workbook": workbook([("Big", big_body)])}))


# Damaged containers and streams.
def loop_fat(fat, entries, layout, header):
    kind, start, count = layout["Workbook"]
    fat[start + 2] = start


def huge_size(fat, entries, layout, header):
    entries[1]["size"] = 0xFFFFFFF0


def directory_loop(fat, entries, layout, header):
    entries[1]["right"] = 1
    entries[1]["left"] = 0


def difat_loop(fat, entries, layout, header):
    header["nfat"] = 500
    header["ndifat"] = 3
    header["difat_start"] = layout["fat_start"]


def fat_out_of_range(fat, entries, layout, header):
    kind, start, count = layout["Workbook"]
    fat[start] = 0x00FFFFFF


large = workbook([("S", dimensions(0, 1, 0, 1) + label(0, 0, "x") + rec(0x00EF, b"\0" * 6000))])
save("fatloop.xls", compound({"Workbook": large}, hook=loop_fat))
save("hugesize.xls", compound({"Workbook": large}, hook=huge_size))
save("dirloop.xls", compound({"Workbook": large}, hook=directory_loop))
save("difatloop.xls", compound({"Workbook": large}, hook=difat_loop))
save("fatrange.xls", compound({"Workbook": large}, hook=fat_out_of_range))

# A record that claims more bytes than the stream holds, inside a sheet.
sheet_cut = workbook([("S", dimensions(0, 1, 0, 1) + label(0, 0, "x"))])
sheet_cut = sheet_cut[:-4] + struct.pack("<HH", 0x0204, 2000)
save("recordpastend.xls", compound({"Workbook": sheet_cut}))

# A shared-string table whose count is huge but holds two strings.
save("hugesst.xls", compound({"Workbook": workbook([("S", labelsst(0, 0, 1) + labelsst(0, 1, 99))],
                                                     strings=["a", "b"])[:0] or
                              bof(0x0005) + default_fonts()[0] + sst(["a", "b"], unique=0xFFFFFFFF) + eof()}))

# A sheet whose stream position lies past the end of the stream, and one without a BOF there.
bad_pos = workbook([("S", label(0, 0, "x"))])
pos = bad_pos.index(b"\x85\x00") + 4
save("badposition.xls", compound({"Workbook": bad_pos[:pos] + struct.pack("<I", 0x7FFFFFF0) + bad_pos[pos + 4:]}))
save("nobof.xls", compound({"Workbook": bad_pos[:pos] + struct.pack("<I", 4) + bad_pos[pos + 4:]}))

# Excel 95: a "Book" stream with a BIFF5 BOF.
save("biff5.xls", compound({"Book": rec(0x0809, struct.pack("<HHHH", 0x0500, 5, 0, 0)) + eof()}))

# BIFF8 in a stream named "Book", as some writers save it: the BOF's version decides, not the stream's name.
save("bookbiff8.xls", compound({"Book": workbook([("Book", dimensions(0, 1, 0, 2) + label(0, 0, "in Book")
                                                            + number(0, 1, 7))])}))

# FORMULA records under the number 0x0406, with a number and a text result.
save("formula0406.xls", compound({"Workbook": workbook([("Old", dimensions(0, 1, 0, 2)
                                                              + formula_number(0, 0, 42.5, rid=0x0406)
                                                              + formula_special(0, 1, 0, rid=0x0406)
                                                              + string("old text"))])}))

# A chart sheet between two worksheets: its substream holds the chart's cached series values as cells.
save("chartsheet.xls", compound({"Workbook": workbook([
    ("First", dimensions(0, 1, 0, 1) + number(0, 0, 1)),
    ("Chart", number(0, 0, 5) + number(1, 0, 6) + label(0, 1, "series"), CHART_SHEET),
    ("Last", dimensions(0, 1, 0, 1) + label(0, 0, "last"))])}))
