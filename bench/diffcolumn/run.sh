#!/usr/bin/env bash
# Two tables of ROWS rows (default 100,000; 编号, 名称, 金额), half of the 编号 values shared and 100 of table 1
# repeated, compared on 编号 with 数字、日期转为文本 off (OPTION=--text for the default options) by the column
# comparison's "表1表2不同项", "表1表2都有" and "标记本列重复单元格" (bench_diffcolumn, the page as the user drives
# it) and by a plain Python script applying the same rules with sets and dicts (diffcolumn.py). Each side is the
# best of 3 fresh processes (bench/common/fresh.sh); the messages and marked rows of both are compared, then the
# ratio printed.
# Usage: [ROWS=n] [OPTION=--text] bench/diffcolumn/run.sh BUILD_DIR   (a build with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/fresh.sh"
build=${1:?build folder}
tool="$build/bench/diffcolumn/bench_diffcolumn"
py=/usr/bin/python3
rows=${ROWS:-100000}
option=${OPTION:---raw}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" "$here/make_inputs.py" "$work" "$rows"

export QT_QPA_PLATFORM=offscreen
read -r ours ours_cpu ours_peak < <(fresh 3 "$work/tabulon.txt" "" "$tool" "$work/t1.xlsx" "$work/t2.xlsx" "$option")
read -r theirs theirs_cpu theirs_peak < <(fresh 3 "$work/python.txt" "" "$py" "$here/diffcolumn.py" "$work/t1.xlsx" "$work/t2.xlsx" "$option")

if ! cmp -s "$work/tabulon.txt" "$work/python.txt"; then
    echo "outputs differ:"; diff "$work/tabulon.txt" "$work/python.txt" | head -20; exit 1
fi
echo "outputs agree: $(grep -E '^(diff|same|dup) ' "$work/tabulon.txt" | tr '\n' ';')"
echo "Tabulon page:   ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB)"
echo "Python script:  ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB)"
awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "ratio (Python / Tabulon): %.1fx (target: at least 5x)\n", a / b }'
