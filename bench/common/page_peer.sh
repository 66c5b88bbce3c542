# Sourced by the page benchmarks whose folder holds make_input.py INPUT and peer_openpyxl.py INPUT OUTPUT.
# page_against_peer TOOL FOLDER TARGET DESCRIPTION [COMPARE_OPTION]: writes the input, runs `TOOL INPUT OUTPUT` and
# the peer, each as fresh processes (best of RUNS, default 3), compares the outputs with compare_sheets.py (the
# option passed on), prints the figures, their ratio against TARGET and the load average.
page_against_peer() {
    local tool=$1 folder=$2 target=$3 what=$4 option=${5:-} py=/usr/bin/python3 work
    local ours ours_cpu ours_peak theirs theirs_cpu theirs_peak
    source "$(dirname "${BASH_SOURCE[0]}")/fresh.sh"
    work=$(mktemp -d)
    "$py" "$folder/make_input.py" "$work/input.xlsx"
    read -r ours ours_cpu ours_peak < <(fresh "${RUNS:-3}" /dev/null "$work/ours.xlsx" \
        "$tool" "$work/input.xlsx" "$work/ours.xlsx")
    read -r theirs theirs_cpu theirs_peak < <(fresh "${RUNS:-3}" /dev/null "$work/theirs.xlsx" \
        "$py" "$folder/peer_openpyxl.py" "$work/input.xlsx" "$work/theirs.xlsx")
    echo "$what"
    echo "  ($("$py" "$(dirname "${BASH_SOURCE[0]}")/compare_sheets.py" "$work/ours.xlsx" "$work/theirs.xlsx" $option))"
    echo "  Tabulon page: ${ours} s (cpu ${ours_cpu} s, peak ${ours_peak} KB)"
    echo "  openpyxl:     ${theirs} s (cpu ${theirs_cpu} s, peak ${theirs_peak} KB)"
    awk -v a="$theirs" -v b="$ours" -v t="$target" \
        'BEGIN { printf "  ratio (openpyxl / Tabulon): %.1fx (target: at least %dx)\n", a / b, t }'
    echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
    rm -rf "$work"
}
