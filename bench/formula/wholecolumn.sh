#!/usr/bin/env bash
# Whole-column formulas ("last used row", a matching total over columns of two sheets of different lengths) on a
# 20-row and a 200,000-row workbook without stored results, read through SheetDoc (normal mode) and the office
# engine (call mode), against LibreOffice headless recalculating the same workbook (the values then read by openpyxl);
# each side the best of RUNS fresh processes, the results compared. The figure to watch is the milliseconds per
# cell Tabulon prints (the wish: under 50 ms a cell at 200,000 rows).
# Usage: bench/formula/wholecolumn.sh BUILD_DIR [RUNS [ROWS...]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
shift $(( $# > 1 ? 2 : 1 ))
sizes=("${@:-20 200000}")
sizes=(${sizes[*]})
bench="$build/bench/formula/bench_formula"
py=/usr/bin/python3
if ! command -v soffice > /dev/null; then
    apt-get install -y --no-install-recommends libreoffice-calc > /dev/null
fi
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../common/fresh.sh"

peer_values() { # LibreOffice recalculates on loading a workbook without results; openpyxl reads what it stored
    rm -rf "$work/lo" && soffice --headless --calc --convert-to xlsx --outdir "$work/lo" "$1" > /dev/null 2>&1
    "$py" -c 'import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["F"]
print(" ".join("%g" % c.value for (c,) in ws.iter_rows(max_col=1)))' "$work/lo/$(basename "$1")"
}
export -f peer_values
export work py

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); best of $runs fresh processes; s = wall seconds (CPU seconds)"
for rows in "${sizes[@]}"; do
    in="$work/wholecolumn-$rows.xlsx"
    "$py" "$here/make_wholecolumn.py" "$in" "$rows"
    for mode in normal call; do
        read -r w c p <<<"$(fresh "$runs" "$work/$mode.log" "" "$bench" wholecolumn "$mode" "$in")"
        echo "$rows rows, $mode mode: ${w} s (${c} s), $(tail -1 "$work/$mode.log"), peak $((p / 1024)) MB"
        echo "  $(sed -n 2p "$work/$mode.log")"
    done
    read -r w c p <<<"$(fresh "$runs" "$work/peer.log" "" bash -c 'peer_values "$1"' _ "$in")"
    echo "$rows rows, LibreOffice: ${w} s (${c} s), peak $((p / 1024)) MB"
    peer=$(head -1 "$work/peer.log")
    for mode in normal call; do
        ours=$("$py" -c 'import sys; print(" ".join("%g" % float(v) for v in sys.argv[1].split()))' \
            "$(head -1 "$work/$mode.log")")
        if [ "$ours" != "$peer" ]; then
            echo "  $mode mode differs: $ours against $peer"
            failed=1
        fi
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
