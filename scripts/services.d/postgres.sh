#!/bin/sh
# Starts the private PostgreSQL 15 cluster that the mail-store tests use, when it is not running.
# Safe to run again. Run as root.
#
# The cluster listens on 127.0.0.1 only, on port QUORVEX_TEST_PGPORT (default 55432), with trust
# authentication for its one superuser "quorvex"; its socket is in its own folder, so it never
# meets a PostgreSQL the machine runs for other purposes. Tests make a database of their own in
# it and drop it when they end (mailstore/tests/TestDatabase.h).
set -eu
port=${QUORVEX_TEST_PGPORT:-55432}
base=${QUORVEX_TEST_PGDIR:-/var/lib/quorvex-test-pg}
pgbin=/usr/lib/postgresql/15/bin

if [ "$(id -u)" -ne 0 ]; then
    echo "postgres.sh: run as root (it runs the cluster as the postgres user)" >&2
    exit 1
fi
if [ ! -x "$pgbin/pg_ctl" ] || ! id postgres >/dev/null 2>&1; then
    echo "postgres.sh: PostgreSQL 15 is not installed (run scripts/install-deps.sh)" >&2
    exit 1
fi

as_postgres() {
    runuser -u postgres -- "$@"
}

install -d -m 0700 -o postgres -g postgres "$base"
if [ ! -s "$base/data/PG_VERSION" ]; then
    rm -rf "$base/data"
    # SQL_ASCII keeps text bytes as they are: header texts are UTF-8, paths and other values the
    # bytes they came as.
    as_postgres "$pgbin/initdb" -D "$base/data" -A trust -U quorvex -E SQL_ASCII --locale=C \
        >"$base/initdb.log" 2>&1 || {
        cat "$base/initdb.log" >&2
        echo "postgres.sh: initdb failed" >&2
        exit 1
    }
fi

if as_postgres "$pgbin/pg_ctl" -D "$base/data" status >/dev/null 2>&1; then
    echo "postgres.sh: the test cluster is running on 127.0.0.1:$port"
    exit 0
fi
# A stale pid file from a machine that went down would stop the start.
rm -f "$base/data/postmaster.pid"
as_postgres "$pgbin/pg_ctl" -D "$base/data" -l "$base/log" -w -t 60 \
    -o "-k $base -h 127.0.0.1 -p $port -c max_connections=200 -c fsync=off" start >/dev/null || {
    tail -n 20 "$base/log" >&2
    echo "postgres.sh: the test cluster did not start" >&2
    exit 1
}
echo "postgres.sh: the test cluster is running on 127.0.0.1:$port"
