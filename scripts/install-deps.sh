#!/bin/sh
# Installs the Debian 12 packages that Quorvex needs to build, run and test.
# Used by the README's two commands and by CI. Safe to run again.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh: run as root (it installs Debian packages)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    flex bison \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang libclang-rt-14-dev \
    qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libqt6opengl6-dev \
    unixodbc unixodbc-dev libsqliteodbc sqlite3 odbc-postgresql postgresql \
    libcurl4-openssl-dev libssl-dev openssl \
    dovecot-pop3d \
    cups cups-client cups-bsd poppler-utils qpdf libcups2-dev libqpdf-dev fonts-ipafont-gothic \
    python3 curl fetchmail mpack iproute2 procps psmisc file mime-support
