#!/bin/sh
# Configures and builds Quorvex into a build folder.
#   scripts/build.sh [--target TARGET] [build-folder] [extra cmake options...]
# Without --target it builds everything the configuration has ("all").
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
target=all
if [ "${1:-}" = --target ]; then
    target=$2
    shift 2
fi
build=${1:-"$top/build"}
[ $# -gt 0 ] && shift
cmake -S "$top" -B "$build" -G Ninja -DQV_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "$target"
