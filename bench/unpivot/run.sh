#!/usr/bin/env bash
# Two table tools against openpyxl scripts doing the same job with dicts, each side as fresh processes (best of 3,
# bench/common/fresh.sh), outputs compared cell by cell:
#   unpivot: a 43,000-row table with a name column and 24 month columns turned into 1,032,000 rows and exported
#            (50,000 rows would give more rows than a sheet holds, which the tool refuses);
#   unique:  a 200,000-row table folded by its first column in join mode and exported.
# Usage: bench/unpivot/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/unpivot/bench_unpivot"
py=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/fresh.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=${RUNS:-3}

"$py" - "$work" <<'PY'
import sys, openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('数据')
ws.append(['人员'] + ['%d月' % (m % 12 + 1) + ('' if m < 12 else '次年') for m in range(24)])
for r in range(43000):
    ws.append(['员工%d' % r] + [(r * 7 + m * 13) % 1000 for m in range(24)])
wb.save(d + '/wide.xlsx')
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('明细')
ws.append(['键', '类别', '数量'])
for i in range(200000):
    ws.append(['K%d' % (i % 20000), '类%d' % (i % 7), i % 3])
wb.save(d + '/long.xlsx')
PY

cat > "$work/unpivot.py" <<'PY'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = ws.iter_rows(values_only=True)
head = next(rows)
records = []
for row in rows:
    for x in range(1, 25):
        records.append({'人员': row[0], '月份': head[x], '金额': row[x]})
out = openpyxl.Workbook(write_only=True); sheet = out.create_sheet(ws.title)
sheet.append(['人员', '月份', '金额'])
for rec in records:
    sheet.append([rec['人员'], rec['月份'], rec['金额']])
out.save(sys.argv[2])
PY

cat > "$work/unique.py" <<'PY'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = ws.iter_rows(values_only=True)
head = next(rows)
text = lambda v: '' if v is None else str(v).replace('\r', '').replace('\n', '')
groups = {}
for row in rows:
    key = text(row[0])
    if key:
        groups.setdefault(key, []).append(row)
out = openpyxl.Workbook(write_only=True); sheet = out.create_sheet(ws.title)
sheet.append(list(head))
for key, members in groups.items():
    if len(members) == 1:
        sheet.append(list(members[0]))
        continue
    met, joined = set(), []
    for row in members:
        others = tuple(text(v) for v in row[1:])
        if any(others) and others not in met:
            joined.append(row)
        met.add(others)
    sheet.append([members[0][0]] + [';'.join('' if r[c] is None else str(r[c]) for r in joined)
                                    for c in range(1, len(head))])
out.save(sys.argv[2])
PY

compare() {
    "$py" - "$1" "$2" <<'PY'
import sys, openpyxl
def cells(path):
    for row in openpyxl.load_workbook(path, read_only=True).worksheets[0].iter_rows(values_only=True):
        yield tuple('' if v is None else (str(int(v)) if isinstance(v, float) and v == int(v) else str(v))
                    for v in row)
n = 0
for a, b in zip(cells(sys.argv[1]), cells(sys.argv[2])):
    assert a == b, (n, a, b)
    n += 1
assert sum(1 for _ in cells(sys.argv[1])) == sum(1 for _ in cells(sys.argv[2])) == n
print('outputs agree on %d rows' % n)
PY
}

for job in unpivot unique; do
    input=$work/wide.xlsx; [ "$job" = unique ] && input=$work/long.xlsx
    read -r ours ours_cpu ours_peak < <(fresh "$runs" /dev/null "$work/$job-tabulon.xlsx" \
        "$tool" "$job" "$input" "$work/$job-tabulon.xlsx")
    read -r theirs theirs_cpu theirs_peak < <(fresh "$runs" /dev/null "$work/$job-openpyxl.xlsx" \
        "$py" "$work/$job.py" "$input" "$work/$job-openpyxl.xlsx")
    echo "$job: $(compare "$work/$job-tabulon.xlsx" "$work/$job-openpyxl.xlsx")"
    echo "$job: Tabulon ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB)"
    echo "$job: openpyxl ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB)"
    awk -v a="$theirs" -v b="$ours" -v j="$job" 'BEGIN { printf "%s: ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", j, a / b }'
done
