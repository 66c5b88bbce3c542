#!/usr/bin/env bash
# The three CSV tools on their pages (转换CSV编码, 拆分CSV, 合并CSV) against a Python csv-module script doing the same
# jobs: a 100 MB GBK file converted to UTF-8 with ";" and empty rows left out, the same file split into parts of
# 100,000 rows, ten such files merged. Each side runs as fresh processes, the two taking turns, best of RUNS; the
# outputs are compared byte for byte (the script fails when they differ). iconv's time for the encoding step alone
# is printed for reference. See README.md.
# Usage: bench/csv-tools/run.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON and built)
#        CSVTOOLS_BENCH_ROWS=N makes smaller inputs for a quick check (split into tenths, unless CSVTOOLS_PART_ROWS
#        gives the rows of a part).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bench/csv-tools/bench_csvtools"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The inputs take 1.1 GB and the outputs of both sides about 2.7 GB.
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ -z "${CSVTOOLS_BENCH_ROWS:-}" ] && [ "$free_kb" -lt 5000000 ]; then
    echo "need about 5 GB free under $(dirname "$work"), have $((free_kb / 1024)) MB" >&2
    exit 1
fi
if [ -n "${CSVTOOLS_BENCH_ROWS:-}" ] && [ -z "${CSVTOOLS_PART_ROWS:-}" ]; then
    export CSVTOOLS_PART_ROWS=$(( (CSVTOOLS_BENCH_ROWS + 9) / 10 ))
fi
# The pages' settings and trash stay inside the run's folder.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$py" "$here/make_inputs.py" "$work" ${CSVTOOLS_BENCH_ROWS:-}
input="$work/data.csv"
parts=("$work"/merge/part*.csv)

# timed OUT COMMAND...: one fresh process; "WALL CPU JOB" with the command's printed job seconds, its output in OUT.
timed() {
    local out=$1 wall u s
    shift
    if ! /usr/bin/time -o "$work/time.txt" -f '%e %U %S' "$@" > "$out" 2>"$work/err.txt"; then
        echo "failed: $*" >&2
        tail -20 "$work/err.txt" >&2
        return 1
    fi
    read -r wall u s < "$work/time.txt"
    awk -v w="$wall" -v u="$u" -v s="$s" -v j="$(cat "$out")" 'BEGIN { printf "%s %.2f %s\n", w, u + s, j }'
}

# best TARGET_OURS TARGET_PY OURS_COMMAND -- PYTHON_COMMAND: the two sides in turn RUNS times, the targets (a file,
# or a folder emptied) cleared before each run; prints per side the best wall, best CPU and best job seconds.
best() {
    local ours_target=$1 py_target=$2 ours=() python=()
    shift 2
    while [ "$1" != "--" ]; do ours+=("$1"); shift; done
    shift
    python=("$@")
    : >"$work/ours.times"
    : >"$work/py.times"
    for _ in $(seq "$runs"); do
        clear_target "$ours_target"
        timed "$work/ours.out" "${ours[@]}" >>"$work/ours.times" || return 1
        clear_target "$py_target"
        timed "$work/py.out" "${python[@]}" >>"$work/py.times" || return 1
    done
    for side in ours py; do
        awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 < c { c = $2 } NR == 1 || $3 < j { j = $3 } END { printf "%s %s %s ", w, c, j }' \
            "$work/$side.times"
    done
    echo
}

clear_target() {
    if [ -d "$1" ]; then rm -rf "$1" && mkdir "$1"; else rm -f "$1"; fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

status=0
report() { # NAME SAME OW OC OJ PW PC PJ
    local name=$1 same=$2
    echo "$name (outputs identical: $same)"
    echo "  Tabulon page:  process wall $3 s, CPU $4 s; task $5 s"
    echo "  Python script: process wall $6 s, CPU $7 s; job $8 s"
    echo "  ratio Python / Tabulon: wall $(ratio "$6" "$3")x, CPU $(ratio "$7" "$4")x, task $(ratio "$8" "$5")x (target: at least 5x)"
    [ "$same" = yes ] || status=1
}

mb() { awk -v s="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", s / 1e6 }'; }

# 转换CSV编码
mkdir -p "$work/ours" "$work/py"
figures=$(best "$work/ours" "$work/py" "$bench" convert "$work/ours" "$input" -- \
                                 "$py" "$here/csvtools_python.py" convert "$work/py" "$input")
read -r ow oc oj pw pc pj <<<"$figures"
same=no; cmp -s "$work/ours/data.csv" "$work/py/data.csv" && same=yes
report "转换CSV编码: $(mb "$input") MB GBK \",\" to UTF-8 \";\", 跳过空行" "$same" "$ow" "$oc" "$oj" "$pw" "$pc" "$pj"
iconv_best=""
for _ in $(seq "$runs"); do
    t=$( { /usr/bin/time -f '%e' iconv -f GBK -t UTF-8 "$input" > "$work/iconv.csv"; } 2>&1 | tail -1 )
    if [ -z "$iconv_best" ] || awk -v a="$t" -v b="$iconv_best" 'BEGIN { exit !(a < b) }'; then iconv_best=$t; fi
done
echo "  for reference, iconv -f GBK -t UTF-8 of the same file (encoding only): wall $iconv_best s"
rm -f "$work/iconv.csv"

# 拆分CSV
figures=$(best "$work/ours" "$work/py" "$bench" split "$work/ours" "$input" -- \
                                 "$py" "$here/csvtools_python.py" split "$work/py" "$input")
read -r ow oc oj pw pc pj <<<"$figures"
# One diff over both folders: the same names and the same bytes (a process per part is slow with 10,000 parts).
same=yes
diff -rq "$work/ours" "$work/py" > "$work/split.diff" || same=no
report "拆分CSV: $(mb "$input") MB GBK, 1 title row, parts of ${CSVTOOLS_PART_ROWS:-100000} rows ($(ls "$work/py" | wc -l) parts)" \
    "$same" "$ow" "$oc" "$oj" "$pw" "$pc" "$pj"
rm -rf "$work/ours" "$work/py" "$input"

# 合并CSV
figures=$(best "$work/ours.csv" "$work/py.csv" "$bench" merge "$work/ours.csv" "${parts[@]}" -- \
                                 "$py" "$here/csvtools_python.py" merge "$work/py.csv" "${parts[@]}")
read -r ow oc oj pw pc pj <<<"$figures"
same=no; cmp -s "$work/ours.csv" "$work/py.csv" && same=yes
report "合并CSV: ${#parts[@]} files of $(mb "${parts[0]}") MB GBK, 1 title row ($(mb "$work/py.csv") MB written)" \
    "$same" "$ow" "$oc" "$oj" "$pw" "$pc" "$pj"

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
