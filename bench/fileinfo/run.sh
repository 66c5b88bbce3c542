#!/usr/bin/env bash
# Lists a folder tree of 2,000 files (1 KB to 20 MB, about 600 MB in all) with MD5 digests on the file information
# page and with a Python script (os.walk and hashlib) collecting the same rows, each side as fresh processes (best
# of 3, bench/common/fresh.sh), after one warming read of the tree; the rows (path, size in KB, MD5) are compared.
# Usage: bench/fileinfo/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool="$build/bench/fileinfo/bench_fileinfo"
py=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/fresh.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=${RUNS:-3}

"$py" - "$work/tree" <<'PY'
import os, sys, random
root = sys.argv[1]
rnd = random.Random(7)
for i in range(2000):
    folder = os.path.join(root, '分公司%d' % (i % 20), '部门%d' % (i % 7))
    os.makedirs(folder, exist_ok=True)
    size = 20 * 1024 * 1024 if i % 100 == 0 else rnd.randint(1024, 256 * 1024)
    with open(os.path.join(folder, '文件%d.dat' % i), 'wb') as f:
        f.write(rnd.randbytes(size))
PY

cat > "$work/peer.py" <<'PY'
import hashlib, math, os, sys
rows = []
for folder, dirs, files in os.walk(sys.argv[1]):
    dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
    for name in sorted(f for f in files if not f.startswith('.')):
        path = os.path.realpath(os.path.join(folder, name))
        st = os.stat(path)
        digest = hashlib.md5()
        with open(path, 'rb') as f:
            for block in iter(lambda: f.read(1 << 20), b''):
                digest.update(block)
        rows.append((path, '%d KB' % math.ceil(st.st_size / 1024), digest.hexdigest(),
                     st.st_ctime, st.st_mtime, st.st_atime))
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    for row in rows:
        out.write('%s\t%s\t%s\n' % row[:3])
PY

cat "$work"/tree/*/*/* > /dev/null  # both sides read from the page cache
read -r ours ours_cpu ours_peak < <(fresh "$runs" /dev/null "" "$tool" "$work/tree" "$work/ours.tsv")
read -r theirs theirs_cpu theirs_peak < <(fresh "$runs" /dev/null "" "$py" "$work/peer.py" "$work/tree" "$work/theirs.tsv")
if ! cmp -s <(sort "$work/ours.tsv") <(sort "$work/theirs.tsv"); then
    echo "rows differ"; diff <(sort "$work/ours.tsv") <(sort "$work/theirs.tsv") | head; exit 1
fi
echo "rows agree: $(wc -l < "$work/ours.tsv")"
echo "Tabulon page: ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB)"
echo "Python:       ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (Python / Tabulon): %.1fx (target: at least 2x)\n", a / b }'
