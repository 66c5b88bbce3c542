#!/usr/bin/env bash
# The pivot table page (数据透视) against an openpyxl script building the same cross table with dicts (see
# README.md); each side as fresh processes (best of RUNS, default 3), outputs compared cell by cell and by merged
# ranges before the figures are printed.
# Usage: bench/pivot/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/page_peer.sh"
page_against_peer "$build/bench/pivot/bench_pivot" "$here" 5 \
    "pivot: 100,000 x 5, 200 row keys x 12 column keys, 求和 with both totals, 导出表2" --merged

# The pivot of 20,000 column keys: the right table compared as text (no sheet holds that many columns).
work=$(mktemp -d)
/usr/bin/python3 "$here/make_input.py" "$work/input.xlsx" wide
read -r ours ours_cpu ours_peak < <(fresh "${RUNS:-3}" /dev/null "$work/ours.tsv" \
    "$build/bench/pivot/bench_pivot" "$work/input.xlsx" "$work/ours.tsv")
read -r theirs theirs_cpu theirs_peak < <(fresh "${RUNS:-3}" /dev/null "$work/theirs.tsv" \
    /usr/bin/python3 "$here/peer_openpyxl.py" "$work/input.xlsx" "$work/theirs.tsv")
echo "pivot: 100,000 x 5, 50 row keys x 20,000 column keys, 求和 with both totals, the right table as text"
echo "  ($(/usr/bin/python3 "$here/compare_tsv.py" "$work/ours.tsv" "$work/theirs.tsv"))"
echo "  Tabulon page: ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB)"
echo "  openpyxl:     ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "  ratio (openpyxl / Tabulon): %.1fx\n", a / b }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
rm -rf "$work"
