# "createexcel_openpyxl.py TEMPLATE TASK FOLDER": what a user would script with openpyxl for the job: find the
# template's placeholder cells once, then for every task row load the template, fill those cells (a cell that is
# exactly one placeholder takes the value as it is, other text the values' texts) and save it as <文件名>.xlsx.
import os
import re
import sys

import openpyxl

PLACEHOLDER = re.compile(r"\{[^}]+\}")


def text_of(value):
    if value is None:
        return ""
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def main():
    template, task, folder = sys.argv[1:4]
    book = openpyxl.load_workbook(template)
    sheet = book.worksheets[0]
    cells = [(c.coordinate, c.value) for row in sheet.iter_rows() for c in row
             if isinstance(c.value, str) and PLACEHOLDER.search(c.value)]
    rows = list(openpyxl.load_workbook(task, read_only=True).worksheets[0].iter_rows(values_only=True))
    titles = rows[0]
    name_column = titles.index("文件名")
    for values in rows[1:]:
        fields = {"{%s}" % t: v for t, v in zip(titles, values) if t and t != "文件名"}
        out = openpyxl.load_workbook(template)
        ws = out.worksheets[0]
        for ref, text in cells:
            if text in fields:
                ws[ref] = fields[text]
            else:
                for key, value in fields.items():
                    text = text.replace(key, text_of(value))
                ws[ref] = text
        out.save(os.path.join(folder, "%s.xlsx" % values[name_column]))


main()
