#!/bin/sh
# Sets up and runs the relay: installs the Debian packages it needs, builds Quorvex, installs it
# into $QUORVEX_HOME (default /opt/quorvex) and starts it. Run as root on Debian 12. Running it
# again keeps the settings, the stored mail and the data source.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
home=${QUORVEX_HOME:-/opt/quorvex}
"$top/scripts/install-deps.sh" --relay
"$top/scripts/build-relay.sh"
"$top/scripts/install-quorvex.sh" "$top/build-release/bin" "$home"
# Printing goes to the default CUPS printer.
pgrep -x cupsd >/dev/null 2>&1 || cupsd
tries=0
until LC_ALL=C lpstat -r 2>/dev/null | grep -q 'scheduler is running' || [ "$tries" -ge 25 ]; do
    tries=$((tries + 1))
    sleep 0.2
done
if ! LC_ALL=C lpstat -d 2>/dev/null | grep -q 'system default destination:'; then
    echo "run-relay.sh: CUPS has no default printer, so nothing will be printed (lpadmin -d NAME sets one)" >&2
fi
cd "$home"
exec "$home/Quorvex"
