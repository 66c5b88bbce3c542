# Prints what an xls file holds beyond the records a workbook model owns, one fact a line: every stream and storage
# but the workbook stream (by path, with a digest of its bytes), the tab order with each sheet's kind, and,
# substream by substream, every record of the
# workbook stream the model does not own, byte for byte (WINDOW2 without its selection bits). With --anchors
# (before the file): the cells of the notes, the rows and columns of the drawing anchors, the ranges of the
# hyperlinks, validations and conditional formats and the cells charts link to instead; with --rules the
# formulas of the conditional formats and validations. With
# --formulas: each FORMULA record of the sheets (its format index left out) with the ARRAY, TABLE, SHRFMLA and
# STRING records that go with it, one record a line. With --drawings: the drawing group's shape-id clusters and
# the use counts of its pictures, and each sheet's drawing id, shape count, last shape id and shape ids. With
# --filters: the columns of the autofilter (AUTOFILTERINFO's count, each AUTOFILTER's column), the label ranges,
# and the ranges of protected ranges and tables.
import hashlib
import os
import struct
import sys

import xlrd.compdoc

GLOBALS_OWNED = {0x0809, 0x000A, 0x0042, 0x003D, 0x0022, 0x0031, 0x041E, 0x00E0, 0x0293, 0x0092, 0x0085, 0x00FC,
                 0x00FF, 0x01AE, 0x0023, 0x0017, 0x0018, 0x087D, 0x087C, 0x0892, 0x013D, 0x0059, 0x005A}
SHEET_OWNED = {0x007D, 0x0200, 0x0208, 0x0203, 0x027E, 0x00BD, 0x00FD, 0x0204, 0x00D6, 0x0205, 0x0201, 0x00BE,
               0x0006, 0x0406, 0x0207, 0x04BC, 0x0221, 0x0236, 0x00D7, 0x020B, 0x00E5}

drawings = sys.argv[1] == "--drawings"
rules = sys.argv[1] == "--rules"
filters = sys.argv[1] == "--filters"
anchors = sys.argv[1] == "--anchors" or drawings or rules or filters
formulas = sys.argv[1] == "--formulas"
path = sys.argv[-1]
mem = open(path, "rb").read()
doc = xlrd.compdoc.CompDoc(mem, logfile=open(os.devnull, "w"))
lines = []
workbook = None


def walk(did, prefix):
    global workbook
    for c in sorted(doc.dirlist[did].children, key=lambda k: doc.dirlist[k].name):
        child = doc.dirlist[c]
        name = prefix + child.name
        if child.etype == 1:
            if not anchors and not formulas:
                lines.append("storage %r" % name)
            walk(c, name + "/")
        elif child.etype == 2:
            data = doc.get_named_stream(name)
            if name in ("Workbook", "Book"):
                workbook = data
            elif not anchors and not formulas:
                lines.append("stream %r %d %s" % (name, len(data), hashlib.sha1(data).hexdigest()))


walk(0, "")


def records(at):
    while at + 4 <= len(workbook):
        rid, size = struct.unpack_from("<HH", workbook, at)
        yield rid, workbook[at + 4:at + 4 + size]
        at += 4 + size


def ranges(data, at):
    count = struct.unpack_from("<H", data, at)[0]
    return " ".join("rows %d-%d columns %d-%d" % struct.unpack_from("<HHHH", data, at + 2 + 8 * k)
                    for k in range(count))


def validation_ranges(data):
    at = 4
    for _ in range(4):
        cch, flags = struct.unpack_from("<HB", data, at)
        at += 3 + cch * (2 if flags & 1 else 1)
    for _ in range(2):
        at += 4 + struct.unpack_from("<H", data, at)[0]
    return ranges(data, at)


def moved_anchors(data):
    found = []
    at = 0
    while at + 8 <= len(data):
        ver, kind, length = struct.unpack_from("<HHI", data, at)
        if ver & 0x0F == 0x0F:
            at += 8
            continue
        if kind == 0xF010 and length >= 18:
            _, c1, _, r1, _, c2, _, r2, _ = struct.unpack_from("<HHHHHHHHH", data, at + 8)
            found.append("anchor rows %d-%d columns %d-%d" % (r1, r2, c1, c2))
        at += 8 + length
    return found


