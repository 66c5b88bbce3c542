#!/usr/bin/env bash
# CSV read and write speed against Python's csv module on the same ~100 MB files (quoted separators, doubled quotes,
# line breaks inside fields, Chinese text), UTF-8 and GBK. Every figure is the best of RUNS fresh processes per
# side; the two sides' rows are compared by digest and the two written files byte for byte.
# Usage: bench/csv/run.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON and built)
set -euo pipefail
build=${1:?build folder}
runs=${2:-3}
bench="$build/bench/csv/bench_csv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import csv, random, sys
random.seed(1)
words = ['北京市朝阳区', 'Zhang San', '12345.67', '2024-01-31', 'a,b', 'say "hi"', '', '备注信息', '0.5', 'OK',
         'line\r\nbreak', '第二行\n说明', ' pad ', '"quoted", too']
rows = [[random.choice(words) for _ in range(10)] for _ in range(1_150_000)]
for name, enc in (('utf8.csv', 'utf-8'), ('gbk.csv', 'gbk')):
    with open(f'{sys.argv[1]}/{name}', 'w', newline='', encoding=enc) as f:
        csv.writer(f).writerows(rows)
PY

cat > "$work/side.py" <<'PY'
import csv, hashlib, sys, time, os
mode, path, enc = sys.argv[1], sys.argv[2], sys.argv[3]
t = time.perf_counter()
with open(path, newline='', encoding=enc) as f:
    rows = list(csv.reader(f))
r = time.perf_counter() - t
if mode == 'read':
    h = hashlib.sha1()
    for row in rows:
        for field in row:
            h.update(field.encode('utf-8')); h.update(b'\x1f')
        h.update(b'\x1e')
    print(f'{r:.3f} {len(rows)} {h.hexdigest()}')
else:
    t = time.perf_counter()
    with open(sys.argv[4], 'w', newline='', encoding=enc) as f:
        csv.writer(f).writerows(rows)
    print(f'{time.perf_counter() - t:.3f}')
PY

# best FIELD-OF-OUTPUT COMMAND...: the smallest first word over $runs runs; the rest of the last run's output is kept
best() {
    local out min=""
    for _ in $(seq "$runs"); do
        out=$("$@")
        t=${out%% *}
        if [ -z "$min" ] || awk -v a="$t" -v b="$min" 'BEGIN { exit !(a < b) }'; then min=$t; fi
    done
    echo "$min ${out#* }"
}

status=0
for case in "utf8.csv UTF-8 utf-8" "gbk.csv GBK gbk"; do
    set -- $case
    file="$work/$1"
    mb=$(awk -v s="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", s / 1e6 }')
    ours_read=$(best "$bench" read "$file" "$2")
    py_read=$(best /usr/bin/python3 "$work/side.py" read "$file" "$3")
    ours_write=$(best "$bench" write "$file" "$2" "$work/ours.csv")
    py_write=$(best /usr/bin/python3 "$work/side.py" write "$file" "$3" "$work/py.csv")
    read -r our_r our_rows our_digest <<<"$ours_read"
    read -r py_r py_rows py_digest <<<"$py_read"
    our_w=${ours_write%% *}
    py_w=${py_write%% *}
    same_rows=no; [ "$our_rows $our_digest" = "$py_rows $py_digest" ] && same_rows=yes
    same_file=no; cmp -s "$work/ours.csv" "$work/py.csv" && same_file=yes
    echo "$2 file, $mb MB, $our_rows rows"
    echo "  read : Tabulon $our_r s, Python $py_r s, ratio $(awk -v a="$py_r" -v b="$our_r" 'BEGIN { printf "%.2f", a / b }')x; same rows: $same_rows"
    echo "  write: Tabulon $our_w s (with disk sync), Python $py_w s, ratio $(awk -v a="$py_w" -v b="$our_w" 'BEGIN { printf "%.2f", a / b }')x; same bytes: $same_file"
    [ "$same_rows" = yes ] && [ "$same_file" = yes ] || status=1
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
