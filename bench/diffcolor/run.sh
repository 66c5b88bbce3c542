#!/usr/bin/env bash
# Colours a 100,000 x 10 sheet by rows (1 title row, the first preset) with Tabulon's normal mode and with an
# openpyxl script giving the same cells the same fills, font colours and thin borders, each side as fresh processes
# (best of 3 runs on a fresh copy of the input), then checks that both outputs hold the same values and styles.
# Usage: bench/diffcolor/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/diffcolor/bench_diffcolor"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" - "$work/input.xlsx" <<'PY'
import sys, datetime, openpyxl
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('数据')
ws.append(['列%d' % c for c in range(1, 11)])
for r in range(1, 100000):
    ws.append([r, r * 1.5, '北京市%d' % (r % 97), 'x', r % 7, datetime.date(2024, 1, 1) + datetime.timedelta(days=r % 900),
               'Zhang', r * 3, '备注', r % 11])
wb.save(sys.argv[1])
PY

cat > "$work/color.py" <<'PY'
import sys, openpyxl
from openpyxl.styles import PatternFill, Font, Border, Side
from copy import copy
path = sys.argv[1]
wb = openpyxl.load_workbook(path); ws = wb.worksheets[0]
thin = Side(style='thin')
border = Border(left=thin, right=thin, top=thin, bottom=thin)
pairs = {0: ('FFFFFF', '70AD47'), 1: ('000000', 'E2EFDA'), 2: ('000000', 'FFFFFF')}
styles = {}
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
    r = row[0].row
    key = 0 if r == 1 else (1 if (r - 1) % 2 == 1 else 2)
    font_rgb, back = pairs[key]
    for cell in row:
        font = copy(cell.font); font.color = font_rgb
        cell.font = font
        cell.fill = PatternFill('solid', fgColor=back)
        cell.border = border
wb.save(path)
PY

best() {  # best wall time of 3 fresh runs of "$@" on a fresh copy; the last output is kept as $out
    local best=999999 t
    for i in 1 2 3; do
        cp "$work/input.xlsx" "$out"
        t=$( { /usr/bin/time -f '%e %M' "$@" "$out" > /dev/null; } 2>&1 | tail -1 )
        peak=${t#* }; t=${t% *}
        best=$(echo "$t $best" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best $peak"
}
out="$work/tabulon.xlsx"; read -r ours ours_peak < <(best "$tool" color)
out="$work/openpyxl.xlsx"; read -r theirs theirs_peak < <(best "$py" "$work/color.py")

"$py" - "$work/tabulon.xlsx" "$work/openpyxl.xlsx" <<'PY'
import sys, openpyxl
a = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
b = openpyxl.load_workbook(sys.argv[2], read_only=True).worksheets[0]
n = 0
for ra, rb in zip(a.iter_rows(), b.iter_rows()):
    for x, y in zip(ra, rb):
        assert x.value == y.value, (x.coordinate, x.value, y.value)
        assert x.fill.fgColor.rgb[-6:] == y.fill.fgColor.rgb[-6:], (x.coordinate, x.fill.fgColor.rgb, y.fill.fgColor.rgb)
        assert x.font.color.rgb[-6:] == y.font.color.rgb[-6:], x.coordinate
        assert x.border.left.style == y.border.left.style == 'thin', x.coordinate
        n += 1
print('outputs agree on %d cells' % n)
PY
echo "Tabulon normal mode: ${ours} s (peak ${ours_peak} KB)"
echo "openpyxl script:     ${theirs} s (peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
