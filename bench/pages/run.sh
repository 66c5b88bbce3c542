#!/usr/bin/env bash
# The single-table page's load and export of a 100,000 x 10 sheet against SheetDoc alone, each step a fresh
# process, over RUNS different workbooks (default 3); best wall and CPU time per side, peak memory, load average.
# Fails when the page's model differs from what SheetDoc read, or the two exported workbooks differ.
# Usage: bench/pages/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
tool=$(realpath "$build/bench/pages/bench_pages")
runs=${RUNS:-3}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq 1 "$runs"); do
    "$tool" generate "in$i.xlsx" "$i"
done

# step NAME ARGS...: runs the tool as a fresh process; leaves its printed line in $line and its peak KB in $peak.
step() {
    /usr/bin/time -f '%M' -o "$work/time" "$tool" "$@" > "$work/line" 2> "$work/err" || {
        cat "$work/err" >&2; echo "bench_pages $* failed" >&2; exit 1; }
    line=$(tail -1 "$work/line")
    peak=$(tail -1 "$work/time")
}

declare -A wall cpu top
keep() {  # keep SIDE WALL CPU PEAK: best wall, best CPU, highest peak of a side
    local side=$1
    [[ -z ${wall[$side]:-} || $2 -lt ${wall[$side]} ]] && wall[$side]=$2
    [[ -z ${cpu[$side]:-} || $3 -lt ${cpu[$side]} ]] && cpu[$side]=$3
    [[ -z ${top[$side]:-} || $4 -gt ${top[$side]} ]] && top[$side]=$4
    return 0
}

for i in $(seq 1 "$runs"); do
    step read "in$i.xlsx"; read -r w c bare <<< "$line"; keep read "$w" "$c" "$peak"
    step load "in$i.xlsx"; read -r w c paged <<< "$line"; keep load "$w" "$c" "$peak"
    if [[ $bare != "$paged" ]]; then
        echo "in$i.xlsx: the page's model differs from what SheetDoc read ($paged != $bare)" >&2
        exit 1
    fi
    step write "in$i.xlsx" "bare$i.xlsx"; read -r w c <<< "$line"; keep write "$w" "$c" "$peak"
    step export "in$i.xlsx" "page$i.xlsx"; read -r w c <<< "$line"; keep export "$w" "$c" "$peak"
    step cells "bare$i.xlsx"; written=$line
    step cells "page$i.xlsx"
    if [[ $written != "$line" ]]; then
        echo "in$i.xlsx: the page's export differs from SheetDoc's write ($line != $written)" >&2
        exit 1
    fi
done
echo "contents agree: $runs workbooks, model digest = SheetDoc digest, export cells = bare write cells"

report() {  # report BARE PAGE LABEL TARGET
    awk -v bw="${wall[$1]}" -v pw="${wall[$2]}" -v bc="${cpu[$1]}" -v pc="${cpu[$2]}" \
        -v bp="${top[$1]}" -v pp="${top[$2]}" -v label="$3" -v target="$4" -v bn="bare $1" -v pn="page $2" 'BEGIN {
        r = pw / (bw > 0 ? bw : 1)
        printf "%-11s wall %6d ms  cpu %6d ms  peak %7d KB\n", bn, bw, bc, bp
        printf "%-11s wall %6d ms  cpu %6d ms  peak %7d KB\n", pn, pw, pc, pp
        printf "%s: wall ratio %.2f (target <= %s: %s), cpu ratio %.2f\n", label, r, target,
               r <= target ? "met" : "MISSED", pc / (bc > 0 ? bc : 1)
    }'
}
report read load "page load / bare read" 1.5
report write export "page export / bare write" 2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
