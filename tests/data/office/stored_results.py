# Workbooks whose formulas carry the results a suite stored, as a suite saves them (no request to compute on
# opening): made with openpyxl, then each formula cell given its stored value in the sheet's XML.
#   stored_results.py faults OUT   the faults of results computed over stored ones (see below)
#   stored_results.py chain OUT    a running balance 1,200 rows deep and a circular pair, with or without results
#   stored_results.py stale OUT    results older than their inputs, functions the evaluator cannot compute and
#                                  volatile functions, each with the result a suite stored under manual calculation
import re
import sys
import zipfile

import openpyxl


def faults():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = '数据'
    stored = {}
    ws['F19'] = '01/18/2019'  # a date as text: a suite reads it as the date 43483
    ws['G19'] = '=F19+0'
    stored['G19'] = ('43483', None)
    ws['E21'] = '文本'
    ws['F21'] = '=AND(E21)'  # AND over a text alone is #VALUE!
    stored['F21'] = ('#VALUE!', 'e')
    for cell, value in {'B1': 1, 'C1': 2, 'B2': 0, 'C2': 0}.items():
        ws[cell] = value
    ws['H1'] = '=SUM(B1:C1*B2:C2)'
    ws.formula_attributes['H1'] = {'t': 'array', 'ref': 'H1'}
    stored['H1'] = ('0', None)
    ws['A5'] = 3
    ws['B5'] = '=A5*2'  # a result older than its input: it stands until A5 changes
    stored['B5'] = ('999', None)
    ws['C5'] = '=B5+1'
    stored['C5'] = ('1000', None)
    ws['K1'] = "=SUM('Sheet1:Sheet3'!A1)"
    stored['K1'] = ('110', None)
    ws['K2'] = "=SUM('Sheet2:Sheet 4'!A1)"
    stored['K2'] = ('1100', None)
    ws['L1'] = '=L2+1'  # a circular pair as a suite leaves it after its iterations
    ws['L2'] = '=L1+1'
    stored['L1'] = ('7', None)
    stored['L2'] = ('6', None)
    ws['M1'] = '=CONCATENATE(E21,"-",A5)'
    stored['M1'] = ('文本-3', 'str')
    ws['A30'] = '替换我'
    for name, value in (('Sheet1', 10), ('Sheet2', 100), ('Sheet3', 'x'), ('Sheet 4', 1000)):
        wb.create_sheet(name)['A1'] = value
    return wb, {0: stored}


def chain():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = '流水'
    stored = {}
    balance = 0
    for r in range(1, 1201):
        amount = r % 7 + 1
        balance += amount
        ws.cell(r, 1, amount)
        ws.cell(r, 2, '=A1' if r == 1 else '=B%d+A%d' % (r - 1, r))
        stored['B%d' % r] = (str(balance), None)
        ws.cell(r, 3, '=A1' if r == 1 else '=C%d+A%d' % (r - 1, r))  # the same without stored results
    ws['E1'] = '=E2+1'
    ws['E2'] = '=E1+1'
    stored['E1'] = ('5', None)
    stored['E2'] = ('4', None)
    ws['F1'] = '=F2+1'  # a circular pair without results
    ws['F2'] = '=F1+1'
    return wb, {0: stored}


def stale():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Sheet1'
    stored = {}
    ws['A1'] = '金额'
    ws['A2'] = 2
    ws['B2'] = '=A2*3'  # saved under manual calculation: 5 stands while A2 does not change
    stored['B2'] = ('5', None)
    ws['A3'] = 1
    ws['B3'] = '=A3+1'
    stored['B3'] = ('9', None)
    ws['D2'] = 'ab'
    ws['E2'] = '=NOSUCHFUNCTION(D2)'  # a function the evaluator does not know
    stored['E2'] = ('ab', 'str')
    ws['E3'] = '=HYPERLINK("#Sheet1!A1",D2)'
    stored['E3'] = ('ab', 'str')
    ws['F2'] = '=TODAY()'
    stored['F2'] = ('40000', None)
    ws['F3'] = '=NOW()'
    stored['F3'] = ('40000.5', None)
    ws['F4'] = '=RAND()'
    stored['F4'] = ('0.25', None)
    return wb, {0: stored}


def store(path, stored):
    with zipfile.ZipFile(path) as z:
        parts = {i.filename: z.read(i) for i in z.infolist()}
    parts['xl/workbook.xml'] = parts['xl/workbook.xml'].replace(b' fullCalcOnLoad="1"', b'')
    for index, cells in stored.items():
        name = 'xl/worksheets/sheet%d.xml' % (index + 1)
        xml = parts[name].decode()

        def fill(m):
            ref = m.group(1)
            if ref not in cells:
                return m.group(0)
            value, kind = cells[ref]
            kind = ' t="%s"' % kind if kind else ''
            return '<c r="%s"%s%s><f%s</f><v>%s</v></c>' % (ref, m.group(2), kind, m.group(3), value)

        xml = re.sub(r'<c r="([A-Z]+\d+)"((?: s="\d+")?)><f(.*?)</f><v\s*(?:/>|></v>)</c>', fill, xml)
        parts[name] = xml.encode()
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


if __name__ == '__main__':
    book, results = {'faults': faults, 'chain': chain, 'stale': stale}[sys.argv[1]]()
    book.save(sys.argv[2])
    store(sys.argv[2], results)
