#!/usr/bin/env bash
# Merging 50 different workbooks of 5,000 x 10 in normal mode, listing included, against an openpyxl script that
# copies the values and number formats; each side the best of RUNS fresh processes, the two outputs compared.
# Usage: bench/merge/run.sh BUILD_DIR [RUNS [WORKBOOKS [ROWS]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-50}
rows=${4:-5000}
bench="$build/bench/merge/bench_merge"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work/in" "$books" "$rows"
inputs=("$work"/in/*.xlsx)

. "$here/../common/fresh.sh"

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "$work/tabulon.xlsx" \
    "$bench" merge "$work/tabulon.xlsx" "${inputs[@]}")"
phases=$(cat "$work/tabulon.log")
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "$work/openpyxl.xlsx" \
    /usr/bin/python3 "$here/merge_openpyxl.py" "$work/openpyxl.xlsx" "${inputs[@]}")"

echo "$books different workbooks of $rows x 10, merged in normal mode (best of $runs fresh processes each)"
echo "  Tabulon (listing + merge): wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB ($phases)"
echo "  openpyxl script:           wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon:  wall $(awk -v a="$py_wall" -v b="$ours_wall" 'BEGIN { printf "%.1f", a / b }')x," \
     "CPU $(awk -v a="$py_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.1f", a / b }')x (target: at least 30x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/tabulon.xlsx" "$work/openpyxl.xlsx"
