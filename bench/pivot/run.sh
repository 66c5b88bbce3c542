#!/usr/bin/env bash
# The pivot table page (数据透视) against an openpyxl script building the same cross table with dicts (see
# README.md); each side as fresh processes (best of RUNS, default 3, bench/common/fresh.sh), outputs compared cell by
# cell before the figures are printed.
# Usage: bench/pivot/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
tool="$build/bench/pivot/bench_pivot"
source "$here/../common/fresh.sh"
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" "$here/make_input.py" "$work/input.xlsx"
read -r ours ours_cpu ours_peak < <(fresh "$runs" /dev/null "$work/ours.xlsx" \
    "$tool" "$work/input.xlsx" "$work/ours.xlsx")
read -r theirs theirs_cpu theirs_peak < <(fresh "$runs" /dev/null "$work/theirs.xlsx" \
    "$py" "$here/peer_openpyxl.py" "$work/input.xlsx" "$work/theirs.xlsx")
echo "pivot: 100,000 x 5, 200 row keys x 12 column keys, 求和 with both totals, 导出表2"
echo "  ($("$py" "$here/compare.py" "$work/ours.xlsx" "$work/theirs.xlsx"))"
echo "  Tabulon page: ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB)"
echo "  openpyxl:     ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "  ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
