#!/usr/bin/env bash
# The split into a number of parts (按个数拆分): one generated table of 100,000 rows x 10 columns (a head row, data
# rows, a total row; see bench_split_area make) cut into 20 parts, a workbook per part, by Tabulon's normal-mode
# worker (bench_split_parts: the workbook listed as the page does, one head row) and by an openpyxl script
# (split_parts.py) doing the same job. Each side runs as fresh processes, best of 3; the outputs are compared
# (compare_area.py) and the script fails if they differ. Prints the wall times, their ratio and the peak memory of
# each side.
# Usage: bench/split/run_parts.sh BUILD_DIR [ROWS [PARTS]]   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
rows=${2:-100000}
parts=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One area over all the rows: a plain table under one head row.
"$build/bench/split/bench_split_area" make "$work/明细.xlsx" "$rows" 1

. "$here/../common/best.sh"
read -r ours ours_peak < <(best "$work/tabulon" "$build/bench/split/bench_split_parts" split "$work/明细.xlsx" "$parts")
read -r theirs theirs_peak < <(best "$work/openpyxl" "$py" "$here/split_parts.py" "$work/明细.xlsx" "$parts")

"$py" "$here/compare_area.py" "$work/tabulon.out" "$work/openpyxl.out" "$parts"
echo "input: $rows rows x 10 columns, $parts parts"
echo "Tabulon normal mode: ${ours} s (peak ${ours_peak} KB)"
echo "openpyxl script:     ${theirs} s (peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