def art_atoms(data):
    """The OfficeArt atoms of one record's data (containers entered): (type, instance, payload)."""
    at = 0
    while at + 8 <= len(data):
        head, kind, length = struct.unpack_from("<HHI", data, at)
        if head & 0x0F == 0x0F:
            at += 8
            continue
        yield kind, head >> 4, data[at + 8:at + 8 + length]
        at += 8 + length


def drawing_group(data):
    spid_max, cidcl, saved, drawn = struct.unpack_from("<IIII", data, 16)
    clusters = [struct.unpack_from("<II", data, 32 + 8 * k) for k in range(cidcl - 1)]
    uses = [struct.unpack_from("<I", payload, 24)[0] for kind, _, payload in art_atoms(data) if kind == 0xF007]
    return "group spidMax %d shapes %d drawings %d clusters %s pictures used %s" % (spid_max, saved, drawn,
                                                                                   clusters, uses)


def link(data):
    """A chart's link to cells: its references by sheet name, #REF! for deleted ones."""
    size = struct.unpack_from("<H", data, 6)[0]
    tokens, at, found = data[8:8 + size], 0, []
    while at < len(tokens):
        ptg = tokens[at] & 0x1F | 0x20
        if ptg == 0x3A:
            entry, r, c = struct.unpack_from("<HHH", tokens, at + 1)
            found.append("%s!row %d column %d" % (tab_name(entry), r, c & 0x3FFF))
            at += 7
        elif ptg == 0x3B:
            entry, r1, r2, c1, c2 = struct.unpack_from("<HHHHH", tokens, at + 1)
            found.append("%s!rows %d-%d columns %d-%d" % (tab_name(entry), r1, r2, c1 & 0x3FFF, c2 & 0x3FFF))
            at += 11
        elif ptg in (0x3C, 0x3D):
            found.append("%s!#REF!" % tab_name(struct.unpack_from("<H", tokens, at + 1)[0]))
            at += 7 if ptg == 0x3C else 11
        else:
            found.append("token %02x" % tokens[at])
            break
    return "link %d %s" % (data[0], " ".join(found))


def tab_name(entry):
    if entry >= len(extern_sheets):
        return "entry %d" % entry
    first = extern_sheets[entry][1]
    return sheets[first][2] if first < len(sheets) else "tab %d" % first


sheets = []
extern_sheets = []
owned_last = False
group_data = None
for rid, data in records(0):
    if rid == 0x0017:
        extern_sheets = [struct.unpack_from("<HHH", data, 2 + 6 * k) for k in range(struct.unpack_from("<H", data)[0])]
    if rid == 0x00EB:
        group_data = data
    elif rid == 0x003C and group_data is not None:
        group_data += data
    elif group_data is not None and drawings:
        lines.append(drawing_group(group_data))
        group_data = None
    if rid == 0x000A:
        break
    if rid == 0x0085:
        wide = data[7] & 1
        name = data[8:8 + data[6] * (2 if wide else 1)].decode("utf-16-le" if wide else "latin-1")
        sheets.append((struct.unpack_from("<I", data)[0], data[5], name))
    if anchors or formulas:
        continue
    if rid == 0x003C:
        if not owned_last:
            lines.append("globals %04x %s" % (rid, data.hex()))
        continue
    owned_last = rid in GLOBALS_OWNED
    if not owned_last:
        lines.append("globals %04x %s" % (rid, data.hex()))

# The tabs in their order (chart sheets keep their places among the others), then sheet by sheet in the order of
# their names.
if not anchors and not formulas:
    lines.append("tabs %s" % " ".join("%s(%d)" % (name, kind) for _, kind, name in sheets))
