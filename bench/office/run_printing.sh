#!/usr/bin/env bash
# Printing 20 workbooks of 1,000 x 8 to PDF: each opened through the office layer and printed through the print
# seam, against `soffice --headless --convert-to pdf` on the same files (LibreOffice from Debian, for this
# benchmark only; that side is skipped with a note when it is not installed). Each side the best of RUNS fresh
# processes; the page counts of the two sets of PDFs are compared.
# Usage: bench/office/run_printing.sh BUILD_DIR [RUNS [WORKBOOKS [ROWS]]]   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
runs=${2:-3}
books=${3:-20}
rows=${4:-1000}
bench="$build/bench/office/bench_printing"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$bench" generate "$work/in" "$books" "$rows"
inputs=("$work"/in/*.xlsx)

. "$here/../common/fresh.sh"

read -r ours_wall ours_cpu ours_peak <<<"$(fresh "$runs" "$work/tabulon.log" "" \
    "$bench" print "$work/tabulon" "${inputs[@]}")"
echo "$books workbooks of $rows x 8 printed to PDF (best of $runs fresh processes each)"
echo "  Tabulon:     wall $ours_wall s, CPU $ours_cpu s, peak $((ours_peak / 1024)) MB"

pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

if ! command -v soffice >/dev/null; then
    echo "  LibreOffice: not installed (apt-get install libreoffice-calc), no comparison made"
    for f in "${inputs[@]}"; do
        n=$(basename "$f" .xlsx)
        echo "    $n: $(pages "$work/tabulon/$n.pdf") pages"
    done | head -3
    exit 0
fi

profile="$work/profile"
read -r lo_wall lo_cpu lo_peak <<<"$(fresh "$runs" "$work/soffice.log" "" \
    soffice -env:UserInstallation=file://"$profile" --headless --convert-to pdf --outdir "$work/soffice" "${inputs[@]}")"
echo "  LibreOffice: wall $lo_wall s, CPU $lo_cpu s, peak $((lo_peak / 1024)) MB"
echo "  ratio LibreOffice / Tabulon: wall $(awk -v a="$lo_wall" -v b="$ours_wall" 'BEGIN { printf "%.1f", a / b }')x," \
     "CPU $(awk -v a="$lo_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.1f", a / b }')x (target: at least 10x)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg)"
same=0 differ=0
for f in "${inputs[@]}"; do
    n=$(basename "$f" .xlsx)
    a=$(pages "$work/tabulon/$n.pdf") b=$(pages "$work/soffice/$n.pdf")
    if [ "$a" = "$b" ]; then same=$((same + 1)); else differ=$((differ + 1)); echo "    $n: Tabulon $a pages, LibreOffice $b"; fi
done
echo "  page counts: $same workbooks alike, $differ differ"
