# A macro-enabled workbook holding a work sheet "数据" and an Excel 4 macro sheet "宏1" (xl/macrosheets/), which
# openpyxl cannot write: the macro sheet is added to the package by hand.
#   make PATH [external]   writes the workbook; with "external", the macro sheet's C1 reads another workbook
#   read PATH   prints, per sheet, its name, its part folder and its filled cells
import os
import sys
import zipfile

import openpyxl

MACRO = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<xm:macrosheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
         'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
         '<dimension ref="A1:B2"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>'
         '<sheetFormatPr defaultRowHeight="15"/><sheetData>'
         '<row r="1"><c r="A1" t="inlineStr"><is><t>q</t></is></c><c r="B1"><v>5</v></c></row>'
         '<row r="2"><c r="A2" t="inlineStr"><is><t>aqa</t></is></c></row>'
         '</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
         '</xm:macrosheet>')


def make(path, external=False):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "数据"
    ws["A1"] = "q"
    ws["A2"] = 7
    plain = path + ".plain.xlsx"
    wb.save(plain)
    source = zipfile.ZipFile(plain)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "[Content_Types].xml":
                data = data.replace(b"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                                    b"application/vnd.ms-excel.sheet.macroEnabled.main+xml")
                data = data.replace(b"</Types>", b'<Override PartName="/xl/macrosheets/sheet1.xml" '
                                    b'ContentType="application/vnd.ms-excel.macrosheet+xml"/></Types>')
            elif item.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="rIdMacro1" Type="http://schemas.'
                                    b'microsoft.com/office/2006/relationships/xlMacrosheet" '
                                    b'Target="macrosheets/sheet1.xml"/></Relationships>')
            elif item.filename == "xl/workbook.xml":
                data = data.replace(b"</sheets>", '<sheet xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
                                    'relationships" name="宏1" sheetId="9" r:id="rIdMacro1"/></sheets>'
                                    .encode())
            out.writestr(item, data)
        macro = MACRO
        if external:
            macro = macro.replace('<c r="B1"><v>5</v></c>', '<c r="B1"><v>5</v></c><c r="C1"><f>[1]Other!A1</f>'
                                  '<v>0</v></c>')
        out.writestr("xl/macrosheets/sheet1.xml", macro)
    source.close()
    os.remove(plain)


def read(path):
    package = zipfile.ZipFile(path)
    parts = sorted(n for n in package.namelist() if n.startswith("xl/macrosheets/") or n.startswith("xl/worksheets/s"))
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        cells = sorted((c.coordinate, c.value) for row in ws.iter_rows() for c in row if c.value is not None)
        print(ws.title, cells)
    print(" ".join(parts))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "external")
    else:
        read(sys.argv[2])
