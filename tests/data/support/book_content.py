# Prints what a user keeps in a workbook (sys.argv[1]) as openpyxl reads it: the date system, then per sheet its
# state, every cell that holds something (coordinate, kind, value, number format) and the hidden rows and columns.
# With "--results" a formula cell shows the result the file stores for it instead of its formula. Texts are read as
# the suites read them: every "_xHHHH_" escape decoded, in shared and in inline strings alike (openpyxl drops only
# "x005F_" from shared strings and nothing from inline ones).
import re, sys, openpyxl
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse


def raw_string_table(xml_source):
    strings = []
    for _, node in iterparse(xml_source):
        if node.tag == "{%s}si" % SHEET_MAIN_NS:
            strings.append(Text.from_tree(node).content)
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = raw_string_table


def shown(value):
    if not isinstance(value, str):
        return value
    return re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


path = sys.argv[1]
wb = openpyxl.load_workbook(path, data_only="--results" in sys.argv[2:])
print("epoch", wb.epoch.year)
for ws in wb.worksheets:
    print("sheet", ws.title, ws.sheet_state)
    # The stored cells in row order: a formatted cell far out would make a walk of the whole rectangle endless.
    for key in sorted(ws._cells):
        c = ws._cells[key]
        if c.value is not None:
            print(c.coordinate, c.data_type, repr(shown(c.value)), c.number_format)
    print("hidden rows", sorted(r for r, d in ws.row_dimensions.items() if d.hidden))
    print("hidden columns", sorted(k for k, d in ws.column_dimensions.items() if d.hidden))
