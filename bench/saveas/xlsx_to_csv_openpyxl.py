# The peer of the workbook conversion: what a user would write with openpyxl and the csv module to save every sheet
# of many workbooks as a UTF-8 csv file with LF line ends (NAME.csv for a one-sheet workbook, NAME-SHEET.csv
# otherwise), each cell as it shows: dates in the built-in date format as yyyy/m/d (a Chinese locale), numbers in
# their general form.
# Usage: xlsx_to_csv_openpyxl.py FOLDER INPUT...
import csv
import datetime
import os
import sys

import openpyxl

folder, inputs = sys.argv[1], sys.argv[2:]


def shown(cell):
    value = cell.value
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        return "%d/%d/%d" % (value.year, value.month, value.day)
    if isinstance(value, float):
        return ("%d" % value) if value.is_integer() else repr(value)
    return str(value)


for path in inputs:
    base = os.path.splitext(os.path.basename(path))[0]
    wb = openpyxl.load_workbook(path, read_only=True)
    for ws in wb.worksheets:
        name = base if len(wb.worksheets) == 1 else base + "-" + ws.title
        with open(os.path.join(folder, name + ".csv"), "w", encoding="utf-8", newline="") as out:
            writer = csv.writer(out, lineterminator="\n")
            for row in ws.iter_rows():
                writer.writerow([shown(cell) for cell in row])
    wb.close()
