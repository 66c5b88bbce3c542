# peer_compare.py equal|contains|reverse TABLE1.tsv TABLE2.tsv LINKS: the compare of bench_lookup in plain Python. Reads both
# tables, applies the same rules to column 1 of both (equal: the first table-2 row with the same key; contains: every
# table-2 row whose key, case ignored, occurs in the table-1 key, ascending; reverse: every table-2 row whose key, case
# ignored, contains the table-1 key, ascending) and writes "table-1 row<TAB>table-2 row"
# per link. Prints the seconds of the compare (the tables read before the clock starts).
import sys
import time

mode, path1, path2, out = sys.argv[1:5]


def keys(path):
    with open(path, encoding='utf-8') as source:
        lines = source.read().split('\n')
    return [line.split('\t')[0] for line in lines[1:] if line]


keys1, keys2 = keys(path1), keys(path2)
start = time.perf_counter()
links = []
if mode == 'equal':
    first = {}
    for w, key in enumerate(keys2):
        first.setdefault(key, w)
    for r, key in enumerate(keys1):
        w = first.get(key)
        if w is not None:
            links.append((r, w))
elif mode == 'contains':
    folded2 = [key.casefold() for key in keys2]
    for r, key in enumerate(keys1):
        key = key.casefold()
        links.extend([(r, w) for w, code in enumerate(folded2) if code in key])
else:
    folded2 = [text.casefold() for text in keys2]
    for r, key in enumerate(keys1):
        key = key.casefold()
        links.extend([(r, w) for w, text in enumerate(folded2) if key in text])
seconds = time.perf_counter() - start
with open(out, 'w') as target:
    target.write(''.join('%d\t%d\n' % link for link in links))
print('%.3f' % seconds)
