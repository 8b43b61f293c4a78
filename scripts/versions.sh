#!/bin/sh
# Prints the machine and the versions of the installed Debian packages that decide how Quorvex
# builds and how its tests behave: the C library and the compilers with their sanitizer
# run-times, Qt and the image libraries its plug-ins load, CUPS and the PDF tools, the ODBC
# driver manager and drivers, the test peers. scripts/test.sh prints them at its start, so that
# a run that fails on one machine and passes on another can be told apart from its log.
#   scripts/versions.sh
set -eu
packages="libc6 linux-libc-dev \
    gcc-12 g++-12 libstdc++6 libasan8 libubsan1 clang-14 libclang-rt-14-dev cmake ninja-build \
    libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6 \
    libqt6webenginecore6 libqt6multimedia6 qt6-qpa-plugins \
    libjpeg62-turbo libpng16-16 libfontconfig1 libfreetype6 fonts-ipafont-gothic \
    cups cups-client cups-daemon libcups2 libqpdf29 poppler-utils qpdf \
    unixodbc libodbc2 libodbcinst2 libsqliteodbc libsqlite3-0 sqlite3 odbc-postgresql libpq5 \
    postgresql-15 dovecot-core dovecot-pop3d \
    libcurl4 curl libssl3 openssl python3 fetchmail mpack xvfb libgtest-dev libbenchmark-dev"
echo "Machine: Debian $(cat /etc/debian_version 2>/dev/null || echo '?'), kernel $(uname -r), $(nproc) cores"
for p in $packages; do
    v=$(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' "$p" 2>/dev/null || true)
    case $v in
    ii*) v=${v#ii }; v=$(echo "$v" | sed 's/^ *//') ;;
    *) v="(not installed)" ;;
    esac
    printf '  %-28s %s\n' "$p" "$v"
done
# The commands the build and the tests find first on PATH, which may not be the packages' own.
for c in c++ cmake python3; do
    path=$(command -v "$c" 2>/dev/null) || { printf '  %-28s %s\n' "$c on PATH" "(none)"; continue; }
    printf '  %-28s %s: %s\n' "$c on PATH" "$path" "$("$c" --version 2>&1 | head -n 1)"
done
