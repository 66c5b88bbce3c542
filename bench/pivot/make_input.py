# make_input.py PATH [wide]: a 100,000 x 5 workbook (fixed seed): 区域 (200 keys), 月份 (12 keys, first met in a
# shuffled order), 金额 (decimals), 数量 (whole numbers), 备注 (texts). With "wide" the second column is 编号 instead:
# 20,000 keys, each first met in a shuffled order in the first 20,000 rows, and 区域 has 50 keys.
import random
import sys

import openpyxl

wide = len(sys.argv) > 2 and sys.argv[2] == 'wide'
rnd = random.Random(20261215)
areas = ['区域%03d' % a for a in range(50 if wide else 200)]
rnd.shuffle(areas)
if wide:
    keys = ['K%05d' % k for k in range(20000)]
else:
    keys = ['%02d月' % m for m in range(1, 13)]
rnd.shuffle(keys)
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('明细')
ws.append(['区域', '编号' if wide else '月份', '金额', '数量', '备注'])
for r in range(100000):
    key = keys[r] if r < len(keys) else rnd.choice(keys)
    ws.append([rnd.choice(areas), key, round(rnd.uniform(0, 5000), 2), rnd.randrange(1, 100), '备注%d' % (r % 1000)])
wb.save(sys.argv[1])
