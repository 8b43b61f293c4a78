#!/bin/sh
# Installs the Debian 12 packages that Quorvex needs to build, run and test.
#   scripts/install-deps.sh          everything: building, running and the tests (CI, test.sh)
#   scripts/install-deps.sh --relay  only what building and running the relay needs (run-relay.sh);
#                                    the relay is built with its tests, so GoogleTest is among them
# The tests' peers stay out of --relay: Debian starts a POP3 server (Dovecot, on port 110 of
# every address) and a PostgreSQL server as soon as their packages are installed, and such a
# POP3 server would take the port of the relay's own POP3 server. Safe to run again.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh: run as root (it installs Debian packages)" >&2
    exit 1
fi
relay="build-essential cmake ninja-build pkg-config git ca-certificates \
    flex bison \
    qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libqt6opengl6-dev \
    unixodbc unixodbc-dev libsqliteodbc sqlite3 odbc-postgresql \
    libcurl4-openssl-dev libssl-dev openssl libicu-dev \
    cups cups-client cups-bsd libcups2-dev libqpdf-dev fonts-ipafont-gothic \
    procps psmisc mime-support \
    libgtest-dev libgmock-dev"
tests="libbenchmark-dev \
    clang libclang-rt-14-dev \
    postgresql dovecot-pop3d \
    poppler-utils qpdf \
    python3 curl fetchmail mpack iproute2 file xvfb openbox xdotool trayer libx11-dev libsm-dev libice-dev"
case ${1:-} in
"") packages="$relay $tests" ;;
--relay) packages=$relay ;;
*) echo "usage: $0 [--relay]" >&2; exit 2 ;;
esac
export DEBIAN_FRONTEND=noninteractive

# apt-get, waiting while another package manager holds one of its locks (on a fresh machine the
# automatic upgrades do, for minutes): apt-get itself gives up at once ("Could not get lock"),
# and "apt-get update" does so even with DPkg::Lock::Timeout. The lock is the path that apt-get's
# errors name (a path is not translated); while another process holds it (lslocks), the wait
# goes on, said once on standard error, for at most lock_wait seconds, and apt-get then runs
# again. A lock that nobody holds when apt-get cannot take it twice is no busy package manager.
lock_wait=900
is_held() {
    lslocks -n -o PATH 2>/dev/null | grep -qxF "$1"
}
apt_get() {
    errors=$(mktemp)
    started=$(date +%s)
    said=
    unheld=0
    while :; do
        status=0
        apt-get "$@" 2>"$errors" || status=$?
        lock=$(grep -Eo '/[^ ]*/lock(-frontend)?' "$errors" | head -n 1) || lock=
        if [ "$status" -ne 0 ] && [ -n "$lock" ] && ! is_held "$lock"; then
            unheld=$((unheld + 1))
        fi
        if [ "$status" -eq 0 ] || [ -z "$lock" ] || [ "$unheld" -ge 2 ] ||
            [ $(($(date +%s) - started)) -ge "$lock_wait" ]; then
            cat "$errors" >&2
            rm -f "$errors"
            if [ "$status" -ne 0 ] && [ -n "$lock" ] && [ "$unheld" -lt 2 ]; then
                echo "install-deps.sh: the package manager was still busy after $((lock_wait / 60)) minutes;" \
                    "run this again once it has finished" >&2
            fi
            return "$status"
        fi
        if [ -z "$said" ]; then
            echo "install-deps.sh: the package manager is busy ($(grep -F -m 1 "$lock" "$errors" | sed 's/^E: //'));" \
                "waiting for it to finish, at most $((lock_wait / 60)) minutes" >&2
            said=1
        fi
        while [ $(($(date +%s) - started)) -lt "$lock_wait" ] && is_held "$lock"; do
            sleep 2
        done
    done
}

apt_get update -q
# shellcheck disable=SC2086 # one word per package
apt_get install -y -q --no-install-recommends $packages
