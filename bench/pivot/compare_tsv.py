# compare_tsv.py A B: compares two pivots written by write_tsv (or bench_pivot) cell by cell, numbers within a
# relative 1e-12; prints what it compared, or the first difference (exit 1).
import sys


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


a = open(sys.argv[1], encoding='utf-8').read().split('\n')
b = open(sys.argv[2], encoding='utf-8').read().split('\n')
if len(a) != len(b):
    print('rows differ: %d against %d' % (len(a), len(b)))
    sys.exit(1)
cells = 0
for r, (line_a, line_b) in enumerate(zip(a, b)):
    ca, cb = line_a.split('\t'), line_b.split('\t')
    if len(ca) != len(cb):
        print('row %d: %d cells against %d' % (r + 1, len(ca), len(cb)))
        sys.exit(1)
    for c, (x, y) in enumerate(zip(ca, cb)):
        cells += 1
        if x == y:
            continue
        nx, ny = number(x), number(y)
        if nx is None or ny is None or abs(nx - ny) > 1e-12 * max(abs(nx), abs(ny)):
            print('row %d column %d: %r against %r' % (r + 1, c + 1, x, y))
            sys.exit(1)
print('same: %d rows, %d cells' % (len(a) - 1, cells))
