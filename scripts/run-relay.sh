#!/bin/sh
# Sets up and runs the relay: installs the Debian packages, builds Quorvex, installs it into
# $QUORVEX_HOME (default /opt/quorvex) and starts it. Run as root on Debian 12.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
home=${QUORVEX_HOME:-/opt/quorvex}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
"$top/scripts/install-quorvex.sh" "$top/build-release/bin" "$home"
# Printing goes to the default CUPS printer.
pgrep -x cupsd >/dev/null 2>&1 || cupsd
if [ ! -x "$home/Quorvex" ]; then
    echo "The relay program is not part of this build yet." >&2
    exit 1
fi
cd "$home"
exec "$home/Quorvex"
