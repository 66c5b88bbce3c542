#!/usr/bin/env bash
# The agreement of the evaluator with the suites on the workbooks committed with their results (those LibreOffice
# made for the families of functions, the ones Excel made, an xls): every formula cell recomputed from its stored
# inputs, per workbook and over all of them. Reads what the oracle test reports for each workbook.
# Usage: bench/formula/agreement.sh BUILD_DIR   (tst_formula_oracle built there)
set -euo pipefail
build=${1:?build folder}
"$build/tests/libs/formula/tst_formula_oracle" storedResultsRecomputed 2>&1 \
    | sed -n 's/.*) \(.*\): \([0-9]*\) formula cells, \([0-9]*\) disagree$/\1 \2 \3/p' \
    | awk '{ cells += $2; off += $3; printf "%-45s %6d cells, %4d disagree\n", $1, $2, $3 }
           END { if (cells == 0) { print "no workbook read"; exit 1 }
                 printf "all: %d of %d formula cells agree (%.2f%%)\n", cells - off, cells, 100 * (cells - off) / cells }'
