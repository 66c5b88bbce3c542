# Writes the inputs of bench/datatools: python3 make_inputs.py JOB OUTPUT DATA_DIR (see README.md).
import random, sys

job, target, data = sys.argv[1:4]
random.seed(20)
WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
CHECK = '10X98765432'

def with_check(head):
    return head + CHECK[sum(int(c) * w for c, w in zip(head, WEIGHTS)) % 11]

if job == 'ids':
    with open(data + '/DivisionInfo.txt', encoding='utf-8', newline='') as f:
        codes = [line.split(',')[0] for line in f.read().split('\r\n')]
    with open(data + '/DivisionRelation.txt', encoding='utf-8', newline='') as f:
        codes += [line.split(',')[0] for line in f.read().split('\r\n')][::5]
    lines = []
    for i in range(200000):
        kind = i % 20
        head = random.choice(codes) + '%04d%02d%02d' % (random.randint(1940, 2010), random.randint(1, 12),
                                                      random.randint(1, 31)) + '%03d' % random.randint(0, 999)
        if kind == 0:
            lines.append(head[:15])            # 15 digits
        elif kind == 1:
            lines.append('')                   # empty
        elif kind == 2:
            lines.append(head + 'Q')           # a wrong check character
        else:
            lines.append(with_check(head))
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')

if job == 'dates':
    shapes = ['{y}-{m:02d}-{d:02d}', '{y}/{m}/{d}', '{y}.{m}.{d}', '{y}{m:02d}{d:02d}', '{y}-{m:02d}-{d:02d} {H:02d}:{M:02d}',
              '{y}-{m:02d}-{d:02d} {H:02d}:{M:02d}:{S:02d}', '{y}/{m:02d}/{d:02d} {H:02d}:{M:02d}:{S:02d}', '{y}-{m}-{d}',
              '{y}-{m:02d}', '{y}-{m}-{d} {H:02d}:{M:02d}']
    lines = []
    for i in range(200000):
        lines.append(shapes[i % 10].format(y=random.randint(1950, 2030), m=random.randint(1, 12), d=random.randint(1, 28),
                                           H=random.randint(0, 23), M=random.randint(0, 59), S=random.randint(0, 59)))
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')

if job == 'values':
    lines = []
    for i in range(300000):
        n = random.randrange(100000)
        lines.append(str(n) if n % 3 == 0 else 'v%05d' % n)
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
