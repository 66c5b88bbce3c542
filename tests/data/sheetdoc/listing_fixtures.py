# Writes the workbooks of the sheet listing test into the folder argv[1]: one by openpyxl, one assembled by hand
# with the sheet parts' odd but valid shapes, one by xlwt, xls workbooks assembled record by record with the
# writer in the folder argv[2], and csv files.
import datetime
import os
import struct
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font, PatternFill
import xlwt

out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import biffwriter as biff  # noqa: E402


def by_openpyxl():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "数据"
    for r in range(1, 21):
        for c in range(1, 6):
            ws.cell(r, c, r * c if c % 2 else "文本%d" % r)
    # Formatted empty cells past the data: the dimension overstates, the used size does not change.
    for r in range(21, 40):
        ws.cell(r, 9).fill = PatternFill("solid", fgColor="FFFF00")
    wb.create_sheet("空表")
    hidden = wb.create_sheet("隐藏")
    hidden["B7"] = "x"
    hidden.sheet_state = "hidden"
    very = wb.create_sheet("深藏")
    very["C2"] = datetime.datetime(2024, 1, 31, 8, 30)
    very.sheet_state = "veryHidden"
    row1 = wb.create_sheet("只有格式的首行")
    for c in range(1, 5):
        row1.cell(1, c).font = Font(bold=True)
    formats = wb.create_sheet("只有格式")
    formats["D5"].font = Font(italic=True)
    formulas = wb.create_sheet("公式")
    formulas["A1"] = 1
    formulas["F12"] = "=A1*2"
    formulas["B3"] = True
    wb.create_chartsheet("图表")
    wb.save(os.path.join(out, "openpyxl.xlsx"))


SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
              'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">')

# name -> the worksheet's children
CRAFTED = [
    # The dimension understates: the data reaches J20.
    ("小的尺寸", '<dimension ref="A1"/><sheetData>'
     + "".join('<row r="%d"><c r="A%d"><v>%d</v></c><c r="J%d" t="inlineStr"><is><t>t</t></is></c></row>'
               % (r, r, r, r) for r in range(1, 21)) + '</sheetData>'),
    # The dimension overstates and there is none of the data it claims.
    ("大的尺寸", '<dimension ref="A1:Z999"/><sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c>'
     '</row><row r="2"><c r="C2" s="0"/></row><row r="300" ht="30" customHeight="1"/></sheetData>'),
    # No dimension; rows and cells without references follow the ones before them.
    ("没有尺寸", '<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c t="str"><v>x</v></c></row>'
     '<row r="9"><c r="B9"><v>3</v></c><c><v>4</v></c></row><row><c r="E10" t="b"><v>0</v></c></row></sheetData>'),
    # Values that are no values: empty numbers, text that is not a number, an inline string without its text.
    ("空值", '<sheetData><row r="2"><c r="B2"><v>5</v></c></row>'
     '<row r="3"><c r="H3"><v></v></c><c r="I3" t="n"><v>abc</v></c><c r="K3" t="inlineStr"/></row>'
     '<row r="8"><c r="C8" t="d"><v>not a date</v></c><c r="D8" t="e"/></row></sheetData>'),
    # Values written unusually: CDATA, entities, comments, a shared formula without text, an error, a date.
    ("写法", '<sheetData><!-- a comment --><row r="1"><c r="A1"><v><![CDATA[7]]></v></c></row>'
     '<row r="4"><c r="B4"><v>&#52;2</v></c><c r="C4"><f t="shared" si="0" ref="C4:C6">A1&gt;1</f><v>1</v></c></row>'
     '<row r="6"><c r="C6"><f t="shared" si="0"/></c></row><row r="7"><c r="G7" t="e"><v>#N/A</v></c></row>'
     '<row r="11"><c r="D11" t="d"><v>2024-01-31T00:00:00</v></c></row></sheetData>'),
    # Elements with a namespace prefix, and a row whose number is out of range.
    ("前缀", '<x:sheetData xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
     '<x:row r="3"><x:c r="B3" t="s"><x:v>0</x:v></x:c></x:row>'
     '<x:row r="2000000"><x:c r="Z2000000"><x:v>1</x:v></x:c></x:row></x:sheetData>'),
]


def by_hand():
    path = os.path.join(out, "crafted.xlsx")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        overrides = "".join(
            '<Override PartName="/xl/worksheets/sheet%d.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
            for i in range(len(CRAFTED)))
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   + overrides + '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        rels = "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
                       'Target="worksheets/sheet%d.xml"/>' % (i + 1, i + 1) for i in range(len(CRAFTED)))
        rels += ('<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
                 'Target="sharedStrings.xml"/>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + rels + '</Relationships>')
        sheets = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i + 1, i + 1)
                         for i, (name, _) in enumerate(CRAFTED))
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' + sheets
                   + '</sheets></workbook>')
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'count="1" uniqueCount="1"><si><t>共享</t></si></sst>')
        for i, (_, body) in enumerate(CRAFTED):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1), SHEET_HEAD + body + "</worksheet>")


