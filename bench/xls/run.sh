#!/usr/bin/env bash
# Reading every cell of a 65,000 x 20 xls: our side (bench_xls, through SheetDoc) against python3-xlrd, RUNS fresh
# processes per side taken in turns. Prints the best in-process read time and the best whole-process wall and CPU
# (user+sys) time of each side, their ratios, each side's peak memory and the load average. One more run per side
# writes a digest of every cell it read; the script fails when the two digests differ.
# Usage: bench/xls/run.sh BUILD_DIR [RUNS] [values|formats]
#   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON, bench_xls built; RUNS defaults to 5)
#   values (the default, the target's measure): the workbook of make_values.py (numbers, "0.00" decimals, booleans,
#     empty cells, repeated and unique Chinese and Latin texts), xlrd reading values only (read_xlrd_values.py:
#     open_workbook + row_values), our side every cell's value (bench_xls --values).
#   formats: the workbook of make_big.py (dates and number formats of its own), both sides reading every value and
#     its number format (read_xlrd.py with formatting_info=True).
# Each workbook is written once with xlwt to ${TMPDIR:-/tmp} and kept.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-5}
mode=${3:-values}
ours="$build/bench/xls/bench_xls"
case "$mode" in
values)
    file="${TMPDIR:-/tmp}/bench-xls-values-65000x20.xls"
    make="$here/make_values.py"
    ours_args=(--values)
    peer="$here/read_xlrd_values.py"
    ;;
formats)
    file="${TMPDIR:-/tmp}/bench-xls-read-65000x20.xls"
    make="$here/make_big.py"
    ours_args=()
    peer="$here/read_xlrd.py"
    ;;
*)
    echo "mode is values or formats" >&2
    exit 2
    ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$ours" ] || { echo "build bench_xls first: cmake --build $build --target bench_xls" >&2; exit 2; }
if [ ! -s "$file" ]; then
    echo "writing $file with xlwt..."
    /usr/bin/python3 "$make" "$file.part" && mv "$file.part" "$file"
fi

# side NAME COMMAND...: one fresh run; appends "read wall cpu peak cells digest" to $work/NAME
# (the timed runs are given --no-digest, so their process times hold the read alone)
side() {
    local name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > "$work/out"
    read -r read cells digest < "$work/out"
    read -r wall user sys peak < <(tail -1 "$work/time")
    echo "$read $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $peak $cells $digest" >> "$work/$name"
}
for _ in $(seq "$runs"); do
    side ours "$ours" "$file" ${ours_args[@]+"${ours_args[@]}"} --no-digest
    side xlrd /usr/bin/python3 "$peer" "$file" --no-digest
done
side ours-digest "$ours" "$file" ${ours_args[@]+"${ours_args[@]}"}
side xlrd-digest /usr/bin/python3 "$peer" "$file"

# summary NAME: best read, best wall, best cpu, highest peak (MB), cells
summary() {
    awk '{ if (NR == 1 || $1 < r) r = $1; if (NR == 1 || $2 < w) w = $2; if (NR == 1 || $3 < c) c = $3;
           if ($4 > p) p = $4; n = $5 }
         END { printf "%s %s %s %.0f %s\n", r, w, c, p / 1024, n }' "$work/$1"
}
read -r o_read o_wall o_cpu o_peak o_cells < <(summary ours)
read -r x_read x_wall x_cpu x_peak x_cells < <(summary xlrd)
o_digest=$(cut -d' ' -f6 "$work/ours-digest")
x_digest=$(cut -d' ' -f6 "$work/xlrd-digest")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

echo "$(basename "$file") ($mode): $o_cells cells with a value, best of $runs fresh processes per side"
printf '%-10s %8s %10s %10s %9s\n' "" "read s" "process s" "cpu s" "peak MB"
printf '%-10s %8s %10s %10s %9s\n' "SheetDoc" "$o_read" "$o_wall" "$o_cpu" "$o_peak"
printf '%-10s %8s %10s %10s %9s\n' "xlrd" "$x_read" "$x_wall" "$x_cpu" "$x_peak"
echo "ratio: read $(ratio "$x_read" "$o_read")x, process wall $(ratio "$x_wall" "$o_wall")x, process cpu $(ratio "$x_cpu" "$o_cpu")x (target: read >= 10x)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$o_digest" != "$x_digest" ] || [ "$o_cells" != "$x_cells" ]; then
    echo "DIFFERENT: SheetDoc read $o_cells cells, digest $o_digest; xlrd read $x_cells cells, digest $x_digest" >&2
    exit 1
fi
echo "same cells and values$([ "$mode" = formats ] && echo " and number formats"): digest $o_digest"
