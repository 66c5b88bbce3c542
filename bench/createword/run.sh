#!/usr/bin/env bash
# 500 documents from a template with a 20 x 10 table of placeholders, with Tabulon's worker (the pause after each
# copy switched off) and with a python3-docx script that copies the template and replaces the same placeholders,
# each side as fresh processes (best of 3), then checks that both wrote the same table texts.
# Usage: bench/createword/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/createword/bench_createword"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" - "$work/template.docx" "$work/task.xlsx" <<'PY'
import sys, docx, openpyxl
d = docx.Document()
d.add_paragraph("通知 {c1}")
t = d.add_table(rows=20, cols=10)
for r in range(20):
    cells = t.rows[r].cells
    for c in range(10):
        cells[c].text = "{c%d}" % (c + 1) if r % 2 == 0 else "第{c%d}项：{c%d}" % (c + 1, (c + 3) % 10 + 1)
d.add_paragraph("落款")
d.save(sys.argv[1])
wb = openpyxl.Workbook(); ws = wb.active
ws.append(["文件名"] + ["c%d" % (c + 1) for c in range(10)])
for r in range(500):
    ws.append(["文档%03d" % r] + ["值%d-%d" % (r, c) for c in range(10)])
wb.save(sys.argv[2])
PY

cat > "$work/createword.py" <<'PY'
import sys, shutil, docx, openpyxl
template, task, folder = sys.argv[1:4]
ws = openpyxl.load_workbook(task, read_only=True).worksheets[0]
rows = [["" if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)]
titles = rows[0]
for row in rows[1:]:
    name = row[titles.index("文件名")]
    keys = sorted(("{%s}" % t, v) for t, v in zip(titles, row) if t != "文件名")
    path = "%s/%s.docx" % (folder, name)
    shutil.copy(template, path)
    d = docx.Document(path)
    for table in d.tables:
        for cell in table._cells[:1999]:
            text = cell.text
            if not text:
                continue
            changed = False
            for key, value in keys:
                if text == key:
                    cell.text = value
                    changed = False
                    break
                if key in text:
                    text = text.replace(key, value)
                    changed = True
            if changed:
                cell.text = text
    d.save(path)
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
ours=$(best "$work/tabulon" "$tool" create "$work/template.docx" "$work/task.xlsx")
theirs=$(best "$work/python" "$py" "$work/createword.py" "$work/template.docx" "$work/task.xlsx")

"$py" - "$work/tabulon.out" "$work/python.out" <<'PY'
import sys, os, docx
a, b = sys.argv[1:3]
names = sorted(os.listdir(b))
assert sorted(os.listdir(a)) == names, "different documents"
for name in names:
    ta = [[c.text for c in row.cells] for t in docx.Document(os.path.join(a, name)).tables for row in t.rows]
    tb = [[c.text for c in row.cells] for t in docx.Document(os.path.join(b, name)).tables for row in t.rows]
    assert ta == tb, name
print("outputs agree on %d documents" % len(names))
PY
echo "Tabulon worker:       ${ours} s"
echo "python3-docx script:  ${theirs} s"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (python3-docx / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
