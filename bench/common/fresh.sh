# Sourced by the benchmark scripts. fresh RUNS OUT CLEAN COMMAND...: runs COMMAND RUNS times, each as a fresh
# process with its standard output in OUT and the path CLEAN (if not empty) removed before it; prints the best wall
# time in seconds, that run's CPU time (user + system) in seconds and the largest peak memory of all runs in KB.
fresh() {
    local runs=$1 out=$2 clean=$3 best="" cpu="" peak=0 line wall u s m
    shift 3
    for _ in $(seq "$runs"); do
        [ -n "$clean" ] && rm -f "$clean"
        line=$( { /usr/bin/time -f '%e %U %S %M' "$@" > "$out"; } 2>&1 | tail -1 )
        read -r wall u s m <<<"$line"
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$wall
            cpu=$(awk -v a="$u" -v b="$s" 'BEGIN { printf "%.2f", a + b }')
        fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    echo "$best $cpu $peak"
}