def by_xlwt():
    book = xlwt.Workbook(encoding="utf-8")
    data = book.add_sheet("数据")
    for r in range(30):
        for c in range(4):
            data.write(r, c, r * c if c else "行%d" % r)
    book.add_sheet("空表")
    sparse = book.add_sheet("稀疏")
    sparse.write(0, 0, "a")
    sparse.write(40, 6, 3.5)
    sparse.write(50, 9, "", xlwt.easyxf("pattern: pattern solid, fore_colour yellow"))
    book.save(os.path.join(out, "xlwt.xls"))


def by_records():
    # Long shared strings split across CONTINUE records, wide and narrow in turn, before the two the cells use.
    strings = [("汉" * 150 + "a" * 200) if i % 2 else ("b" * 250 + "字" * 100) for i in range(20)] + ["共享", ""]
    text, empty = len(strings) - 2, len(strings) - 1
    # A sheet padded to the format's last row: only the rows holding values count, and no empty text is a value
    # (an empty LABEL, an empty shared string, a formula with an empty text result, one whose STRING is empty).
    tall = (biff.dimensions(0, 65536, 0, 4)
            + b"".join(biff.number(r, c, r + c) for r in range(0, 300, 7) for c in range(3))
            + biff.labelsst(299, 1, text)
            + biff.label(400, 0, "") + biff.labelsst(500, 2, empty) + biff.formula_special(600, 1, 3)
            + biff.formula_special(650, 0, 0) + biff.string("")
            + biff.blank(65535, 3))
    # The same, its last value the text result of a formula, and an embedded chart whose records are not cells.
    tall_formula = (biff.dimensions(0, 65536, 0, 2) + biff.number(0, 0, 1)
                    + biff.formula_special(800, 1, 0) + biff.string("结果")
                    + biff.bof(0x0020) + biff.number(900, 0, 1) + biff.eof()
                    + biff.mulblank(65535, 0, [15, 15]))
    # Values in the first row only: nothing to trim by.
    tall_first_row = biff.dimensions(0, 65536, 0, 2) + biff.number(0, 0, 1) + biff.blank(65535, 1)
    # Padded to the last column: only the columns holding values count.
    wide = (biff.dimensions(0, 3, 0, 256) + biff.number(0, 0, 1) + biff.boolerr(1, 4, 1, False)
            + biff.labelsst(2, 9, empty) + biff.mulblank(2, 10, [15] * 246))
    # Records out of order in a sheet of ordinary size.
    backwards = b"".join(biff.number(r, 3 - r % 3, r) for r in reversed(range(40)))
    # DIMENSIONS that understate and overstate, ROW records past the cells.
    small_dims = biff.dimensions(0, 1, 0, 1) + b"".join(biff.number(r, 9, r) for r in range(20))
    large_dims = (biff.dimensions(0, 999, 0, 26) + biff.number(0, 0, 1) + biff.rk(0, 1, 0x02)
                  + biff.row(1500, 300))
    rows_only = biff.row(3, 400) + biff.row(7, 400)
    sheets = [("高", tall), ("高公式", tall_formula), ("只有首行", tall_first_row), ("宽", wide),
              ("倒序", backwards), ("小的尺寸", small_dims), ("大的尺寸", large_dims), ("只有行", rows_only),
              ("图表", b"", biff.CHART_SHEET), ("空", b"")]
    with open(os.path.join(out, "records.xls"), "wb") as f:
        f.write(biff.compound({"Workbook": biff.workbook(sheets, strings=strings, sst_limit=600)}))
    # A tall sheet's records out of order, a value later blanked: its last value row is not the last one written.
    blanked = (biff.dimensions(0, 65536, 0, 2) + biff.number(5, 0, 5) + biff.number(1, 1, 1)
               + biff.number(900, 0, 9) + biff.blank(900, 0) + biff.blank(65535, 0))
    with open(os.path.join(out, "blanked.xls"), "wb") as f:
        f.write(biff.compound({"Workbook": biff.workbook([("覆盖", blanked)])}))
    # The second sheet's NUMBER record is cut short: a full read stops there.
    damaged = [("好", biff.number(0, 0, 1)), ("坏", biff.rec(0x0203, struct.pack("<HHH", 0, 0, 15)))]
    with open(os.path.join(out, "damaged.xls"), "wb") as f:
        f.write(biff.compound({"Workbook": biff.workbook(damaged)}))


def csv_files():
    rows = ['名称,数量,备注', '"北京, 朝阳",3,"第一行\r\n第二行"', '', 'a,b,c,d,', '"say ""hi""",1']
    with open(os.path.join(out, "utf8.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n")
    with open(os.path.join(out, "gbk.csv"), "w", encoding="gbk", newline="") as f:
        f.write("\n".join(rows))
    with open(os.path.join(out, "semicolon.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("a;b;c\n1;2\n\"x;y\";3;4;5\n")
    open(os.path.join(out, "empty.csv"), "w").close()


by_openpyxl()
by_hand()
by_xlwt()
by_records()
csv_files()
