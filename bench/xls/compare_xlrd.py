# Reads two xls files with xlrd and exits 0 when every cell has the same type, value and number format.
import sys
import xlrd


def cells(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            yield r, c, cell.ctype, cell.value, book.format_map[xf.format_key].format_str


ours, theirs = list(cells(sys.argv[1])), list(cells(sys.argv[2]))
for a, b in zip(ours, theirs):
    if a != b:
        print("differs:", a, b)
        sys.exit(1)
if len(ours) != len(theirs):
    print("cell counts differ:", len(ours), len(theirs))
    sys.exit(1)
print("equal: %d cells" % len(ours))
