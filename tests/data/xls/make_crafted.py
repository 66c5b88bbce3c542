# Writes the hand-made fixtures of the reader test into the folder argv[1] (see biffwriter.py).
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403
import openpyxl  # noqa: E402
from openpyxl.workbook.defined_name import DefinedName  # noqa: E402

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

# Rows written last to first, a cell written twice (the later record counts), a text formula among them, in a
# Workbook stream whose sectors are not in order in the file.
backwards = b"".join(label(r, 0, "row %d" % r) + rk(r, 1, rk_int(r)) + number(r, 2, r / 8) for r in reversed(range(150)))
backwards += number(7, 2, 99.5) + rk(7, 1, rk_int(-1)) + formula_special(3, 3, 0) + string("late text")
scattered = workbook([("Backwards", dimensions(0, 150, 0, 4) + backwards)])
assert len(scattered) > 4096
save("scattered.xls", compound({"Workbook": scattered}, scatter=True))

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

# Formulas the way Excel keeps them: a filled-down column as one shared formula, IF and CHOOSE with their jumps,
# a defined name, a built-in name, whole columns of another sheet, a function of a later version through an
# add-in name, a reference to another workbook and an array formula (both kept as cached values only).
def formula(r, c, value, tokens, shared=False):
    return rec(0x0006, cell_header(r, c) + struct.pack("<dHI", value, 0x0008 if shared else 0, 0)
               + struct.pack("<H", len(tokens)) + tokens)


def ptg_ref(r, c, kind=0x44, row_rel=True, col_rel=True):
    return struct.pack("<BHH", kind, r & 0xFFFF, (c & 0xFF) | (0x4000 if col_rel else 0) | (0x8000 if row_rel else 0))


def ptg_int(n):
    return struct.pack("<BH", 0x1E, n)


def ptg_str(s):
    return b"\x17" + short_ustr(s)


def ptg_attr(kind, data=0):
    return struct.pack("<BBH", 0x19, kind, data)


def ptg_funcvar(count, index):
    return struct.pack("<BBH", 0x42, count, index)


def area3d(ixti, r1, r2, c1, c2, kind=0x3B, rel=False):
    flags = 0xC000 if rel else 0
    return struct.pack("<BHHHHH", kind, ixti, r1, r2, c1 | flags, c2 | flags)


ADD, SUB, MUL, GT = b"\x03", b"\x04", b"\x05", b"\x0d"
shared_tokens = ptg_ref(0, -1, kind=0x4C) + ptg_int(2) + MUL + ptg_ref(0, 2, kind=0x4C, row_rel=False,
                                                                         col_rel=False) + ADD
if_tokens = (ptg_ref(0, 0) + ptg_int(1) + GT + ptg_attr(0x02, 9) + ptg_str("big") + ptg_attr(0x08, 12)
             + struct.pack("<BHHHH", 0x25, 0, 2, 0xC000, 0xC000) + ptg_attr(0x10) + ptg_attr(0x08, 3)
             + ptg_funcvar(3, 1))
choose_tokens = (ptg_int(2) + struct.pack("<BBHHHH", 0x19, 0x04, 2, 6, 12, 18) + ptg_str("a") + ptg_attr(0x08, 7)
                 + ptg_str("b") + ptg_attr(0x08, 3) + ptg_funcvar(3, 100))
