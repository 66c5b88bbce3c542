# Writes kept.xls (and drawn.xls, linked.xls, pointed.xls, gapped.xls: see their end) into the folder argv[1]: a
# workbook holding what the model of a workbook does not (a picture, a note, a chart in the sheet, a chart sheet,
# page setup, a data validation, a conditional format, a hyperlink, protection, a drawing group, unknown records),
# a VBA storage and the summary streams (see biffwriter.py).
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from biffwriter import *  # noqa: E402,F403


# The sheet's drawing: a picture over C6:E9 and the box of the note on B2 (D2:F5).
picture = shape(1025, 75, anchor(2, 5, 4, 8))
note_box = shape(1026, 202, anchor(3, 1, 5, 4))
drawing_head = drawing_start(3, 1026)
txo = text_object("checked")
nts = struct.pack("<HH", 0x0D, 22) + b"\0" * 22


# The chart in the sheet shows Data!$A$1:$A$4 over Data!$B$1:$B$4; the chart sheet Data!$A$2:$A$3 titled by
# Data!$B$3 (EXTERNSHEET entry 0 is Data).
chart_in_sheet = (bof(0x0020) + rec(0x1002, struct.pack("<IIII", 0, 0, 100 << 16, 80 << 16))
                  + rec(0x1003, struct.pack("<HHHHHH", 1, 1, 3, 3, 1, 0))
                  + brai(1, area3d(0, 0, 3, 0, 0)) + brai(2, area3d(0, 0, 3, 1, 1)) + eof())

header = rec(0x0014, ustr("&CReport")) + rec(0x0015, ustr("&P of &N"))
margins = rec(0x0026, struct.pack("<d", 0.5)) + rec(0x0027, struct.pack("<d", 0.6))
setup = rec(0x00A1, struct.pack("<HHHHHHHHdd", 9, 100, 1, 1, 1, 0x0044, 300, 300, 0.3, 0.3) + struct.pack("<H", 1))
protect = rec(0x0012, struct.pack("<H", 1))
cells = (dimensions(0, 4, 0, 2) + row(0, 300) + number(0, 0, 1) + label(0, 1, "one") + number(1, 0, 2)
         + label(1, 1, "two") + number(2, 0, 3) + number(3, 0, 4) + label(3, 1, "merged"))
window2 = rec(0x023E, struct.pack("<HHHIHHI", 0x06B6, 0, 0, 64, 0, 0, 0))
selection = rec(0x001D, struct.pack("<BHHHHHBB", 3, 0, 0, 0, 1, 0, 0, 0))
merges = mergedcells([(3, 3, 1, 2)])
condfmt = rec(0x01B0, struct.pack("<HHHHHH", 1, 1, 0, 3, 0, 0) + struct.pack("<H", 1) + struct.pack("<HHHH", 0, 3, 0, 0))
cf = rec(0x01B1, struct.pack("<BBHHI", 1, 5, 3, 0, 0x003FFFFF) + struct.pack("<H", 0) + b"\x1e\x02\x00")
url = "http://example.com/\0".encode("utf-16-le")
hlink = rec(0x01B8, struct.pack("<HHHH", 1, 1, 1, 1)
            + bytes.fromhex("d0c9ea79f9bace118c8200aa004ba90b") + struct.pack("<II", 2, 0x03)
            + bytes.fromhex("e0c9ea79f9bace118c8200aa004ba90b") + struct.pack("<I", len(url)) + url)
dval = rec(0x01B2, struct.pack("<HIIII", 0, 0, 0, 0xFFFFFFFF, 1))
empty = struct.pack("<HB", 1, 0) + b"\0"
dv = rec(0x01BE, struct.pack("<I", 0x00000101) + empty * 4 + struct.pack("<HH", 3, 0) + b"\x1e\x01\x00"
         + struct.pack("<HH", 3, 0) + b"\x1e\x0a\x00" + struct.pack("<H", 1) + struct.pack("<HHHH", 0, 3, 0, 0))
unknown = rec(0x0867, struct.pack("<HHBBHH", 0x0867, 0, 0, 0, 1, 0))  # FEATHEADR-like: a record we do not know

# A conditional format whose formula points at a cell by a relative reference: it cannot follow inserted or
# deleted lines.
cf_pointing = rec(0x01B1, struct.pack("<BBHHI", 1, 5, 5, 0, 0x003FFFFF) + struct.pack("<H", 0)
                  + struct.pack("<BHH", 0x44, 0, 0xC000))
# And by absolute references, which follow them: a format comparing with $A$4, a list validation from $B$1:$B$3.
cf_absolute = rec(0x01B1, struct.pack("<BBHHI", 1, 5, 5, 0, 0x003FFFFF) + struct.pack("<H", 0)
                  + struct.pack("<BHH", 0x44, 3, 0))
