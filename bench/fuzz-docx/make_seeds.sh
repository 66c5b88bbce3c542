#!/bin/sh
# Seeds for fuzz_docx: small documents with merged, nested and formatted tables, written by python3-docx.
set -e
out=${1:?usage: make_seeds.sh FOLDER}
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import sys, docx
from docx.shared import Pt
out = sys.argv[1]
d = docx.Document(); d.add_paragraph("x"); d.save(out + "/plain.docx")
d = docx.Document()
t = d.add_table(rows=3, cols=3)
t.cell(0, 0).merge(t.cell(0, 1)); t.cell(1, 2).merge(t.cell(2, 2))
t.cell(0, 2).text = "{a}"
r = t.cell(1, 0).paragraphs[0].add_run("b"); r.bold = True; r.font.size = Pt(9); r.add_tab(); r.add_break()
t.cell(2, 1).add_table(rows=2, cols=2).cell(1, 1).text = "inner"
d.save(out + "/tables.docx")
d = docx.Document()
t = d.add_table(rows=5, cols=4)
for i, c in enumerate(t._cells):
    c.text = "{k%d}" % i
d.save(out + "/grid.docx")
PY
