#!/usr/bin/env bash
# The pivot table page (数据透视) against an openpyxl script building the same cross table with dicts (see
# README.md); each side as fresh processes (best of RUNS, default 3), outputs compared cell by cell and by merged
# ranges before the figures are printed.
# Usage: bench/pivot/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/page_peer.sh"
page_against_peer "$build/bench/pivot/bench_pivot" "$here" 5 \
    "pivot: 100,000 x 5, 200 row keys x 12 column keys, 求和 with both totals, 导出表2" --merged
