#!/usr/bin/env bash
# (1) 20,000 merged areas of a 60,000-row sheet unmerged and filled with their top-left values, and (2) a "=Sum"
# formula over the rows of each of 10,000 merged areas of a 40,000-row sheet, each with Tabulon's normal mode and
# with an openpyxl script doing the same job and saving. Each side as fresh processes, best of 3 runs on a fresh
# copy of the input; the outputs are compared; both ratios are printed with each side's peak memory.
# Usage: bench/format/run_spans.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/format/bench_spans"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" make-unmerge "$work/unmerge.xlsx"
"$tool" make-sum "$work/sum.xlsx"

cat > "$work/unmerge.py" <<'PY'
import sys, openpyxl
from copy import copy
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
for ws in wb.worksheets:
    for area in list(ws.merged_cells.ranges):
        top = ws.cell(area.min_row, area.min_col)
        value, style = top.value, copy(top._style)
        ws.unmerge_cells(str(area))
        for row in ws.iter_rows(min_row=area.min_row, max_row=area.max_row, min_col=area.min_col,
                                max_col=area.max_col):
            for cell in row:
                cell.value = value
                cell._style = copy(style)
wb.save(path)
PY

cat > "$work/sum.py" <<'PY'
import sys, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
for area in ws.merged_cells.ranges:
    if area.min_col <= 5 <= area.max_col:
        r1, r2 = area.min_row, area.max_row
        ws.cell(r1, area.min_col).value = "=Sum(C%d:C%d,D%d:D%d)" % (r1, r2, r1, r2)
wb.save(path)
PY

best() {  # input, output, command...: best wall time and its peak memory (KB) of 3 fresh runs on a fresh copy
    local input=$1 out=$2 best=999999 mem=0 line t m
    shift 2
    for i in 1 2 3; do
        cp "$input" "$out"
        line=$( { /usr/bin/time -f '%e %M' "$@" "$out" > /dev/null; } 2>&1 | tail -1 )
        t=${line% *}; m=${line#* }
        if awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; mem=$m; fi
    done
    echo "$best $mem"
}
read -r un_ours un_ours_mem <<< "$(best "$work/unmerge.xlsx" "$work/unmerge-tabulon.xlsx" "$tool" unmerge)"
read -r un_theirs un_theirs_mem <<< "$(best "$work/unmerge.xlsx" "$work/unmerge-openpyxl.xlsx" "$py" "$work/unmerge.py")"
read -r sum_ours sum_ours_mem <<< "$(best "$work/sum.xlsx" "$work/sum-tabulon.xlsx" "$tool" sum)"
read -r sum_theirs sum_theirs_mem <<< "$(best "$work/sum.xlsx" "$work/sum-openpyxl.xlsx" "$py" "$work/sum.py")"

"$py" - "$work" <<'PY'
import sys, openpyxl
work = sys.argv[1]
def books(name):
    return [openpyxl.load_workbook('%s/%s-%s.xlsx' % (work, name, side)).worksheets[0]
            for side in ('tabulon', 'openpyxl')]
ours, theirs = books('unmerge')
assert not ours.merged_cells.ranges and not theirs.merged_cells.ranges
n = 0
for ra, rb in zip(ours.iter_rows(), theirs.iter_rows()):
    for x, y in zip(ra, rb):
        assert x.value == y.value, (x.coordinate, x.value, y.value)
        n += 1
assert ours.max_row == theirs.max_row == 60000
ours, theirs = books('sum')
m = 0
for row in range(1, 40001, 4):
    x, y = ours.cell(row, 5).value, theirs.cell(row, 5).value
    assert str(x).lower().replace(' ', '') == str(y).lower().replace(' ', ''), (row, x, y)
    m += 1
print('unmerging: outputs agree on %d cells; sums: outputs agree on %d formulas' % (n, m))
PY
echo "unmerging Tabulon normal mode: ${un_ours} s (${un_ours_mem} KB), openpyxl script: ${un_theirs} s (${un_theirs_mem} KB)"
awk -v a="$un_theirs" -v b="$un_ours" 'BEGIN { printf "unmerging ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
echo "sums      Tabulon normal mode: ${sum_ours} s (${sum_ours_mem} KB), openpyxl script: ${sum_theirs} s (${sum_theirs_mem} KB)"
awk -v a="$sum_theirs" -v b="$sum_ours" 'BEGIN { printf "sums      ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
