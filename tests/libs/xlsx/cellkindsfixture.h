#pragma once
#include <QString>

// Python lines that give the package held in `parts` (read from sys.argv[1]) a shared strings part of the one
// entry `item` (an <si> element), and write the package back to sys.argv[1].
inline QString sharedStringsPartScript(const QString &item)
{
    return QStringLiteral(R"PY(
parts["xl/sharedStrings.xml"] = (b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" '
    b'uniqueCount="1">%1</sst>')
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(b"</Types>",
    b'<Override PartName="/xl/sharedStrings.xml" '
    b'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(b"</Relationships>",
    b'<Relationship Id="rIdStrings" Target="/xl/sharedStrings.xml" '
    b'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for n, b in parts.items(): z.writestr(n, b)
)PY").arg(item);
}

// An openpyxl script writing, to the path in its first argument, a sheet with one cell of each kind a careless
// rewrite turns into another: A1 rich text (a shared string with runs), A2 the error #N/A, A3 a formula whose
// cached result is the text "ab", A4 the number 7.
inline QString cellKindsScript()
{
    return QStringLiteral(R"PY(
import sys, re, zipfile, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws["A1"] = "rich"; ws["A2"] = "#N/A"; ws["A3"] = '="a"&"b"'; ws["A4"] = 7
wb.save(sys.argv[1])
parts = {}
with zipfile.ZipFile(sys.argv[1]) as z:
    for n in z.namelist(): parts[n] = z.read(n)
sheet = parts["xl/worksheets/sheet1.xml"]
sheet = re.sub(rb'<c r="A1"[^>]*><is>.*?</is></c>', b'<c r="A1" t="s"><v>0</v></c>', sheet)
sheet = re.sub(rb'<c r="A3"[^>]*><f>(.*?)</f><v\s*/?>(</v>)?', rb'<c r="A3" t="str"><f>\1</f><v>ab</v>', sheet)
parts["xl/worksheets/sheet1.xml"] = sheet
)PY") + sharedStringsPartScript(QStringLiteral("<si><r><rPr><b/></rPr><t>ri</t></r><r><t>ch</t></r></si>"));
}

// Python lines printing whether cell A1 of the first sheet of the package in sys.argv[1] still refers to a shared
// string with runs.
inline QString richA1Check()
{
    return QStringLiteral(R"PY(
import re, sys, zipfile
package = zipfile.ZipFile(sys.argv[1])
strings = re.findall(rb"<si>.*?</si>", package.read("xl/sharedStrings.xml"))
index = re.search(rb'<c r="A1"[^>]*t="s"[^>]*><v>(\d+)</v>', package.read("xl/worksheets/sheet1.xml"))
print(bool(index) and b"<r>" in strings[int(index.group(1))])
)PY");
}
