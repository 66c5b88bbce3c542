#!/usr/bin/env bash
# CSV read and write speed against Python's csv module on the same ~100 MB files, in one run.
# Usage: bench/csv/run.sh BUILD_DIR   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON and built)
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import csv, random, sys
random.seed(1)
words = ['北京市朝阳区', 'Zhang San', '12345.67', '2024-01-31', 'a,b', 'say "hi"', '', '备注信息', '0.5', 'OK']
rows = [[random.choice(words) for _ in range(10)] for _ in range(1_250_000)]
for name, enc in (('utf8.csv', 'utf-8'), ('gbk.csv', 'gbk')):
    with open(f'{sys.argv[1]}/{name}', 'w', newline='', encoding=enc) as f:
        csv.writer(f).writerows(rows)
PY

for case in "utf8.csv UTF-8 utf-8" "gbk.csv GBK gbk"; do
    set -- $case
    size=$(stat -c %s "$work/$1")
    ours=$("$build/bench/csv/bench_csv" "$work/$1" "$2")
    python=$(/usr/bin/python3 - "$work/$1" "$3" <<'PY'
import csv, sys, time, os
path, enc = sys.argv[1], sys.argv[2]
t = time.perf_counter()
with open(path, newline='', encoding=enc) as f:
    rows = list(csv.reader(f))
r = time.perf_counter() - t
t = time.perf_counter()
with open(path + '.py', 'w', newline='', encoding=enc) as f:
    csv.writer(f).writerows(rows)
w = time.perf_counter() - t
mb = os.path.getsize(path) / 1e6
print(f"read {r:.3f} s {mb/r:.1f} MB/s write {w:.3f} s {mb/w:.1f} MB/s")
PY
)
    echo "$2 file, $((size / 1000000)) MB"
    echo "  Tabulon: $ours"
    echo "  Python : $python"
    awk -v a="$ours" -v b="$python" 'BEGIN {
        split(a, x, " "); split(b, y, " ");
        printf "  ratio (Tabulon MB/s / Python MB/s): read %.2fx, write %.2fx\n", x[6] / y[4], x[11] / y[9] }'
done
