#!/usr/bin/env bash
# The group statistics page (分组统计) against an openpyxl script computing the same group sums and medians (see
# README.md); each side as fresh processes (best of RUNS, default 3), outputs compared cell by cell (read as a
# spreadsheet shows them: a merged range by its first cell) with their merged ranges before the figures are printed.
# Usage: [ROWS=n] bench/groupstat/run.sh BUILD_DIR   (a build configured with -DTABULON_BUILD_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/page_peer.sh"
page_against_peer "$build/bench/groupstat/bench_groupstat" "$here" 10 \
    "groupstat: ${ROWS:-300000} x 5, 1,000 groups, 导入, 分组求和, 分组中位数, 导出" --merged
