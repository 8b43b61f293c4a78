#!/bin/sh
# Builds the libFuzzer targets of the MIME parser and of the web-mail HTML page model with clang
# (AddressSanitizer and UBSan) and runs each for a bounded time, starting from the parser's
# fixture messages and the page model's seed pages. Fails on a crash, a sanitizer report, a leak
# or an input that takes longer than 10 seconds; the input is kept in the build folder's
# fuzz-artifacts/.
#   scripts/fuzz-parser.sh [seconds-per-target] [build-folder]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-"$top/build-fuzz"}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_TESTS=OFF >/dev/null
cmake --build "$build" --target parser_header_fuzzer parser_body_fuzzer webmail_html_fuzzer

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
# The web-mail HTML page model, from its seed pages.
corpus="$build/fuzz-corpus/webmail_html_fuzzer"
mkdir -p "$corpus"
cp "$top"/webmail/fuzz/seeds/*.html "$corpus/"
echo "== webmail_html_fuzzer: $seconds s"
"$build/fuzz/webmail_html_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/webmail_html_fuzzer-" -print_final_stats=1 "$corpus"
echo "Fuzzing found nothing."
