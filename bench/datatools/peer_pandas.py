# The pandas side of bench/datatools (see README.md): python3 peer_pandas.py JOB INPUT OUTPUT DATA_DIR.
# Writes the same lines as bench_datatools and prints the seconds of the job (input read before the clock).
import sys, time
import pandas as pd

job, source, target, data = sys.argv[1:5]
with open(source, encoding='utf-8') as f:
    ids = pd.Series(f.read().split('\n')[:-1], dtype=object)

WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
CHECK = '10X98765432'

def check(id):
    if id == '':
        return ''
    if len(id) != 18:
        return '位数错误'
    head = id[:17]
    if not (head.isascii() and head.isdigit()):
        return '校验错误'
    total = sum(int(c) * w for c, w in zip(head, WEIGHTS))
    return '校验正确' if id[17].upper() == CHECK[total % 11] else '校验错误'

def load_divisions():
    info, relation = {}, {}
    with open(data + '/DivisionInfo.txt', encoding='utf-8', newline='') as f:
        for line in f.read().split('\r\n'):
            fields = line.split(',')
            info.setdefault(fields[0], fields[1] + fields[2] + fields[3])
    with open(data + '/DivisionRelation.txt', encoding='utf-8', newline='') as f:
        for line in f.read().split('\r\n'):
            old, new = line.split(',')
            relation.setdefault(old, new)
    return info, relation

def place(info, relation, code):
    if code in info:
        return info[code]
    return info.get(relation.get(code, code), '')

start = time.perf_counter()
if job == 'ids':
    checks = ids.map(check)
    valid = checks == '校验正确'
    dates = pd.to_datetime(ids.where(valid).str.slice(6, 14), format='%Y%m%d', errors='coerce')
    date_texts = dates.dt.strftime('%Y-%m-%d').fillna('')
    born = checks.where(~valid, date_texts).where(ids != '', '')
    info, relation = load_divisions()
    def address(row):
        id, status = row
        if status != '校验正确':
            return status
        text = place(info, relation, id[:6])
        if text == '':
            text = place(info, relation, id[:4] + '00')
        return text
    places = pd.Series([address(row) for row in zip(ids, checks)], dtype=object)
    result = checks + '\t' + born + '\t' + places
elif job == 'values':
    def value(text):
        try:
            number = float(text)
            return int(number) if number.is_integer() else number
        except ValueError:
            return text
    column = ids.map(value)
    title = '身份证号'
    column.drop_duplicates().to_frame(title).to_excel(target + '-unique.xlsx', sheet_name='提取唯一值', index=False,
                                                      engine='openpyxl')
    counts = column.map(str).value_counts()
    counts = counts[counts > 1].sort_index()
    counts.rename_axis(title).reset_index(name='次数').to_excel(target + '-repeated.xlsx', sheet_name='提取重复值',
                                                              index=False, engine='openpyxl')
    result = None
elif job == 'dates':
    moments = pd.to_datetime(ids, errors='coerce')
    result = moments.dt.strftime('%Y-%m-%d %H:%M:%S').fillna('')
else:
    sys.exit('unknown job')
seconds = time.perf_counter() - start
if result is not None:
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(result) + '\n')
print('%.3f' % seconds)
