# [ROWS=n] make_input.py PATH: a ROWS x 5 workbook (default 300,000; fixed seed): 部门 (1,000 groups, rows in
# random order), 金额 (decimals), 数量 (whole numbers), 名称 and 备注 (texts).
import os
import random
import sys

import openpyxl

rnd = random.Random(20261215)
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('明细')
ws.append(['部门', '金额', '数量', '名称', '备注'])
for r in range(int(os.environ.get('ROWS', 300000))):
    ws.append(['部门%04d' % rnd.randrange(1000), round(rnd.uniform(0, 5000), 2), rnd.randrange(1, 1000),
               '名称%d' % r, '备注%d' % (r % 977)])
wb.save(sys.argv[1])
