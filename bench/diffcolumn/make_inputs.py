# make_inputs.py DIR ROWS: the two tables of the column comparison (t1.xlsx, t2.xlsx of ROWS rows).
import sys, random, openpyxl
d = sys.argv[1]
n = int(sys.argv[2])
random.seed(7)
def book(name, ids):
    wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('S')
    ws.append(['编号', '名称', '金额'])
    for n, i in enumerate(ids):
        ws.append(['ID%06d' % i, '名称%d' % (i % 977), n * 1.25])
    wb.save(d + '/' + name)
a = list(range(0, n)); random.shuffle(a)
for k in range(100):
    a[k * (n // 100)] = a[k * (n // 100) + 1]
b = list(range(n // 2, n // 2 + n)); random.shuffle(b)
book('t1.xlsx', a); book('t2.xlsx', b)
