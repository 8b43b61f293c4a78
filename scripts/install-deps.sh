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
apt-get update -q
# shellcheck disable=SC2086 # one word per package
apt-get install -y -q --no-install-recommends $packages
