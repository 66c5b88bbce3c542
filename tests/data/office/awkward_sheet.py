# A 1904 workbook whose sheet carries x14ac:dyDescent, an ID number text, an error, a date in a locale-tagged
# format under the id 100 and a hidden row and column; written to sys.argv[1].
import sys, re, zipfile, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook(); wb.epoch = CALENDAR_MAC_1904; ws = wb.active
ws.append(["110101199003077777", "x", "salary"]); ws.append(["#N/A"]); ws.append([datetime.datetime(2024, 3, 1)])
ws["A3"].number_format = "[$-010409]dd-mmm-yyyy"
ws.row_dimensions[2].hidden = True; ws.column_dimensions["C"].hidden = True
wb.save(sys.argv[1])
parts = {}
with zipfile.ZipFile(sys.argv[1]) as z:
    for n in z.namelist(): parts[n] = z.read(n)
sheet = parts["xl/worksheets/sheet1.xml"]
sheet = sheet.replace(b"<worksheet ", b'<worksheet xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
    b'xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac" mc:Ignorable="x14ac" ', 1)
sheet = re.sub(rb"<sheetFormatPr ", b'<sheetFormatPr x14ac:dyDescent="0.25" ', sheet)
parts["xl/worksheets/sheet1.xml"] = sheet
parts["xl/styles.xml"] = parts["xl/styles.xml"].replace(b'numFmtId="164"', b'numFmtId="100"')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for n, b in parts.items(): z.writestr(n, b)
