# Prints each FORMULA cell of an xls file as python3-xlrd sees it: "sheet row column type value text", where
# text is what xlrd's own decompiler makes of the tokens ("!" and the exception's name when it cannot).
import struct
import sys
import xlrd
from xlrd import compdoc, formula

path = sys.argv[1]
book = xlrd.open_workbook(path, formatting_info=True)
stream = compdoc.CompDoc(open(path, "rb").read()).get_named_stream("Workbook")
pos = 0
sheet = -1
while pos + 4 <= len(stream):
    rid, size = struct.unpack_from("<HH", stream, pos)
    body = stream[pos + 4:pos + 4 + size]
    pos += 4 + size
    if rid == 0x0809 and struct.unpack_from("<H", body, 2)[0] == 0x10:
        sheet += 1
    if rid != 0x0006:
        continue
    r, c = struct.unpack_from("<HH", body)
    cce = struct.unpack_from("<H", body, 20)[0]
    try:
        text = formula.decompile_formula(book, body[22:], cce, formula.FMLA_TYPE_CELL, r, c)
    except Exception as e:  # xlrd's decompiler does not know every token
        text = "!" + type(e).__name__
    cell = book.sheet_by_index(sheet).cell(r, c)
    print("%d %d %d %d %r %s" % (sheet, r, c, cell.ctype, cell.value, text))