list_area = struct.pack("<BHHHH", 0x25, 0, 2, 1, 1)
dv_absolute = rec(0x01BE, struct.pack("<I", 0x00000103) + empty * 4 + struct.pack("<HH", len(list_area), 0) + list_area
                  + struct.pack("<HH", 0, 0) + struct.pack("<H", 1) + struct.pack("<HHHH", 0, 3, 0, 0))


# Relative references counted from the first cell of the ranges (A1): a format between B2 (PtgRef, the cell it
# gives for A1) and the cell below (PtgRefN, an offset), a list validation from C1:C2 (PtgArea).
cf_relative = rec(0x01B1, struct.pack("<BBHHI", 1, 1, 5, 5, 0x003FFFFF) + struct.pack("<H", 0)
                  + struct.pack("<BHH", 0x44, 1, 0xC001) + struct.pack("<BHH", 0x4C, 1, 0xC000))
list_relative = struct.pack("<BHHHH", 0x25, 0, 1, 0xC002, 0xC002)
dv_relative = rec(0x01BE, struct.pack("<I", 0x00000103) + empty * 4 + struct.pack("<HH", len(list_relative), 0)
                  + list_relative + struct.pack("<HH", 0, 0) + struct.pack("<H", 1) + struct.pack("<HHHH", 0, 3, 0, 0))


# The same cells with an empty third row: what removing empty rows takes out under the picture and the ranges.
gapped_cells = (dimensions(0, 5, 0, 2) + row(0, 300) + number(0, 0, 1) + label(0, 1, "one") + number(1, 0, 2)
                + label(1, 1, "two") + number(3, 0, 3) + number(4, 0, 4) + label(4, 1, "merged"))


def data_sheet(charts=True, ranges=True, cf=cf, cells=cells, dv=dv):
    """The sheet; without `charts` it holds no chart, without `ranges` no hyperlink, validation or format."""
    body = (protect + header + margins + setup + defcolwidth(10) + colinfo(1, 1, 4000) + cells
            + rec(0x00EC, drawing_head + picture) + obj(8, 1)
            + rec(0x00EC, note_box) + obj(0x19, 2, nts) + rec(0x00EC, art(0xF00D)) + txo)
    if charts:
        body += rec(0x00EC, shape(1027, 201, anchor(0, 10, 3, 20))) + obj(5, 3) + chart_in_sheet
    body += rec(0x001C, struct.pack("<HHHH", 1, 1, 0, 2) + ustr("Tester") + b"\0") + window2 + selection + merges
    if ranges:
        body += condfmt + cf + hlink + dval + dv
    return body + unknown


plain_sheet = dimensions(0, 1, 0, 1) + label(0, 0, "plain") + rec(0x023E, struct.pack("<HHHIHHI", 0x00B6, 0, 0, 64, 0, 0, 0))
chart_sheet = (rec(0x1002, struct.pack("<IIII", 0, 0, 200 << 16, 100 << 16))
               + rec(0x1003, struct.pack("<HHHHHH", 1, 1, 3, 3, 1, 0)) + brai(1, area3d(0, 1, 2, 0, 0))
               + brai(0, struct.pack("<BHHH", 0x3A, 0, 2, 1)))
references = rec(0x01AE, struct.pack("<HH", 3, 0x0401)) + rec(0x0017, struct.pack("<HHHH", 1, 0, 0, 0))

drawing_group = rec(0x00EB, container(0xF000, [art(0xF006, struct.pack("<IIII", 3074, 3, 4, 2)
                                                    + struct.pack("<II", 1, 4) + struct.pack("<II", 2, 1))]))
head = (rec(0x005C, ustr("tester").ljust(112, b" ")) + rec(0x00D3) + rec(0x01BA, ustr("ThisWorkbook"))
        + rec(0x0019, struct.pack("<H", 1)))
tail = rec(0x008C, struct.pack("<HH", 86, 86)) + drawing_group
book = workbook([("Data", data_sheet()), ("Chart1", chart_sheet, CHART_SHEET), ("Plain", plain_sheet)],
                extra_globals=references + tail, head_globals=head)

summary = b"\xfe\xff\x00\x00" + bytes(range(200))
vba = {"PROJECT": b'ID="{00000000-0000-0000-0000-000000000000}"\r\nDocument=ThisWorkbook/&H00000000\r\n',
       "PROJECTwm": b"ThisWorkbook\0T\0h\0i\0s\0\0\0\0\0",
       "VBA": {"dir": bytes(range(256)) * 3, "_VBA_PROJECT": b"\xcc\x61\xff\xff\x00\x00\x00",
               "ThisWorkbook": b"Attribute VB_Name = \"ThisWorkbook\"\r\n" * 200}}
