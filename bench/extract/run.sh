#!/usr/bin/env bash
# The two extraction tools in normal mode, the page's listing included, each against an openpyxl script doing the
# same job; each side the best of RUNS fresh processes, the outputs compared:
#   rows:  50 workbooks of 5,000 x 10 with formats and merges, rows 2..5,000 of each with their source cells
#   cells: 500 workbooks of one 200 x 20 sheet, three keyword rules and two position rules
# Usage: bench/extract/run.sh BUILD_DIR [RUNS [WORKBOOKS [ROWS [FORMS]]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-50}
rows=${4:-5000}
forms=${5:-500}
bench="$build/bench/extract/bench_extract"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate-rows "$work/rows" "$books" "$rows"
"$bench" generate-cells "$work/cells" "$forms"
row_inputs=("$work"/rows/*.xlsx)
cell_inputs=("$work"/cells/*.xlsx)

. "$here/../common/fresh.sh"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "$work/tabulon-rows.xlsx" \
    "$bench" rows "$work/tabulon-rows.xlsx" "$rows" "${row_inputs[@]}")"
phases=$(cat "$work/tabulon.log")
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "$work/openpyxl-rows.xlsx" \
    /usr/bin/python3 "$here/rows_openpyxl.py" "$work/openpyxl-rows.xlsx" "$rows" "${row_inputs[@]}")"
echo "批量提取行列: $books workbooks of $rows x 10, rows 2-$rows with source cells (best of $runs fresh processes each)"
echo "  Tabulon (listing + task): wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB ($phases)"
echo "  openpyxl script:          wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon: wall $(ratio "$py_wall" "$ours_wall")x, CPU $(ratio "$py_cpu" "$ours_cpu")x (target: at least 10x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/tabulon-rows.xlsx" "$work/openpyxl-rows.xlsx"

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "$work/tabulon-cells.xlsx" \
    "$bench" cells "$work/tabulon-cells.xlsx" "${cell_inputs[@]}")"
phases=$(cat "$work/tabulon.log")
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "$work/openpyxl-cells.xlsx" \
    /usr/bin/python3 "$here/cells_openpyxl.py" "$work/openpyxl-cells.xlsx" "${cell_inputs[@]}")"
echo "提取表格内容: $forms workbooks of one 200 x 20 sheet, 3 keyword and 2 position rules (best of $runs fresh processes each)"
echo "  Tabulon (listing + task): wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB ($phases)"
echo "  openpyxl script:          wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon: wall $(ratio "$py_wall" "$ours_wall")x, CPU $(ratio "$py_cpu" "$ours_cpu")x (target: at least 10x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/tabulon-cells.xlsx" "$work/openpyxl-cells.xlsx"
