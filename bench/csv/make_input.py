# Writes the CSV benchmark's input twice, as UTF-8 (about 120 MB) and as GBK (about 105 MB): 1,150,000 rows of 10
# fields holding separators, doubled quotes, line breaks (CR LF and LF) inside quotes, leading and trailing spaces
# and Chinese text.
# Usage: make_input.py FOLDER [ROWS]
import csv
import random
import sys

random.seed(1)
words = ['北京市朝阳区', 'Zhang San', '12345.67', '2024-01-31', 'a,b', 'say "hi"', '', '备注信息', '0.5', 'OK',
         'line\r\nbreak', '第二行\n说明', ' pad ', '"quoted", too']
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_150_000
rows = [[random.choice(words) for _ in range(10)] for _ in range(count)]
for name, encoding in (('utf8.csv', 'utf-8'), ('gbk.csv', 'gbk')):
    with open(f'{sys.argv[1]}/{name}', 'w', newline='', encoding=encoding) as f:
        csv.writer(f).writerows(rows)
