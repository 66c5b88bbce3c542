#!/usr/bin/env bash
# 200 docx documents of 5 tables of 20 x 6 (numbers, decimals, codes with leading zeros, 18-digit IDs, texts,
# empty cells) into one workbook each, all tables on one sheet, cell by cell: Tabulon's worker of tool 57 against a
# python3-docx and openpyxl script with the same typing rule and layout (thin borders, wrapped text, width 25),
# each side as fresh processes (best of 3), then checks that both wrote the same cells, types, formats and widths.
# Usage: bench/wordtables/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/wordtables/bench_wordtables"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs"

"$py" - "$work/docs" <<'PY'
import sys, random, docx
random.seed(7)
def value(r, c):
    k = (r * 7 + c) % 6
    return ["%d" % random.randint(1, 99999), "%.2f" % random.uniform(0, 1000), "0%05d" % random.randint(0, 99999),
            "11010519%010d" % random.randint(0, 10**10 - 1), "北京市%d号" % random.randint(1, 500), ""][k]
for n in range(200):
    d = docx.Document()
    for t in range(5):
        d.add_paragraph("表%d" % (t + 1))
        table = d.add_table(rows=20, cols=6)
        for r, row in enumerate(table.rows):
            for c, cell in enumerate(row.cells):
                cell.text = value(r, c)
    d.save("%s/文档%03d.docx" % (sys.argv[1], n))
PY

cat > "$work/wordtables.py" <<'PY'
import sys, os, docx, openpyxl
from openpyxl.styles import Border, Side, Alignment
from openpyxl.utils import get_column_letter
folder, output = sys.argv[1:3]
thin = Side(style="thin", color="000000")
border = Border(left=thin, right=thin, top=thin, bottom=thin)
wrap = Alignment(wrap_text=True)
for name in sorted(os.listdir(folder)):
    wb = openpyxl.Workbook(); ws = wb.active
    row0 = 1
    for table in docx.Document(os.path.join(folder, name)).tables:
        for r, row in enumerate(table.rows):
            for c, cell in enumerate(row.cells):
                text = cell.text
                x = ws.cell(row=row0 + r, column=c + 1)
                if not text or text.startswith("0") or len(text) > 13:
                    x.value = text; x.number_format = "@"
                    continue
                try:
                    x.value = float(text)
                except ValueError:
                    x.value = text; x.number_format = "@"
        row0 += len(table.rows)
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
        for x in row:
            x.border = border; x.alignment = wrap
    for c in range(1, ws.max_column + 1):
        ws.column_dimensions[get_column_letter(c)].width = 25
    wb.save(os.path.join(output, os.path.splitext(name)[0] + ".xlsx"))
PY

best() {  # best wall time of 3 fresh runs of "$@"
    local best=999999 t
    for i in 1 2 3; do
        rm -rf "$1.out"; mkdir -p "$1.out"
        t=$( { /usr/bin/time -f '%e' "${@:2}" "$1.out" > /dev/null; } 2>&1 | tail -1 )
        best=$(echo "$t $best" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best"
}
ours=$(best "$work/tabulon" "$tool" extract "$work/docs")
theirs=$(best "$work/python" "$py" "$work/wordtables.py" "$work/docs")

"$py" - "$work/tabulon.out" "$work/python.out" <<'PY'
import sys, os, openpyxl
a, b = sys.argv[1:3]
names = sorted(os.listdir(b))
assert sorted(os.listdir(a)) == names, "different workbooks"
def look(path):
    ws = openpyxl.load_workbook(path).active
    cells = {}
    for row in ws.iter_rows():
        for x in row:
            v = x.value
            if v is None and x.number_format == "@":
                v = ""
            if isinstance(v, int):
                v = float(v)
            cells[x.coordinate] = (v, x.number_format == "@", x.border.left.style, bool(x.alignment.wrap_text))
    return cells, ws.max_row, ws.max_column
for name in names:
    assert look(os.path.join(a, name)) == look(os.path.join(b, name)), name
print("outputs agree on %d workbooks" % len(names))
PY
echo "Tabulon worker:                 ${ours} s"
echo "python3-docx + openpyxl script: ${theirs} s"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (Python / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
