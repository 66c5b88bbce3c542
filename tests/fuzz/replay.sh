#!/usr/bin/env bash
# Runs a replay program over seeds made for it and over fixed inputs:
#     replay.sh PROGRAM MAKER|- [ARGUMENT...]
# MAKER, when not "-", is the harness's seed script; it is called with a new folder, which is replayed after the
# fixed arguments.
set -euo pipefail
program=$1
maker=$2
shift 2
seeds=()
if [ "$maker" != "-" ]; then
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    "$maker" "$folder" >/dev/null
    seeds=("$folder")
fi
"$program" "${seeds[@]}" "$@"
