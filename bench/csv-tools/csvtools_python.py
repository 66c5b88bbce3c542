# The Python side of the CSV tools benchmark: the same three jobs with the csv module, as a fresh process each.
#   csvtools_python.py convert FOLDER INPUT     GBK "," read, empty rows left out, UTF-8 ";" written to FOLDER/NAME
#   csvtools_python.py split FOLDER INPUT       GBK ",", 1 title row, parts of 100,000 rows as FOLDER/STEM-N.csv
#                                               (or CSVTOOLS_PART_ROWS)
#   csvtools_python.py merge OUTPUT INPUT...    GBK ",", the first file whole, the title row of the others left out
# Prints the seconds the job took (the interpreter's start not counted; run.sh also times the whole process).
import csv
import itertools
import os
import sys
import time

HEADS = 1
PART = int(os.environ.get('CSVTOOLS_PART_ROWS') or 100_000)


def convert(folder, source):
    with open(source, newline='', encoding='gbk') as f, \
            open(os.path.join(folder, os.path.basename(source)), 'w', newline='', encoding='utf-8') as out:
        w = csv.writer(out, delimiter=';')
        w.writerows(row for row in csv.reader(f) if any(row))


def split(folder, source):
    with open(source, newline='', encoding='gbk') as f:
        rows = list(csv.reader(f))
    stem, suffix = os.path.splitext(os.path.basename(source))
    head = rows[:HEADS]
    for k, first in enumerate(range(HEADS, len(rows), PART), 1):
        with open(os.path.join(folder, '%s-%d%s' % (stem, k, suffix.lower())), 'w', newline='', encoding='gbk') as out:
            w = csv.writer(out)
            w.writerows(head)
            w.writerows(rows[first:first + PART])


def merge(target, sources):
    with open(target, 'w', newline='', encoding='gbk') as out:
        w = csv.writer(out)
        for i, source in enumerate(sources):
            with open(source, newline='', encoding='gbk') as f:
                w.writerows(itertools.islice(csv.reader(f), 0 if i == 0 else HEADS, None))


start = time.perf_counter()
job = sys.argv[1]
if job == 'convert':
    convert(sys.argv[2], sys.argv[3])
elif job == 'split':
    split(sys.argv[2], sys.argv[3])
elif job == 'merge':
    merge(sys.argv[2], sys.argv[3:])
else:
    sys.exit('unknown job')
print('%.3f' % (time.perf_counter() - start))