special_tokens = b"\x1d\x01" + b"\x1c\x2a" + b"\x16" + ptg_funcvar(3, 1)
unary_tokens = ptg_ref(0, 0) + b"\x13" + ptg_int(2) + b"\x07" + b"\x1f" + struct.pack("<d", 0.25) + b"\x14" + SUB
data_sheet = (dimensions(0, 8, 0, 4)
              + number(0, 0, 1) + formula(0, 1, 12, struct.pack("<BHH", 0x01, 0, 1), shared=True)
              + rec(0x04BC, struct.pack("<HHBBBB", 0, 2, 1, 1, 0, 3) + struct.pack("<H", len(shared_tokens))
                    + shared_tokens)
              + number(1, 0, 2) + formula(1, 1, 14, struct.pack("<BHH", 0x01, 0, 1), shared=True)
              + number(2, 0, 3) + formula(2, 1, 16, struct.pack("<BHH", 0x01, 0, 1), shared=True)
              + formula(0, 2, 6, if_tokens)
              + formula(1, 2, 12, b"\x43\x01\x00\x00\x00" + ptg_int(2) + MUL)
              + formula(2, 2, 5, area3d(1, 0, 0xFFFF, 1, 1, rel=True) + ptg_funcvar(1, 4))
              + formula(3, 2, 7, struct.pack("<BHHH", 0x3A, 3, 0, 0))
              + formula(4, 2, 1, struct.pack("<BHHH", 0x39, 2, 1, 0) + ptg_ref(0, 0) + ptg_int(0)
                        + ptg_funcvar(3, 255))
              + formula(5, 2, 0, choose_tokens)
              + formula(6, 2, 0, special_tokens)
              + formula(7, 2, 0, unary_tokens)
              + formula(0, 3, 9, struct.pack("<BHH", 0x01, 0, 3))
              + rec(0x0221, struct.pack("<HHBBHI", 0, 0, 3, 3, 0, 0) + struct.pack("<H", 3) + ptg_int(9)))
supbooks = (rec(0x01AE, struct.pack("<HH", 2, 0x0401))
            + rec(0x01AE, struct.pack("<HH", 1, 0x3A01)) + rec(0x0023, struct.pack("<HI", 0, 0)
                                                               + short_ustr("_xlfn.IFERROR") + b"\x02\x00\x1c\x17")
            + rec(0x01AE, struct.pack("<H", 1) + ustr("other.xls") + ustr("Sheet1")))
externsheet = rec(0x0017, struct.pack("<H", 4) + struct.pack("<HHH", 0, 0, 0) + struct.pack("<HHH", 0, 1, 1)
                  + struct.pack("<HHH", 1, 0xFFFE, 0xFFFE) + struct.pack("<HHH", 2, 0, 0))
total = area3d(0, 0, 2, 0, 0)
print_area = area3d(0, 0, 2, 0, 2)
names = (rec(0x0018, struct.pack("<HBBHHHI", 0, 0, 5, len(total), 0, 0, 0) + b"\x00Total" + total)
         + rec(0x0018, struct.pack("<HBBHHHI", 0x20, 0, 1, len(print_area), 0, 1, 0) + b"\x00\x06" + print_area))
save("formulas.xls", compound({"Workbook": workbook([("Data", data_sheet),
                                                      ("二月", dimensions(0, 1, 1, 2) + number(0, 1, 5))],
                                                     extra_globals=supbooks + externsheet + names)}))

# Formulas a reader keeps only as their results, each with what goes with it: an array formula over C1:C2 (ARRAY
# after its first cell), a data table over E1:E2 (TABLE after its first cell), a reference to another workbook
# whose text result is in a STRING record (F1), and one naming a defined name (D3, sheet "Named" only).
def text_formula(r, c, tokens, text):
    return (rec(0x0006, cell_header(r, c) + struct.pack("<BBBBHH", 0, 0, 0, 0, 0, 0xFFFF) + struct.pack("<HI", 0, 0)
                + struct.pack("<H", len(tokens)) + tokens) + string(text))


kept_sheet = (dimensions(0, 2, 0, 6)
              + number(0, 0, 1) + number(0, 1, 3)
              + formula(0, 2, 4, struct.pack("<BHH", 0x01, 0, 2))
              + rec(0x0221, struct.pack("<HHBBHI", 0, 1, 2, 2, 0, 0) + struct.pack("<H", 3) + ptg_int(4))
              + formula(0, 4, 7, struct.pack("<BHH", 0x02, 0, 4))
              + rec(0x0236, struct.pack("<HHBBHHHHH", 0, 1, 4, 4, 0, 0, 0, 0, 0))
              + text_formula(0, 5, struct.pack("<BHHH", 0x3A, 3, 0, 0), "far")
              + number(1, 0, 2)
              + formula(1, 2, 5, struct.pack("<BHH", 0x01, 0, 2))
              + formula(1, 4, 8, struct.pack("<BHH", 0x02, 0, 4)))
