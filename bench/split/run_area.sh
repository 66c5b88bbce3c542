#!/usr/bin/env bash
# The split at start and end markers: one generated sheet of 100,000 rows x 10 columns holding 1,000 marked areas,
# split into a workbook per area by Tabulon's normal-mode worker (export mode 1, the workbook listed first as the
# page does) and by an openpyxl script (split_area.py) doing the same job. Each side runs as fresh processes, best
# of 3; the outputs are compared (compare_area.py) and the script fails if they differ. Prints wall and CPU
# (user+sys) times, the ratios, the peak memory of each side and the load average. CALL=1 adds the call-mode worker
# on the built-in office engine (Excel flavour), its outputs compared too.
# Usage: bench/split/run_area.sh BUILD_DIR [ROWS [AREAS]]   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?build folder}
rows=${2:-100000}
areas=${3:-1000}
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bench/split/bench_split_area"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" make "$work/明细.xlsx" "$rows" "$areas"

# best FOLDER COMMAND...: runs COMMAND FOLDER 3 times as fresh processes into an emptied FOLDER; prints the best
# wall time, the best CPU time (user+sys) and the largest peak memory (KB) of the runs.
best() {
    local wall=999999 cpu=999999 peak=0 t
    for i in 1 2 3; do
        rm -rf "$1"; mkdir -p "$1"
        t=$( { /usr/bin/time -f '%e %U %S %M' "${@:2}" "$1" > /dev/null; } 2>&1 | tail -1 )
        read -r e u s m <<< "$t"
        wall=$(awk -v a="$e" -v b="$wall" 'BEGIN { print (a < b) ? a : b }')
        cpu=$(awk -v a="$u" -v b="$s" -v c="$cpu" 'BEGIN { print (a + b < c) ? a + b : c }')
        peak=$(( m > peak ? m : peak ))
    done
    echo "$wall $cpu $peak"
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
read -r ours ours_cpu ours_peak < <(best "$work/tabulon" "$tool" split "$work/明细.xlsx")
read -r theirs theirs_cpu theirs_peak < <(best "$work/openpyxl" "$py" "$here/split_area.py" "$work/明细.xlsx")
if [ -n "${CALL:-}" ]; then
    read -r call call_cpu call_peak < <(best "$work/call" "$tool" call "$work/明细.xlsx")
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

"$py" "$here/compare_area.py" "$work/tabulon" "$work/openpyxl" "$areas"
echo "input: $rows rows x 10 columns, $areas areas; load average before ${load_before}, after ${load_after}"
echo "Tabulon normal mode: ${ours} s wall, ${ours_cpu} s CPU (peak ${ours_peak} KB)"
echo "openpyxl script:     ${theirs} s wall, ${theirs_cpu} s CPU (peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" -v c="$theirs_cpu" -v d="$ours_cpu" 'BEGIN {
    printf "ratio (openpyxl / Tabulon): %.1fx wall, %.1fx CPU (target: at least 10x)\n", a / b, c / d }'
if [ -n "${CALL:-}" ]; then
    # Both Tabulon sides keep numbers exact: the call mode's outputs are compared with the normal mode's.
    "$py" "$here/compare_area.py" "$work/call" "$work/tabulon" "$areas" exact
    echo "Tabulon call mode:   ${call} s wall, ${call_cpu} s CPU (peak ${call_peak} KB)"
    awk -v a="$theirs" -v b="$call" -v c="$theirs_cpu" -v d="$call_cpu" 'BEGIN {
        printf "call mode ratio (openpyxl / Tabulon call mode): %.1fx wall, %.1fx CPU\n", a / b, c / d }'
fi
