#!/usr/bin/env bash
# Lists every sheet of 200 workbooks (5 sheets of 2,000 rows x 10 columns: texts, numbers in "0.00", dates) with
# Tabulon's normal mode and with the openpyxl script a user would write (load_workbook, then max_row and max_column
# of every sheet), each side as fresh processes (best of 3), then checks that both listed the same rows.
# Usage: bench/sheets/sheetinfo.sh BUILD_DIR [WORKBOOKS]   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
books=${2:-200}
tool="$build/bench/sheets/bench_sheetinfo"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

"$py" - "$work" "$books" <<'PY'
import sys, shutil, datetime, openpyxl
work, books = sys.argv[1], int(sys.argv[2])
wb = openpyxl.Workbook(); wb.remove(wb.active)
for s in range(1, 6):
    ws = wb.create_sheet('表%d' % s)
    for r in range(1, 2001):
        for c in range(1, 11):
            k = c % 3
            if k == 0:
                ws.cell(row=r, column=c, value='北京%d' % (r % 97))
            elif k == 1:
                ws.cell(row=r, column=c, value=r * 1.5 + c).number_format = '0.00'
            else:
                ws.cell(row=r, column=c, value=datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r % 900)).number_format = 'yyyy-mm-dd'
wb.save(work + '/in/输入1.xlsx')
for i in range(2, books + 1):
    shutil.copy(work + '/in/输入1.xlsx', work + '/in/输入%d.xlsx' % i)
PY
mapfile -t inputs < <(ls "$work"/in/*.xlsx)

cat > "$work/list.py" <<'PY'
import sys, os, openpyxl
inputs, out = sys.argv[1:-1], sys.argv[-1]
lines = []
for path in inputs:
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        lines.append('%s|%s|%d|%d\n' % (os.path.basename(path), ws.title, ws.max_row, ws.max_column))
with open(os.path.join(out, 'rows.txt'), 'w', encoding='utf-8') as f:
    f.writelines(lines)
PY

source "$(dirname "$0")/../common/best.sh"
read -r ours ours_peak < <(best "$work/tabulon" "$tool" list "${inputs[@]}")
read -r theirs theirs_peak < <(best "$work/openpyxl" "$py" "$work/list.py" "${inputs[@]}")

if cmp -s "$work/tabulon.out/rows.txt" "$work/openpyxl.out/rows.txt"; then
    echo "both sides listed the same $(wc -l < "$work/tabulon.out/rows.txt") sheets"
else
    echo "the two sides listed different rows" >&2
    diff "$work/tabulon.out/rows.txt" "$work/openpyxl.out/rows.txt" | head >&2
    exit 1
fi
echo "Tabulon normal mode: ${ours} s (peak ${ours_peak} KB)"
echo "openpyxl script:     ${theirs} s (peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
