#!/usr/bin/env bash
# Slimming 20 workbooks of 20,000 x 20 and one of 100,000 rows (about 30% empty rows and columns spread through
# each) in normal mode, against an openpyxl script writing the same packed copies; each side the best of RUNS
# fresh processes, the two sets of outputs compared.
# Usage: bench/slimming/run.sh BUILD_DIR [RUNS [WORKBOOKS [ROWS [LARGE]]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-20}
rows=${4:-20000}
large=${5:-100000}
bench="$build/bench/slimming/bench_slimming"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work/in" "$books" "$rows" "$large"
inputs=("$work"/in/*.xlsx)
mkdir -p "$work/tabulon" "$work/openpyxl"

. "$here/../common/fresh.sh"

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "" \
    "$bench" slim "$work/tabulon" "${inputs[@]}")"
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "" \
    /usr/bin/python3 "$here/slim_openpyxl.py" "$work/openpyxl" "${inputs[@]}")"

echo "$books workbooks of $rows x 20 and one of $large rows, slimmed in normal mode (best of $runs fresh processes each)"
echo "  Tabulon:         wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB"
echo "  openpyxl script: wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon: wall $(awk -v a="$py_wall" -v b="$ours_wall" 'BEGIN { printf "%.1f", a / b }')x," \
     "CPU $(awk -v a="$py_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.1f", a / b }')x (target: at least 10x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/tabulon" "$work/openpyxl"
