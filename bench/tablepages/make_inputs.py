# make_inputs.py DIR ROWS: the inputs of the three table pages (split.xlsx, union.xlsx, span.xlsx of ROWS rows).
import sys, openpyxl
d, n = sys.argv[1], int(sys.argv[2])
# Split: a key, a ";"-list of one to three names, an amount, a text.
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('名单')
ws.append(['编号', '人员', '金额', '备注'])
for i in range(n):
    ws.append(['K%06d' % i, ';'.join('员工%d' % (i * 3 + k) for k in range(1 + i % 3)), i * 1.25, '第%d行' % i])
wb.save(d + '/split.xlsx')
# Merge rows: sorted keys of three rows each, a name, a phone, an address.
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('通讯录')
ws.append(['编号', '姓名', '电话', '地址'])
for i in range(n):
    ws.append(['K%06d' % (i // 3), '姓名%d' % i, 13800000000 + i, '地址%d' % (i // 3)])
wb.save(d + '/union.xlsx')
# Merge cells: a sorted group column of about five rows per value, a value.
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('分组')
ws.append(['组', '值'])
for i in range(n):
    ws.append(['组%06d' % (i // 5), i])
wb.save(d + '/span.xlsx')
