#!/usr/bin/env bash
# The xlsx library against SheetJS and openpyxl (see README.md): installs SheetJS (npm package "xlsx") into
# bench/xlsx/node_modules when it is missing, then runs bench_xlsx and prints the load average beside its figures.
# Usage: bench/xlsx/run.sh BUILD_DIR   (BUILD_DIR configured with -DTABULON_BUILD_BENCH=ON and built)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules/xlsx" ]; then
    (cd "$here" && npm install --no-audit --no-fund --no-save > /dev/null)
fi
"$build/bench/xlsx/bench_xlsx"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
