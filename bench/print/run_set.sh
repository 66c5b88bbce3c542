#!/usr/bin/env bash
# Setting page-setup options on 100 workbooks of 2,000 rows x 10 columns through the office engine ("批量页面设置2",
# Excel flavour: A4, landscape, margins, one page wide, title row 1, print area from the used range), against an
# openpyxl script setting the same options; each side the best of RUNS fresh processes, the outputs compared.
# Usage: bench/print/run_set.sh BUILD_DIR [RUNS [WORKBOOKS [ROWS]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-100}
rows=${4:-2000}
bench="$build/bench/print/bench_print"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 -c "import openpyxl" 2>/dev/null || apt-get install -y --no-install-recommends python3-openpyxl
"$bench" generate "$work/in" "$books" "$rows" 1
inputs=("$work"/in/*.xlsx)
mkdir -p "$work/tabulon" "$work/openpyxl"

. "$here/../common/fresh.sh"

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "" \
    "$bench" set "$work/tabulon" "${inputs[@]}")"
read -r py_wall py_cpu py_peak <<<"$(fresh "$runs" "$work/openpyxl.log" "" \
    /usr/bin/python3 "$here/set_openpyxl.py" "$work/openpyxl" "${inputs[@]}")"

echo "$books workbooks of $rows x 10, A4 landscape, margins, one page wide, title row 1, print area of the used range" \
     "(best of $runs fresh processes each)"
echo "  Tabulon:         wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB"
echo "  openpyxl script: wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
echo "  ratio openpyxl / Tabulon: wall $(awk -v a="$py_wall" -v b="$ours_wall" 'BEGIN { printf "%.1f", a / b }')x," \
     "CPU $(awk -v a="$py_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.1f", a / b }')x (target: at least 5x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -q "page setup set" "$work/tabulon.log" || { echo "the Tabulon side failed" >&2; exit 1; }
/usr/bin/python3 "$here/compare.py" "$work/tabulon" "$work/openpyxl"
