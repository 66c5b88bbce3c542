# Prints the cell records of each worksheet of an xls file, one record a line in stream order: the sheet's number,
# the row, the record id and its data in hex with the XF numbers left out (zeroed), so that records written again
# with other XF numbers compare equal; LABELSST records also print the shared string they point at.
import os
import struct
import sys

import xlrd.compdoc

CELLS = {0x0203, 0x027E, 0x00BD, 0x00FD, 0x0204, 0x00D6, 0x0205, 0x0201, 0x00BE, 0x0006, 0x0406}

mem = open(sys.argv[1], "rb").read()
doc = xlrd.compdoc.CompDoc(mem, logfile=open(os.devnull, "w"))
stream = doc.get_named_stream("Workbook")


def records(at):
    while at + 4 <= len(stream):
        rid, size = struct.unpack_from("<HH", stream, at)
        yield at, rid, stream[at + 4:at + 4 + size]
        at += 4 + size


def shared_strings():
    book = __import__("xlrd").open_workbook(file_contents=mem, on_demand=True)
    return book._sharedstrings


strings = shared_strings()
sheets = []
for at, rid, data in records(0):
    if rid == 0x0085:
        sheets.append(struct.unpack_from("<I", data)[0])
    elif rid == 0x000A:
        break
for number, begin in enumerate(sheets):
    depth = 0
    for at, rid, data in records(begin):
        if rid == 0x0809:
            depth += 1
        elif rid == 0x000A:
            depth -= 1
            if depth == 0:
                break
        if depth != 1 or rid not in CELLS:
            continue
        data = bytearray(data)
        if rid == 0x00BD:
            for k in range(4, len(data) - 2, 6):
                data[k:k + 2] = b"\0\0"
        elif rid == 0x00BE:
            for k in range(4, len(data) - 2, 2):
                data[k:k + 2] = b"\0\0"
        else:
            data[4:6] = b"\0\0"
        line = "%d %d %04X %s" % (number, struct.unpack_from("<H", data)[0], rid, data.hex())
        if rid == 0x00FD:
            line += " " + repr(strings[struct.unpack_from("<I", data, 6)[0]])
        print(line)
