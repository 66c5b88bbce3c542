#!/usr/bin/env bash
# A total row over five columns appended to 50 workbooks of 5,000 x 10 in normal mode, the page's listing included,
# against an openpyxl script doing the same; each side the best of RUNS fresh processes, the outputs compared.
# Usage: bench/totals/run.sh BUILD_DIR [RUNS [WORKBOOKS [ROWS]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-50}
rows=${4:-5000}
bench="$build/bench/totals/bench_totals"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work/in" "$books" "$rows"
inputs=("$work"/in/*.xlsx)

. "$here/../common/fresh.sh"

# Each run starts on an empty folder.
clean_run() { local folder=$1; shift; rm -rf "$folder"; mkdir -p "$folder"; "$@"; }
export -f clean_run

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "" \
    bash -c 'clean_run "$@"' _ "$work/tabulon" "$bench" totals "$work/tabulon" "${inputs[@]}")"
phases=$(cat "$work/tabulon.log")
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "" \
    bash -c 'clean_run "$@"' _ "$work/openpyxl" /usr/bin/python3 "$here/totals_openpyxl.py" "$work/openpyxl" "${inputs[@]}")"

echo "$books workbooks of $rows x 10, a total row over 5 columns in normal mode (best of $runs fresh processes each)"
echo "  Tabulon (listing + task): wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB ($phases)"
echo "  openpyxl script:          wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon: wall $(awk -v a="$py_wall" -v b="$ours_wall" 'BEGIN { printf "%.1f", a / b }')x," \
     "CPU $(awk -v a="$py_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.1f", a / b }')x (target: at least 10x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/tabulon" "$work/openpyxl"
