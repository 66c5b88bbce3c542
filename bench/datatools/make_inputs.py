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

# The pinyin job. "pool" writes every character the names may use, one a line; "names" writes 200,000 names of two
# to four characters drawn from the characters of the file given in place of DATA_DIR (those whose readings both
# sides list alike, see README.md): a surname (one character, or a compound one) and a given name of one or two.
SURNAMES = ('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈'
            '姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤'
            '常温康施文牛樊葛邢安齐易乔伍庞颜倪庄聂章鲁岳翟殷詹申欧耿关兰焦俞左柳甘祝包宁尚符舒阮柯纪梅童凌毕单季裴霍')
COMPOUNDS = ['欧阳', '司马', '诸葛', '上官', '东方', '皇甫', '令狐', '慕容', '公孙', '夏侯', '尉迟', '长孙', '宇文', '司徒']
GIVEN = ('伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华建国志红玉萍鹏飞宇浩然梓涵子轩欣怡雨桐思远晨阳博文'
         '俊杰佳琪嘉怡一诺梦琪若曦天佑佳豪晓东海燕春梅秋菊冬雪振华德胜永福长青乐天和平安宁慧敏婷婷晶莹彤彤'
         '鑫磊家乐凯瑞泽宇皓轩奕辰铭宸语嫣诗涵紫萱雅琪可馨昊天子墨俊熙新宇志强立新少华小龙朝阳重阳单薄行云')

if job == 'pool':
    chars = sorted(set(SURNAMES + ''.join(COMPOUNDS) + GIVEN))
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(chars) + '\n')

if job == 'names':
    with open(data, encoding='utf-8') as f:
        agreed = set(f.read().split())
    surnames = [c for c in SURNAMES if c in agreed] + [c for c in COMPOUNDS if set(c) <= agreed]
    given = sorted(set(c for c in GIVEN if c in agreed))
    lines = []
    for i in range(200000):
        surname = random.choice(surnames)
        size = random.randint(1, 4 - len(surname))
        lines.append(surname + ''.join(random.choice(given) for _ in range(size)))
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
