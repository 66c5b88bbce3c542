"""Prints the sheets of an xlsx in tab order, loading it with openpyxl (which must accept it), each chart sheet
with the chart it shows and the series of that chart:
   sheet <name>
   chart <name> <visible|hidden|veryHidden> <chart tag>[ <bar direction>] [<title>]
   series <name: a reference or its own text> <values> <categories>"""
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def ref(data):
    return None if data is None else (data.numRef or data.strRef).f


def name(series):
    return None if series.tx is None else series.tx.strRef.f if series.tx.strRef else series.tx.v


book = openpyxl.load_workbook(sys.argv[1])
# openpyxl does not give a chart sheet its state: the workbook part does.
states = {s.get("name"): s.get("state", "visible")
          for s in ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml")).iter(MAIN + "sheet")}
charts = {sheet.title: sheet for sheet in book.chartsheets}
for title in book.sheetnames:
    if title not in charts:
        print("sheet", title)
        continue
    for chart in charts[title]._charts:
        text = chart.title.tx.rich.p[0].r[0].t if chart.title else None
        print(" ".join(filter(None, ["chart", title, states[title], chart.tagname, getattr(chart, "barDir", None), text])))
        for series in chart.series:
            print("series", name(series), ref(series.val), ref(series.cat))
