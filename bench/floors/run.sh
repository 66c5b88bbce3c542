#!/usr/bin/env bash
# The libraries against their floors and peers, in rows per second, each figure the best of RUNS (default 3) fresh
# processes:
#   xlsx read: a 100,000 x 10 workbook loaded and every cell read through SheetDoc (bench_sheetdoc sheetdoc), against
#     merely inflating its package (unzip -p, the floor of any read; target within 1.5x) and openpyxl read_only;
#   xls read: every value of a 65,000 x 20 xls (bench_xls --values) against python3-xlrd (read_xlrd_values.py),
#     both timed without their digests, which are compared from one more run apiece;
#   CSV write: ROWS (default 300,000) rows of 10 written as UTF-8 and as GBK (bench_csv write) against Python's csv
#     module (side.py write), the timed part of each process (the read before it is not timed); target 6x;
#   damaged package: a 112-byte package whose directory record declares a 65,535-byte extra field, opened 1,000 times
#     in one process as the tools open a workbook (bench/damaged/run.sh), against openpyxl; both must refuse each.
# Prints one RESULT line per library job with the rows per second of both sides in the job column.
# Usage: bench/floors/run.sh BUILD_DIR [RUNS [ROWS]]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
rows=${3:-300000}
here=$(cd "$(dirname "$0")/.." && pwd)
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best COMMAND...: the best wall seconds of $runs runs (output dropped) and the largest peak in KB.
best() {
    local b="" p=0 line w m
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$work/time" -f '%e %M' "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; return 1; }
        line=$(tail -1 "$work/time")
        read -r w m <<<"$line"
        if [ -z "$b" ] || awk -v a="$w" -v c="$b" 'BEGIN { exit !(a < c) }'; then b=$w; fi
        [ "$m" -gt "$p" ] && p=$m
    done
    echo "$b $p"
}
# best_timed COMMAND...: the same with the seconds the command prints first (its timed part).
best_timed() {
    local b="" line
    for _ in $(seq "$runs"); do
        line=$("$@" | tail -1)
        if [ -z "$b" ] || awk -v a="${line%% *}" -v c="$b" 'BEGIN { exit !(a < c) }'; then b=${line%% *}; fi
    done
    echo "$b"
}
# result TOOL JOB SIZE ROWS OURS PEER PEAK_KB EQUAL
result() {
    awk -v t="$1" -v j="$2" -v s="$3" -v n="$4" -v o="$5" -v p="$6" -v k="$7" -v e="$8" 'BEGIN {
        printf "RESULT|%s|%s (%.0f rows/s against %.0f)|%s|%s s|%s s|%.1fx|%d MB|%s\n", t, j, n / o, n / p, s, o, p,
               p / o, k / 1024, e }'
}

xlsx=$work/book.xlsx
"$build/bench/sheetdoc/bench_sheetdoc" generate "$xlsx" > /dev/null
read -r ours peak < <(best "$build/bench/sheetdoc/bench_sheetdoc" sheetdoc "$xlsx")
read -r floor _ < <(best unzip -p "$xlsx")
cat > "$work/openpyxl_read.py" <<'PY'
import sys, openpyxl
n = 0
for row in openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].iter_rows(values_only=True):
    n += 1
print(n)
PY
read -r peer _ < <(best "$py" "$work/openpyxl_read.py" "$xlsx")
result "xlsx read" "every cell, against inflating the package" "100,000 x 10" 100000 "$ours" "$floor" "$peak" \
    "$(awk -v o="$ours" -v f="$floor" 'BEGIN { printf "%.2fx the inflate (target 1.5x)", o / f }')"
result "xlsx read" "every cell, against openpyxl read_only" "100,000 x 10" 100000 "$ours" "$peer" "$peak" "-"

xls=$work/values.xls
"$py" "$here/xls/make_values.py" "$xls"
# Timed without the digest (made after the read, it is no part of it); the digests are compared from a run apiece.
read -r ours peak < <(best "$build/bench/xls/bench_xls" "$xls" --values --no-digest)
read -r peer _ < <(best "$py" "$here/xls/read_xlrd_values.py" "$xls" --no-digest)
d1=$("$build/bench/xls/bench_xls" "$xls" --values | tail -1 | awk '{ print $NF }')
d2=$("$py" "$here/xls/read_xlrd_values.py" "$xls" | tail -1 | awk '{ print $NF }')
result "xls read" "every value, against xlrd" "65,000 x 20" 65000 "$ours" "$peer" "$peak" \
    "$([ "$d1" = "$d2" ] && echo "digests equal" || echo "digests differ")"

"$py" "$here/csv/make_input.py" "$work" "$rows"
for case in "utf8.csv UTF-8 utf-8" "gbk.csv GBK gbk"; do
    read -r file codec encoding <<<"$case"
    ours=$(best_timed "$build/bench/csv/bench_csv" write "$work/$file" "$codec" "$work/ours-$file")
    peer=$(best_timed "$py" "$here/csv/side.py" write "$work/$file" "$encoding" "$work/peer-$file")
    result "CSV write" "$codec, against Python's csv module" "$rows x 10" "$rows" "$ours" "$peer" 0 \
        "$(cmp -s "$work/ours-$file" "$work/peer-$file" && echo "files identical" || echo "files differ")"
done

"$here/damaged/run.sh" "$build" 1000 | grep '^RESULT'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
