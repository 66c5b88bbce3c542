#!/usr/bin/env bash
# The three table pages that work on a shown table (一行拆分多行, 多行合并一行, 合并相同单元格), each run as a user runs
# it (import, the step, export; bench_tablepages) against an openpyxl script doing the same job, fresh processes on
# both sides (best of RUNS), outputs compared. Prints one "RESULT|tool|job|size|ours|peer|ratio|memory|equal" line per job.
# Usage: bench/tablepages/run.sh BUILD_DIR [ROWS [RUNS]]   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
rows=${2:-100000}
runs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bench/tablepages/bench_tablepages"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" "$here/make_inputs.py" "$work" "$rows"

cat > "$work/peer.py" <<'PY'
import sys, openpyxl
from openpyxl.styles import Alignment
job, src, out = sys.argv[1], sys.argv[2], sys.argv[3]
wb = openpyxl.load_workbook(src)
ws = wb.active
rows = list(ws.iter_rows(values_only=True))
head, body = rows[0], rows[1:]
if job == 'splitrows':
    res = openpyxl.Workbook(write_only=True); w = res.create_sheet(ws.title)
    w.append(head)
    for r in body:
        text = '' if r[1] is None else str(r[1])
        parts = [p for p in text.split(';') if p] if text else []
        for p in (parts or [r[1]]):
            w.append([r[0], p if parts else r[1]] + list(r[2:]))
    res.save(out)
elif job == 'unionrows':
    groups = {}
    for r in body:
        groups.setdefault(str(r[0]), []).append(r)
    largest = max(len(g) for g in groups.values())
    res = openpyxl.Workbook(write_only=True); w = res.create_sheet(ws.title)
    w.append([head[0], head[1], head[3]] + ['%s%d' % (head[2], k + 1) for k in range(largest)])
    for key, g in groups.items():
        w.append([key, g[0][1], g[0][3]] + [r[2] for r in g] + [None] * (largest - len(g)))
    res.save(out)
elif job == 'spancells':
    seen, prev, unsorted = set(), object(), False
    for r in body:
        if r[0] != prev:
            if r[0] in seen:
                unsorted = True
            seen.add(r[0]); prev = r[0]
    keys = [r[0] for r in body]
    start = 0
    for i in range(1, len(keys) + 1):
        if i == len(keys) or keys[i] != keys[start]:
            if i - 1 > start:
                ws.merge_cells(start_row=start + 2, start_column=1, end_row=i + 1, end_column=1)
            start = i
    for row in ws.iter_rows(min_row=2, max_col=1):
        for c in row:
            c.alignment = Alignment(horizontal='center', vertical='center')
    wb.save(out)
PY

cat > "$work/compare.py" <<'PY'
import sys, openpyxl
job, a, b = sys.argv[1], sys.argv[2], sys.argv[3]
wa = openpyxl.load_workbook(a, read_only=(job != 'spancells')).active
wb = openpyxl.load_workbook(b, read_only=(job != 'spancells')).active
ra = [tuple(v for v in r) for r in wa.iter_rows(values_only=True)]
rb = [tuple(v for v in r) for r in wb.iter_rows(values_only=True)]
def norm(rows):
    out = []
    for r in rows:
        r = list(r)
        while r and r[-1] is None:
            r.pop()
        out.append(tuple(r))
    return out
assert len(ra) == len(rb), (len(ra), len(rb))
for x, y in zip(norm(ra), norm(rb)):
    assert list(x) == list(y), (x, y)
if job == 'spancells':
    ma = sorted(str(r) for r in wa.merged_cells.ranges)
    mb = sorted(str(r) for r in wb.merged_cells.ranges)
    assert ma == mb, (len(ma), len(mb), ma[:3], mb[:3])
print('equal')
PY

source "$(dirname "${BASH_SOURCE[0]}")/../common/fresh.sh"

for job in splitrows unionrows spancells; do
    case $job in
        splitrows) input=split.xlsx; name=一行拆分多行; what='column at ";"' ;;
        unionrows) input=union.xlsx; name=多行合并一行; what='3 rows per key' ;;
        spancells) input=span.xlsx; name=合并相同单元格; what='runs of 5' ;;
    esac
    read -r ours _ ours_peak < <(fresh "$runs" /dev/null "$work/ours-$job.xlsx" \
        "$tool" "$job" "$work/$input" "$work/ours-$job.xlsx")
    read -r theirs _ _ < <(fresh "$runs" /dev/null "$work/peer-$job.xlsx" \
        "$py" "$work/peer.py" "$job" "$work/$input" "$work/peer-$job.xlsx")
    equal=$("$py" "$work/compare.py" "$job" "$work/ours-$job.xlsx" "$work/peer-$job.xlsx" 2>&1 | tail -1)
    ratio=$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')
    echo "RESULT|$name|$what|${rows} x 4|${ours} s|${theirs} s|${ratio}x|$((ours_peak / 1024)) MB|$equal"
done
