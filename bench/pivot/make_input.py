# make_input.py PATH: a 100,000 x 5 workbook (fixed seed): 区域 (200 keys), 月份 (12 keys, first met in a shuffled
# order), 金额 (decimals), 数量 (whole numbers), 备注 (texts).
import random
import sys

import openpyxl

rnd = random.Random(20261215)
areas = ['区域%03d' % a for a in range(200)]
rnd.shuffle(areas)
months = ['%02d月' % m for m in range(1, 13)]
rnd.shuffle(months)
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('明细')
ws.append(['区域', '月份', '金额', '数量', '备注'])
for r in range(100000):
    month = months[r] if r < 12 else rnd.choice(months)
    ws.append([rnd.choice(areas), month, round(rnd.uniform(0, 5000), 2), rnd.randrange(1, 100), '备注%d' % (r % 1000)])
wb.save(sys.argv[1])
