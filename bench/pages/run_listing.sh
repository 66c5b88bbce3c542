#!/usr/bin/env bash
# A sheet-table page listing a dropped 100,000 x 10 workbook against the bare SheetDoc read of it; each side the
# best of RUNS fresh processes, the two listings compared.
# Usage: bench/pages/run_listing.sh BUILD_DIR [RUNS [ROWS]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
rows=${3:-100000}
bench="$build/bench/pages/bench_listing"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/数据.xlsx"
"$bench" generate "$book" "$rows"

. "$(dirname "$0")/../common/fresh.sh"

read -r list_wall list_cpu list_peak <<<"$(fresh "$runs" "$work/list.out" "" "$bench" list "$book")"
read -r read_wall read_cpu read_peak <<<"$(fresh "$runs" "$work/read.out" "" "$bench" read "$book")"
echo "listing a $rows x 10 workbook (best of $runs fresh processes each)"
echo "  page's listing: wall $list_wall s, CPU $list_cpu s, peak $((list_peak / 1024)) MB"
echo "  bare SheetDoc read: wall $read_wall s, CPU $read_cpu s, peak $((read_peak / 1024)) MB"
echo "  listing / read: wall $(awk -v a="$list_wall" -v b="$read_wall" 'BEGIN { printf "%.2f", a / b }')x," \
     "CPU $(awk -v a="$list_cpu" -v b="$read_cpu" 'BEGIN { printf "%.2f", a / b }')x (target: at most 1.5x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
if cmp -s "$work/list.out" "$work/read.out"; then
    echo "  same listing: $(tr '\n' ';' < "$work/list.out")"
else
    echo "  the listings differ:"; diff "$work/list.out" "$work/read.out"; exit 1
fi
