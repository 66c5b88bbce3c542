#!/usr/bin/env bash
# The batch format conversion, the page's listing included, against openpyxl scripts with the csv module; each side
# the best of RUNS fresh processes, the outputs compared:
#   csv → xlsx:             20 UTF-8 csv files of 50,000 x 10 to "Excel 2007 表格" (every field as text)
#   xlsx → CSV文件(Linux):  20 workbooks of 50,000 x 10 to UTF-8 csv files with LF line ends
# Usage: bench/saveas/run.sh BUILD_DIR [RUNS [FILES [ROWS]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
files=${3:-20}
rows=${4:-50000}
bench="$build/bench/saveas/bench_saveas"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate-csv "$work/csv" "$files" "$rows"
"$bench" generate-xlsx "$work/xlsx" "$files" "$rows"
csv_inputs=("$work"/csv/*.csv)
xlsx_inputs=("$work"/xlsx/*.xlsx)

. "$here/../common/fresh.sh"

# Each run starts on an empty folder.
clean_run() { local folder=$1; shift; rm -rf "$folder"; mkdir -p "$folder"; "$@"; }
export -f clean_run
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

side() { # LABEL FOLDER COMMAND...: times COMMAND on an empty FOLDER
    local label=$1 folder=$2; shift 2
    fresh "$runs" "$work/$label.log" "" bash -c 'clean_run "$@"' _ "$folder" "$@"
}

report() { # TITLE OURS PEER PHASES
    local title=$1 phases=$4 ours_wall ours_cpu ours_peak py_wall py_cpu py_peak
    read -r ours_wall ours_cpu ours_peak <<<"$2"
    read -r py_wall py_cpu py_peak <<<"$3"
    echo "$title (best of $runs fresh processes each)"
    echo "  Tabulon (listing + task): wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB ($phases)"
    echo "  openpyxl script:          wall $py_wall s, CPU $py_cpu s, peak $((py_peak / 1024)) MB"
    echo "  ratio openpyxl / Tabulon: wall $(ratio "$py_wall" "$ours_wall")x, CPU $(ratio "$py_cpu" "$ours_cpu")x (target: at least 10x)"
    echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
}

ours=$(side tabulon "$work/tabulon-xlsx" "$bench" convert "$work/tabulon-xlsx" "Excel 2007 表格" "${csv_inputs[@]}")
phases=$(cat "$work/tabulon.log")
peer=$(side openpyxl "$work/openpyxl-xlsx" /usr/bin/python3 "$here/csv_to_xlsx_openpyxl.py" "$work/openpyxl-xlsx" "${csv_inputs[@]}")
report "csv → xlsx: $files csv files of $rows x 10" "$ours" "$peer" "$phases"
/usr/bin/python3 "$here/compare.py" "$work/tabulon-xlsx" "$work/openpyxl-xlsx"

ours=$(side tabulon "$work/tabulon-csv" "$bench" convert "$work/tabulon-csv" "CSV文件(Linux)" "${xlsx_inputs[@]}")
phases=$(cat "$work/tabulon.log")
peer=$(side openpyxl "$work/openpyxl-csv" /usr/bin/python3 "$here/xlsx_to_csv_openpyxl.py" "$work/openpyxl-csv" "${xlsx_inputs[@]}")
report "xlsx → CSV文件(Linux): $files workbooks of $rows x 10" "$ours" "$peer" "$phases"
/usr/bin/python3 "$here/compare.py" "$work/tabulon-csv" "$work/openpyxl-csv"