named_sheet = (dimensions(2, 3, 3, 4)
               + formula(2, 3, 6, struct.pack("<BHH", 0x01, 2, 3))
               + rec(0x0221, struct.pack("<HHBBHI", 2, 2, 3, 3, 0, 0) + struct.pack("<H", 5) + b"\x23\x01\x00\x00\x00"))
save("keptformulas.xls", compound({"Workbook": workbook([("Data", kept_sheet), ("Named", named_sheet)],
                                                        extra_globals=supbooks + externsheet + names)}))

# Formulas kept only as results that name a defined name and point at cells, for a sheet deleted before them (its
# local name goes, the names after it take new numbers) and rows inserted above them: Data holds an array formula
# over D2:D3 giving Total*2 (Total is the second name, after Gone's local name), a data table over E2:E3 with A1
# as its input cell, and F2 adding another workbook's cell to A2. The name Linked points into another workbook.
keptnames_data = (dimensions(0, 3, 0, 6) + number(0, 0, 1) + number(1, 0, 2) + number(2, 0, 3)
                  + formula(1, 3, 2, struct.pack("<BHH", 0x01, 1, 3))
                  + rec(0x0221, struct.pack("<HHBBHI", 1, 2, 3, 3, 0, 0) + struct.pack("<H", 8)
                        + b"\x23\x02\x00\x00\x00" + ptg_int(2) + MUL)
                  + formula(1, 4, 7, struct.pack("<BHH", 0x02, 1, 4))
                  + rec(0x0236, struct.pack("<HHBBHHHHH", 1, 2, 4, 4, 0, 0, 0, 0xFFFF, 0xFFFF))
                  + formula(1, 5, 9, struct.pack("<BHHH", 0x3A, 1, 0, 0) + ptg_ref(1, 0, row_rel=False, col_rel=False)
                            + ADD)
                  + formula(2, 3, 4, struct.pack("<BHH", 0x01, 1, 3))
                  + formula(2, 4, 8, struct.pack("<BHH", 0x02, 1, 4)))
keptnames_refs = (rec(0x01AE, struct.pack("<HH", 2, 0x0401)) + rec(0x01AE, struct.pack("<H", 1) + ustr("other.xls")
                                                                    + ustr("Sheet1"))
                  + rec(0x0017, struct.pack("<H", 3) + struct.pack("<HHH", 0, 1, 1) + struct.pack("<HHH", 1, 0, 0)
                        + struct.pack("<HHH", 0, 0, 0)))
local = struct.pack("<BHHH", 0x3A, 2, 0, 0)
total = area3d(0, 0, 2, 0, 0)
linked = struct.pack("<BHHH", 0x3A, 1, 4, 2)  # [other.xls]Sheet1!$C$5: a reader keeps it as stored
keptnames_names = (rec(0x0018, struct.pack("<HBBHHHI", 0, 0, 5, len(local), 0, 1, 0) + b"\x00Local" + local)
                   + rec(0x0018, struct.pack("<HBBHHHI", 0, 0, 5, len(total), 0, 0, 0) + b"\x00Total" + total)
                   + rec(0x0018, struct.pack("<HBBHHHI", 0, 0, 6, len(linked), 0, 0, 0) + b"\x00Linked" + linked))
save("keptnames.xls", compound({"Workbook": workbook([("Gone", dimensions(0, 1, 0, 1) + number(0, 0, 5)),
                                                      ("Data", keptnames_data)],
                                                     extra_globals=keptnames_refs + keptnames_names)}))

# crossnames.xls and crossnames.xlsx: names local to the sheet 图 reading 数据 (Sel), 图 itself (Own) and 其他 (Far), for copies that
# rename the sheets and leave 其他 out.
cross_refs = (rec(0x01AE, struct.pack("<HH", 3, 0x0401))
              + rec(0x0017, struct.pack("<H", 3) + struct.pack("<HHH", 0, 1, 1) + struct.pack("<HHH", 0, 0, 0)
                    + struct.pack("<HHH", 0, 2, 2)))
