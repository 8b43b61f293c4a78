#!/bin/sh
# Builds the MIME parser's libFuzzer targets with clang (AddressSanitizer and UBSan) and runs
# each for a bounded time, starting from the parser's fixture messages. Fails on a crash, a
# sanitizer report, a leak or an input that takes longer than 10 seconds; the input is kept in
# the build folder's fuzz-artifacts/.
#   scripts/fuzz-parser.sh [seconds-per-target] [build-folder]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-"$top/build-fuzz"}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_TESTS=OFF >/dev/null
cmake --build "$build" --target parser_header_fuzzer parser_body_fuzzer

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
for target in parser_header_fuzzer parser_body_fuzzer; do
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    cp "$top"/parser/tests/fixtures/*.eml "$corpus/"
    echo "== $target: $seconds s"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -dict="$top/parser/fuzz/header.dict" -artifact_prefix="$artifacts/$target-" \
        -print_final_stats=1 "$corpus"
done
echo "Fuzzing found nothing."
