# Sourced by the benchmark scripts. fresh RUNS OUT CLEAN COMMAND...: runs COMMAND RUNS times, each as a fresh
# process with the path CLEAN (if not empty) removed before it; prints the best wall time in seconds, that run's CPU
# time (user + system) in seconds and the largest peak memory of all runs in KB. OUT holds the standard output of
# the best run (so a job time the command prints belongs to the run whose wall time is reported).
fresh() {
    local runs=$1 out=$2 clean=$3 best="" cpu="" peak=0 line wall u s m run
    shift 3
    run=$out
    [ "$out" = /dev/null ] || run="$out.run"
    for _ in $(seq "$runs"); do
        [ -n "$clean" ] && rm -f "$clean"
        line=$( { /usr/bin/time -f '%e %U %S %M' "$@" > "$run"; } 2>&1 | tail -1 )
        read -r wall u s m <<<"$line"
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$wall
            cpu=$(awk -v a="$u" -v b="$s" 'BEGIN { printf "%.2f", a + b }')
            [ "$run" = "$out" ] || mv -f "$run" "$out"
        fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    [ "$run" = "$out" ] || rm -f "$run"
    echo "$best $cpu $peak"
}
