#!/usr/bin/env bash
# Formulas through the tools at 25,000, 50,000 and 100,000 rows (see README.md): a total column in normal and call
# mode against an openpyxl script, and a normal-mode copy of formula rows without stored results against
# LibreOffice's recalculation plus an openpyxl copy; each side the best of RUNS fresh processes, the outputs
# compared. Installs LibreOffice Calc when it is missing (the benchmark's peer; the tests never use it).
# Usage: bench/formula/run.sh BUILD_DIR [RUNS [ROWS...]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
# ONLY=totals or ONLY=copy runs one of the two jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
shift $(( $# > 1 ? 2 : 1 ))
sizes=("${@:-25000 50000 100000}")
sizes=(${sizes[*]})
bench="$build/bench/formula/bench_formula"
py=/usr/bin/python3
only=${ONLY:-}
if [ "$only" != totals ] && ! command -v soffice > /dev/null; then
    apt-get install -y --no-install-recommends libreoffice-calc > /dev/null
fi
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../common/fresh.sh"

clean_run() { local folder=$1; shift; rm -rf "$folder"; mkdir -p "$folder"; "$@"; }
export -f clean_run
per_k() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.3f", t * 1000 / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); best of $runs fresh processes; s = wall seconds (CPU seconds)"
for rows in "${sizes[@]}"; do
    in="$work/in-$rows"
    mkdir -p "$in"
    "$bench" generate "$in/明细.xlsx" "$rows"
    "$py" "$here/make_formulas.py" "$in/公式.xlsx" "$rows"
    if [ "$only" != copy ]; then

    read -r nw nc np <<<"$(fresh "$runs" "$work/normal.log" "" \
        bash -c 'clean_run "$@"' _ "$work/normal" "$bench" totals normal "$work/normal" "$in/明细.xlsx")"
    read -r cw cc cp <<<"$(fresh "$runs" "$work/call.log" "" \
        bash -c 'clean_run "$@"' _ "$work/call" "$bench" totals call "$work/call" "$in/明细.xlsx")"
    read -r pw pc pp <<<"$(fresh "$runs" /dev/null "" \
        bash -c 'clean_run "$@"' _ "$work/peer" "$py" "$here/totals_openpyxl.py" "$work/peer" "$in/明细.xlsx")"
    echo "$rows rows, total column (=Sum over 8 columns beside every row):"
    echo "  normal mode: ${nw} s (${nc}), $(per_k "$nw" "$rows") s per 1,000 rows, peak $((np / 1024)) MB"
    echo "  call mode:   ${cw} s (${cc}), $(per_k "$cw" "$rows") s per 1,000 rows, peak $((cp / 1024)) MB"
    echo "  openpyxl:    ${pw} s (${pc}), $(per_k "$pw" "$rows") s per 1,000 rows, peak $((pp / 1024)) MB;" \
         "openpyxl / normal $(ratio "$pw" "$nw")x, / call $(ratio "$pw" "$cw")x"
    "$py" "$here/compare.py" totals "$work/normal" "$work/call" "$work/peer" 2>&1 | sed 's/^/  /' || failed=1
    fi
    [ "$only" = totals ] && continue

    read -r ow oc op <<<"$(fresh "$runs" "$work/copy.log" "$work/copy.xlsx" \
        "$bench" copy "$work/copy.xlsx" "$in/公式.xlsx")"
    read -r lw lc lp <<<"$(fresh "$runs" /dev/null "$work/peer.xlsx" \
        "$py" "$here/copy_peer.py" "$work/peer.xlsx" "$in/公式.xlsx")"
    echo "$rows rows, copy of formula rows without stored results (7 formulas a row, a running balance $rows deep):"
    echo "  Tabulon normal mode:    ${ow} s (${oc}), $(per_k "$ow" "$rows") s per 1,000 rows, peak $((op / 1024)) MB ($(cat "$work/copy.log"))"
    echo "  LibreOffice + openpyxl: ${lw} s (${lc}), $(per_k "$lw" "$rows") s per 1,000 rows, peak $((lp / 1024)) MB;" \
         "ratio $(ratio "$lw" "$ow")x"
    "$py" "$here/compare.py" copy "$work/copy.xlsx" "$work/peer.xlsx" 2>&1 | sed 's/^/  /' || failed=1
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
# Every size is measured even when an output differs; the run fails at its end then.
exit "$failed"
