# Prints, for each sheet of the xlsx workbook argv[1] after the first argv[2] sheets, one line: its name, state,
# pictures, the cells holding notes (or -), the references its charts read, sorted (or -), and its protection's
# password hash (or -).
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
# States from the workbook part: openpyxl reads none for a chart sheet.
with zipfile.ZipFile(sys.argv[1]) as package:
    listed = ET.fromstring(package.read("xl/workbook.xml"))
main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
states = {node.get("name"): node.get("state", "visible") for node in listed.iter(main + "sheet")}
skip = int(sys.argv[2]) if len(sys.argv) > 2 else 0


def refs(charts):
    found = set()
    for chart in charts:
        for series in chart.series:
            held = (series.tx.strRef if series.tx else None,
                    (series.cat.numRef or series.cat.strRef) if series.cat else None,
                    series.val.numRef if series.val else None)
            found.update(ref.f for ref in held if ref is not None)
    return ",".join(sorted(found)) or "-"


for sheet in wb._sheets[skip:]:
    # The stored cells, in row order: a formatted cell far out would make the whole rectangle's walk endless.
    cells = [sheet._cells[k] for k in sorted(sheet._cells)] if hasattr(sheet, "_cells") else []
    notes = ",".join(c.coordinate for c in cells if c.comment)
    guard = sheet.protection.password if getattr(sheet, "protection", None) is not None and sheet.protection.sheet else None
    print("%s %s %d %s %s %s" % (sheet.title, states.get(sheet.title, sheet.sheet_state), len(getattr(sheet, "_images", [])), notes or "-",
                                 refs(sheet._charts), guard or "-"))
