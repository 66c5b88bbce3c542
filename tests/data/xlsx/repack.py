# Rewrites the first sheet part (xl/worksheets/sheet1.xml) of an xlsx package, for the reader's tests.
#   repack.py SOURCE TARGET comment ROW   a comment put just before row ROW
#   repack.py SOURCE TARGET wide ROW      a row ROW of 16,384 inline strings ("w1" ... "w16384", padded) appended
#   repack.py SOURCE TARGET declare SIZE  the part kept, its declared inflated size set to SIZE in both zip headers
import struct
import sys
import zipfile

SHEET = "xl/worksheets/sheet1.xml"


def column_name(n):
    name = ""
    while n:
        n, rest = divmod(n - 1, 26)
        name = chr(65 + rest) + name
    return name


def rewrite(source, target, change):
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
        for info in src.infolist():
            data = src.read(info.filename)
            if info.filename == SHEET:
                data = change(data)
            out.writestr(info.filename, data)


def declare(path, size):
    with open(path, "r+b") as f:
        blob = bytearray(f.read())
        local = zipfile.ZipFile(path).getinfo(SHEET).header_offset
        assert blob[local:local + 4] == b"PK\x03\x04"
        struct.pack_into("<I", blob, local + 22, size)
        end = blob.rfind(b"PK\x05\x06")
        count, _, start = struct.unpack_from("<HII", blob, end + 10)
        at = start
        for _ in range(count):
            names, extras, comments = struct.unpack_from("<HHH", blob, at + 28)
            if blob[at + 46:at + 46 + names] == SHEET.encode():
                struct.pack_into("<I", blob, at + 24, size)
            at += 46 + names + extras + comments
        f.seek(0)
        f.write(blob)


source, target, mode, number = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
if mode == "comment":
    mark = b'<row r="%d"' % number
    rewrite(source, target, lambda data: data.replace(mark, b"<!-- rows -->" + mark, 1))
elif mode == "wide":
    cells = "".join('<c r="%s%d" t="inlineStr"><is><t>w%d%s</t></is></c>' % (column_name(c), number, c, "." * 40)
                    for c in range(1, 16385))
    row = ('<row r="%d">%s</row>' % (number, cells)).encode()
    rewrite(source, target, lambda data: data.replace(b"</sheetData>", row + b"</sheetData>", 1))
elif mode == "declare":
    rewrite(source, target, lambda data: data)
    declare(target, number)
