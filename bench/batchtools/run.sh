#!/usr/bin/env bash
# Nine batch tools (bench_batchtools) against the scripts a user would write for the same jobs (peers.py with
# openpyxl and the os module; password_peer.js with the npm package officecrypto-tool, installed into
# bench/batchtools/node_modules when missing), each side one fresh process per size on inputs made anew for it,
# outputs compared (compare.py). Every job runs at 1x, 2x and 4x its base size (SCALES), so the growth shows.
# Prints one "RESULT|tool|job|size|ours|peer|ratio|memory|equal" line per job and size, then the load average.
# Usage: bench/batchtools/run.sh BUILD_DIR [JOB...]   (JOBS: every job; SCALES="1 2 4" by default; RUNS=3 for the
# best of three runs per side, each on its inputs made afresh where the job changes them)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bench/batchtools/bench_batchtools"
py=/usr/bin/python3
if [ ! -d "$here/node_modules/officecrypto-tool" ]; then
    (cd "$here" && npm install --no-audit --no-fund --no-save > /dev/null)
fi
jobs=${*:-createsheet createdir removedir inserthead insertcell removecell showcell password renamesheet}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed LOG SIDE COMMAND...: runs COMMAND RUNS times (each after `prepare SIDE`) and prints "wall peak_KB" of the
# fastest run (kept in LOG); the output of the last run goes to LOG.out.
timed() {
    local log=$1 side=$2 best="" peak=0 wall kb
    shift 2
    for _ in $(seq "${RUNS:-1}"); do
        prepare "$side"
        /usr/bin/time -o "$log" -f '%e %M' "$@" > "$log.out" 2>&1 || { echo "failed: $1 $2" >&2; tail -5 "$log.out" >&2; }
        read -r wall kb < <(tail -1 "$log")
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall; fi
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    echo "$best $peak" | tee "$log"
}
# prepare SIDE: makes the outputs of SIDE (ours or peer) ready for another run: emptied, or the inputs a job
# changes in place copied afresh.
prepare() {
    case $job in
        createdir) rm -rf "${dir:?}/$1" && mkdir -p "$dir/$1" ;;
        removedir|password) rm -rf "${dir:?}/$1" && cp -r "$dir/$source" "$dir/$1" ;;
        *) ;;
    esac
}

for job in $jobs; do
    for scale in ${SCALES:-1 2 4}; do
        dir=$work/$job-$scale
        mkdir -p "$dir"
        "$py" "$here/make_inputs.py" "$job" "$dir" "$scale"
        case $job in
            createsheet) name=批量创建空表; what='a sheet per name from a 20 x 10 template'; size="$((500 * scale)) names"
                ours=(createsheet "$dir/task.xlsx" "$dir/template.xlsx" "$dir/ours.xlsx")
                peer=("$py" "$here/peers.py" createsheet "$dir/task.xlsx" "$dir/template.xlsx" "$dir/peer.xlsx")
                outputs=("$dir/ours.xlsx" "$dir/peer.xlsx") ;;
            createdir) name=批量创建文件夹; what='three levels per row'; size="$((2000 * scale)) rows"
                mkdir -p "$dir/ours" "$dir/peer"
                ours=(createdir "$dir/folders.xlsx" "$dir/ours")
                peer=("$py" "$here/peers.py" createdir "$dir/folders.xlsx" "$dir/peer")
                outputs=("$dir/ours" "$dir/peer") ;;
            removedir) name=删除空文件夹; what='mode 3, one leaf in ten holds a file'; size="$((2000 * scale)) leaves"
                source=tree; prepare ours; prepare peer
                ours=(removedir "$dir"/ours/*)
                peer=("$py" "$here/peers.py" removedir "$dir"/peer/*)
                outputs=("$dir/ours" "$dir/peer") ;;
            password) name=批量设置密码; what='open password set in place'; size="$((20 * scale)) x 2,000 x 10"
                source=in; prepare ours; prepare peer
                ours=(password "$dir"/ours/*.xlsx)
                peer=(node "$here/password_peer.js" "$dir"/peer/*.xlsx)
                outputs=("$dir/ours" "$dir/peer") ;;
            *)  mkdir -p "$dir/ours" "$dir/peer"
                head=()
                case $job in
                    inserthead) name=批量添加表头; what='a 2-row head above the active sheet'; size="$((20 * scale)) x 2,000 x 10"
                        head=("$dir/head.xlsx") ;;
                    insertcell) name=批量插入行列; what='2 rows at row 5 with text and borders'; size="$((20 * scale)) x 2,000 x 10" ;;
                    removecell) name=批量删除行列; what='rows whose C reads 删除 (1 in 10)'; size="$((25000 * scale)) x 10" ;;
                    showcell) name=批量显示行列; what='rows 10-20 of every sheet shown'; size="$((50 * scale)) x 2,000 x 10" ;;
                    renamesheet) name=批量修改表名; what='数据 -> 资料 in every sheet name'; size="$((50 * scale)) x 3 sheets" ;;
                    *) echo "unknown job $job" >&2; exit 2 ;;
                esac
                ours=("$job" "${head[@]}" "$dir/ours" "$dir"/in/*.xlsx)
                peer=("$py" "$here/peers.py" "$job" "${head[@]}" "$dir/peer" "$dir"/in/*.xlsx)
                outputs=("$dir/ours" "$dir/peer") ;;
        esac
        read -r ours_s ours_kb < <(timed "$dir/ours.log" ours "$tool" "${ours[@]}")
        read -r peer_s _ < <(timed "$dir/peer.log" peer "${peer[@]}")
        equal=$("$py" "$here/compare.py" "$job" "${outputs[@]}" 2>&1 | tail -1 || true)
        ratio=$(awk -v a="$peer_s" -v b="$ours_s" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 0.01) }')
        echo "RESULT|$name|$what|$size|${ours_s} s|${peer_s} s|${ratio}x|$((ours_kb / 1024)) MB|$equal"
        rm -rf "$dir"
    done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
