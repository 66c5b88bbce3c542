#!/usr/bin/env bash
# A sheet-table page listing a dropped workbook against the bare SheetDoc read of it; each side the best of RUNS
# fresh processes, the two listings compared. Two workbooks: a generated 100,000 x 10 xlsx, and the 65,000 x 20 xls
# of the xls benchmark (written once with xlwt by bench/xls/make_big.py to ${TMPDIR:-/tmp}/bench-xls-read-65000x20.xls
# and kept).
# Usage: bench/pages/run_listing.sh BUILD_DIR [RUNS [ROWS]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-5}
rows=${3:-100000}
bench="$build/bench/pages/bench_listing"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/数据.xlsx"
"$bench" generate "$book" "$rows"
xls="${TMPDIR:-/tmp}/bench-xls-read-65000x20.xls"
if [ ! -s "$xls" ]; then
    echo "writing $xls with xlwt..."
    /usr/bin/python3 "$here/../xls/make_big.py" "$xls.part" && mv "$xls.part" "$xls"
fi

. "$here/../common/fresh.sh"

# compare LABEL BOOK: times both sides on BOOK, prints the figures, fails when the listings differ
compare() {
    local label=$1 file=$2 list_wall list_cpu list_peak read_wall read_cpu read_peak
    read -r list_wall list_cpu list_peak <<<"$(fresh "$runs" "$work/list.out" "" "$bench" list "$file")"
    read -r read_wall read_cpu read_peak <<<"$(fresh "$runs" "$work/read.out" "" "$bench" read "$file")"
    echo "listing $label (best of $runs fresh processes each)"
    echo "  page's listing: wall $list_wall s, CPU $list_cpu s, peak $((list_peak / 1024)) MB"
    echo "  bare SheetDoc read: wall $read_wall s, CPU $read_cpu s, peak $((read_peak / 1024)) MB"
    echo "  listing / read: wall $(awk -v a="$list_wall" -v b="$read_wall" 'BEGIN { printf "%.2f", a / b }')x," \
         "CPU $(awk -v a="$list_cpu" -v b="$read_cpu" 'BEGIN { printf "%.2f", a / b }')x (target: at most 1.5x)"
    echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
    if cmp -s "$work/list.out" "$work/read.out"; then
        echo "  same listing: $(tr '\n' ';' < "$work/list.out")"
    else
        echo "  the listings differ:"; diff "$work/list.out" "$work/read.out"; return 1
    fi
}
compare "a $rows x 10 xlsx" "$book"
compare "a 65,000 x 20 xls" "$xls"
