# The same job in plain Python: both sheets read with openpyxl, the first column's values taken as the column
# comparison does (--raw: 数字、日期转为文本 off, a value is its kind and its value; --text: the default options,
# values as texts), a row whose value is empty corresponding to nothing in "表1表2不同项"; the different rows, the
# common rows and table 1's repeated values found with sets and dicts.
import sys, datetime, openpyxl

def text(v):
    if v is None:
        return ''
    if isinstance(v, bool):
        return 'true' if v else 'false'
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%d %H:%M:%S') if (v.hour or v.minute or v.second) else v.strftime('%Y-%m-%d')
    return str(v)

def column(path):
    ws = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    rows = ws.iter_rows(min_row=2, max_col=1, values_only=True)
    return [r[0] if r else None for r in rows]

v1 = column(sys.argv[1]); v2 = column(sys.argv[2])
raw = len(sys.argv) > 3 and sys.argv[3] == '--raw'
key = (lambda v: (type(v).__name__, v)) if raw else text
k1 = [key(v) for v in v1]; k2 = [key(v) for v in v2]
empty1 = [v is None or v == '' for v in v1]

# 表1表2不同项
all2 = set(k2)
filled1 = {k for k, e in zip(k1, empty1) if not e}
m1 = [not e and k in all2 for k, e in zip(k1, empty1)]
m2 = [k in filled1 for k in k2]
if not any(m1):
    print('diff 表1和表2没有相同项（即：两表全是不同项，无需标记颜色）'); d1 = d2 = []
elif all(m1) and all(m2):
    print('diff 表1和表2没有不同项（即：完全匹配）'); d1 = d2 = []
else:
    d1 = [i for i, m in enumerate(m1) if not m]; d2 = [j for j, m in enumerate(m2) if not m]
    print('diff 找到不同项：表1标记%d行，表2标记%d行' % (len(d1), len(d2)))
print(' '.join(['diff1'] + [str(i) for i in d1]))
print(' '.join(['diff2'] + [str(j) for j in d2]))

# 表1表2都有
groups = {}
for i, k in enumerate(k1):
    groups.setdefault(k, ([], []))[0].append(i)
for j, k in enumerate(k2):
    groups.setdefault(k, ([], []))[1].append(j)
common = [g for g in groups.values() if g[0] and g[1]]
s1 = sorted(i for g in common for i in g[0]); s2 = sorted(j for g in common for j in g[1])
one = sum(1 for g in common if len(g[0]) == 1 and len(g[1]) == 1)
if not common:
    print('same 表1表2没有找到相同项')
elif one == len(common):
    print('same 找到相同项：表1标记%d行，表2标记%d行，相同项一一对应' % (one, one))
else:
    print('same ')
print(' '.join(['same1'] + [str(i) for i in s1]))
print(' '.join(['same2'] + [str(j) for j in s2]))

# 标记本列重复单元格 on table 1's first column
seen = {}
for i, k in enumerate(k1):
    seen.setdefault(k, []).append(i)
repeated = [rows for rows in seen.values() if len(rows) > 1]
cells = sorted(i for rows in repeated for i in rows)
if repeated:
    print('dup 【编号】列找到重复值%d组，标记单元格%d个' % (len(repeated), len(cells)))
else:
    print('dup 【编号】列没有找到重复单元格')
print(' '.join(['dup1'] + [str(i) for i in cells]))
