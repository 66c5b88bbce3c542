#!/usr/bin/env bash
# The data toolbox's column operations on the page's model against python3-pandas doing the same jobs (see
# README.md). Installs python3-pandas when it is missing (the benchmark's peer only: the program and its tests do
# not need it). Each side runs as fresh processes (best of 3); the outputs are compared line by line.
# Usage: bench/datatools/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../../resources/data" && pwd)
py=/usr/bin/python3
tool="$build/bench/datatools/bench_datatools"
source "$here/../common/fresh.sh"
if ! "$py" -c 'import pandas' 2>/dev/null; then
    apt-get install -y --no-install-recommends python3-pandas > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# job  description
jobs=("ids|200,000 ID numbers: 校验准确性, 提取出生日期, 提取省市县"
      "dates|200,000 date texts in ten shapes: 文本转日期"
      "values|300,000 cells, 100,000 distinct: 提取本列唯一值, 提取本列重复值")
for entry in "${jobs[@]}"; do
    job=${entry%%|*}; what=${entry#*|}
    "$py" "$here/make_inputs.py" "$job" "$work/$job.txt" "$data"
    read -r ours ours_cpu ours_peak < <(fresh 3 "$work/ours.time" "" "$tool" "$job" "$work/$job.txt" "$work/ours.out")
    ours_job=$(cat "$work/ours.time")
    read -r theirs theirs_cpu theirs_peak < <(fresh 3 "$work/theirs.time" "" "$py" "$here/peer_pandas.py" "$job" \
        "$work/$job.txt" "$work/theirs.out" "$data")
    theirs_job=$(cat "$work/theirs.time")
    if [ "$job" = values ]; then  # the workbooks, read back by openpyxl, as lines of values
        for side in ours theirs; do
            "$py" "$here/dump_books.py" "$work/$side.out" > "$work/$side.dump"
            mv "$work/$side.dump" "$work/$side.out"
        done
    fi
    if ! cmp -s "$work/ours.out" "$work/theirs.out"; then
        echo "$what: outputs differ"; diff "$work/ours.out" "$work/theirs.out" | head -5; exit 1
    fi
    echo "$what (outputs agree, $(wc -l < "$work/ours.out") lines)"
    echo "  Tabulon page: process ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB), job ${ours_job} s"
    echo "  pandas:       process ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB), job ${theirs_job} s"
    awk -v a="$theirs" -v b="$ours" -v c="$theirs_job" -v d="$ours_job" \
        'BEGIN { printf "  ratio (pandas / Tabulon): process %.1fx, job %.1fx\n", a / b, c / d }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
