# Writes a small clean xlsx package (two sheets, a shared string, a style, a merge, a formula in the calculation
# chain, a defined name) as clean.xlsx, then one copy per fault, each with a single change. Prints one line per
# faulty copy: "file<TAB>words the checker's report must hold".
# argv[1]: the output folder.
import os
import sys
import zipfile

out = sys.argv[1]
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
OD = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."

clean = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="' + CT + 'sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + CT + 'worksheet+xml"/>'
        '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="' + CT + 'worksheet+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="' + CT + 'styles+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="' + CT + 'sharedStrings+xml"/>'
        '<Override PartName="/xl/calcChain.xml" ContentType="' + CT + 'calcChain+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + OD + 'officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8"?><workbook ' + MAIN + ' ' + REL + '>'
        '<bookViews><workbookView activeTab="0"/></bookViews>'
        '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Notes" sheetId="2" r:id="rId2"/></sheets>'
        '<definedNames><definedName name="Area">Data!$A$1:$B$2</definedName></definedNames></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + OD + 'worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="' + OD + 'worksheet" Target="worksheets/sheet2.xml"/>'
        '<Relationship Id="rId3" Type="' + OD + 'styles" Target="styles.xml"/>'
        '<Relationship Id="rId4" Type="' + OD + 'sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId5" Type="' + OD + 'calcChain" Target="calcChain.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml":
        '<?xml version="1.0" encoding="UTF-8"?><worksheet ' + MAIN + '><dimension ref="A1:B2"/><sheetData>'
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>2</v></c></row>'
        '<row r="2"><c r="A2"><f>B1*2</f><v>4</v></c><c r="B2" t="b"><v>1</v></c></row>'
        '</sheetData><mergeCells count="1"><mergeCell ref="A3:B3"/></mergeCells></worksheet>',
    "xl/worksheets/sheet2.xml":
        '<?xml version="1.0" encoding="UTF-8"?><worksheet ' + MAIN + '><sheetData/></worksheet>',
    "xl/styles.xml":
        '<?xml version="1.0" encoding="UTF-8"?><styleSheet ' + MAIN + '>'
        '<numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts>'
        '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
        '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
        '<borders count="1"><border/></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
        '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
        '</styleSheet>',
    "xl/sharedStrings.xml":
        '<?xml version="1.0" encoding="UTF-8"?><sst ' + MAIN + ' count="1" uniqueCount="1"><si><t>name</t></si></sst>',
    "xl/calcChain.xml":
        '<?xml version="1.0" encoding="UTF-8"?><calcChain ' + MAIN + '><c r="A2" i="1"/></calcChain>',
}

