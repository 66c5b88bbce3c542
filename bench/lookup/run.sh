#!/usr/bin/env bash
# The conditional lookups against Python peers (see README.md), each side as fresh processes (best of RUNS, default 3,
# bench/common/fresh.sh), outputs compared before the figures are printed:
#   compare-equal, compare-contains: the compare slot of both lookup workers on 20,000 x 20,000 rows against a plain
#       Python script applying the same rules (links compared);
#   compare-reverse: the same with 包含 and 反向 on 100,000 x 10,000 rows;
#   page:   "条件引用1" with two 100,000 x 5 workbooks: 导入表1, 导入表2, 引用, 导出表1, against openpyxl;
#   office: "条件引用2" (Excel flavour) with two 100,000 x 10 workbooks, 开始 to the saved workbook, against openpyxl.
# Usage: bench/lookup/run.sh BUILD_DIR [PART...]   (a build configured with -DTABULON_BUILD_BENCH=ON; the parts are
# compare-equal compare-contains compare-reverse page office, all by default)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(compare-equal compare-contains compare-reverse page office)
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
tool="$build/bench/lookup/bench_lookup"
source "$here/../common/fresh.sh"
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report() { # NAME PEER OURS OURS_CPU OURS_PEAK THEIRS THEIRS_CPU THEIRS_PEAK [OURS_JOB THEIRS_JOB]
    echo "  Tabulon: process $3 s (cpu $4 s, peak $5 KB)${9:+, compare ${9} s}"
    echo "  $2: process $6 s (cpu $7 s, peak $8 KB)${10:+, compare ${10} s}"
    awk -v a="$6" -v b="$3" -v c="${10:-0}" -v d="${9:-0}" -v p="$2" 'BEGIN {
        printf "  ratio (%s / Tabulon): process %.1fx", p, a / b
        if (d > 0) printf ", compare %.1fx", c / d
        printf " (target: at least 5x)\n" }'
}

for part in "${parts[@]}"; do
    case $part in
    compare-equal|compare-contains|compare-reverse)
        mode=${part#compare-}
        "$py" "$here/make_inputs.py" "$mode" "$work"
        # Each run appends the seconds of its compare; the best of them is shown.
        rm -f "$work/ours.times" "$work/theirs.times"
        read -r ours ours_cpu ours_peak < <(fresh "$runs" /dev/null "" sh -c '"$@" >> "$0"' "$work/ours.times" \
            "$tool" compare "$mode" "$work/$mode-1.tsv" "$work/$mode-2.tsv" "$work/ours.links")
        read -r theirs theirs_cpu theirs_peak < <(fresh "$runs" /dev/null "" sh -c '"$@" >> "$0"' "$work/theirs.times" \
            "$py" "$here/peer_compare.py" "$mode" "$work/$mode-1.tsv" "$work/$mode-2.tsv" "$work/theirs.links")
        if ! cmp -s "$work/ours.links" "$work/theirs.links"; then
            echo "$part: links differ"; diff "$work/ours.links" "$work/theirs.links" | head -5; exit 1
        fi
        if [ "$mode" = equal ]; then
            echo "$part: 20,000 x 20,000 rows, 等于, 引用一个 (links agree: $(wc -l < "$work/ours.links"))"
        elif [ "$mode" = reverse ]; then
            echo "$part: 100,000 x 10,000 rows, 包含, 反向, 忽略大小写, 引用拼接 (links agree: $(wc -l < "$work/ours.links"))"
        else
            echo "$part: 20,000 x 20,000 rows, 包含, 忽略大小写, 引用拼接 (links agree: $(wc -l < "$work/ours.links"))"
        fi
        report "$part" "Python" "$ours" "$ours_cpu" "$ours_peak" "$theirs" "$theirs_cpu" "$theirs_peak" \
            "$(sort -g "$work/ours.times" | head -1)" "$(sort -g "$work/theirs.times" | head -1)"
        ;;
    page|office)
        "$py" "$here/make_inputs.py" "$part" "$work"
        read -r ours ours_cpu ours_peak < <(fresh "$runs" /dev/null "$work/ours.xlsx" \
            "$tool" "$part" "$work/$part-1.xlsx" "$work/$part-2.xlsx" "$work/ours.xlsx")
        read -r theirs theirs_cpu theirs_peak < <(fresh "$runs" /dev/null "$work/theirs.xlsx" \
            "$py" "$here/peer_openpyxl.py" "$part" "$work/$part-1.xlsx" "$work/$part-2.xlsx" "$work/theirs.xlsx")
        agree=$("$py" "$here/compare.py" "$work/ours.xlsx" "$work/theirs.xlsx")
        if [ "$part" = page ]; then
            echo "$part: 条件引用1, 100,000 x 5 and 100,000 x 5, 导入 both, 引用 (等于, 引用一个, 2 columns), 导出表1 ($agree)"
        else
            echo "$part: 条件引用2 (Excel), 100,000 x 10 and 100,000 x 10, 开始 to the saved workbook ($agree)"
        fi
        report "$part" "openpyxl" "$ours" "$ours_cpu" "$ours_peak" "$theirs" "$theirs_cpu" "$theirs_peak"
        ;;
    *)
        echo "unknown part $part"; exit 2 ;;
    esac
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
