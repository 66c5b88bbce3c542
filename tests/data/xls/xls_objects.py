"""Prints what an xls file holds of pictures and notes, as python3-xlrd and the drawing group's records show it:
   cell <sheet> <row> <col> <value>        every cell xlrd reads
   note <sheet> <row> <col> <shown> <author>|<text>   each note of xlrd's cell_note_map
   blip <type> <uses> <sha1 of the picture's bytes>   each entry of the picture store
Texts are printed with repr() so line feeds show."""
import hashlib
import struct
import sys

import xlrd


def globals_drawing_group(mem, pos):
    data, last = b"", None
    while pos + 4 <= len(mem):
        rid, size = struct.unpack("<HH", mem[pos:pos + 4])
        body = mem[pos + 4:pos + 4 + size]
        pos += 4 + size
        if rid == 0x0A:
            break
        if rid == 0xEB or (rid == 0x3C and last == 0xEB):
            data += body
            last = 0xEB
        else:
            last = rid
    return data


def blips(group):
    out = []

    def walk(data, pos, end):
        while pos + 8 <= end:
            verinst, kind, size = struct.unpack("<HHI", data[pos:pos + 8])
            body = pos + 8
            if verinst & 0xF == 0xF:
                walk(data, body, body + size)
            elif kind == 0xF007:
                uses = struct.unpack("<I", data[body + 24:body + 28])[0]
                name = data[body + 33]
                blip = body + 36 + name
                bverinst, bkind, bsize = struct.unpack("<HHI", data[blip:blip + 8])
                uids = 2 if (bverinst >> 4) & 1 else 1
                start = blip + 8 + 16 * uids + 1
                out.append("blip %d %d %s" % (data[body], uses,
                                              hashlib.sha1(data[start:blip + 8 + bsize]).hexdigest()))
            pos = body + size

    walk(group, 0, len(group))
    return out


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    for s in range(book.nsheets):
        sheet = book.sheet_by_index(s)
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    print("cell %d %d %d %r" % (s, r, c, cell.value))
        for (r, c), note in sorted(sheet.cell_note_map.items()):
            print("note %d %d %d %d %s|%r" % (s, r, c, note.show, note.author, note.text))
    plain = xlrd.open_workbook(path, on_demand=True)
    for line in blips(globals_drawing_group(plain.mem, plain.base)):
        print(line)


main(sys.argv[1])
