#!/usr/bin/env bash
# Runs one test executable with a throw-away home: offscreen Qt, and HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
# XDG_CACHE_HOME and TMPDIR inside a fresh temporary folder that is removed afterwards.
# The test runs in a session of its own, so oracles it started (python) end with it, and under a memory cap, so a
# runaway test fails alone instead of starving the machine.
set -u
box=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-test.XXXXXX") || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null
    rm -rf "$box"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
mkdir -p "$box/home/Desktop" "$box/data" "$box/config" "$box/cache" "$box/tmp" "$box/runtime"
chmod 700 "$box/runtime"
export HOME="$box/home" XDG_DATA_HOME="$box/data" XDG_CONFIG_HOME="$box/config" XDG_CACHE_HOME="$box/cache"
export XDG_RUNTIME_DIR="$box/runtime" TMPDIR="$box/tmp"
export QT_QPA_PLATFORM=offscreen
ulimit -v 8388608 # 8 GiB of address space
setsid "$@" &
pid=$!
wait "$pid"
status=$?
# Whatever the test left running in its session goes with it.
kill -KILL -- "-$pid" 2>/dev/null
pid=
exit $status
