#!/usr/bin/env bash
# Tabulon on a fresh Debian 12 machine:
#   ./tabulon.sh run    install what is missing, build, start the program
#   ./tabulon.sh test   install what is missing, build, run every test
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$root/build"

packages=(
    g++ cmake make pkg-config
    qtbase5-dev qtbase5-dev-tools libquazip1-qt5-dev zlib1g-dev libdeflate-dev libssl-dev
    qttranslations5-l10n fonts-wqy-microhei fonts-crosextra-carlito poppler-utils
    python3-openpyxl python3-xlrd python3-xlwt python3-pil python3-docx python3-msoffcrypto-tool
    python3-cryptography python3-olefile python3-pandas
    xvfb xauth openssl
)

install_packages() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_all() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
run)
    install_packages
    build_all
    if [ ! -x "$build/app/Tabulon" ]; then
        echo "The program has no window yet: only its libraries are built." >&2
        exit 1
    fi
    exec "$build/app/Tabulon"
    ;;
test)
    install_packages
    build_all
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
