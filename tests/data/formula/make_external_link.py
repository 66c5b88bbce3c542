#!/usr/bin/python3
"""Writes external_link.xlsx: a workbook whose formulas read another workbook ([1], prices.xlsx) through the
values its externalLink part caches, as Excel saves them. Run from this folder: ./make_external_link.py"""
import zipfile

MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'

parts = {
    '[Content_Types].xml': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/externalLinks/externalLink1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"/>
</Types>''',
    '_rels/.rels': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>''',
    'xl/workbook.xml': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>
<externalReferences><externalReference r:id="rId2"/></externalReferences></workbook>''',
    'xl/_rels/workbook.xml.rels': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="{REL}/externalLink" Target="externalLinks/externalLink1.xml"/></Relationships>''',
    # A1 reads the other workbook with the result a suite stored, A2 without one.
    'xl/worksheets/sheet1.xml': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetData><row r="1"><c r="A1"><f>[1]Prices!B2</f><v>12.5</v></c></row>
<row r="2"><c r="A2"><f>[1]Prices!B3*2</f></c></row></sheetData></worksheet>''',
    'xl/externalLinks/externalLink1.xml': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<externalLink xmlns="{MAIN}" xmlns:r="{REL}"><externalBook r:id="rId1">
<sheetNames><sheetName val="Prices"/><sheetName val="Other"/></sheetNames>
<definedNames><definedName name="Rate" refersTo="=Prices!$B$2"/></definedNames>
<sheetDataSet><sheetData sheetId="0"><row r="2"><cell r="A2" t="str"><v>apple</v></cell><cell r="B2"><v>12.5</v></cell></row>
<row r="3"><cell r="A3" t="str"><v>pear</v></cell><cell r="B3"><v>7</v></cell></row></sheetData>
<sheetData sheetId="1"/></sheetDataSet></externalBook></externalLink>''',
    'xl/externalLinks/_rels/externalLink1.xml.rels': f'''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/externalLinkPath" Target="prices.xlsx" TargetMode="External"/></Relationships>''',
}

with zipfile.ZipFile('external_link.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
