"""Checks that the drawings of an xls file (its sheets' and chart sheets') agree with its drawing group, as the
suites need them to open the file without repairing it: each sheet's drawing has an id of its own and counts its
shapes and a last shape id no shape passes (FDG), each shape has an id of its own inside a cluster (FIDCL) the
drawing group gives that drawing, among the ids the cluster counts used, the group counts the drawings, and each
picture store entry counts the shapes showing it. Prints "ok", or one line a problem.
Usage: xls_drawing_ids.py FILE.xls"""
import struct
import sys

import xlrd


def records(data, pos):
    while pos + 4 <= len(data):
        rid, size = struct.unpack_from("<HH", data, pos)
        yield rid, data[pos + 4:pos + 4 + size]
        pos += 4 + size


def atoms(data, pos, end, found):
    """The OfficeArt atoms in data[pos:end], containers entered: (type, instance, body)."""
    while pos + 8 <= end:
        verinst, kind, size = struct.unpack_from("<HHI", data, pos)
        if verinst & 0xF == 0xF:
            atoms(data, pos + 8, min(end, pos + 8 + size), found)
        else:
            found.append((kind, verinst >> 4, data[pos + 8:pos + 8 + size]))
        pos += 8 + size
    return found


def sheet_drawing(data, pos):
    """The bytes of the MSODRAWING records of the sheet beginning at `pos`, charts inside it left out."""
    art, depth = b"", 0
    for rid, body in records(data, pos):
        if rid == 0x0809:
            depth += 1
        elif rid == 0x000A:
            depth -= 1
            if depth == 0:
                break
        elif rid == 0x00EC and depth == 1:
            art += body
    return art


def main(path):
    book = xlrd.open_workbook(path, on_demand=True)
    data = book.mem
    group, last, sheets = b"", None, []
    for rid, body in records(data, book.base):
        if rid == 0x0085:  # every sheet, chart sheets among them
            sheets.append(book.base + struct.unpack_from("<I", body)[0])
        if rid == 0x00EB or (rid == 0x003C and last == 0x00EB):
            group += body
            last = 0x00EB
        else:
            last = rid
        if rid == 0x000A:
            break
    problems, drawings, shapes_of, spids, pictures = [], {}, {}, set(), {}
    for index, pos in enumerate(sheets):
        art = sheet_drawing(data, pos)
        if not art:
            continue
        found = atoms(art, 0, len(art), [])
        heads = [(instance, body) for kind, instance, body in found if kind == 0xF008]
        if len(heads) != 1:
            problems.append("sheet %d: %d drawings" % (index, len(heads)))
            continue
        drawing = heads[0][0]
        counted, last = struct.unpack_from("<II", heads[0][1])
        spids_here = [struct.unpack_from("<I", body)[0] for kind, instance, body in found if kind == 0xF00A]
        if counted != len(spids_here) or (spids_here and last < max(spids_here)):
            problems.append("sheet %d: drawing counts %d shapes up to %d, holds %d up to %d"
                            % (index, counted, last, len(spids_here), max(spids_here, default=0)))
        if drawing in drawings:
            problems.append("sheet %d: drawing %d also on sheet %d" % (index, drawing, drawings[drawing]))
        drawings[drawing] = index
        for kind, instance, body in found:
            if kind == 0xF00A:
                spid = struct.unpack_from("<I", body)[0]
                if spid in spids:
                    problems.append("sheet %d: shape %d twice" % (index, spid))
                spids.add(spid)
                shapes_of.setdefault(drawing, []).append(spid)
            elif kind in (0xF00B, 0xF122):
                for k in range(instance):
                    prop, value = struct.unpack_from("<HI", body, 6 * k)
                    if (prop & 0x3FFF) == 0x0104 and prop & 0x4000:
                        pictures[value] = pictures.get(value, 0) + 1
    if not group:
        print("ok" if not drawings else "drawings without a drawing group")
        return
    found = atoms(group, 0, len(group), [])
    dgg = next(body for kind, instance, body in found if kind == 0xF006)
    spid_max, cidcl, saved_shapes, saved_drawings = struct.unpack_from("<IIII", dgg)
    clusters = [struct.unpack_from("<II", dgg, 16 + 8 * k) for k in range((len(dgg) - 16) // 8)]
    if cidcl != len(clusters) + 1:
        problems.append("cidcl %d for %d clusters" % (cidcl, len(clusters)))
    if saved_drawings < len(drawings):
        problems.append("%d drawings saved, %d drawn" % (saved_drawings, len(drawings)))
    for drawing, shapes in shapes_of.items():
        for spid in shapes:
            cluster = spid >> 10
            if spid > spid_max:
                problems.append("shape %d past the last id %d" % (spid, spid_max))
            if not 1 <= cluster <= len(clusters) or clusters[cluster - 1][0] != drawing:
                problems.append("shape %d of drawing %d outside its clusters" % (spid, drawing))
            elif spid & 0x3FF >= clusters[cluster - 1][1]:
                problems.append("shape %d past the ids its cluster counts (%d)" % (spid, clusters[cluster - 1][1]))
    entries = [struct.unpack_from("<I", body, 24)[0] for kind, instance, body in found if kind == 0xF007]
    for number, uses in enumerate(entries, 1):
        if pictures.get(number, 0) != uses:
            problems.append("picture %d counts %d uses, shown %d times" % (number, uses, pictures.get(number, 0)))
    for number in pictures:
        if not 1 <= number <= len(entries):
            problems.append("picture %d not in the store" % number)
    print("\n".join(problems) or "ok")


main(sys.argv[1])
