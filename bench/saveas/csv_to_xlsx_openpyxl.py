# The peer of the csv conversion: what a user would write with the csv module and openpyxl to turn many UTF-8 csv
# files into xlsx workbooks, one sheet each, every field kept as text.
# Usage: csv_to_xlsx_openpyxl.py FOLDER INPUT...
import csv
import os
import sys

import openpyxl

folder, inputs = sys.argv[1], sys.argv[2:]
for path in inputs:
    wb = openpyxl.Workbook()
    ws = wb.active
    with open(path, encoding="utf-8", newline="") as source:
        for row in csv.reader(source):
            ws.append(row)
    wb.save(os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".xlsx"))
