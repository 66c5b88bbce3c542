#!/usr/bin/env bash
# The data toolbox's column operations on the page's model against python3-pandas doing the same jobs, and its
# pinyin against the npm package pinyin-pro (see README.md). Installs python3-pandas and pinyin-pro (into
# bench/datatools/node_modules) when they are missing: the benchmark's peers only, the program and its tests do not
# need them. Each side runs as fresh processes (best of 3); the outputs are compared.
# Usage: bench/datatools/run.sh BUILD_DIR [JOB...]   (a build configured with -DTABULON_BUILD_BENCH=ON; the jobs
#        ids, dates, values and names, all of them by default)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../../resources/data" && pwd)
py=/usr/bin/python3
tool="$build/bench/datatools/bench_datatools"
source "$here/../common/fresh.sh"
shift
wanted=("${@:-ids dates values names}")
wanted=" ${wanted[*]} "
if ! "$py" -c 'import pandas' 2>/dev/null; then
    apt-get install -y --no-install-recommends python3-pandas > /dev/null
fi
if [ ! -d "$here/node_modules/pinyin-pro" ] && [[ "$wanted" == *" names "* ]]; then
    (cd "$here" && npm install --no-audit --no-fund --no-save > /dev/null)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# job  description
jobs=("ids|200,000 ID numbers: 校验准确性, 提取出生日期, 提取省市县"
      "dates|200,000 date texts in ten shapes: 文本转日期"
      "values|300,000 cells, 100,000 distinct: 提取本列唯一值, 提取本列重复值")
for entry in "${jobs[@]}"; do
    job=${entry%%|*}; what=${entry#*|}
    [[ "$wanted" == *" $job "* ]] || continue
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

# Pinyin: the names are drawn from characters whose reading sets both sides list alike; the outputs are compared
# by compare_pinyin.py (a difference is allowed only in the reading taken for a character with several).
if [[ "$wanted" == *" names "* ]]; then
    echo "200,000 names of 2 to 4 characters: 全拼 and 简拼 against pinyin-pro"
    "$py" "$here/make_inputs.py" pool "$work/pool.txt" -
    "$tool" readings "$work/pool.txt" "$work/ours.readings"
    node "$here/peer_pinyin.js" readings "$work/pool.txt" "$work/theirs.readings"
    "$py" "$here/compare_pinyin.py" agree "$work/ours.readings" "$work/theirs.readings" "$work/agreed.txt"
    "$py" "$here/make_inputs.py" names "$work/names.txt" "$work/agreed.txt"
    read -r ours ours_cpu ours_peak < <(fresh 3 "$work/ours.time" "" "$tool" names "$work/names.txt" "$work/ours.out")
    ours_job=$(cat "$work/ours.time")
    read -r theirs theirs_cpu theirs_peak < <(fresh 3 "$work/theirs.time" "" node "$here/peer_pinyin.js" names \
        "$work/names.txt" "$work/theirs.out")
    theirs_job=$(cat "$work/theirs.time")
    "$py" "$here/compare_pinyin.py" check "$work/names.txt" "$work/ours.out" "$work/theirs.out" "$work/ours.readings"
    echo "  Tabulon page: process ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB), job ${ours_job} s"
    echo "  pinyin-pro:   process ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB), job ${theirs_job} s"
    awk -v a="$theirs" -v b="$ours" -v c="$theirs_job" -v d="$ours_job" \
        'BEGIN { printf "  ratio (pinyin-pro / Tabulon): process %.1fx, job %.1fx (target: at least 3x)\n", a / b, c / d }'
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
