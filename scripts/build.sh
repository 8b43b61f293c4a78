#!/bin/sh
# Configures and builds Quorvex into a build folder.
#   scripts/build.sh [build-folder] [extra cmake options...]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
[ $# -gt 0 ] && shift
cmake -S "$top" -B "$build" -G Ninja -DQV_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
