#!/bin/sh
# Sets up everything the tests need and runs every test:
#   1. installs the Debian packages, prints the versions that decide how the build and the tests
#      behave (scripts/versions.sh), and starts the services the tests talk to;
#   2. builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them;
#   3. fuzzes the MIME parser for a bounded time;
#   4. builds, in the tree that the README's run command builds the relay in, the relay and the
#      tests (scripts/build-relay.sh --all: Release, warnings as errors) and runs, on that tree,
#      first the smoke run of the installed relay (the main-road test: install step, the README's
#      settings and account script, Dovecot, qvctl, a POP3 client, CUPS) and then the whole suite
#      (unit and integration tests).
# Run as root on Debian 12. Ends with CTest's summary line.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
echo "== Versions"
"$top/scripts/versions.sh"
"$top/scripts/start-services.sh"

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# The leak suppressions (scripts/lsan.supp) are built into the sanitizer build's programs.
export LSAN_OPTIONS="print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== Sanitizer build: unit tests"
"$top/scripts/build.sh" "$top/build-asan" -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$top/build-asan" && ctest -L unit -j "$jobs" --timeout 600 >"$top/build-asan/ctest.log" 2>&1) || {
    cat "$top/build-asan/ctest.log"
    echo "Sanitizer unit tests failed" >&2
    exit 1
}
tail -n 3 "$top/build-asan/ctest.log"

echo "== Fuzzing the MIME parser (bounded time)"
"$top/scripts/fuzz-parser.sh" 60 "$top/build-fuzz" >"$top/build-fuzz.log" 2>&1 || {
    tail -n 60 "$top/build-fuzz.log"
    echo "Fuzzing found a fault" >&2
    exit 1
}
tail -n 1 "$top/build-fuzz.log"

echo "== The run command's tree (scripts/build-relay.sh --all: Release, warnings as errors, the tests with it)"
started=$(date +%s)
"$top/scripts/build-relay.sh" --all
echo "built in $(($(date +%s) - started)) s"
cd "$top/build-release"

echo "== Smoke run: the installed relay as the README runs it"
# The main road installs this tree with scripts/install-quorvex.sh into a fresh folder, imports the
# README's own settings and scripts/pop3-account.sh's account with qvregedit, starts Quorvex,
# checks mail with qvctl against a private Dovecot, collects the mail with curl and poplib from the
# local POP3 server, and ends with qvctl close and exit status 0; on SQLite and on PostgreSQL.
smoke='^Stores/MainRoadTest\.'
ctest -R "$smoke" --no-tests=error --timeout 900 --output-on-failure >smoke.log 2>&1 || {
    cat smoke.log
    echo "The smoke run of the installed relay failed" >&2
    exit 1
}
grep -E 'Test +#|tests passed' smoke.log

echo "== The whole suite"
exec ctest -j "$jobs" --timeout 900 -E "$smoke"