with open(os.path.join(sys.argv[1], "kept.xls"), "wb") as f:
    f.write(compound({"Workbook": book, "\x05SummaryInformation": summary,
                      "\x05DocumentSummaryInformation": summary[::-1], "_VBA_PROJECT_CUR": vba}))

# A picture and a note only: what follows inserted and deleted rows. With a hyperlink, a validation and a
# conditional format too, which follow them; with a conditional format pointing at a cell, which refuses them.
# gapped.xls: linked.xls with an empty third row.
# absolute.xls: linked.xls with the format and validation pointing at cells by absolute references.
# relative.xls: the same by relative ones.
for name, ranges, rule, body, valid in (("drawn.xls", False, cf, cells, dv), ("linked.xls", True, cf, cells, dv),
                                        ("pointed.xls", True, cf_pointing, cells, dv),
                                        ("gapped.xls", True, cf, gapped_cells, dv),
                                        ("absolute.xls", True, cf_absolute, cells, dv_absolute),
                                        ("relative.xls", True, cf_relative, cells, dv_relative)):
    drawn = workbook([("Data", data_sheet(charts=False, ranges=ranges, cf=rule, cells=body, dv=valid)),
                      ("Plain", plain_sheet)], extra_globals=tail)
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(compound({"Workbook": drawn}))

# noted.xls: a note that is the sheet's only shape, its shape in the drawing's first record.
note_record = rec(0x001C, struct.pack("<HHHH", 1, 1, 0, 2) + ustr("Tester") + b"\0")
noted = workbook([("Data", cells + rec(0x00EC, drawing_head + note_box) + obj(0x19, 2, nts)
                   + rec(0x00EC, art(0xF00D)) + txo + note_record + window2), ("Plain", plain_sheet)],
                 extra_globals=tail)
with open(os.path.join(sys.argv[1], "noted.xls"), "wb") as f:
    f.write(compound({"Workbook": noted}))

# filtered.xls: an autofilter over A1:C5 filtering B and C (its _FilterDatabase name, FILTERMODE,
# AUTOFILTERINFO, two AUTOFILTERs), label ranges (rows A1:A2, columns B1:C1), protected ranges A3:B4 and D1:D2,
# and a table over E2:F4.
def autofilter(entry, value):
    doper = struct.pack("<BBd", 4, 2, value)
    return rec(0x009E, struct.pack("<HH", entry, 0) + doper + b"\0" * 10)


filter_cells = (dimensions(0, 5, 0, 6) + label(0, 0, "id") + label(0, 1, "name") + label(0, 2, "sum")
                + b"".join(number(r, c, r * 10 + c) for r in range(1, 5) for c in range(3))
                + b"".join(number(r, c, r + c) for r in range(1, 4) for c in (4, 5)))
protected = rec(0x0868, struct.pack("<HH8sHBIHIH", 0x0868, 0, b"\0" * 8, 2, 0, 0, 2, 0, 0)
                + struct.pack("<HHHH", 2, 3, 0, 1) + struct.pack("<HHHH", 0, 1, 3, 3)
                + struct.pack("<II", 0, 0) + ustr("Editable"))
table_range = struct.pack("<HHHH", 1, 3, 4, 5)
table_feature = b"\0" * 64 + ustr("Table1")
table = rec(0x0872, struct.pack("<HH", 0x0872, 1) + table_range
            + struct.pack("<HBIHIH", 5, 0, 0, 1, len(table_feature), 0) + table_range + table_feature)
filter_sheet = (defcolwidth(10) + rec(0x009B) + rec(0x009D, struct.pack("<H", 3)) + autofilter(1, 20)
                + autofilter(2, 30) + filter_cells + window2
                + rec(0x015F, struct.pack("<H", 1) + struct.pack("<HHHH", 0, 1, 0, 0)
                      + struct.pack("<H", 1) + struct.pack("<HHHH", 0, 0, 1, 2))
                + rec(0x0867, struct.pack("<HH8sHBI", 0x0867, 0, b"\0" * 8, 2, 1, 0xFFFFFFFF)) + protected + table)
filter_name = struct.pack("<BHHHHH", 0x3B, 0, 0, 4, 0, 2)
filter_globals = (rec(0x01AE, struct.pack("<HH", 2, 0x0401)) + rec(0x0017, struct.pack("<HHHH", 1, 0, 0, 0))
                  + rec(0x0018, struct.pack("<HBBHHHI", 0x0021, 0, 1, len(filter_name), 0, 1, 0) + b"\x00\x0d"
                        + filter_name))
with open(os.path.join(sys.argv[1], "filtered.xls"), "wb") as f:
    f.write(compound({"Workbook": workbook([("Data", filter_sheet), ("Plain", plain_sheet)],
                                           extra_globals=filter_globals)}))
