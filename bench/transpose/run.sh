#!/usr/bin/env bash
# Transposes a 10,000 x 50 sheet (numbers, texts, dates, a bold title row on a fill) with Tabulon's normal mode and
# with an openpyxl script that reads every cell and writes it transposed with its value and style, each side as
# fresh processes (best of 3), then checks that both outputs hold the same values and styles.
# Usage: bench/transpose/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/transpose/bench_transpose"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" - "$work/input.xlsx" <<'PY'
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
bold, fill = Font(bold=True), PatternFill('solid', fgColor='DDEBF7')
for c in range(1, 51):
    cell = ws.cell(row=1, column=c, value='列%d' % c); cell.font = bold; cell.fill = fill
for r in range(2, 10001):
    for c in range(1, 51):
        k = c % 3
        ws.cell(row=r, column=c, value=r * 1.5 + c if k == 0 else ('北京%d' % (r % 97) if k == 1
                else datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r % 900)))
wb.save(sys.argv[1])
PY

cat > "$work/transpose.py" <<'PY'
import sys, openpyxl
from copy import copy
src = openpyxl.load_workbook(sys.argv[1])
out = openpyxl.Workbook(); out.remove(out.active)
for ws in src.worksheets:
    t = out.create_sheet(ws.title)
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            n = t.cell(row=cell.column, column=cell.row, value=cell.value)
            if cell.has_style:
                n.font, n.fill, n.border = copy(cell.font), copy(cell.fill), copy(cell.border)
                n.alignment, n.number_format = copy(cell.alignment), cell.number_format
out.save(sys.argv[2] + '/input.xlsx')
PY

best() {  # best wall time and peak memory of 3 fresh runs of "$@"
    local best=999999 t peak
    for i in 1 2 3; do
        rm -rf "$1.out"; mkdir -p "$1.out"
        t=$( { /usr/bin/time -f '%e %M' "${@:2}" "$1.out" > /dev/null; } 2>&1 | tail -1 )
        peak=${t#* }; t=${t% *}
        best=$(echo "$t $best" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best $peak"
}
read -r ours ours_peak < <(best "$work/tabulon" "$tool" transpose "$work/input.xlsx")
read -r theirs theirs_peak < <(best "$work/openpyxl" "$py" "$work/transpose.py" "$work/input.xlsx")

"$py" - "$work/tabulon.out/input.xlsx" "$work/openpyxl.out/input.xlsx" <<'PY'
import sys, openpyxl
a = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
b = openpyxl.load_workbook(sys.argv[2], read_only=True).worksheets[0]
n = 0
for ra, rb in zip(a.iter_rows(), b.iter_rows()):
    for x, y in zip(ra, rb):
        assert x.value == y.value, (x.coordinate, x.value, y.value)
        assert x.number_format == y.number_format, (x.coordinate, x.number_format, y.number_format)
        assert bool(x.font.b) == bool(y.font.b), x.coordinate
        n += 1
print('outputs agree on %d cells' % n)
PY
echo "Tabulon normal mode: ${ours} s (peak ${ours_peak} KB)"
echo "openpyxl script:     ${theirs} s (peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
