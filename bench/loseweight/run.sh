#!/usr/bin/env bash
# Call-mode slimming of 100,001 x 10 with 10,000 scattered empty rows (runs of one row) against the normal mode on
# the same input; each side the best of RUNS fresh processes, the two outputs compared.
# Usage: bench/loseweight/run.sh BUILD_DIR [RUNS [ROWS [EVERY]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
rows=${3:-100001}
every=${4:-10}
bench="$build/bench/loseweight/bench_loseweight"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work/in.xlsx" "$rows" "$every"
mkdir -p "$work/normal" "$work/com"

. "$here/../common/fresh.sh"

read -r normal_wall normal_cpu normal_peak <<<"$(fresh "$runs" "$work/normal.log" "$work/normal/in.xlsx" \
    "$bench" normal "$work/normal" "$work/in.xlsx")"
read -r com_wall com_cpu com_peak <<<"$(fresh "$runs" "$work/com.log" "$work/com/in.xlsx" \
    "$bench" com "$work/com" "$work/in.xlsx")"

echo "$rows x 10, an empty row every $every rows from row 5, slimmed (best of $runs fresh processes each)"
echo "  normal mode: wall $normal_wall s, CPU $normal_cpu s, peak $((normal_peak / 1024)) MB"
echo "  call mode:   wall $com_wall s, CPU $com_cpu s, peak $((com_peak / 1024)) MB"
echo "  ratio call / normal: wall $(awk -v a="$com_wall" -v b="$normal_wall" 'BEGIN { printf "%.2f", a / b }')x," \
     "CPU $(awk -v a="$com_cpu" -v b="$normal_cpu" 'BEGIN { printf "%.2f", a / b }')x (target: at most 2x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/normal/in.xlsx" "$work/com/in.xlsx" "$rows" "$every"
