#!/usr/bin/python3
"""Makes the formula fixtures: each cases/<family>.txt becomes <family>.xlsx, whose results a real suite computed.

Not run by the tests: the workbooks it makes are committed, and the tests read the results stored in them.
Needs python3-openpyxl and LibreOffice Calc (soffice), which recalculates every formula on loading a workbook
without stored results; run it by hand after changing a cases file:

    /usr/bin/python3 tests/data/formula/make_fixtures.py [family ...]

A cases file holds one formula a line, written to column B of the sheet "Cases" (its text beside it in column A).
  # ...                    a comment
  =FORMULA                 a formula
  {}=FORMULA               a single-cell array formula
  {B2:C3}=FORMULA          an array formula over a block of "Cases" starting on the line's own row (the
                           next case goes below the block)
  @Sheet!A1 VALUE          a cell of another sheet (made when first named): a Python literal (5, "00123", True,
                           None) or a formula ("=A1*2")
  %date1904                the workbook counts dates from 1904
Every workbook starts with the sheet "Data" below (Data!A1:F12); a line "@Data!..." adds to it.
Where the suites' documentation and LibreOffice differ, overrides.txt says so and holds the documented result;
this script writes it over LibreOffice's.
"""
import ast
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
try:
    from openpyxl.worksheet.formula import ArrayFormula
except ImportError:  # openpyxl before 3.1 marks array formulas in formula_attributes
    ArrayFormula = None

HERE = os.path.dirname(os.path.abspath(__file__))

DATA = [
    ["名称", "数量", "单价", "日期", "编号", "备注"],
    ["苹果", 10, 2.5, datetime.date(2024, 1, 15), "00123", "a"],
    ["香蕉", 20, 1.25, datetime.date(2024, 2, 29), "00456", True],
    ["橙子", None, 3, datetime.date(2023, 12, 31), "110101199003071234", "nan"],
    ["apple", 5, "4", datetime.datetime(2024, 3, 1, 8, 30), "123", False],
    ["Banana", -3, 0, datetime.date(1900, 3, 1), 123, "#N/A"],
    ["苹果", 7.5, 2.5, datetime.date(2024, 12, 31), "00789", ""],
    ["梨", 0, 1e-7, datetime.date(2000, 2, 29), "A-1", "x y  z"],
    ["葡萄", 123456789012, 99.99, datetime.date(2024, 6, 30), "B-2", " lead"],
    ["西瓜", 3, 4.35, datetime.date(2024, 7, 1), "C-3", "=1/0"],
    ["合计", "=SUM(B2:B10)", None, None, None, "=NA()"],
    ["", 1, 2, 3, 4, 5],
]


def value_of(text):
    text = text.strip()
    if text.startswith("="):
        return text
    return ast.literal_eval(text)


def build(family, lines, path):
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    for r, row in enumerate(DATA, start=1):
        for c, value in enumerate(row, start=1):
            if value is not None:
                data.cell(r, c, value)
    cases = wb.create_sheet("Cases")
    row = 1
    for number, raw in enumerate(lines, start=1):
        line = raw.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.strip() == "%date1904":
            wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
            continue
        if line.startswith("@"):
            m = re.match(r"@(?:'([^']+)'|([^!]+))!([A-Z]+[0-9]+)\s+(.*)$", line)
            if not m:
                sys.exit(f"{family}.txt:{number}: bad cell line")
            name = m.group(1) or m.group(2)
            sheet = wb[name] if name in wb.sheetnames else wb.create_sheet(name)
            sheet[m.group(3)] = value_of(m.group(4))
            continue
        m = re.match(r"\{([A-Z]+[0-9]+(?::[A-Z]+[0-9]+)?)?\}(=.*)$", line)
        cases.cell(row, 1, (m.group(2) if m else line))
        cases.cell(row, 1).data_type = "s"
        if m:
            ref = m.group(1) or f"B{row}"
            first = ref.split(":")[0]
            if ArrayFormula:
                cases[first] = ArrayFormula(ref, m.group(2))
            else:
                cases[first] = m.group(2)
                cases.formula_attributes[first] = {"t": "array", "ref": ref}
        elif line.startswith("="):
            cases.cell(row, 2, line)
        else:
            sys.exit(f"{family}.txt:{number}: a formula starts with =")
        # The next case goes below an array formula's block.
        row = max(row, int(re.sub(r"[A-Z]+", "", ref.split(":")[-1]))) + 1 if m else row + 1
    wb.save(path)


def overrides():
    found = {}
    path = os.path.join(HERE, "overrides.txt")
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            # A comment starts at a "#" followed by a space (an error such as #N/A is a result).
            line = re.sub(r"(^|\s)#(\s.*)?$", "", line.rstrip("\n")).strip()
            if line:
                family, cell, value = line.split(None, 2)
                found.setdefault(family, []).append((cell, value))
    return found


def apply_overrides(path, changes):
    """Writes documented results over LibreOffice's: each a number, "text", TRUE/FALSE or an error."""
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    wb = openpyxl.load_workbook(path)
    sheet_part = "xl/worksheets/sheet%d.xml" % (wb.sheetnames.index("Cases") + 1)
    xml = parts[sheet_part].decode("utf-8")
    for cell, value in changes:
        m = re.search(r'<c r="%s"([^>]*)>(.*?)</c>' % cell, xml, re.S)
        if not m:
            sys.exit(f"override: no cell {cell}")
        attrs = re.sub(r'\s+t="[^"]*"', "", m.group(1))
        formula = re.search(r"<f[^>]*>.*?</f>|<f[^>]*/>", m.group(2), re.S).group(0)
        if value.startswith('"'):
            attrs += ' t="str"'
            v = ast.literal_eval(value).replace("&", "&amp;").replace("<", "&lt;")
        elif value in ("TRUE", "FALSE"):
            attrs += ' t="b"'
            v = "1" if value == "TRUE" else "0"
        elif value.startswith("#"):
            attrs += ' t="e"'
            v = value
        else:
            v = repr(float(value)) if "." in value or "e" in value.lower() else value
        xml = xml[: m.start()] + f'<c r="{cell}"{attrs}>{formula}<v>{v}</v></c>' + xml[m.end():]
    parts[sheet_part] = xml.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in parts.items():
            z.writestr(name, content)


def main():
    families = sys.argv[1:] or sorted(f[:-4] for f in os.listdir(os.path.join(HERE, "cases")) if f.endswith(".txt"))
    fixes = overrides()
    with tempfile.TemporaryDirectory() as work:
        for family in families:
            with open(os.path.join(HERE, "cases", family + ".txt"), encoding="utf-8") as f:
                lines = f.readlines()
            source = os.path.join(work, family + ".xlsx")
            build(family, lines, source)
            out = os.path.join(work, "out")
            subprocess.run(["soffice", "--headless", "--calc", "--convert-to", "xlsx", "--outdir", out, source],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            target = os.path.join(HERE, family + ".xlsx")
            shutil.copyfile(os.path.join(out, family + ".xlsx"), target)
            if family in fixes:
                apply_overrides(target, fixes[family])
            print("made", os.path.relpath(target))


if __name__ == "__main__":
    main()
