#!/usr/bin/env bash
# Runs one test executable with a throw-away home: offscreen Qt, and HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
# XDG_CACHE_HOME and TMPDIR inside a fresh temporary folder that is removed afterwards.
set -u
box=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-test.XXXXXX") || exit 1
trap 'rm -rf "$box"' EXIT
mkdir -p "$box/home/Desktop" "$box/data" "$box/config" "$box/cache" "$box/tmp" "$box/runtime"
chmod 700 "$box/runtime"
export HOME="$box/home" XDG_DATA_HOME="$box/data" XDG_CONFIG_HOME="$box/config" XDG_CACHE_HOME="$box/cache"
export XDG_RUNTIME_DIR="$box/runtime" TMPDIR="$box/tmp"
export QT_QPA_PLATFORM=offscreen
"$@"
