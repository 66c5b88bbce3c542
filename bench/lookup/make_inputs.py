# make_inputs.py KIND DIR: the inputs of bench/lookup (fixed seed).
#   equal:    DIR/equal-1.tsv, DIR/equal-2.tsv: 20,000 rows each; table-1 keys K00000..K24999 drawn at random,
#             table-2 keys K00000..K19999 drawn at random (so some keys repeat in table 2 and some have no match).
#   contains: DIR/contains-1.tsv, DIR/contains-2.tsv: 20,000 rows each; table-1 keys like "客户kH01234-华东",
#             table-2 codes like "Kh01234" (letters in random case, codes drawn from 25,000, repeats possible).
#   reverse:  DIR/reverse-1.tsv (100,000 rows), DIR/reverse-2.tsv (10,000 rows): table-1 codes like "Kh01234" (one in
#             ten shorter, "kH0123", the start of ten codes), table-2 texts like "客户kH01234-华东" (random case).
#   page:     DIR/page-1.xlsx, DIR/page-2.xlsx: 100,000 x 5 each with unique keys in column 1 (编号); 90% of the
#             table-1 keys, drawn at random, occur in table 2, in another order.
#   office:   DIR/office-1.xlsx, DIR/office-2.xlsx: the same with 10 columns each.
import random
import sys

import openpyxl

kind, folder = sys.argv[1], sys.argv[2]
rnd = random.Random(20261215)


def mixed(text):
    return ''.join(c.upper() if rnd.random() < 0.5 else c.lower() for c in text)


def tsv(path, titles, rows):
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('\t'.join(titles) + '\n')
        for row in rows:
            out.write('\t'.join(row) + '\n')


if kind == 'equal':
    tsv(folder + '/equal-1.tsv', ['编号', '名称'],
        [['K%05d' % rnd.randrange(25000), '名称%d' % r] for r in range(20000)])
    tsv(folder + '/equal-2.tsv', ['编号', '金额'],
        [['K%05d' % rnd.randrange(20000), str(r)] for r in range(20000)])
elif kind == 'contains':
    areas = ['华东', '华南', '华北', '西南', '东北']
    tsv(folder + '/contains-1.tsv', ['客户', '名称'],
        [['客户' + mixed('kh%05d' % rnd.randrange(25000)) + '-' + rnd.choice(areas), '名称%d' % r]
         for r in range(20000)])
    tsv(folder + '/contains-2.tsv', ['代码', '金额'],
        [[mixed('kh%05d' % rnd.randrange(25000)), str(r)] for r in range(20000)])
elif kind == 'reverse':
    areas = ['华东', '华南', '华北', '西南', '东北']
    tsv(folder + '/reverse-1.tsv', ['代码', '名称'],
        [[mixed('kh%05d' % rnd.randrange(25000) if rnd.random() < 0.9 else 'kh%04d' % rnd.randrange(2500)),
          '名称%d' % r] for r in range(100000)])
    tsv(folder + '/reverse-2.tsv', ['客户', '金额'],
        [['客户' + mixed('kh%05d' % rnd.randrange(25000)) + '-' + rnd.choice(areas), str(r)] for r in range(10000)])
elif kind in ('page', 'office'):
    columns = 5 if kind == 'page' else 10
    rows = 100000
    keys = ['S%06d' % (k * 7 + 3) for k in range(rows)]
    rnd.shuffle(keys)
    kinds = ['甲类', '乙类', '丙类', '丁类']

    def extra(c, r):
        # The columns after the key: texts, whole numbers and decimals in turn.
        if c % 3 == 1:
            return round(rnd.uniform(0, 10000), 2)
        if c % 3 == 2:
            return rnd.randrange(1000)
        return rnd.choice(kinds) + str(r % 97)

    titles1 = ['编号', '名称', '数量', '单位', '备注', '地区', '部门', '日期码', '批次', '说明'][:columns]
    titles2 = ['编号', '金额', '库存', '类别', '单价', '产地', '规格', '供应商', '仓库', '等级'][:columns]
    def book(path, sheet, titles, keys):
        wb = openpyxl.Workbook(write_only=True)
        ws = wb.create_sheet(sheet)
        ws.append(titles)
        for r, key in enumerate(keys):
            ws.append([key] + [extra(c + 1, r) for c in range(columns - 1)])
        wb.save(path)

    book('%s/%s-1.xlsx' % (folder, kind), '表1', titles1, keys)
    keys2 = rnd.sample(keys, rows * 9 // 10) + ['T%06d' % k for k in range(rows - rows * 9 // 10)]
    rnd.shuffle(keys2)
    book('%s/%s-2.xlsx' % (folder, kind), '表2', titles2, keys2)
else:
    raise SystemExit('unknown kind ' + kind)
