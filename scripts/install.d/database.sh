#!/bin/sh
# The mail store's part of the install step (run by scripts/install-quorvex.sh with
# QV_INSTALL_DIR set):
# - copies the schema files into "$QV_INSTALL_DIR/schema";
# - makes the SQLite database "$QV_INSTALL_DIR/quorvex.db" from the schema when there is none
#   (an existing database, and the mail in it, is kept), and puts it in write-ahead-log mode;
# - writes the data source "Quorvex" into the odbc.ini that unixODBC reads for this user: the
#   file ODBCINI names, else .odbc.ini in the home folder of the account database (which is not
#   $HOME after sudo or a changed HOME; "odbcinst -j" tells), replacing only an earlier
#   "Quorvex" section and keeping every other line of the file as it was. A "Quorvex" section
#   with another driver than SQLite3 is the user's own mail store (PostgreSQL, say) and is kept
#   as it is.
# Safe to run again.
set -eu
: "${QV_INSTALL_DIR:?QV_INSTALL_DIR must name the installation folder}"
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(cd "$QV_INSTALL_DIR" && pwd)
db="$dir/quorvex.db"
dsn=Quorvex

install -d -m 0755 "$dir/schema"
install -m 0644 "$top/mailstore/schema/sqlite.sql" "$top/mailstore/schema/postgresql.sql" "$dir/schema/"

if [ ! -s "$db" ]; then
    if ! command -v sqlite3 >/dev/null 2>&1; then
        echo "database.sh: sqlite3 is not installed (run scripts/install-deps.sh)" >&2
        exit 1
    fi
    rm -f "$db.new"
    (umask 077 && sqlite3 -bail "$db.new" <"$dir/schema/sqlite.sql")
    mv -f "$db.new" "$db"
    echo "database.sh: made the mail store $db"
fi
# The store keeps a write-ahead log: readers never wait for writers, and a commit costs one
# sync of the log (none where the relay defers it for work it can do again). A store made by
# an earlier install is switched too; one in use keeps its mode until the next install.
if command -v sqlite3 >/dev/null 2>&1; then
    mode=$(sqlite3 -bail "$db" 'PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL;' 2>/dev/null | tail -n 1) || mode=
    [ "$mode" = wal ] || echo "database.sh: warning: the mail store $db keeps its journal mode (${mode:-not readable})" >&2
fi

if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
    echo "database.sh: warning: the ODBC driver \"SQLite3\" is not registered (package libsqliteodbc)" >&2
fi

# The file unixODBC reads, as unixODBC itself names it; $HOME only where odbcinst cannot say.
ini=${ODBCINI:-}
if [ -z "$ini" ]; then
    ini=$(odbcinst -j 2>/dev/null | sed -n 's/^USER DATA SOURCES\.*: *//p' | head -n 1) || ini=
fi
if [ -z "$ini" ]; then
    ini=${HOME:?HOME or ODBCINI must be set}/.odbc.ini
fi

# The driver of an earlier section of this data source (names compare without case); empty when
# there is none.
driver=
if [ -e "$ini" ]; then
    driver=$(awk -v name="$dsn" '
        /^[ \t]*\[/ {
            section = $0
            sub(/^[ \t]*\[[ \t]*/, "", section)
            sub(/[ \t]*\][ \t\r]*$/, "", section)
            ours = (tolower(section) == tolower(name))
            next
        }
        ours && tolower($0) ~ /^[ \t]*driver[ \t]*=/ {
            value = $0
            sub(/^[^=]*=[ \t]*/, "", value)
            sub(/[ \t\r]*$/, "", value)
            print value
            exit
        }
    ' "$ini")
fi
if [ -n "$driver" ] && [ "$driver" != SQLite3 ]; then
    echo "database.sh: data source \"$dsn\" in $ini kept (driver $driver)"
    exit 0
fi

tmp=$(mktemp "$ini.XXXXXX")
trap 'rm -f "$tmp"' EXIT
if [ -e "$ini" ]; then
    chmod --reference="$ini" "$tmp"
    # Everything but an earlier section of this data source (names compare without case).
    awk -v name="$dsn" '
        /^[ \t]*\[/ {
            section = $0
            sub(/^[ \t]*\[/, "", section)
            sub(/\][ \t\r]*$/, "", section)
            skip = (tolower(section) == tolower(name))
        }
        !skip { print }
    ' "$ini" >"$tmp"
    # A blank line between the last section and ours.
    if [ -s "$tmp" ] && [ -n "$(tail -n 1 "$tmp")" ]; then
        echo >>"$tmp"
    fi
else
    chmod 0600 "$tmp"
fi
cat >>"$tmp" <<EOF
[$dsn]
Description=Quorvex mail store
Driver=SQLite3
Database=$db
FKSupport=1
Timeout=30000
NoCreat=1
EOF
mv -f "$tmp" "$ini"
trap - EXIT
echo "database.sh: data source \"$dsn\" written to $ini"
