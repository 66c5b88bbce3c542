#!/usr/bin/env bash
# Loading a 100,000 x 10 xlsx workbook (texts with Chinese, numbers, dates) and reading every cell of it, through
# SheetDoc and through Xlsx::Document directly. Each side runs RUNS times as a fresh process, the two sides taking
# turns; every figure is the best of its side's runs (peak memory the largest). What the two sides read is compared
# by digest (type and whole value of every cell); the script fails when they differ.
# Usage: bench/sheetdoc/run.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON and built)
set -euo pipefail
build=${1:?build folder}
runs=${2:-5}
bench="$build/bench/sheetdoc/bench_sheetdoc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/book.xlsx"
"$bench" generate "$book"

# side NAME: one fresh run; appends "LOAD READ WALL CPU PEAK_KB CELLS DIGEST" to $work/NAME
side() {
    local out times
    out=$( { /usr/bin/time -f 'TIME %e %U %S %M' "$bench" "$1" "$book"; } 2>"$work/$1.err" )
    times=$(grep '^TIME ' "$work/$1.err" | tail -1)
    read -r load read cells digest <<<"$out"
    read -r _ wall user sys peak <<<"$times"
    echo "$load $read $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $peak $cells $digest" >>"$work/$1"
}
for _ in $(seq "$runs"); do
    side direct
    side sheetdoc
done

# best NAME: best load, read, wall and cpu; largest peak (MB); the cells and digests seen
best() {
    awk '{ for (i = 1; i <= 4; ++i) if (NR == 1 || $i < b[i]) b[i] = $i; if ($5 > p) p = $5; d[$6 " " $7] = 1 }
         END { n = 0; for (k in d) { s = s k; ++n } printf "%s %s %s %s %.0f %d %s\n", b[1], b[2], b[3], b[4], p / 1024, n, s }' "$work/$1"
}
read -r d_load d_read d_wall d_cpu d_peak d_kinds d_cells d_digest <<<"$(best direct)"
read -r s_load s_read s_wall s_cpu s_peak s_kinds s_cells s_digest <<<"$(best sheetdoc)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "workbook: 100,000 x 10, $(awk -v s="$(stat -c %s "$book")" 'BEGIN { printf "%.1f", s / 1e6 }') MB; best of $runs fresh processes per side"
printf '%-16s %8s %8s %14s %14s %9s\n' "" "load s" "read s" "process wall s" "process cpu s" "peak MB"
printf '%-16s %8s %8s %14s %14s %9s\n' "Xlsx::Document" "$d_load" "$d_read" "$d_wall" "$d_cpu" "$d_peak"
printf '%-16s %8s %8s %14s %14s %9s\n' "SheetDoc" "$s_load" "$s_read" "$s_wall" "$s_cpu" "$s_peak"
echo "SheetDoc / direct: load $(ratio "$s_load" "$d_load")x (target at most 1.2x), whole process wall $(ratio "$s_wall" "$d_wall")x, cpu $(ratio "$s_cpu" "$d_cpu")x"
echo "cells read: $d_cells; digests: direct $d_digest, SheetDoc $s_digest"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$d_kinds" != 1 ] || [ "$s_kinds" != 1 ] || [ "$d_cells $d_digest" != "$s_cells $s_digest" ]; then
    echo "the two sides read different values" >&2
    exit 1
fi
