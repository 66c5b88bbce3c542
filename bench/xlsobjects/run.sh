#!/usr/bin/env bash
# Merging 50 xls reports of 5,000 rows, each holding a logo and a column chart, in normal mode (合并工作簿, the
# page's listing included) against the same merge of the same reports without them; each side the best of RUNS
# fresh processes, taken in turns, the two outputs compared (the same cells; every logo and chart in the merged
# workbook).
# Usage: bench/xlsobjects/run.sh BUILD_DIR [RUNS [REPORTS [ROWS]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-50}
rows=${4:-5000}
bench="$build/bench/merge/bench_merge"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/make_reports.py" "$work/in" "$books" "$rows"

. "$here/../common/fresh.sh"

# The two sides take turns, one fresh process each, so that a change of load falls on both; each keeps its best.
best() { # best SIDE WALL CPU PEAK: keeps the side's best wall time with its CPU time, and its largest peak
    local side=$1 wall=$2 cpu=$3 peak=$4 w
    w="${side}_wall"
    if [ -z "${!w:-}" ] || awk -v a="$wall" -v b="${!w}" 'BEGIN { exit !(a < b) }'; then
        printf -v "${side}_wall" %s "$wall"
        printf -v "${side}_cpu" %s "$cpu"
        printf -v "${side}_phases" %s "$(cat "$work/$side.log")"
    fi
    w="${side}_peak"
    if [ -z "${!w:-}" ] || [ "$peak" -gt "${!w}" ]; then printf -v "${side}_peak" %s "$peak"; fi
}
for _ in $(seq "$runs"); do
    for side in objects plain; do
        read -r wall cpu peak <<<"$(fresh 1 "$work/$side.log" "$work/$side.xlsx" \
            "$bench" merge "$work/$side.xlsx" "$work"/in/"$side"/*.xls)"
        best "$side" "$wall" "$cpu" "$peak"
    done
done

echo "$books xls reports of $rows x 5 merged in normal mode (best of $runs fresh processes each, in turns)"
echo "  with a logo and a chart each: wall $objects_wall s, CPU $objects_cpu s, peak $((objects_peak / 1024)) MB ($objects_phases)"
echo "  without them:                 wall $plain_wall s, CPU $plain_cpu s, peak $((plain_peak / 1024)) MB ($plain_phases)"
echo "  the objects cost:             wall $(awk -v a="$objects_wall" -v b="$plain_wall" 'BEGIN { printf "%+.1f%%", (a / b - 1) * 100 }')," \
     "CPU $(awk -v a="$objects_cpu" -v b="$plain_cpu" 'BEGIN { printf "%+.1f%%", (a / b - 1) * 100 }')"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/compare.py" "$work/objects.xlsx" "$work/plain.xlsx" "$books"
