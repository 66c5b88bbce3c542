# A small writer of BIFF8 workbooks in OLE2 compound files, for fixtures that xlwt cannot make: streams small
# enough for the mini stream, shared strings split across CONTINUE records with a changing compression flag,
# MULRK, BOOLERR, formulas with text, boolean and error results, FILEPASS, and damaged containers.
import struct

ENDOFCHAIN = 0xFFFFFFFE
FREESECT = 0xFFFFFFFF
FATSECT = 0xFFFFFFFD
DIFSECT = 0xFFFFFFFC
NOSTREAM = 0xFFFFFFFF


def rec(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data


def short_ustr(s):
    if all(ord(c) < 256 for c in s):
        return struct.pack("<BB", len(s), 0) + s.encode("latin-1")
    raw = s.encode("utf-16-le")
    return struct.pack("<BB", len(raw) // 2, 1) + raw


def ustr(s):
    if all(ord(c) < 256 for c in s):
        return struct.pack("<HB", len(s), 0) + s.encode("latin-1")
    raw = s.encode("utf-16-le")
    return struct.pack("<HB", len(raw) // 2, 1) + raw


def bof(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 1996, 0, 6))


def eof():
    return rec(0x000A)


def font(height=200, italic=False, colour=0x7FFF, weight=400, underline=0, name="Arial"):
    flags = 0x02 if italic else 0
    return rec(0x0031, struct.pack("<HHHHHBBBB", height, flags, colour, weight, 0, underline, 0, 0, 0)
               + short_ustr(name))


def xf(font_index=0, style=False, align=0x20, fill=0x20C0, pattern=0, number_format=0):
    kind = 0xFFF5 if style else 0x0001
    return rec(0x00E0, struct.pack("<HHHBBBBIIH", font_index, number_format, kind, align, 0, 0, 0 if style else 0xF8,
                                   0, pattern << 26, fill))


def units(s):
    """The string as UTF-16 code units."""
    raw = s.encode("utf-16-le")
    return [struct.unpack_from("<H", raw, i)[0] for i in range(0, len(raw), 2)]


def chars(unit_list, wide):
    if wide:
        return b"".join(struct.pack("<H", u) for u in unit_list)
    return bytes(unit_list)


def continued(rid, header, strings, limit=8224):
    """A record of `header` then strings (cch 16-bit), split into CONTINUE records of at most `limit` bytes the
    way Excel splits them: a string's header stays whole, characters cut at a boundary go on after a fresh
    compression flag, chosen again for the part that follows (compressed when that part allows it)."""
    records = []
    cur = bytearray(header)
    for s in strings:
        us = units(s)
        wide = any(u > 255 for u in us)
        if len(cur) + 3 + (2 if wide else 1) > limit:
            records.append(bytes(cur))
            cur = bytearray()
        cur += struct.pack("<HB", len(us), 1 if wide else 0)
        rest = us
        first = True
        while rest:
            if not first:
                records.append(bytes(cur))
                wide = any(u > 255 for u in rest)
                cur = bytearray([1 if wide else 0])
            first = False
            room = (limit - len(cur)) // (2 if wide else 1)
            part, rest = rest[:room], rest[room:]
            cur += chars(part, wide)
    records.append(bytes(cur))
    out = rec(rid, records[0])
    for r in records[1:]:
        out += rec(0x003C, r)
    return out


def sst(strings, limit=8224, unique=None):
    header = struct.pack("<II", len(strings), len(strings) if unique is None else unique)
    return continued(0x00FC, header, strings, limit)


def cell_header(r, c, xf_index=15):
    return struct.pack("<HHH", r, c, xf_index)


def number(r, c, v, xf_index=15):
    return rec(0x0203, cell_header(r, c, xf_index) + struct.pack("<d", v))


def rk(r, c, raw, xf_index=15):
    return rec(0x027E, cell_header(r, c, xf_index) + struct.pack("<I", raw))


def mulrk(r, c, entries):
    """entries: (xf, raw rk) pairs for columns c, c+1, ..."""
    data = struct.pack("<HH", r, c) + b"".join(struct.pack("<HI", x, v) for x, v in entries)
    return rec(0x00BD, data + struct.pack("<H", c + len(entries) - 1))


def mulblank(r, c, xfs):
    return rec(0x00BE, struct.pack("<HH", r, c) + b"".join(struct.pack("<H", x) for x in xfs)
               + struct.pack("<H", c + len(xfs) - 1))


def blank(r, c, xf_index=15):
    return rec(0x0201, cell_header(r, c, xf_index))


def label(r, c, s, xf_index=15):
    return rec(0x0204, cell_header(r, c, xf_index) + ustr(s))


def rstring(r, c, s, runs, xf_index=15):
    data = cell_header(r, c, xf_index) + ustr(s) + struct.pack("<H", len(runs))
    return rec(0x00D6, data + b"".join(struct.pack("<HH", a, b) for a, b in runs))


def labelsst(r, c, index, xf_index=15):
    return rec(0x00FD, cell_header(r, c, xf_index) + struct.pack("<I", index))


def boolerr(r, c, value, is_error, xf_index=15):
    return rec(0x0205, cell_header(r, c, xf_index) + struct.pack("<BB", value, 1 if is_error else 0))


# A formula that is just the number 1 (tInt): its cached result is what the tests read.
FORMULA_TOKENS = b"\x1e\x01\x00"


def formula_number(r, c, v, xf_index=15, rid=0x0006):
    """rid: 0x0006, or 0x0406, the number older writers give FORMULA."""
    return rec(rid, cell_header(r, c, xf_index) + struct.pack("<dHI", v, 0, 0)
               + struct.pack("<H", len(FORMULA_TOKENS)) + FORMULA_TOKENS)


def formula_special(r, c, kind, value=0, xf_index=15, rid=0x0006):
    """kind 0 text (a STRING record follows), 1 boolean, 2 error, 3 empty text."""
    result = struct.pack("<BBBBHH", kind, 0, value, 0, 0, 0xFFFF)
    return rec(rid, cell_header(r, c, xf_index) + result + struct.pack("<HI", 0, 0)
               + struct.pack("<H", len(FORMULA_TOKENS)) + FORMULA_TOKENS)


def string(s, limit=8224):
    return continued(0x0207, b"", [s], limit)


def dimensions(first_row, row_end, first_col, col_end):
    return rec(0x0200, struct.pack("<IIHHH", first_row, row_end, first_col, col_end, 0))


def row(r, height, custom=True, hidden=False):
    options = 0x100 | (0x40 if custom else 0) | (0x20 if hidden else 0)
    return rec(0x0208, struct.pack("<HHHHHHI", r, 0, 1, height, 0, 0, options | (15 << 16)))


def colinfo(first, last, width, hidden=False):
    return rec(0x007D, struct.pack("<HHHHHH", first, last, width, 15, 1 if hidden else 0, 0))


def defcolwidth(n):
    return rec(0x0055, struct.pack("<H", n))


def mergedcells(ranges):
    return rec(0x00E5, struct.pack("<H", len(ranges))
               + b"".join(struct.pack("<HHHH", a, b, c, d) for a, b, c, d in ranges))


def default_fonts():
    return [font(name="Arial")] * 4 + [font(name="Arial")]


def default_xfs():
    return [xf(style=True) for _ in range(15)] + [xf()]


CHART_SHEET = 2


def workbook(sheets, fonts=None, xfs=None, strings=None, sst_limit=8224, filepass=False, extra_globals=b"",
             head_globals=b""):
    """sheets: (name, body bytes between the sheet's BOF and EOF[, BOUNDSHEET type, e.g. CHART_SHEET[, visibility:
    1 hidden, 2 very hidden]]).
    Returns the Workbook stream."""
    fonts = default_fonts() if fonts is None else fonts
    xfs = default_xfs() if xfs is None else xfs
    head = bof(0x0005)
    if filepass:
        head += rec(0x002F, struct.pack("<HHH", 1, 1, 1) + b"\0" * 48)
    head += rec(0x0042, struct.pack("<H", 1200)) + head_globals + b"".join(fonts) + b"".join(xfs)
    tail = (sst(strings, sst_limit) if strings is not None else b"") + extra_globals + eof()
    bounds_len = sum(len(rec(0x0085, b"\0" * 6 + short_ustr(sheet[0]))) for sheet in sheets)
    pos = len(head) + bounds_len + len(tail)
    bounds = b""
    bodies = b""
    for sheet in sheets:
        name, body = sheet[0], sheet[1]
        kind = sheet[2] if len(sheet) > 2 else 0
        visibility = sheet[3] if len(sheet) > 3 else 0
        bounds += rec(0x0085, struct.pack("<IBB", pos, visibility, kind) + short_ustr(name))
        substream = bof(0x0020 if kind == CHART_SHEET else 0x0010) + body + eof()
        bodies += substream
        pos += len(substream)
    return head + bounds + tail + bodies


def compound(streams, sector_shift=9, hook=None, scatter=False):
    """An OLE2 file holding `streams` (name -> bytes) in its root storage. Streams under 4096 bytes go to the
    mini stream. `hook(fat, entries, layout)` may damage the FAT or the directory entries before writing.
    `scatter` swaps the sectors of each regular stream in pairs, so its chain runs back and forth."""
    ssize = 1 << sector_shift
    mini_data = bytearray()
    mini_fat = []
    regular = []  # (name, data, first sector)
    entries = []
    layout = {}
    sectors = []  # regular sector payloads

    def add_chain(data):
        start = len(sectors)
        count = max(1, (len(data) + ssize - 1) // ssize) if data else 0
        for i in range(count):
            sectors.append(data[i * ssize:(i + 1) * ssize].ljust(ssize, b"\0"))
        return start if count else ENDOFCHAIN, count

    chains = []  # (start, count)
    # Storages are dicts: flatten the tree, each entry with its parent's directory index (the root is 0).
    flat = []

    def flatten(tree, parent):
        for name, value in tree.items():
            flat.append((name, value, parent))
            if isinstance(value, dict):
                flatten(value, len(flat))

    flatten(streams, 0)
    parents = []
    for name, data, parent in flat:
        parents.append(parent)
        if isinstance(data, dict):
            entries.append([name, 1, 0, 0])
        elif len(data) < 4096:
            start = len(mini_data) // 64
            count = (len(data) + 63) // 64
            mini_data += data.ljust(count * 64, b"\0")
            for i in range(count):
                mini_fat.append(start + i + 1 if i + 1 < count else ENDOFCHAIN)
            entries.append([name, 2, start if count else ENDOFCHAIN, len(data)])
            layout[name] = ("mini", start, count)
        else:
            start, count = add_chain(data)
            chains.append((start, count))
            entries.append([name, 2, start, len(data)])
            layout[name] = ("regular", start, count)
    mini_start, mini_count = add_chain(bytes(mini_data))
    if mini_count:
        chains.append((mini_start, mini_count))
    minifat_bytes = b"".join(struct.pack("<I", v) for v in mini_fat)
    minifat_start, minifat_count = add_chain(minifat_bytes)
    if minifat_count:
        chains.append((minifat_start, minifat_count))
    root = ["Root Entry", 5, mini_start if mini_count else ENDOFCHAIN, len(mini_data)]
    all_entries = [root] + entries
    dir_count = (len(all_entries) * 128 + ssize - 1) // ssize
    dir_start = len(sectors)
    for _ in range(dir_count):
        sectors.append(b"")  # filled below
    chains.append((dir_start, dir_count))
    per = ssize // 4
    nfat = 1
    while True:
        ndifat = 0 if nfat <= 109 else (nfat - 109 + per - 2) // (per - 1)
        total = len(sectors) + nfat + ndifat
        if nfat * per >= total:
            break
        nfat += 1
    fat_start = len(sectors)
    difat_start = fat_start + nfat
    fat = [FREESECT] * (nfat * per)
    for start, count in chains:
        for i in range(count):
            fat[start + i] = start + i + 1 if i + 1 < count else ENDOFCHAIN
    for i in range(nfat):
        fat[fat_start + i] = FATSECT
    for i in range(ndifat):
        fat[difat_start + i] = DIFSECT
    layout["fat_start"] = fat_start
    layout["dir_start"] = dir_start
    # Directory: a storage's child is its first entry, each entry's right sibling the next one of its storage.
    dir_entries = []
    for i, (name, kind, start, size) in enumerate(all_entries):
        members = [k + 1 for k, p in enumerate(parents) if p == i]
        child = members[0] if members else NOSTREAM
        right = NOSTREAM
        if i > 0:
            siblings = [k + 1 for k, p in enumerate(parents) if p == parents[i - 1]]
            at = siblings.index(i)
            right = siblings[at + 1] if at + 1 < len(siblings) else NOSTREAM
        dir_entries.append({"name": name, "type": kind, "left": NOSTREAM, "right": right, "child": child,
                            "start": start, "size": size})
    header_fields = {"nfat": nfat, "ndifat": ndifat, "difat_start": difat_start if ndifat else ENDOFCHAIN,
                     "minifat_start": minifat_start if minifat_count else ENDOFCHAIN, "nminifat": minifat_count,
                     "dir_start": dir_start}
    if hook:
        hook(fat, dir_entries, layout, header_fields)
    if scatter:
        for e in dir_entries[1:]:
            if e["name"] not in layout:
                continue
            kind, start, count = layout[e["name"]]
            if kind != "regular" or count < 2:
                continue
            order = [start + (i ^ 1 if (i ^ 1) < count else i) for i in range(count)]
            payloads = sectors[start:start + count]
            for i, p in enumerate(order):
                sectors[p] = payloads[i]
                fat[p] = order[i + 1] if i + 1 < count else ENDOFCHAIN
            e["start"] = order[0]
    raw_dir = bytearray()
    for e in dir_entries:
        name = e["name"].encode("utf-16-le")[:62]
        raw_dir += name.ljust(64, b"\0") + struct.pack("<HBB", len(name) + 2, e["type"], 1)
        raw_dir += struct.pack("<III", e["left"], e["right"], e["child"]) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
        raw_dir += struct.pack("<IQ", e["start"] & 0xFFFFFFFF, e["size"])
    while len(raw_dir) < dir_count * ssize:
        raw_dir += b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", NOSTREAM, NOSTREAM, NOSTREAM)
        raw_dir += b"\0" * 48
    for i in range(dir_count):
        sectors[dir_start + i] = bytes(raw_dir[i * ssize:(i + 1) * ssize])
    fat_bytes = b"".join(struct.pack("<I", v) for v in fat)
    for i in range(nfat):
        sectors.append(fat_bytes[i * ssize:(i + 1) * ssize])
    fat_sector_ids = [fat_start + i for i in range(nfat)]
    for d in range(ndifat):
        ids = fat_sector_ids[109 + d * (per - 1):109 + (d + 1) * (per - 1)]
        nxt = difat_start + d + 1 if d + 1 < ndifat else ENDOFCHAIN
        sectors.append(b"".join(struct.pack("<I", v) for v in ids).ljust((per - 1) * 4, b"\xff")
                       + struct.pack("<I", nxt))
    header = bytearray(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 16)
    header += struct.pack("<HHHHH", 0x3E, 3 if sector_shift == 9 else 4, 0xFFFE, sector_shift, 6)
    header += b"\0" * 6
    header += struct.pack("<IIIIIIIII", dir_count if sector_shift == 12 else 0, header_fields["nfat"],
                          header_fields["dir_start"], 0, 4096, header_fields["minifat_start"],
                          header_fields["nminifat"], header_fields["difat_start"], header_fields["ndifat"])
    difat_head = fat_sector_ids[:109] + [FREESECT] * (109 - min(109, nfat))
    header += b"".join(struct.pack("<I", v) for v in difat_head)
    header = bytes(header).ljust(ssize, b"\0")
    return header + b"".join(sectors)


# OfficeArt drawings: the records of a sheet's MSODRAWING and the workbook's MSODRAWINGGROUP.
def art(kind, payload=b"", instance=0, version=0):
    """An OfficeArt record: an atom, or a container (version 0xF) whose payload is its children."""
    return struct.pack("<HHI", version | instance << 4, kind, len(payload)) + payload


def container(kind, children, instance=0):
    return art(kind, b"".join(children), instance, 0xF)


def anchor(col1, row1, col2, row2):
    return art(0xF010, struct.pack("<HHHHHHHHH", 2, col1, 0, row1, 0, col2, 0, row2, 0))


def drawing_start(shapes, last_spid):
    """The head of a sheet's drawing (its container and the patriarch group shape) before its first shape."""
    head = struct.pack("<HHI", 0xF, 0xF002, 0) + art(0xF008, struct.pack("<II", shapes, last_spid), 1)
    return head + struct.pack("<HHI", 0xF, 0xF003, 0) + container(0xF004, [art(0xF009, b"\0" * 16, 0, 1),
                                                                        art(0xF00A, struct.pack("<II", 1024, 5), 0, 2)])


def shape(spid, shape_type, anchor_record, blip=0):
    """A shape with client data; `blip` the 1-based entry of the picture store it shows."""
    children = [art(0xF00A, struct.pack("<II", spid, 0x0A00), shape_type, 2)]
    if blip:
        children.append(art(0xF00B, struct.pack("<HI", 0x4104, blip), 1, 3))
    return container(0xF004, children + [anchor_record, art(0xF011)])


def obj(kind, oid, extra=b""):
    cmo = struct.pack("<HHHHH", 0x15, 18, kind, oid, 0x6011) + b"\0" * 12
    return rec(0x005D, cmo + extra + struct.pack("<HH", 0, 0))


def text_object(text):
    """The TXO of a note or text box with its text (compressed when it can be) and one formatting run."""
    wide = any(ord(c) > 255 for c in text)
    chars_ = text.encode("utf-16-le") if wide else text.encode("latin-1")
    out = rec(0x01B6, struct.pack("<HH6sHHH4s", 0x0212, 0, b"\0" * 6, len(text), 16, 0, b"\0" * 4))
    out += rec(0x003C, (b"\x01" if wide else b"\x00") + chars_)
    return out + rec(0x003C, struct.pack("<HH4s", 0, 0, b"\0" * 4) + struct.pack("<HH4s", len(text), 0, b"\0" * 4))


def brai(link, tokens):
    """A chart's link to cells: 0 a title, 1 a series' values, 2 its categories; `tokens` a formula."""
    return rec(0x1051, struct.pack("<BBHHH", link, 2, 0, 0, len(tokens)) + tokens)


def area3d(entry, r1, r2, c1, c2):
    return struct.pack("<BHHHHH", 0x3B, entry, r1, r2, c1, c2)


def ref3d(row, column):
    return struct.pack("<BHHH", 0x3A, 0, row, column)


def embedded_chart(kind_record, name, values, categories):
    """An embedded chart's substream: one series (its name cell, values and categories) of one kind."""
    return (bof(0x0020) + rec(0x1002, struct.pack("<IIII", 0, 0, 300 << 16, 200 << 16)) + rec(0x1033)
            + rec(0x1003, struct.pack("<HHHHHH", 1, 1, 4, 4, 1, 0)) + rec(0x1033)
            + brai(0, name) + brai(1, values) + brai(2, categories) + rec(0x1034)
            + kind_record + rec(0x1034) + eof())


def metafile_blip(metafile, emf, bounds, size_emu, deflate):
    """A store entry's picture record of an EMF or WMF (the latter without its placeable header, as the suites
    store it): ids, the metafile header (bounds, size in EMUs), the metafile deflated or as it is."""
    import zlib
    stored = zlib.compress(metafile) if deflate else metafile
    header = struct.pack("<I4i2iIBB", len(metafile), *bounds, *size_emu, len(stored), 0x00 if deflate else 0xFE, 0xFE)
    return art(0xF01A if emf else 0xF01B, b"\x11" * 16 + header + stored, 0x3D4 if emf else 0x216)


def drawing_group(pictures, shapes=1024):
    """The workbook's MSODRAWINGGROUP: its drawing ids and the picture store holding the given picture records."""
    entries = []
    for picture in pictures:
        kind = struct.unpack_from("<H", picture, 2)[0]
        bt = {0xF01A: 2, 0xF01B: 3}.get(kind, 6)
        entries.append(art(0xF007, struct.pack("<BB16sHIIIBBBB", bt, bt, b"\x11" * 16, 0xFF, len(picture), 1, 0, 0, 0, 0,
                                                0) + picture, bt, 2))
    dgg = art(0xF006, struct.pack("<IIII", shapes + len(pictures) + 2, 2, len(pictures) + 2, 1) + struct.pack("<II", 1, 4))
    return rec(0x00EB, container(0xF000, [dgg, container(0xF001, entries, len(entries))]))


def tiny_emf():
    """An enhanced metafile drawing one rectangle: its header, the rectangle, its end."""
    body = struct.pack("<II4i", 43, 24, 1, 1, 8, 8) + struct.pack("<IIIII", 14, 20, 0, 16, 20)
    total = 88 + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 9, 9, 0, 0, 264, 264, 0x464D4520, 0x10000, total, 3,
                         1, 0, 0, 0, 0, 1024, 768, 320, 240)
    return header + body


def tiny_wmf():
    """A Windows metafile without its placeable header: the window's extent, one rectangle, the end."""
    records = struct.pack("<IHhh", 5, 0x020C, 100, 100) + struct.pack("<IHhhhh", 7, 0x041B, 90, 90, 10, 10) \
        + struct.pack("<IH", 3, 0)
    words = (18 + len(records)) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, 7, 0) + records
