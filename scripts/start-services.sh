#!/bin/sh
# Starts the system services the tests use (each test starts its own private peers, such as
# the POP3 server, itself). Safe to run again.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
for s in "$top"/scripts/services.d/*.sh; do
    [ -e "$s" ] || continue
    sh "$s"
done
