#!/bin/sh
# Sets up everything the tests need and runs every test:
#   1. installs the Debian packages and starts the services the tests talk to;
#   2. builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them;
#   3. fuzzes the MIME parser for a bounded time;
#   4. builds the normal tree and runs the whole suite (unit and integration tests).
# Run as root on Debian 12. Ends with CTest's summary line.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/start-services.sh"

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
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

echo "== Build and the whole suite"
"$top/scripts/build.sh" "$top/build"
cd "$top/build"
exec ctest -j "$jobs" --timeout 900