cross_names = b"".join(rec(0x0018, struct.pack("<HBBHHHI", 0, 0, len(text), 7, 0, 1, 0) + b"\x00" + text.encode()
                           + struct.pack("<BHHH", 0x3A, ixti, 1, 1))
                       for text, ixti in (("Sel", 0), ("Own", 1), ("Far", 2)))
save("crossnames.xls", compound({"Workbook": workbook([("图", dimensions(0, 1, 0, 1) + number(0, 0, 1)),
                                                        ("数据", dimensions(0, 2, 0, 2) + number(1, 1, 2)),
                                                        ("其他", dimensions(0, 1, 0, 1) + number(0, 0, 3))],
                                                       extra_globals=cross_refs + cross_names)}))
# crossnames.xlsx: the same as an xlsx.
cross = openpyxl.Workbook()
cross.active.title = "图"
cross.create_sheet("数据")["B2"] = 2
cross.create_sheet("其他")["B2"] = 3
for text, read in (("Sel", "数据"), ("Own", "图"), ("Far", "其他")):
    cross.defined_names.append(DefinedName(text, localSheetId=0, attr_text=read + "!$B$2"))
cross.save(os.path.join(out, "crossnames.xlsx"))

# keptshared.xls: a shared formula over G1:G3 adding another workbook's cell to the cell five rows down in A, kept
# only as results.
shared_external = struct.pack("<BHHH", 0x3A, 1, 4, 2) + ptg_ref(5, -6, kind=0x4C) + ADD
keptshared_data = (dimensions(0, 9, 0, 7) + b"".join(number(r, 0, r + 1) for r in range(9))
                   + formula(0, 6, 6, struct.pack("<BHH", 0x01, 0, 6), shared=True)
                   + rec(0x04BC, struct.pack("<HHBBBB", 0, 2, 6, 6, 0, 3) + struct.pack("<H", len(shared_external))
                         + shared_external)
                   + formula(1, 6, 7, struct.pack("<BHH", 0x01, 0, 6), shared=True)
                   + formula(2, 6, 8, struct.pack("<BHH", 0x01, 0, 6), shared=True))
save("keptshared.xls", compound({"Workbook": workbook([("Data", keptshared_data),
                                                       ("Plain", dimensions(0, 1, 0, 1) + number(0, 0, 5))],
                                                      extra_globals=keptnames_refs)}))

# A header over the 255 characters the format allows, as some writers make it: a save cannot write it back.
save("longheader.xls", compound({"Workbook": workbook([("Data", rec(0x0014, ustr("&C" + "x" * 300))
                                                        + dimensions(0, 1, 0, 1) + number(0, 0, 1)),
                                                       ("Other", dimensions(0, 1, 0, 1) + number(0, 0, 2))])}))

# An empty sheet whose DIMENSIONS says 1 x 1, as xlwt and others write it.
save("emptydims.xls", compound({"Workbook": workbook([("Empty", dimensions(0, 1, 0, 1)),
                                                      ("Full", dimensions(0, 1, 0, 1) + number(0, 0, 1))])}))

# A FORMAT record (index 0x2C) whose string header is two zero bytes followed by a one-byte length: its code is
# lost, the rest of the workbook is not.
accounting = b'_(* #,##0.00_);_(* \\(#,##0.00\\);_(* "-"??_);_(@_)'
bad_format = rec(0x041E, struct.pack("<HH", 0x2C, 0) + bytes([len(accounting)]) + accounting)
good_format = rec(0x041E, struct.pack("<H", 0xA4) + ustr("0.000"))
save("badformat.xls", compound({"Workbook": workbook([("Data", dimensions(0, 1, 0, 2) + number(0, 0, 1.5)
                                                       + number(0, 1, 2.5))],
                                                     extra_globals=bad_format + good_format)}))


# Mini-FAT sectors listed over an empty mini stream (the root entry holds nothing): the workbook still opens.
def empty_mini_stream(fat, entries, layout, header):
    entries[0]["start"], entries[0]["size"] = ENDOFCHAIN, 0
    for e in entries[1:]:
        if e["name"] == "Spare":
            e["start"], e["size"] = ENDOFCHAIN, 0


