#!/usr/bin/env bash
# Runs every benchmark of bench/ (their own sizes and runs) and prints one table: tool, job, size, ours, peer, ratio,
# memory, outputs equal. Benchmarks printing "RESULT|tool|job|size|ours|peer|ratio|memory|equal" lines give their
# rows as they are; for the others the row holds the benchmark's name, its times, ratio, peak memory and the line
# saying its outputs agree, read from what it prints. The whole output of each goes to LOG_DIR.
# Usage: bench/run_all.sh BUILD_DIR [LOG_DIR]   (a build configured with -DTABULON_BUILD_BENCH=ON, every bench_*
# target built). Hours: the benchmarks use the sizes their READMEs give.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
logs=${2:-$(mktemp -d)}
mkdir -p "$logs"
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."

# Scripts taking the build folder; executables that generate their own inputs.
scripts=$(ls bench/*/run*.sh bench/sheets/insert.sh bench/sheets/sheetinfo.sh bench/sheets/sheettools.sh \
    bench/pages/memory.sh 2>/dev/null)
programs="cells/bench_removerows cells/bench_hidecell cells/bench_replacecell cells/bench_removeempty
sheets/bench_hidesheet office/bench_office mergesheets/bench_mergesheets"

rows=()
row_of() {  # NAME LOG: the row read from a benchmark's output
    local name=$1 log=$2 ours peer ratio memory equal
    if grep -q '^RESULT|' "$log"; then
        grep '^RESULT|' "$log" | cut -d'|' -f2-
        return
    fi
    ours=$(grep -iE '^ *(Tabulon|ours)' "$log" | grep -oE '[0-9]+(\.[0-9]+)? s' | head -1)
    peer=$(grep -iE 'openpyxl|python|xlrd|pandas|soffice|pinyin|iconv|peer' "$log" | grep -viE 'ratio' \
        | grep -oE '[0-9]+(\.[0-9]+)? s' | head -1)
    ratio=$(grep -iE 'ratio' "$log" | grep -oE '[0-9]+(\.[0-9]+)?x' | head -1)
    memory=$(grep -oE 'peak [0-9]+ KB' "$log" | head -1 | awk '{ printf "%d MB", $2 / 1024 }')
    equal=$(grep -iE 'agree|equal|identical|same|compared' "$log" | head -1 | sed 's/^ *//' | cut -c1-60)
    echo "$name|-|-|${ours:--}|${peer:--}|${ratio:--}|${memory:--}|${equal:--}"
}

for script in $scripts; do
    name=${script#bench/}
    log="$logs/${name//\//_}.log"
    echo "running $script" >&2
    bash "$script" "$build" > "$log" 2>&1 || echo "FAILED (see $log)" >> "$log"
    while IFS= read -r line; do rows+=("$line"); done < <(row_of "${name%.sh}" "$log")
done
for program in $programs; do
    log="$logs/${program//\//_}.log"
    [ -x "$build/bench/$program" ] || continue
    echo "running $program" >&2
    "$build/bench/$program" > "$log" 2>&1 || echo "FAILED (see $log)" >> "$log"
    while IFS= read -r line; do rows+=("$line"); done < <(row_of "$program" "$log")
done

{
    echo "tool|job|size|ours|peer|ratio|memory|outputs equal"
    printf '%s\n' "${rows[@]}"
} | column -t -s '|'
echo "logs: $logs"
