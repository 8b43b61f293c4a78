#!/bin/sh
# The uninstall: takes Quorvex out of its installation folder and out of the system again.
#   scripts/uninstall-quorvex.sh INSTALL-FOLDER
# Refuses (exit status 1, nothing removed) while the relay runs. Otherwise qvuninstall calls the
# uninstall library, which removes the message folders and their files (mail that the mail
# program has not collected yet among them), the log, the registry branch
# Software\Zantor\Quorvex, the data source "Quorvex" of the odbc.ini that unixODBC reads
# (ODBCINI, else .odbc.ini in the account's home folder), the socket hook, the ChainOrder logon
# entry and the hosts-file section; it then unregisters the components, deletes the programs and
# libraries, the registry store's keys that it leaves empty (and the store's file, when nothing
# else is in it) and the lock files of the relay's windows in the runtime folder. A PostgreSQL
# mail store is not touched. This script then deletes
# the rest of what the install step and the relay put into the folder (the files of install/files,
# the schema files, the mail store quorvex.db, the web upgrade's WebUpgrade.ini and Upgrades), the
# user's autostart entry for this installation, and the folder itself when nothing else is left
# in it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 INSTALL-FOLDER" >&2; exit 2; }
dir=$(cd "$1" && pwd)
[ -x "$dir/qvuninstall" ] || { echo "uninstall-quorvex.sh: no Quorvex installation in $dir" >&2; exit 2; }

status=0
"$dir/qvuninstall" "$dir" || status=$?
if [ "$status" -ne 0 ]; then
    if "$dir/qvctl" running >/dev/null 2>&1; then
        echo "uninstall-quorvex.sh: Quorvex is running: stop it first with $dir/qvctl close" >&2
    fi
    exit "$status"
fi

for f in "$top"/install/files/*; do
    [ -f "$f" ] || continue
    rm -f "$dir/$(basename "$f")"
done
rm -f "$dir/schema/sqlite.sql" "$dir/schema/postgresql.sql"
rmdir "$dir/schema" 2>/dev/null || true
# The journal files go with the database they belong to.
rm -f "$dir/quorvex.db" "$dir/quorvex.db-journal" "$dir/quorvex.db-wal" "$dir/quorvex.db-shm"
rm -f "$dir/WebUpgrade.ini"
rm -rf "$dir/Upgrades"
# The autostart entry that the Advanced Options made for this user would start a program that is
# gone now.
entry="${XDG_CONFIG_HOME:-${HOME:-}/.config}/autostart/quorvex.desktop"
if [ -f "$entry" ] && grep -qF "\"$dir/Quorvex\"" "$entry"; then
    rm -f "$entry"
fi

if rmdir "$dir" 2>/dev/null; then
    echo "Quorvex is uninstalled from $dir"
else
    echo "Quorvex is uninstalled; $dir is kept: it holds files that Quorvex did not install"
fi
