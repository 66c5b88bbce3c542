#!/usr/bin/env bash
# 1,000 workbooks from a 50-row template with 20 placeholder cells in normal mode, against an openpyxl script that
# copies the template and fills the same cells per task row; each side the best of RUNS fresh processes, the
# outputs compared.
# Usage: bench/createexcel/run.sh BUILD_DIR [RUNS [OUTPUTS]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
outputs=${3:-1000}
bench="$build/bench/createexcel/bench_createexcel"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work/in" "$outputs"
mkdir -p "$work/tabulon" "$work/openpyxl"

. "$here/../common/fresh.sh"

# Each run starts on an empty folder.
clean_run() { local folder=$1; shift; rm -rf "$folder"; mkdir -p "$folder"; "$@"; }
export -f clean_run

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "" \
    bash -c 'clean_run "$@"' _ "$work/tabulon" "$bench" create "$work/in/模板.xlsx" "$work/in/任务.xlsx" "$work/tabulon")"
phases=$(cat "$work/tabulon.log")
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "" \
    bash -c 'clean_run "$@"' _ "$work/openpyxl" /usr/bin/python3 "$here/createexcel_openpyxl.py" \
    "$work/in/模板.xlsx" "$work/in/任务.xlsx" "$work/openpyxl")"

echo "$outputs workbooks from a 50-row template with 20 placeholder cells, normal mode (best of $runs fresh processes each)"
echo "  Tabulon (task table, paths, outputs): wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB ($phases)"
echo "  openpyxl script:                      wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon:  wall $(awk -v a="$py_wall" -v b="$ours_wall" 'BEGIN { printf "%.1f", a / b }')x," \
     "CPU $(awk -v a="$py_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.1f", a / b }')x (target: at least 10x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/tabulon" "$work/openpyxl" "$outputs"
