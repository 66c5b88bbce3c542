#!/usr/bin/env bash
# 批量删除工作表 and 批量取消隐藏 in normal mode (bench_sheettools) against openpyxl scripts doing the same jobs on the
# same workbooks (BOOKS workbooks of three sheets of ROWS x 10: "数据", a hidden "删除", a hidden "备注"), fresh
# processes on both sides (best of RUNS), outputs compared (sheet names, states, every value). Prints one
# "RESULT|tool|job|size|ours|peer|ratio|memory|equal" line per job.
# Usage: bench/sheets/sheettools.sh BUILD_DIR [BOOKS [ROWS [RUNS]]]
set -euo pipefail
build=${1:?build folder}
books=${2:-50}
rows=${3:-2000}
runs=${4:-1}
tool="$build/bench/sheets/bench_sheettools"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

"$py" - "$work/in" "$books" "$rows" <<'PY'
import sys, shutil, datetime, openpyxl
d, books, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
for name, state in (('删除', 'hidden'), ('备注', 'hidden')):
    wb.create_sheet(name).sheet_state = state
for s in wb.worksheets:
    s.append(['列%d' % c for c in range(1, 11)])
    for r in range(rows):
        s.append([r * 1.5, '北京%d' % (r % 97), datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r % 900),
                  r, '文本%d' % r, r % 7, 'x', r * 2, '上海', r / 3])
wb.save(d + '/book0.xlsx')
for i in range(1, books):
    shutil.copy(d + '/book0.xlsx', d + '/book%d.xlsx' % i)
PY

cat > "$work/peer.py" <<'PY'
import sys, os, openpyxl
job, out, files = sys.argv[1], sys.argv[2], sys.argv[3:]
for f in files:
    wb = openpyxl.load_workbook(f)
    if job == 'removesheet':
        for ws in [w for w in wb.worksheets if w.title == '删除']:
            wb.remove(ws)
    else:
        for ws in wb.worksheets:
            ws.sheet_state = 'visible'
    wb.save(os.path.join(out, os.path.splitext(os.path.basename(f))[0] + '.xlsx'))
PY

cat > "$work/compare.py" <<'PY'
import sys, os, openpyxl
a, b = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(b))
assert sorted(os.listdir(a)) == names, (len(os.listdir(a)), len(names))
for name in (names[0], names[-1]):
    wa = openpyxl.load_workbook(os.path.join(a, name))
    wb = openpyxl.load_workbook(os.path.join(b, name))
    assert wa.sheetnames == wb.sheetnames, (wa.sheetnames, wb.sheetnames)
    for x, y in zip(wa.worksheets, wb.worksheets):
        assert x.sheet_state == y.sheet_state, (x.title, x.sheet_state, y.sheet_state)
        assert list(x.iter_rows(values_only=True)) == list(y.iter_rows(values_only=True)), x.title
print('equal')
PY

source "$(dirname "${BASH_SOURCE[0]}")/../common/fresh.sh"
# Each run starts from an empty output folder ($0 of the inner shell).
emptied='rm -rf "$0" && mkdir -p "$0" && exec "$@"'

for job in removesheet showsheet; do
    case $job in
        removesheet) name=批量删除工作表; what='the sheet "删除"' ;;
        showsheet) name=批量取消隐藏; what='every sheet shown' ;;
    esac
    read -r ours _ ours_peak < <(fresh "$runs" /dev/null "" \
        bash -c "$emptied" "$work/ours-$job" "$tool" "$job" "$work/ours-$job" "$work"/in/*.xlsx)
    read -r theirs _ _ < <(fresh "$runs" /dev/null "" \
        bash -c "$emptied" "$work/peer-$job" "$py" "$work/peer.py" "$job" "$work/peer-$job" "$work"/in/*.xlsx)
    equal=$("$py" "$work/compare.py" "$work/ours-$job" "$work/peer-$job" 2>&1 | tail -1)
    ratio=$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')
    echo "RESULT|$name|$what|$books x 3 x ${rows} x 10|${ours} s|${theirs} s|${ratio}x|$((ours_peak / 1024)) MB|$equal"
done
