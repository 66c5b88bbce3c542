#!/usr/bin/env bash
# A template and one batch workbook of 100,000 x 10 (texts, numbers, dates), 1% of the cells differing, compared by
# the sheet comparison's worker (bench_diffsheet, default settings) and by an openpyxl script that copies both,
# compares cell by cell, fills the differing cells in both copies and saves them. Each side is the best of 3 fresh
# processes (bench/common/fresh.sh); the marked cells of both sides' copies are then compared and the ratio printed.
# Usage: bench/diffsheet/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/fresh.sh"
build=${1:?build folder}
tool="$build/bench/diffsheet/bench_diffsheet"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours" "$work/theirs"

"$py" - "$work" <<'PY'
import sys, random, datetime, openpyxl
d = sys.argv[1]
random.seed(11)
def row(r):
    return [r, 'name%d' % (r % 977), r * 1.5, datetime.date(2024, 1, 1) + datetime.timedelta(days=r % 900),
            '北京%d' % (r % 31), r % 7, 'x%d' % r, r * 3, '备注', r % 11]
changed = set(random.sample(range(2 * 10, 100001 * 10), 10000))
for name, change in (('template.xlsx', False), ('batch.xlsx', True)):
    wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('数据')
    ws.append(['列%d' % c for c in range(1, 11)])
    for r in range(2, 100001):
        values = row(r)
        if change:
            values = [('changed%d' % r if (r * 10 + c) in changed else v) for c, v in enumerate(values)]
        ws.append(values)
    wb.save(d + '/' + name)
PY

read -r ours ours_cpu ours_peak < <(fresh 3 "$work/ours.txt" "" bash -c "rm -f '$work'/ours/*; '$tool' '$work/template.xlsx' '$work/batch.xlsx' '$work/ours'")
read -r theirs theirs_cpu theirs_peak < <(fresh 3 "$work/theirs.txt" "" bash -c "rm -f '$work'/theirs/*; '$py' '$here/diffsheet.py' '$work/template.xlsx' '$work/batch.xlsx' '$work/theirs'")

"$py" - "$work" <<'PY'
import sys, openpyxl
d = sys.argv[1]
def marks(path):
    ws = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    found = set()
    for row in ws.iter_rows():
        for c in row:
            if getattr(c, 'fill', None) is not None and c.fill.fill_type == 'solid' and c.fill.fgColor.rgb[-6:] == 'FF0000':
                found.add(c.coordinate)
    return found
a1 = marks(d + '/ours/template.xlsx'); a2 = marks(d + '/ours/batch.xlsx')
b1 = marks(d + '/theirs/template-copy.xlsx'); b2 = marks(d + '/theirs/batch-copy.xlsx')
assert a1 == b1 == a2 == b2, (len(a1), len(b1), len(a2), len(b2))
print('outputs agree: %d marked cells in each copy' % len(a1))
PY
echo "Tabulon worker: ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB) - $(cat "$work/ours.txt")"
echo "openpyxl:       ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB) - $(cat "$work/theirs.txt")"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (openpyxl / Tabulon): %.1fx (target: at least 10x)\n", a / b }'
