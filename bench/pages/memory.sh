#!/usr/bin/env bash
# Peak memory of the table pages per 1M loaded cells (target: 80 MB), through load, work and export, each job one
# fresh process of its own benchmark driver: 分组统计 (300,000 x 5), 条件引用1 (two 100,000 x 5 tables), 数据透视
# (100,000 x 5), 二维转一维 (43,000 x 25 giving 1,032,000 rows), 一行拆分多行 and 多行合并一行 (250,000 x 4), 合并相同单元格
# (500,000 x 2), 列数据对比 (two 166,667 x 3 tables). Prints one RESULT line per job; the memory column
# holds the peak and the ratio column the MB per 1M loaded cells, counted above the peak of the same driver on a
# 2-row table (the process with Qt, its fonts and the program's code; printed first).
# Usage: bench/pages/memory.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

base=0
# measure TOOL JOB CELLS COMMAND...: one run, its peak and the MB per 1M loaded cells above the base.
measure() {
    local tool=$1 job=$2 cells=$3 line wall kb
    shift 3
    /usr/bin/time -o "$work/time" -f '%e %M' "$@" > "$work/out.log" 2>&1 || { echo "failed: $*" >&2; tail -3 "$work/out.log" >&2; }
    line=$(tail -1 "$work/time")
    read -r wall kb <<<"$line"
    awk -v t="$tool" -v j="$job" -v c="$cells" -v w="$wall" -v k="$kb" -v b="$base" 'BEGIN {
        mb = k / 1024; per = (mb - b / 1024) / (c / 1e6)
        printf "RESULT|%s|%s|%d cells|%s s|-|%.0f MB per 1M cells|%.0f MB|%s\n", t, j, c, w, per, mb,
               per <= 80 ? "within 80 MB" : "above 80 MB" }'
}

"$py" - "$work/tiny.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['人员'] + ['%d月' % m for m in range(1, 25)]); ws.append(['员工'] + list(range(24)))
wb.save(sys.argv[1])
PY
/usr/bin/time -o "$work/time" -f '%M' "$build/bench/unpivot/bench_unpivot" unpivot "$work/tiny.xlsx" "$work/tiny-out.xlsx" \
    > /dev/null 2>&1
base=$(tail -1 "$work/time")
echo "base: $((base / 1024)) MB (the driver on a 2-row table)"
"$py" "$here/groupstat/make_input.py" "$work/group.xlsx"
measure 分组统计 "导入, 分组求和, 分组中位数, 导出" 1500000 \
    "$build/bench/groupstat/bench_groupstat" "$work/group.xlsx" "$work/group-out.xlsx"
"$py" "$here/lookup/make_inputs.py" page "$work"
measure 条件引用1 "导入 both, 引用, 导出表1" 1000000 \
    "$build/bench/lookup/bench_lookup" page "$work/page-1.xlsx" "$work/page-2.xlsx" "$work/lookup-out.xlsx"
"$py" "$here/pivot/make_input.py" "$work/pivot.xlsx"
measure 数据透视 "求和 with both totals, 导出表2" 500000 \
    "$build/bench/pivot/bench_pivot" "$work/pivot.xlsx" "$work/pivot-out.xlsx"
"$py" - "$work/wide.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('数据')
ws.append(['人员'] + ['%d月' % (m % 12 + 1) + ('' if m < 12 else '次年') for m in range(24)])
for r in range(43000):
    ws.append(['员工%d' % r] + [(r * 7 + m * 13) % 1000 for m in range(24)])
wb.save(sys.argv[1])
PY
measure 二维转一维 "block B-Y to 1,032,000 rows, exported" 1075000 \
    "$build/bench/unpivot/bench_unpivot" unpivot "$work/wide.xlsx" "$work/unpivot-out.xlsx"
"$py" "$here/tablepages/make_inputs.py" "$work" 250000
for run in splitrows:一行拆分多行:split unionrows:多行合并一行:union; do
    IFS=: read -r job page input <<<"$run"
    measure "$page" "$job, 导出" 1000000 "$build/bench/tablepages/bench_tablepages" "$job" "$work/$input.xlsx" \
        "$work/$job-out.xlsx"
done
"$py" "$here/tablepages/make_inputs.py" "$work" 500000
measure 合并相同单元格 "spancells, 导出" 1000000 "$build/bench/tablepages/bench_tablepages" spancells "$work/span.xlsx" \
    "$work/spancells-out.xlsx"
"$py" "$here/diffcolumn/make_inputs.py" "$work" 166667
measure 列数据对比 "导入 both, 不同项, 都有, 标记重复" 1000002 "$build/bench/diffcolumn/bench_diffcolumn" "$work/t1.xlsx" \
    "$work/t2.xlsx" --raw
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
