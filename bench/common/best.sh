# Sourced by the benchmark scripts: best FOLDER COMMAND... runs COMMAND with FOLDER.out appended as its last
# argument (emptied before each run), three times as fresh processes, and prints the best wall time in seconds and
# the peak memory in KB of the last run.
best() {
    local best=999999 t peak
    for i in 1 2 3; do
        rm -rf "$1.out"; mkdir -p "$1.out"
        t=$( { /usr/bin/time -f '%e %M' "${@:2}" "$1.out" > /dev/null; } 2>&1 | tail -1 )
        peak=${t#* }; t=${t% *}
        best=$(echo "$t $best" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best $peak"
}
