#!/usr/bin/env bash
# Inserts a two-sheet template (5,000 x 10 each: a bold title row on a fill, texts, numbers in "0.00", dates, set
# column widths) in front of the first sheet of 100 workbooks with Tabulon's normal mode and with an openpyxl script
# that copies the same cells with their values and styles, each side as fresh processes (best of 3), then checks
# that both sides' outputs hold the same sheets, values and styles.
# Usage: bench/sheets/insert.sh BUILD_DIR [WORKBOOKS]   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
books=${2:-100}
tool="$build/bench/sheets/bench_insertsheet"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

"$py" - "$work" "$books" <<'PY'
import sys, shutil, datetime, openpyxl
from openpyxl.styles import Font, PatternFill
work, books = sys.argv[1], int(sys.argv[2])
bold, fill = Font(bold=True), PatternFill('solid', fgColor='DDEBF7')
wb = openpyxl.Workbook(); wb.remove(wb.active)
for s in (1, 2):
    ws = wb.create_sheet('模板%d' % s)
    for c in range(1, 11):
        cell = ws.cell(row=1, column=c, value='列%d' % c); cell.font = bold; cell.fill = fill
        ws.column_dimensions[openpyxl.utils.get_column_letter(c)].width = 14
    for r in range(2, 5001):
        for c in range(1, 11):
            k = c % 3
            if k == 0:
                ws.cell(row=r, column=c, value='北京%d' % (r % 97))
            elif k == 1:
                ws.cell(row=r, column=c, value=r * 1.5 + c).number_format = '0.00'
            else:
                ws.cell(row=r, column=c, value=datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r % 900)).number_format = 'yyyy-mm-dd'
wb.save(work + '/template.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
for r in range(1, 51):
    for c in range(1, 6):
        ws.cell(row=r, column=c, value=r * c)
wb.save(work + '/in/输入1.xlsx')
for i in range(2, books + 1):
    shutil.copy(work + '/in/输入1.xlsx', work + '/in/输入%d.xlsx' % i)
PY
mapfile -t inputs < <(ls "$work"/in/*.xlsx)

cat > "$work/insert.py" <<'PY'
import sys, os, openpyxl
from copy import copy
template, inputs, out = sys.argv[1], sys.argv[2:-1], sys.argv[-1]
src = openpyxl.load_workbook(template)
for path in inputs:
    wb = openpyxl.load_workbook(path)
    for i, ws in enumerate(src.worksheets):
        t = wb.create_sheet(ws.title, i)
        for row in ws.iter_rows():
            for cell in row:
                n = t.cell(row=cell.row, column=cell.column, value=cell.value)
                if cell.has_style:
                    n.font, n.fill, n.border = copy(cell.font), copy(cell.fill), copy(cell.border)
                    n.alignment, n.protection = copy(cell.alignment), copy(cell.protection)
                    n.number_format = cell.number_format
        for key, dim in ws.column_dimensions.items():
            t.column_dimensions[key].width = dim.width
        for key, dim in ws.row_dimensions.items():
            t.row_dimensions[key].height = dim.height
        for merged in ws.merged_cells.ranges:
            t.merge_cells(str(merged))
    wb.save(os.path.join(out, os.path.basename(path)))
PY

source "$(dirname "$0")/../common/best.sh"
read -r ours ours_peak < <(best "$work/tabulon" "$tool" insert "$work/template.xlsx" "${inputs[@]}")
read -r theirs theirs_peak < <(best "$work/openpyxl" "$py" "$work/insert.py" "$work/template.xlsx" "${inputs[@]}")

"$py" - "$work/tabulon.out" "$work/openpyxl.out" <<'PY'
import sys, os, openpyxl
ours, theirs = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(theirs))
assert sorted(os.listdir(ours)) == names, 'different output files'
cells = 0
for name in (names[0], names[-1]):
    a = openpyxl.load_workbook(os.path.join(ours, name))
    b = openpyxl.load_workbook(os.path.join(theirs, name))
    assert a.sheetnames == b.sheetnames, (name, a.sheetnames, b.sheetnames)
    for wa, wb in zip(a.worksheets, b.worksheets):
        assert wa.max_row == wb.max_row and wa.max_column == wb.max_column, (name, wa.title)
        for ra, rb in zip(wa.iter_rows(), wb.iter_rows()):
            for x, y in zip(ra, rb):
                assert x.value == y.value, (name, wa.title, x.coordinate, x.value, y.value)
                assert x.number_format == y.number_format, (name, wa.title, x.coordinate)
                assert bool(x.font.b) == bool(y.font.b), (name, wa.title, x.coordinate)
                # the colour itself: the library writes an opaque alpha where openpyxl keeps "00"
                assert x.fill.fill_type == y.fill.fill_type, (name, wa.title, x.coordinate)
                assert str(x.fill.fgColor.rgb)[-6:] == str(y.fill.fgColor.rgb)[-6:], (name, wa.title, x.coordinate)
                cells += 1
print('%d outputs each side; the first and last agree on %d cells' % (len(names), cells))
PY
echo "Tabulon normal mode: ${ours} s (peak ${ours_peak} KB)"
echo "openpyxl script:     ${theirs} s (peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
