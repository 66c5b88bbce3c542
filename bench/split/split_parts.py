# The split into a number of parts done with openpyxl: "split_parts.py FILE PARTS FOLDER" reads the first sheet of
# FILE and cuts its data rows (all but the head row) into PARTS runs whose sizes differ by at most one, the larger
# ones first; each run, under the head row, goes with its values and number formats to FOLDER/<name>-<k>.xlsx in a
# sheet named as the source sheet.
import os
import sys

import openpyxl


def main():
    path, parts, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    base = os.path.splitext(os.path.basename(path))[0]
    source = openpyxl.load_workbook(path, read_only=True)
    sheet = source.worksheets[0]
    rows = [tuple(row) for row in sheet.iter_rows()]
    head, data = rows[0], rows[1:]
    start = 0
    for k in range(parts):
        size = len(data) // parts + (1 if k < len(data) % parts else 0)
        book = openpyxl.Workbook()
        target = book.active
        target.title = sheet.title
        for r, row in enumerate([head] + data[start:start + size], 1):
            for c, cell in enumerate(row, 1):
                if cell.value is None:
                    continue
                written = target.cell(row=r, column=c, value=cell.value)
                written.number_format = cell.number_format
        book.save(os.path.join(folder, '%s-%d.xlsx' % (base, k + 1)))
        start += size


main()
