#!/usr/bin/python3
"""Writes tools/datatools/PinyinTables.cpp, the compiled-in syllable and preferred-reading tables of the data
toolbox, from the Unicode Han database (Unihan_Readings.txt.bz2 of the Debian package unicode-data) and the
overrides in pinyin_overrides.txt beside this script. Run from this folder:
./make_pinyin_tables.py /usr/share/unicode/Unihan_Readings.txt.bz2 > ../../tools/datatools/PinyinTables.cpp

Every character U+4E00..U+9FA5 gets the union of its kMandarin and kXHC1983 readings, tone marks removed after
Unicode decomposition, u with diaeresis written v; readings that are not among the syllables below are dropped. The
preferred reading of a character with several readings is its first kMandarin reading unless the overrides say
otherwise."""
import bz2
import subprocess
import sys
import unicodedata

SYLLABLES = '''
a ao ang ai an
bai ba ban bang bao ben bei beng bi bian biao bie bin bing bo bu
ca cai can cang cao ce cen ceng cha chai chan chang che chao chen cheng chi chong chou chua chu chuan chuang chuai chui chun cong ci chuo cu cou cun cuan cui cuo
da dang dan dai de dao dei deng den dia di die diao dian diu ding du dou dong dui duan duo dun
e en ei eng er
fa fang fan feng fen fei fou fo fu
ga gai gang gan gao gei ge geng gen gu gou gong guai gua guan gui guang gun guo
han hai ha hao hang hen hei he hong heng hu hua huan huai hou hun huang huo hui
ji jiang jie jiao jian jia jiu ju jiong jing jin jun juan jue
ka kai ken kao kan ke kang kua ku kou kong keng kuan kuai kui kuang kun kuo
lan la lai lang lao leng le li lei lia lian liang liao lie lin liu ling long lou lu lv luan lue lve lun luo
m mai ma man mang mao mei me men meng mi mian miao min mie ming miu mo mou mu
na nai nan nao nang ne nei nen neng ng ni nian niang niao nie nin ning niu nou nong nu nv nuan nun nve nuo
ou o
pa pai pan pang pao pei pen pi peng pian piao pie ping pin po pou pu
qi qia qian qing qie qin qiao qiang qiu qu que qiong quan qun
rao rang ran re reng ren rong ri rou ru rui ruan run ruo
sang san sai sa sao seng sen se sha shai shang shan she shao shei shen shou shi sheng shu shua shuang shuan shuai shui shun song shuo si sou su suan sui sun suo
ta tan tai tao tang te teng tiao tian ti tie tou tu tong ting tuan tun tui tuo
wa wai wei wang wen wan weng wo wu
xi xia xian xiang xiao xing xin xie xiong xu xiu xue xuan xun
ya yan yao yang ye yi yin ying yo yong you yue yuan yu yun
za zan zao zang zai ze zeng zen zei zha zhai zhan zhao zhang zhe zhei zhong zheng zhi zhou zhua zhu zhen zhuai zhui zhuang zhuan zhun zhuo zou zong zi zu zun zui zuan zuo
'''.split()
FIRST, LAST = 0x4E00, 0x9FA5


def toneless(reading):
    text = unicodedata.normalize('NFD', reading.lower()).replace('u\u0308', 'v')
    return ''.join(c for c in text if not unicodedata.combining(c))


def read_unihan(path):
    mandarin, xhc = {}, {}
    for line in bz2.open(path, 'rt', encoding='utf-8'):
        if not line.startswith('U+'):
            continue
        code, field, value = line.rstrip('\n').split('\t')
        cp = int(code[2:], 16)
        if not FIRST <= cp <= LAST:
            continue
        if field == 'kMandarin':
            mandarin[cp] = [toneless(r) for r in value.split()]
        elif field == 'kXHC1983':
            xhc[cp] = [toneless(entry.split(':', 1)[1]) for entry in value.split()]
    return mandarin, xhc


def main():
    known = set(SYLLABLES)
    assert len(SYLLABLES) == 411 and len(known) == 411
    mandarin, xhc = read_unihan(sys.argv[1])
    readings = {}
    for cp in range(FIRST, LAST + 1):
        found = [r for r in mandarin.get(cp, []) + xhc.get(cp, []) if r in known]
        if found:
            readings[chr(cp)] = set(found)
    preferred = {}
    for line in open('pinyin_overrides.txt', encoding='utf-8'):
        if not line.strip() or line.startswith('#'):
            continue
        kind, first, second = line.split()
        if kind == 'prefer':
            assert second in known
            readings.setdefault(first, set()).add(second)
            preferred[first] = second
        elif kind == 'only':
            readings[first] = {second}
        elif kind in ('record', 'include'):
            assert first in known
            if kind == 'record':
                # Characters leave the record unless it holds their only reading.
                for chars in readings.values():
                    if len(chars) > 1:
                        chars.discard(first)
            for ch in second:
                readings.setdefault(ch, set()).add(first)
    readings = {ch: r for ch, r in readings.items() if r}
    order = {s: i for i, s in enumerate(SYLLABLES)}
    rows = []
    for ch in sorted(readings):
        if len(readings[ch]) < 2:
            continue
        pick = preferred.get(ch)
        if pick is None:
            firsts = [r for r in mandarin.get(ord(ch), []) if r in readings[ch]]
            pick = firsts[0] if firsts else min(readings[ch], key=order.get)
        rows.append((ch, pick))
    version = subprocess.run(['dpkg-query', '-W', '-f=${Version}', 'unicode-data'],
                             capture_output=True, text=True).stdout.strip()
    out = []
    out.append('// Generated by resources/tools/make_pinyin_tables.py from Unihan_Readings.txt.bz2 of the Debian package')
    out.append('// unicode-data %s (Unicode Han database, kMandarin and kXHC1983 readings; Unicode licence, see' % version)
    out.append('// resources/html/License.html) and resources/tools/pinyin_overrides.txt. Do not edit by hand.')
    out.append('#include "tools/datatools/PinyinTables.h"')
    out.append('')
    out.append('namespace PinyinData {')
    out.append('')
    out.append('// Syllable, then every character read so in any tone (UTF-8).')
    out.append('const SyllableRow syllableRows[%d] = {' % len(SYLLABLES))
    for s in SYLLABLES:
        chars = ''.join(sorted(ch for ch, r in readings.items() if s in r))
        out.append('    {"%s", u8"%s"},' % (s, chars))
    out.append('};')
    out.append('')
    out.append('// Character (UTF-8), then the reading used when it has several.')
    out.append('const PreferredRow preferredRows[%d] = {' % len(rows))
    for ch, pick in rows:
        out.append('    {u8"%s", "%s"},' % (ch, pick))
    out.append('};')
    out.append('const int preferredRowCount = %d;' % len(rows))
    out.append('')
    out.append('} // namespace PinyinData')
    print('\n'.join(out))
    print('%d characters with a reading, %d with several' % (len(readings), len(rows)), file=sys.stderr)


main()
