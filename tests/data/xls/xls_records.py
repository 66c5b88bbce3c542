# Prints the records of an xls file's workbook stream in their order, one a line, for comparing a file saved back
# with the one it was read from: "<substream> <id>" for each record, with the bytes that tell formulas apart: the
# defined names, SUPBOOK, EXTERNNAME and EXTERNSHEET records whole, FORMULA as its cell and tokens (its result and
# format left out), SHRFMLA, ARRAY and TABLE whole. Number and blank cells show as one line a cell whatever record
# holds them (NUMBER, RK, MULRK; BLANK, MULBLANK), and the cell index (INDEX, DBCELL) is left out: writers lay
# those out as they please.
import os
import struct
import sys

import xlrd.compdoc

WHOLE = {0x0018, 0x01AE, 0x0023, 0x0017, 0x04BC, 0x0221, 0x0236}

data = xlrd.compdoc.CompDoc(open(sys.argv[1], "rb").read(), logfile=open(os.devnull, "w")).get_named_stream("Workbook")
substream = -1
depth = 0
at = 0
while at + 4 <= len(data):
    rid, size = struct.unpack_from("<HH", data, at)
    body = data[at + 4:at + 4 + size]
    at += 4 + size
    if rid == 0x0809:
        depth += 1
        if depth == 1:
            substream += 1
    where = "%d" % substream
    if rid in (0x020B, 0x00D7):
        pass
    elif rid in (0x0203, 0x027E):
        print("%s cell %d %d number" % ((where,) + struct.unpack_from("<HH", body)))
    elif rid == 0x00BD:
        r, c = struct.unpack_from("<HH", body)
        for k in range((size - 6) // 6):
            print("%s cell %d %d number" % (where, r, c + k))
    elif rid == 0x0201:
        print("%s cell %d %d blank" % ((where,) + struct.unpack_from("<HH", body)))
    elif rid == 0x00BE:
        r, c = struct.unpack_from("<HH", body)
        for k in range((size - 6) // 2):
            print("%s cell %d %d blank" % (where, r, c + k))
    elif rid == 0x0006:
        r, c = struct.unpack_from("<HH", body)
        print("%s 0006 %d %d %s" % (where, r, c, body[20:].hex()))
    elif rid in WHOLE:
        print("%s %04x %s" % (where, rid, body.hex()))
    else:
        print("%s %04x" % (where, rid))
    if rid == 0x000A:
        depth -= 1
