# The same job with openpyxl: both workbooks copied into OUTDIR, their first sheets compared cell by cell as texts
# (line breaks removed, as the default settings do), every differing cell given a red fill and a black font in both
# copies, both saved.
import sys, os, shutil, datetime, openpyxl
from openpyxl.styles import PatternFill
from copy import copy
templ, batch, out = sys.argv[1:4]
def text(v):
    if v is None: return ''
    if isinstance(v, bool): return 'true' if v else 'false'
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    if isinstance(v, datetime.datetime): return v.strftime('%Y-%m-%d')
    return str(v).replace('\r', '').replace('\n', '')
p1 = os.path.join(out, 'template-copy.xlsx'); p2 = os.path.join(out, 'batch-copy.xlsx')
shutil.copy(templ, p1); shutil.copy(batch, p2)
wb1 = openpyxl.load_workbook(p1); wb2 = openpyxl.load_workbook(p2)
ws1 = wb1.worksheets[0]; ws2 = wb2.worksheets[0]
rows = max(ws1.max_row, ws2.max_row); cols = max(ws1.max_column, ws2.max_column)
fill = PatternFill('solid', fgColor='FF0000')
n = 0
for r in range(1, rows + 1):
    for c in range(1, cols + 1):
        a = ws1.cell(r, c); b = ws2.cell(r, c)
        if text(a.value) != text(b.value):
            for cell in (a, b):
                cell.fill = fill
                font = copy(cell.font); font.color = '000000'; cell.font = font
            n += 1
wb1.save(p1); wb2.save(p2)
print('%d differing cells' % n)
