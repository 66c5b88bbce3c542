#!/usr/bin/env bash
# A cut package refused at once: FILES (default 1,000) copies of a 112-byte xlsx package whose central-directory
# record declares a 65,535-byte extra field, opened as workbooks in one fresh process (bench_damaged) against an
# openpyxl script loading each and catching the refusal; both must refuse every file. Prints one RESULT line.
# Usage: bench/damaged/run.sh BUILD_DIR [FILES]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
files=${2:-1000}
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$py" - "$work" "$files" <<'PY'
import io, shutil, struct, sys, zipfile
d, n = sys.argv[1], int(sys.argv[2])
buf = io.BytesIO()
with zipfile.ZipFile(buf, 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.xml', '<a/>')
b = bytearray(buf.getvalue())
central = b.find(b'PK\x01\x02')
struct.pack_into('<H', b, central + 30, 0xFFFF)   # the record's extra-field length
assert len(b) == 112, len(b)
for i in range(n):
    open('%s/cut%d.xlsx' % (d, i), 'wb').write(b)
PY
cat > "$work/peer.py" <<'PY'
import sys, openpyxl
refused = 0
for path in sys.argv[1:]:
    try:
        openpyxl.load_workbook(path)
    except Exception:
        refused += 1
print('refused %d of %d' % (refused, len(sys.argv) - 1))
sys.exit(0 if refused == len(sys.argv) - 1 else 1)
PY
ours=$( { /usr/bin/time -f '%e %U %S %M' "$build/bench/damaged/bench_damaged" "$work"/cut*.xlsx > "$work/ours.out"; } 2>&1 | tail -1)
theirs=$( { /usr/bin/time -f '%e %U %S %M' "$py" "$work/peer.py" "$work"/cut*.xlsx > "$work/peer.out"; } 2>&1 | tail -1)
read -r ow ou os om <<<"$ours"
read -r tw _ _ _ <<<"$theirs"
cpu=$(awk -v u="$ou" -v s="$os" -v n="$files" 'BEGIN { printf "%.2f ms cpu per file", (u + s) * 1000 / n }')
ratio=$(awk -v a="$tw" -v b="$ow" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 0.01) }')
echo "ours: $(cat "$work/ours.out"); $cpu"
echo "openpyxl: $(cat "$work/peer.out")"
echo "RESULT|damaged package|a 112-byte package, extra field of 65,535 bytes, refused|$files files|${ow} s|${tw} s|${ratio}x|$((om / 1024)) MB|both refuse every file"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
