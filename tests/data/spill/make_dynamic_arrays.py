#!/usr/bin/python3
"""Writes dynamic_arrays.xlsx: a workbook whose formulas a suite marks as dynamic arrays, with their spill ranges
and results stored, as the suites save them (the cell's cm attribute points at the dynamic-array property in
xl/metadata.xml). openpyxl cannot write those marks, so the parts are written here directly.

Sheet "S": A1:A3 the numbers 3, 1, 2;
  C1  =_xlfn._xlws.SORT(A1:A3) spilling over C1:C3;
  E1  =_xlfn.SEQUENCE(A1) spilling over E1:E3; E6 holds the text "block" two rows below the spill;
  G1  =_xlfn.UNIQUE(A1:A3) spilling over G1:G3;
  I1  =SUM(C1#) (a plain formula reading the spill), stored 6.

    /usr/bin/python3 make_dynamic_arrays.py OUT.xlsx
"""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/metadata.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>
</Relationships>""" % REL

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>""" % (MAIN, REL)

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="%s/sheetMetadata" Target="metadata.xml"/>
</Relationships>""" % (REL, REL)

METADATA = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<metadata xmlns="%s" xmlns:xda="http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray">
<metadataTypes count="1"><metadataType name="XLDAPR" minSupportedVersion="120000" copy="1" pasteAll="1" pasteValues="1" merge="1" splitFirst="1" rowColShift="1" clearFormats="1" clearComments="1" assign="1" coerce="1" cellMeta="1"/></metadataTypes>
<futureMetadata name="XLDAPR" count="1"><bk><extLst><ext uri="{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}"><xda:dynamicArrayProperties fDynamic="1" fCollapsed="0"/></ext></extLst></bk></futureMetadata>
<cellMetadata count="1"><bk><rc t="1" v="0"/></bk></cellMetadata>
</metadata>""" % MAIN


def cell(ref, value=None, formula=None, spill=None, text=False):
    attrs = ' r="%s"' % ref
    if spill:
        attrs += ' cm="1"'
    if text:
        attrs += ' t="str"' if formula else ' t="inlineStr"'
    inner = ""
    if formula:
        inner += '<f t="array" ref="%s">%s</f>' % (spill, formula) if spill else "<f>%s</f>" % formula
    if value is not None:
        inner += "<is><t>%s</t></is>" % value if text and not formula else "<v>%s</v>" % value
    return "<c%s>%s</c>" % (attrs, inner)


ROWS = {
    1: [cell("A1", 3), cell("C1", 1, "_xlfn._xlws.SORT(A1:A3)", "C1:C3"), cell("E1", 1, "_xlfn.SEQUENCE(A1)", "E1:E3"),
        cell("G1", 3, "_xlfn.UNIQUE(A1:A3)", "G1:G3"), cell("I1", 6, "SUM(C1#)")],
    2: [cell("A2", 1), cell("C2", 2), cell("E2", 2), cell("G2", 1)],
    3: [cell("A3", 2), cell("C3", 3), cell("E3", 3), cell("G3", 2)],
    6: [cell("E6", "block", text=True)],
}


def main():
    rows = "".join('<row r="%d">%s</row>' % (r, "".join(cells)) for r, cells in sorted(ROWS.items()))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s"><sheetData>%s'
             "</sheetData></worksheet>") % (MAIN, rows)
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        z.writestr("xl/metadata.xml", METADATA)


if __name__ == "__main__":
    main()
