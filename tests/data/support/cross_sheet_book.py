# The workbook whose sheets point at each other: "make PATH" writes it, "read PATH" prints every reference to the
# sheet Lists, one "key value" a line.
# Sheets A, Lists and C: cross-sheet formulas (without stored results), a defined name, a list validation, a
# conditional format, an internal hyperlink, a print area and a chart whose series live on Lists.
import re
import sys
import zipfile

from openpyxl import Workbook, load_workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.formatting.rule import FormulaRule
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.hyperlink import Hyperlink


def make(path):
    wb = Workbook()
    a = wb.active
    a.title = 'A'
    lists = wb.create_sheet('Lists')
    c = wb.create_sheet('C')
    for r, v in enumerate(['x', 'y', 'z'], 1):
        lists.cell(r, 1, v)
        lists.cell(r, 2, r * 10)
    a['A1'] = 'x'
    a['B1'] = '=Lists!B1*2'
    a['B2'] = "=SUM('Lists'!B1:B3)+C!A1"
    c['A1'] = 5
    c['B1'] = '=Lists!A1&A1'
    dv = DataValidation(type='list', formula1='Lists!$A$1:$A$3')
    a.add_data_validation(dv)
    dv.add('A1:A5')
    a.conditional_formatting.add('C1:C5', FormulaRule(formula=['C1>Lists!$B$1']))
    a['D1'] = 'go'
    a['D1'].hyperlink = Hyperlink(ref='D1', location="'Lists'!A1")
    wb.defined_names.append(DefinedName('opts', attr_text='Lists!$A$1:$A$3'))
    lists.print_area = 'A1:B3'
    chart = BarChart()
    chart.add_data(Reference(lists, min_col=2, min_row=1, max_row=3))
    c.add_chart(chart, 'D2')
    wb.save(path)


def read(path):
    wb = load_workbook(path)
    a = wb['A']
    c = wb['C']
    print('names', wb.sheetnames)
    print('B1', a['B1'].value)
    print('B2', a['B2'].value)
    print('C.B1', c['B1'].value)
    print('dv', [d.formula1 for d in a.data_validations.dataValidation])
    print('cf', [r.formula for rng in a.conditional_formatting for r in rng.rules])
    print('link', a['D1'].hyperlink.location if a['D1'].hyperlink else None)
    print('opts', [d.attr_text for d in wb.defined_names.definedName if d.name == 'opts'][0])
    z = zipfile.ZipFile(path)
    area = re.findall(r'<definedName name="_xlnm.Print_Area"[^>]*>([^<]*)<', z.read('xl/workbook.xml').decode())
    print('area', area[0].replace('&apos;', "'") if area else None)
    charts = [n for n in z.namelist() if n.startswith('xl/charts/chart')]
    print('chart', [re.findall(r'<(?:c:)?f>([^<]*)</', z.read(n).decode()) for n in charts])


if __name__ == '__main__':
    {'make': make, 'read': read}[sys.argv[1]](sys.argv[2])
