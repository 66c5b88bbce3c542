#!/usr/bin/env bash
# CSV read and write speed against Python's csv module on the same ~100 MB files (quoted separators, doubled quotes,
# line breaks inside fields, Chinese text), UTF-8 and GBK. Every figure is the best of RUNS fresh processes per
# side, the two sides taking turns; wall and CPU (user + system) seconds are printed with the peak memory. The two
# sides' rows are compared by digest and the two written files byte for byte; the script fails when they differ.
# Usage: bench/csv/run.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON and built)
set -euo pipefail
build=${1:?build folder}
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bench/csv/bench_csv"
side="$here/side.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$here/make_input.py" "$work" ${CSV_BENCH_ROWS:-}

# best OURS_COMMAND -- PYTHON_COMMAND: runs the two in turn $runs times; prints for each side its best wall
# seconds, best CPU seconds and largest peak memory (KiB), taken from the "WALL CPU PEAK" line each run prints.
best() {
    local ours=() python=() out
    while [ "$1" != "--" ]; do ours+=("$1"); shift; done
    shift
    python=("$@")
    : >"$work/ours.times"
    : >"$work/python.times"
    for _ in $(seq "$runs"); do
        out=$("${ours[@]}") && echo "$out" >>"$work/ours.times"
        out=$("${python[@]}") && echo "$out" >>"$work/python.times"
    done
    for f in ours python; do
        awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 < c { c = $2 } $3 > m { m = $3 } END { printf "%s %s %d ", w, c, m }' \
            "$work/$f.times"
    done
    echo
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

status=0
for case in "utf8.csv UTF-8 utf-8" "gbk.csv GBK gbk"; do
    set -- $case
    file="$work/$1"
    mb=$(awk -v s="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", s / 1e6 }')
    read -r our_rows our_digest <<<"$("$bench" digest "$file" "$2")"
    read -r py_rows py_digest <<<"$(/usr/bin/python3 "$side" digest "$file" "$3")"
    same_rows=no; [ "$our_rows $our_digest" = "$py_rows $py_digest" ] && same_rows=yes
    read -r ow oc om pw pc pm <<<"$(best "$bench" read "$file" "$2" -- /usr/bin/python3 "$side" read "$file" "$3")"
    echo "$2 file, $mb MB, $our_rows rows; same rows read: $same_rows"
    echo "  read : Tabulon wall $ow s, CPU $oc s, peak $((om / 1024)) MB; Python wall $pw s, CPU $pc s, peak $((pm / 1024)) MB;" \
         "ratio wall $(ratio "$pw" "$ow")x, CPU $(ratio "$pc" "$oc")x"
    read -r ow oc om pw pc pm <<<"$(best "$bench" write "$file" "$2" "$work/ours.csv" -- \
                                     /usr/bin/python3 "$side" write "$file" "$3" "$work/py.csv")"
    same_file=no; cmp -s "$work/ours.csv" "$work/py.csv" && same_file=yes
    echo "  write: Tabulon wall $ow s, CPU $oc s, peak $((om / 1024)) MB; Python wall $pw s, CPU $pc s, peak $((pm / 1024)) MB;" \
         "ratio wall $(ratio "$pw" "$ow")x, CPU $(ratio "$pc" "$oc")x; same bytes: $same_file"
    [ "$same_rows" = yes ] && [ "$same_file" = yes ] || status=1
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