# name -> (part, text replaced, replacement, words the report must hold)
faults = {
    "bad-xml": ("xl/worksheets/sheet1.xml", "</sheetData>", "</sheetDat>", "well-formed"),
    "no-content-type": ("[Content_Types].xml",
                        '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="' + CT + 'worksheet+xml"/>', "",
                        "content type"),
    "missing-target": ("xl/_rels/workbook.xml.rels", "worksheets/sheet2.xml", "worksheets/sheet9.xml", "missing part"),
    "colon-in-name": ("xl/workbook.xml", 'name="Notes"', 'name="No:tes"', "sheet name"),
    "same-name": ("xl/workbook.xml", 'name="Notes"', 'name="DATA"', "used twice"),
    "long-name": ("xl/workbook.xml", 'name="Notes"', 'name="' + "表" * 32 + '"', "longer than 31"),
    "apostrophe-name": ("xl/workbook.xml", 'name="Notes"', 'name="\'Notes"', "apostrophe"),
    "cell-order": ("xl/worksheets/sheet1.xml", '<c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>2</v></c>',
                   '<c r="B1" s="1"><v>2</v></c><c r="A1" t="s"><v>0</v></c>', "out of order"),
    "row-order": ("xl/worksheets/sheet1.xml", '<row r="2">', '<row r="1">', "comes after row"),
    "cell-in-wrong-row": ("xl/worksheets/sheet1.xml", '<c r="B2" t="b">', '<c r="B3" t="b">', "sits in row"),
    "bad-reference": ("xl/worksheets/sheet1.xml", '<c r="B2" t="b">', '<c r="XFE2" t="b">', "not valid"),
    "style-index": ("xl/worksheets/sheet1.xml", 's="1"', 's="2"', "style 2 of 2"),
    "string-index": ("xl/worksheets/sheet1.xml", '<c r="A1" t="s"><v>0</v>', '<c r="A1" t="s"><v>1</v>',
                     "shared string 1 of 1"),
    "font-index": ("xl/styles.xml", '<xf numFmtId="164" fontId="0"', '<xf numFmtId="164" fontId="3"', "fontId"),
    "number-format": ("xl/styles.xml", 'numFmtId="164" formatCode', 'numFmtId="165" formatCode', "number format"),
    "single-cell-merge": ("xl/worksheets/sheet1.xml", 'ref="A3:B3"', 'ref="A3:A3"', "single cell"),
    "overlapping-merges": ("xl/worksheets/sheet1.xml", '<mergeCells count="1"><mergeCell ref="A3:B3"/>',
                           '<mergeCells count="2"><mergeCell ref="A3:B3"/><mergeCell ref="B3:C4"/>', "overlap"),
    "defined-name-sheet": ("xl/workbook.xml", "Data!$A$1", "Gone!$A$1", "does not exist"),
    "defined-name-scope": ("xl/workbook.xml", '<definedName name="Area">', '<definedName name="Area" localSheetId="2">',
                           "does not exist"),
    "calc-chain": ("xl/calcChain.xml", 'r="A2"', 'r="B2"', "holds no formula"),
    "hidden-active-tab": ("xl/workbook.xml", 'sheetId="1" r:id="rId1"', 'sheetId="1" state="hidden" r:id="rId1"',
                          "hidden sheet"),
    "number-text": ("xl/worksheets/sheet1.xml", '<v>2</v>', '<v>two</v>', "number cell"),
    "number-nan": ("xl/worksheets/sheet1.xml", '<v>2</v>', '<v>nan</v>', "number cell"),
    "number-inf": ("xl/worksheets/sheet1.xml", '<v>2</v>', '<v>inf</v>', "number cell"),
    "number-minus-inf": ("xl/worksheets/sheet1.xml", '<v>2</v>', '<v>-inf</v>', "number cell"),
    # the dimension goes after the sheet data (see below)
    "child-order": ("xl/worksheets/sheet1.xml", '<dimension ref="A1:B2"/><sheetData>', '<sheetData>', "comes after"),
}


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text)


write(os.path.join(out, "clean.xlsx"), clean)
for name, (part, old, new, words) in faults.items():
    parts = dict(clean)
    assert old in parts[part], name
    parts[part] = parts[part].replace(old, new, 1)
    if name == "child-order":
        parts[part] = parts[part].replace("</sheetData>", '</sheetData><dimension ref="A1:B2"/>', 1)
    write(os.path.join(out, name + ".xlsx"), parts)
    print("%s.xlsx\t%s" % (name, words))

open(os.path.join(out, "not-a-zip.xlsx"), "wb").write(b"PK not really a zip")
print("not-a-zip.xlsx\tzip")
with zipfile.ZipFile(os.path.join(out, "clean.xlsx")) as source:
    data = {n: source.read(n) for n in source.namelist()}
crc = os.path.join(out, "damaged-entry.xlsx")
with zipfile.ZipFile(crc, "w", zipfile.ZIP_STORED) as archive:
    for name, payload in data.items():
        archive.writestr(name, payload)
raw = bytearray(open(crc, "rb").read())
at = raw.find(b"<sheetData>")
raw[at + 1] = ord("X")  # the stored bytes no longer match their checksum
open(crc, "wb").write(bytes(raw))
print("damaged-entry.xlsx\tdamaged")
