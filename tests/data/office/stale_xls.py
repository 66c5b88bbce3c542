# An xls workbook whose formulas carry results older than their inputs, as a suite saves them under manual
# calculation: xlwt writes the cells, then each FORMULA record is given its stored number and no request to be
# computed on opening.
#   stale_xls.py OUT [unknown]    sheet "数据": A2 2, B2 =A2*3 storing 5; A3 1, B3 =A3+1 storing 9; with
#   "unknown" also C3 =GETPIVOTDATA("x",A3), a function the evaluator leaves to
#   the stored result (xlwt writes only functions it knows)
import io
import struct
import sys

import olefile
import xlwt

STORED = {(1, 1): 5.0, (2, 1): 9.0}  # (row, column) from 0


def main(out, unknown=False):
    wb = xlwt.Workbook()
    ws = wb.add_sheet('数据')
    ws.write(0, 0, '金额')
    ws.write(1, 0, 2)
    ws.write(1, 1, xlwt.Formula('A2*3'))
    ws.write(2, 0, 1)
    ws.write(2, 1, xlwt.Formula('A3+1'))
    if unknown:
        ws.write(2, 2, xlwt.Formula('GETPIVOTDATA("x",A3)'))
    buffer = io.BytesIO()
    wb.save(buffer)
    ole = olefile.OleFileIO(io.BytesIO(buffer.getvalue()), write_mode=True)
    stream = bytearray(ole.openstream('Workbook').read())
    at = 0
    while at + 4 <= len(stream):
        kind, size = struct.unpack_from('<HH', stream, at)
        body = at + 4
        if kind == 0x0006:
            row, column = struct.unpack_from('<HH', stream, body)
            if (row, column) in STORED:
                struct.pack_into('<d', stream, body + 6, STORED[(row, column)])
                flags = struct.unpack_from('<H', stream, body + 14)[0]
                struct.pack_into('<H', stream, body + 14, flags & ~0x0002)  # no computing on opening
        at = body + size
    ole.write_stream('Workbook', bytes(stream))
    ole.fp.seek(0)
    with open(out, 'wb') as f:
        f.write(ole.fp.read())


if __name__ == '__main__':
    main(sys.argv[1], len(sys.argv) > 2 and sys.argv[2] == 'unknown')
