# Writes the inputs of the CSV tools benchmark in GBK: FOLDER/data.csv (about 100 MB: a title row, then rows of 10
# fields holding separators, doubled quotes, line breaks inside quotes, Chinese text, with blank lines and rows of
# empty fields among them) and FOLDER/merge/part01.csv .. part10.csv, ten files of the same size and shape, each
# the same rows turned by another offset.
# Usage: make_inputs.py FOLDER [ROWS]
import csv
import os
import random
import sys

random.seed(7)
words = ['北京市朝阳区', 'Zhang San', '12345.67', '2024-01-31', 'a,b', 'say "hi"', '', '备注信息', '0.5', 'OK',
         'line\r\nbreak', '第二行\n说明', ' pad ', '"quoted", too', '上海市浦东新区', '00123', '张三', 'x;y']
folder = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_100_000
title = ['列%d' % i for i in range(1, 11)]
rows = []
for i in range(count):
    if i % 97 == 5:
        rows.append([])                  # a blank line
    elif i % 89 == 7:
        rows.append([''] * 10)           # a row of empty fields
    else:
        rows.append([random.choice(words) for _ in range(10)])


def write(path, body):
    with open(path, 'w', newline='', encoding='gbk') as f:
        w = csv.writer(f)
        w.writerow(title)
        w.writerows(body)


write(os.path.join(folder, 'data.csv'), rows)
os.makedirs(os.path.join(folder, 'merge'), exist_ok=True)
for k in range(10):
    turn = k * count // 10
    write(os.path.join(folder, 'merge', 'part%02d.csv' % (k + 1)), rows[turn:] + rows[:turn])