for position, kind, name in sorted(sheets, key=lambda sheet: sheet[2]):
    label = "sheet %s" % name
    depth = 0
    owned_last = False
    cell = None
    for rid, data in records(position):
        if formulas:
            if depth > 1:
                cell = None
            elif rid == 0x0006:
                cell = struct.unpack_from("<HH", data)
                lines.append("%s formula %d %d %s" % (label, *cell, (data[:4] + data[6:]).hex()))
            elif rid in (0x0221, 0x0236, 0x04BC, 0x0207, 0x003C) and cell is not None:
                lines.append("%s after %d %d %04x %s" % (label, *cell, rid, data.hex()))
            elif rid != 0x0809:
                cell = None
        elif drawings:
            if rid == 0x00EC and depth <= 1:
                for kind, instance, payload in art_atoms(data):
                    if kind == 0xF008:
                        lines.append("%s drawing %d shapes %d last %d" % (label, instance,
                                                                         *struct.unpack_from("<II", payload)))
                    elif kind == 0xF00A:
                        lines.append("%s shape %d" % (label, struct.unpack_from("<I", payload)[0]))
        elif rules:
            if rid == 0x01B1 and depth <= 1:
                cce1, cce2 = struct.unpack_from("<HH", data, 2)
                lines.append(("%s rule %s %s" % (label, data[len(data) - cce1 - cce2:len(data) - cce2].hex(),
                                                 data[len(data) - cce2:].hex())).rstrip())
            elif rid == 0x01BE and depth <= 1:
                at = 4
                for _ in range(4):
                    cch, flags = struct.unpack_from("<HB", data, at)
                    at += 3 + cch * (2 if flags & 1 else 1)
                found = []
                for _ in range(2):
                    size = struct.unpack_from("<H", data, at)[0]
                    found.append(data[at + 4:at + 4 + size].hex())
                    at += 4 + size
                lines.append(("%s validation formulas %s" % (label, " ".join(found))).rstrip())
        elif filters:
            if depth > 1:
                pass
            elif rid == 0x009D:
                lines.append("%s filter columns %d" % (label, struct.unpack_from("<H", data)[0]))
            elif rid == 0x009E:
                lines.append("%s filter on %d %s" % (label, struct.unpack_from("<H", data)[0], data[4:14].hex()))
            elif rid == 0x015F:
                rows_end = 2 + 8 * struct.unpack_from("<H", data)[0]
                lines.append("%s labels %s | %s" % (label, ranges(data, 0), ranges(data, rows_end)))
            elif rid == 0x0868:
                count = struct.unpack_from("<H", data, 19)[0]
                lines.append("%s protected %s %s" % (label, ranges(data[:21] + data[27:], 19), data[27 + 8 * count:].hex()))
            elif rid == 0x0872:
                count = struct.unpack_from("<H", data, 19)[0]
                lines.append("%s table rows %d-%d columns %d-%d %s" % (label, *struct.unpack_from("<HHHH", data, 4),
                                                                       ranges(data[:21] + data[27:], 19)))
        elif anchors:
            if rid == 0x1051:
                lines.append("%s %s" % (label, link(data)))
            elif rid == 0x001C and depth <= 1:
                lines.append("%s note row %d column %d" % (label, *struct.unpack_from("<HH", data)))
            elif rid == 0x00EC and depth <= 1:
                lines.extend("%s %s" % (label, a) for a in moved_anchors(data))
            elif rid == 0x01B8 and depth <= 1:
                lines.append("%s hyperlink rows %d-%d columns %d-%d" % (label, *struct.unpack_from("<HHHH", data)))
            elif rid == 0x01BE and depth <= 1:
                lines.append("%s validation %s" % (label, validation_ranges(data)))
            elif rid == 0x01B0 and depth <= 1:
                lines.append("%s format %s bounds rows %d-%d columns %d-%d"
                             % (label, ranges(data, 12), *struct.unpack_from("<HHHH", data, 4)))
        elif depth > 1 or kind == 2:
            lines.append("%s %04x %s" % (label, rid, data.hex()))
        elif rid == 0x003C:
            if not owned_last:
                lines.append("%s %04x %s" % (label, rid, data.hex()))
        else:
            owned_last = rid in SHEET_OWNED
            if rid == 0x023E:
                lines.append("%s window2 %s" % (label, data[2:].hex()))
            elif not owned_last:
                lines.append("%s %04x %s" % (label, rid, data.hex()))
        if rid == 0x0809:
            depth += 1
        elif rid == 0x000A:
            depth -= 1
            if depth == 0:
                break
print("\n".join(lines))
