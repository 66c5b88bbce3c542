# Compares the two sets of outputs of a conversion, file by file: csv files by their parsed fields (a byte-order
# mark aside; byte-identical files are counted), xlsx files by the text of every cell. Prints what differs first
# and exits 1 then.
# Usage: compare.py TABULON_FOLDER OPENPYXL_FOLDER
import csv
import io
import os
import sys

import openpyxl

ours, peer = sys.argv[1:3]
names = sorted(os.listdir(peer))
if sorted(os.listdir(ours)) != names:
    sys.exit("files: %s against %s" % (sorted(os.listdir(ours))[:5], names[:5]))


def rows_of_csv(path):
    data = open(path, "rb").read()
    text = data.decode("utf-8-sig")
    return data, list(csv.reader(io.StringIO(text, newline="")))


def rows_of_xlsx(path):
    ws = openpyxl.load_workbook(path, read_only=True).active
    return [[cell.value for cell in row if cell.value not in (None, "")] for row in ws.iter_rows()]


identical = cells = 0
for name in names:
    a, b = os.path.join(ours, name), os.path.join(peer, name)
    if name.endswith(".csv"):
        (bytes_a, x), (bytes_b, y) = rows_of_csv(a), rows_of_csv(b)
        identical += bytes_a == bytes_b
        if b"\r" in bytes_a:
            sys.exit("%s: Tabulon's file has CR line ends" % name)
    else:
        x, y = rows_of_xlsx(a), rows_of_xlsx(b)
        if any(type(v) is not str for row in x for v in row):
            sys.exit("%s: a field was not kept as text" % name)
    if x != y:
        diff = next(i for i, (p, q) in enumerate(zip(x + [None] * len(y), y + [None] * len(x))) if p != q)
        sys.exit("%s row %d: %r against %r" % (name, diff + 1, x[diff] if diff < len(x) else None,
                                               y[diff] if diff < len(y) else None))
    cells += sum(len(row) for row in x)
print("same: %d files, %d fields%s" % (len(names), cells,
                                      ", %d csv files byte-identical" % identical if names[0].endswith(".csv") else ""))
