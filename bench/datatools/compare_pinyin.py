# The comparison of the pinyin job of bench/datatools (see README.md).
#   compare_pinyin.py agree OURS THEIRS OUTPUT
#       OURS and THEIRS list each character's readings ("字<TAB>reading reading..."); OUTPUT gets the characters
#       whose reading sets are the same on both sides; the others are printed.
#   compare_pinyin.py check NAMES OURS THEIRS READINGS
#       OURS and THEIRS hold per name "full pinyin<TAB>initials". A name passes when both sides give one reading per
#       character, each among that character's readings, and initials that are the first letters of their own
#       readings. Prints how many names the two sides spell alike and how many differ only in the reading chosen
#       for a character with several (pinyin-pro reads such a character by the words around it, the toolbox takes
#       its preferred reading); exits 1 on any other difference.
import collections
import sys


def table(path):
    with open(path, encoding='utf-8') as f:
        return {line.split('\t')[0]: set(line.rstrip('\n').split('\t')[1].split()) for line in f if line.strip()}


def lines(path):
    with open(path, encoding='utf-8') as f:
        return f.read().split('\n')[:-1]


if sys.argv[1] == 'agree':
    ours, theirs = table(sys.argv[2]), table(sys.argv[3])
    agreed = [c for c in ours if ours[c] == theirs.get(c)]
    with open(sys.argv[4], 'w', encoding='utf-8') as f:
        f.write('\n'.join(agreed) + '\n')
    dropped = ['%s(%s|%s)' % (c, '/'.join(sorted(ours[c])), '/'.join(sorted(theirs.get(c, ()))))
               for c in ours if c not in agreed]
    print('  characters: %d, same readings on both sides: %d; left out (toolbox|pinyin-pro): %s'
          % (len(ours), len(agreed), ' '.join(dropped)))
    sys.exit(0)

names, ours, theirs = lines(sys.argv[2]), lines(sys.argv[3]), lines(sys.argv[4])
readings = table(sys.argv[5])
if not (len(names) == len(ours) == len(theirs)):
    sys.exit('line counts differ: %d names, %d and %d lines' % (len(names), len(ours), len(theirs)))
same = chosen = 0
choices = collections.Counter()
bad = []
for name, a, b in zip(names, ours, theirs):
    if a == b:
        same += 1
    sides = []
    for line in (a, b):
        full, _, initials = line.partition('\t')
        tokens = full.split(' ')
        ok = (len(tokens) == len(name) and all(t in readings[c] for c, t in zip(name, tokens))
              and initials == ''.join(t[0] for t in tokens))
        sides.append(tokens if ok else None)
    if None in sides:
        bad.append('%s: %r / %r' % (name, a, b))
        continue
    if a != b:
        chosen += 1
        for c, x, y in zip(name, *sides):
            if x != y:
                choices['%s %s/%s' % (c, x, y)] += 1
print('  %d names: %d spelled alike; %d differ only in the reading taken for a character with several '
      '(toolbox/pinyin-pro: %s); %d other differences'
      % (len(names), same, chosen, ', '.join('%s %d' % kv for kv in choices.most_common(8)), len(bad)))
if bad:
    print('\n'.join(bad[:10]))
    sys.exit(1)