big = workbook([("Data", dimensions(0, 400, 0, 1) + b"".join(number(r, 0, r) for r in range(400)))])
assert len(big) >= 4096
save("emptyministream.xls", compound({"Workbook": big, "Spare": b"x" * 10}, hook=empty_mini_stream))

# The locale's own codes of the built-in currency and accounting formats (ids 5-8 and 41-44), one cell each.
locale_codes = {5: '"¥"#,##0;"¥"\\-#,##0', 6: '"¥"#,##0;[Red]"¥"\\-#,##0', 7: '"¥"#,##0.00;"¥"\\-#,##0.00',
                8: '"¥"#,##0.00;[Red]"¥"\\-#,##0.00', 41: '_ * #,##0_ ;_ * \\-#,##0_ ;_ * "-"_ ;_ @_ ',
                42: '_ "¥"* #,##0_ ;_ "¥"* \\-#,##0_ ;_ "¥"* "-"_ ;_ @_ ',
                43: '_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * "-"??_ ;_ @_ ',
                44: '_ "¥"* #,##0.00_ ;_ "¥"* \\-#,##0.00_ ;_ "¥"* "-"??_ ;_ @_ '}
locale_formats = b"".join(rec(0x041E, struct.pack("<H", i) + ustr(code)) for i, code in locale_codes.items())
locale_xfs = default_xfs() + [xf(number_format=i) for i in locale_codes]
locale_cells = dimensions(0, len(locale_codes), 0, 1) + b"".join(
    number(r, 0, -1234.5, 16 + r) for r in range(len(locale_codes)))
save("localeformats.xls", compound({"Workbook": workbook([("Money", locale_cells)], xfs=locale_xfs,
                                                         extra_globals=locale_formats)}))

# MULRK records reaching the last column and past it (the cells past it are dropped), a row whose last cell stands
# at the last column, and globals holding a second shared-string table after the first (the cells index the first).
edge_cells = (dimensions(0, 3, 0, 256)
              + rk(0, 0, rk_int(1))
              + mulrk(0, 253, [(15, rk_int(c)) for c in range(253, 258)])
              + mulrk(1, 254, [(15, rk_int(-254)), (15, rk_int(-255))])
              + labelsst(2, 0, 1) + labelsst(2, 255, 0))
save("edges.xls", compound({"Workbook": workbook([("E", edge_cells)], strings=["first", "共享"],
                                                 extra_globals=sst(["second", "other"]))}))

# A DIMENSIONS record that says 1 x 1 over 3,000 rows of cells (the room it announces runs out within a row), and
# shared strings whose runs of plain letters start and end around every place a run of eight could: Latin-1 and
# Chinese characters within them, before and after them, strings of one to seventeen characters, narrow and wide.
run_strings = []
for n in range(1, 18):
    run_strings.append("a" * n)
    run_strings.append("é" + "b" * n)
    run_strings.append("c" * n + "ü")
    run_strings.append("汉" + "d" * n)
    run_strings.append("e" * n + "字" + "f" * (17 - n))
    run_strings.append("g" * (n // 2) + "é" + "h" * (n - n // 2))
lying_cells = dimensions(0, 1, 0, 1) + b"".join(
    rk(r, 0, rk_int(r)) + labelsst(r, 1, r % len(run_strings))
    + mulrk(r, 2, [(15, rk_int(r * 3 + c)) for c in range(3)]) + number(r, 5, r / 4)
    for r in range(3000))
save("liesdims.xls", compound({"Workbook": workbook([("Lies", lying_cells)], strings=run_strings)}))

# Cells written again and out of order: a formula the later NUMBER record of its cell replaces, a number a later
# formula replaces, and formulas in rows written last to first.
rewritten_cells = (dimensions(0, 4, 0, 1)
                   + formula(3, 0, 3.0, ptg_int(3)) + formula(2, 0, 2.0, ptg_int(2))
                   + formula(0, 0, 5.0, ptg_int(5)) + number(0, 0, 6.5)
                   + number(1, 0, 1.5) + formula(1, 0, 4.0, ptg_int(4)))
save("rewritten.xls", compound({"Workbook": workbook([("Again", rewritten_cells)])}))
