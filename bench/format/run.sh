#!/usr/bin/env bash
# (1) Red font and yellow background on every cell of a 100,000 x 10 sheet with Tabulon's normal mode and with an
# openpyxl script doing the same; (2) the formulas of a 100,000 x 10 sheet of SUM formulas turned into their values
# through Tabulon's office engine and with an openpyxl script that loads the workbook twice (data_only=True for the
# values), writes the values over the formulas and saves. Each side as fresh processes, best of 3 runs on a fresh
# copy of the input; (3) "=B{行}+C{行}" filled into column D of a 100,000-row sheet through Tabulon's office engine
# (formula filling tool) and with an openpyxl script writing the same formulas and saving. The outputs are
# compared; the ratios are printed.
# Usage: bench/format/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/format/bench_format"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" make-values "$work/values.xlsx"
"$tool" make-sums "$work/sums.xlsx"
"$tool" make-prices "$work/prices.xlsx"

cat > "$work/fonts.py" <<'PY'
import sys, openpyxl
from copy import copy
from openpyxl.styles import PatternFill
path = sys.argv[1]
wb = openpyxl.load_workbook(path); ws = wb.worksheets[0]
fill = PatternFill('solid', fgColor='FFFF00')
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
    for cell in row:
        font = copy(cell.font); font.color = 'FF0000'
        cell.font = font
        cell.fill = fill
wb.save(path)
PY

cat > "$work/clear.py" <<'PY'
import sys, openpyxl
path = sys.argv[1]
values = openpyxl.load_workbook(path, data_only=True).worksheets[0]
wb = openpyxl.load_workbook(path); ws = wb.worksheets[0]
for row, shown in zip(ws.iter_rows(), values.iter_rows()):
    for cell, value in zip(row, shown):
        cell.value = value.value
wb.save(path)
PY

cat > "$work/fill.py" <<'PY'
import sys, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path); ws = wb.worksheets[0]
for row in range(1, ws.max_row + 1):
    ws.cell(row, 4).value = '=B%d+C%d' % (row, row)
wb.save(path)
PY

best() {  # input, output, command...: best wall time of 3 fresh runs on a fresh copy of the input
    local input=$1 out=$2 best=999999 t
    shift 2
    for i in 1 2 3; do
        cp "$input" "$out"
        t=$( { /usr/bin/time -f '%e' "$@" "$out" > /dev/null; } 2>&1 | tail -1 )
        best=$(echo "$t $best" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best"
}
fonts_ours=$(best "$work/values.xlsx" "$work/fonts-tabulon.xlsx" "$tool" fonts)
fonts_theirs=$(best "$work/values.xlsx" "$work/fonts-openpyxl.xlsx" "$py" "$work/fonts.py")
clear_ours=$(best "$work/sums.xlsx" "$work/clear-tabulon.xlsx" "$tool" clear)
clear_theirs=$(best "$work/sums.xlsx" "$work/clear-openpyxl.xlsx" "$py" "$work/clear.py")
fill_ours=$(best "$work/prices.xlsx" "$work/fill-tabulon.xlsx" "$tool" fill)
fill_theirs=$(best "$work/prices.xlsx" "$work/fill-openpyxl.xlsx" "$py" "$work/fill.py")

"$py" - "$work" <<'PY'
import sys, openpyxl
work = sys.argv[1]
def pairs(a, b):
    a = openpyxl.load_workbook(a, read_only=True).worksheets[0]
    b = openpyxl.load_workbook(b, read_only=True).worksheets[0]
    for ra, rb in zip(a.iter_rows(), b.iter_rows()):
        yield from zip(ra, rb)
n = 0
for x, y in pairs(work + '/fonts-tabulon.xlsx', work + '/fonts-openpyxl.xlsx'):
    assert x.value == y.value, (x.coordinate, x.value, y.value)
    assert x.font.color.rgb[-6:] == y.font.color.rgb[-6:] == 'FF0000', x.coordinate
    assert x.fill.fgColor.rgb[-6:] == y.fill.fgColor.rgb[-6:] == 'FFFF00', x.coordinate
    n += 1
m = 0
for x, y in pairs(work + '/clear-tabulon.xlsx', work + '/clear-openpyxl.xlsx'):
    assert x.value == y.value and not str(x.value).startswith('='), (x.coordinate, x.value, y.value)
    m += 1
k = 0
for x, y in pairs(work + '/fill-tabulon.xlsx', work + '/fill-openpyxl.xlsx'):
    assert x.value == y.value, (x.coordinate, x.value, y.value)
    k += x.column == 4
assert k == 100000, k
print('fonts: outputs agree on %d cells; clearing: outputs agree on %d cells; filling: %d formulas agree' % (n, m, k))
PY
echo "fonts    Tabulon normal mode: ${fonts_ours} s, openpyxl script: ${fonts_theirs} s"
awk -v a="$fonts_theirs" -v b="$fonts_ours" 'BEGIN { printf "fonts    ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
echo "clearing Tabulon office engine: ${clear_ours} s, openpyxl script: ${clear_theirs} s"
awk -v a="$clear_theirs" -v b="$clear_ours" 'BEGIN { printf "clearing ratio (openpyxl / Tabulon): %.1fx (target: at least 3x)\n", a / b }'
echo "filling  Tabulon office engine: ${fill_ours} s, openpyxl script: ${fill_theirs} s"
awk -v a="$fill_theirs" -v b="$fill_ours" 'BEGIN { printf "filling  ratio (openpyxl / Tabulon): %.1fx (target: at least 3x)\n", a / b }'
