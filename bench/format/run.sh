#!/usr/bin/env bash
# (1) Red font and yellow background on every cell of a 100,000 x 10 sheet with Tabulon's normal mode and with an
# openpyxl script doing the same; (2) the formulas of a 100,000 x 10 sheet of SUM formulas turned into their values
# through Tabulon's office engine and with an openpyxl script that loads the workbook twice (data_only=True for the
# values), writes the values over the formulas and saves. Each side as fresh processes, best of 3 runs on a fresh
# copy of the input; (3) "=B{行}+C{行}" filled into column D of a 100,000-row sheet through Tabulon's office engine
# (formula filling tool, the worker on its own thread as the page starts it) and with an openpyxl script writing
# the same formulas and saving: the two sides alternate, RUNS (default 5) fresh processes each, best wall and CPU
# times, peak memory and the load average printed. The outputs are compared; the ratios are printed.
# Usage: bench/format/run.sh BUILD_DIR [fonts] [clear] [fill]   (a build configured with -DTABULON_BUILD_BENCH=ON;
# without a section named, all three run)
set -euo pipefail
build=${1:?build folder}
shift
sections=${*:-fonts clear fill}
wants() { [[ " $sections " == *" $1 "* ]]; }
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bench/format/bench_format"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
# The two outputs of a job side by side, cell by cell.
pairs_py='
import sys, openpyxl
def pairs(a, b):
    a = openpyxl.load_workbook(a, read_only=True).worksheets[0]
    b = openpyxl.load_workbook(b, read_only=True).worksheets[0]
    for ra, rb in zip(a.iter_rows(), b.iter_rows()):
        yield from zip(ra, rb)
'
if wants fonts; then
    "$tool" make-values "$work/values.xlsx"
    fonts_ours=$(best "$work/values.xlsx" "$work/fonts-tabulon.xlsx" "$tool" fonts)
    fonts_theirs=$(best "$work/values.xlsx" "$work/fonts-openpyxl.xlsx" "$py" "$work/fonts.py")
    "$py" -c "$pairs_py
n = 0
for x, y in pairs(sys.argv[1], sys.argv[2]):
    assert x.value == y.value, (x.coordinate, x.value, y.value)
    assert x.font.color.rgb[-6:] == y.font.color.rgb[-6:] == 'FF0000', x.coordinate
    assert x.fill.fgColor.rgb[-6:] == y.fill.fgColor.rgb[-6:] == 'FFFF00', x.coordinate
    n += 1
print('fonts: outputs agree on %d cells' % n)" "$work/fonts-tabulon.xlsx" "$work/fonts-openpyxl.xlsx"
    echo "fonts    Tabulon normal mode: ${fonts_ours} s, openpyxl script: ${fonts_theirs} s"
    awk -v a="$fonts_theirs" -v b="$fonts_ours" 'BEGIN { printf "fonts    ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
fi

if wants clear; then
    "$tool" make-sums "$work/sums.xlsx"
    clear_ours=$(best "$work/sums.xlsx" "$work/clear-tabulon.xlsx" "$tool" clear)
    clear_theirs=$(best "$work/sums.xlsx" "$work/clear-openpyxl.xlsx" "$py" "$work/clear.py")
    "$py" -c "$pairs_py
m = 0
for x, y in pairs(sys.argv[1], sys.argv[2]):
    assert x.value == y.value and not str(x.value).startswith('='), (x.coordinate, x.value, y.value)
    m += 1
print('clearing: outputs agree on %d cells' % m)" "$work/clear-tabulon.xlsx" "$work/clear-openpyxl.xlsx"
    echo "clearing Tabulon office engine: ${clear_ours} s, openpyxl script: ${clear_theirs} s"
    awk -v a="$clear_theirs" -v b="$clear_ours" 'BEGIN { printf "clearing ratio (openpyxl / Tabulon): %.1fx (target: at least 3x)\n", a / b }'
fi

if wants fill; then
    # One fresh process on a fresh copy of the input; appends "wall cpu peak-KB" to the side's record.
    run_once() {  # record, input, output, command...
        local record=$1 input=$2 out=$3
        shift 3
        cp "$input" "$out"
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" "$out" > /dev/null
        awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time" >> "$record"
    }
    # Best wall time, best CPU time (user + system), highest peak memory of a side's runs.
    summary() { awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 < c { c = $2 } $3 > m { m = $3 }
                     END { printf "%.2f %.2f %.0f\n", w, c, m / 1024 }' "$1"; }
    "$tool" make-prices "$work/prices.xlsx"
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    : > "$work/fill-ours"; : > "$work/fill-theirs"
    for i in $(seq "${RUNS:-5}"); do
        run_once "$work/fill-ours" "$work/prices.xlsx" "$work/fill-tabulon.xlsx" "$tool" fill
        run_once "$work/fill-theirs" "$work/prices.xlsx" "$work/fill-openpyxl.xlsx" "$py" "$here/fill_openpyxl.py"
    done
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    "$py" "$here/compare_fill.py" "$work/prices.xlsx" "$work/fill-tabulon.xlsx" "$work/fill-openpyxl.xlsx"
    read -r ours_wall ours_cpu ours_mb < <(summary "$work/fill-ours")
    read -r theirs_wall theirs_cpu theirs_mb < <(summary "$work/fill-theirs")
    echo "filling  load average before / after: $load_before / $load_after ($(nproc) CPUs)"
    echo "filling  Tabulon office engine: best wall ${ours_wall} s, best CPU ${ours_cpu} s, peak ${ours_mb} MB"
    echo "filling  openpyxl script:       best wall ${theirs_wall} s, best CPU ${theirs_cpu} s, peak ${theirs_mb} MB"
    awk -v tw="$theirs_wall" -v ow="$ours_wall" -v tc="$theirs_cpu" -v oc="$ours_cpu" 'BEGIN {
        printf "filling  ratio (openpyxl / Tabulon): wall %.1fx, CPU %.1fx (target: at least 3x)\n", tw / ow, tc / oc }'
fi
