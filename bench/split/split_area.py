# The split at start and end markers done with openpyxl: "split_area.py FILE FOLDER" reads the first sheet of FILE,
# finds its areas (a row whose column A reads "编号" starts one, which runs down through the first unbroken run of
# rows below it whose column B is filled) and writes each area's values and number formats, from A1, to
# FOLDER/<name>-<k>.xlsx in a sheet named as the source sheet.
import os
import sys

import openpyxl


def text(row, col):
    if col >= len(row) or row[col].value is None:
        return ''
    return str(row[col].value)


def areas(rows):
    found = []
    r, last = 0, len(rows) - 1
    while r <= last:
        if text(rows[r], 0) != '编号':
            r += 1
            continue
        i = r + 1
        while i <= last and text(rows[i], 1) == '':
            i += 1
        if i > last:
            r += 1
            continue
        while i <= last and text(rows[i], 1) != '':
            i += 1
        found.append((r, i - 1))
        # The row that ended the area may start the next one.
        r = i
    return found


def main():
    path, folder = sys.argv[1], sys.argv[2]
    base = os.path.splitext(os.path.basename(path))[0]
    source = openpyxl.load_workbook(path, read_only=True)
    sheet = source.worksheets[0]
    rows = [tuple(row) for row in sheet.iter_rows()]
    for k, (first, last) in enumerate(areas(rows), 1):
        book = openpyxl.Workbook()
        target = book.active
        target.title = sheet.title
        for r, row in enumerate(rows[first:last + 1], 1):
            for c, cell in enumerate(row, 1):
                if cell.value is None:
                    continue
                written = target.cell(row=r, column=c, value=cell.value)
                written.number_format = cell.number_format
        book.save(os.path.join(folder, '%s-%d.xlsx' % (base, k)))


main()
