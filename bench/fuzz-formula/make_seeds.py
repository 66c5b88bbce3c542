#!/usr/bin/python3
"""Seeds for fuzz_formula: every formula of the formula fixtures (tests/data/formula/*.xlsx, as the suite wrote them
back, and the cases files they were made from) and of the Excel-made workbooks, one file each, as the fuzz target
reads them: one formula a line. Formulas of one sheet also go in small groups, so that seeds read one another.

    /usr/bin/python3 bench/fuzz-formula/make_seeds.py FOLDER
"""
import glob
import hashlib
import os
import re
import sys
import zipfile
from xml.sax.saxutils import unescape

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "data")


def workbook_formulas(path):
    """The formula texts of every sheet of an xlsx, by sheet."""
    found = []
    with zipfile.ZipFile(path) as package:
        for name in package.namelist():
            if re.match(r"xl/worksheets/sheet\d+\.xml$", name):
                xml = package.read(name).decode("utf-8", "replace")
                found.append(["=" + unescape(f, {"&quot;": '"', "&apos;": "'"})
                              for f in re.findall(r"<f(?: [^>]*)?>([^<]+)</f>", xml)])
    return found


def cases_formulas(path):
    formulas = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        m = re.match(r"(?:\{[^}]*\})?(=.*)$", line) or re.match(r"@\S+ (=.*)$", line)
        if m:
            formulas.append(m.group(1))
    return formulas


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    groups = []
    for path in sorted(glob.glob(os.path.join(DATA, "formula", "*.xlsx")) + glob.glob(os.path.join(DATA, "excel-made", "*.xls[xm]"))):
        groups += workbook_formulas(path)
    for path in sorted(glob.glob(os.path.join(DATA, "formula", "cases", "*.txt"))):
        groups.append(cases_formulas(path))
    seeds = set()
    shapes = {}
    for formulas in groups:
        # A long column of one formula filled down (a running balance) gives a few seeds, not thousands.
        for formula in formulas:
            shape = re.sub(r"\d+", "0", formula)
            shapes[shape] = shapes.get(shape, 0) + 1
            if shapes[shape] <= 3:
                seeds.add(formula)
        formulas = [f for f in formulas if f in seeds]
        seeds.update("\n".join(formulas[i:i + 4]) for i in range(0, len(formulas), 4))
    for seed in seeds:
        data = seed.encode("utf-8")
        if len(data) <= 2048:
            open(os.path.join(out, hashlib.sha1(data).hexdigest()[:16]), "wb").write(data)
    print(len(seeds), "seeds in", out)


if __name__ == "__main__":
    main()
