#!/bin/sh
# Measures Quorvex against the programs a user would pick instead, each pair in the same run,
# and prints one table: figure, Quorvex, the peer, the ratio. Run as root on Debian 12:
#
#   benchmarks/run.sh [--count N] [--rounds R] [--peer-spread P] [PART ...]
#
# It installs what it needs (the relay's build packages and the peers: Dovecot, fetchmail,
# GMime), builds a Release tree with the benchmark programs in build-bench/, writes the corpus
# (N messages, default 10,000, about 210 MB) into build-bench/corpus-N/ once, and runs every part
# (a folder of benchmarks/ with a bench.sh; all of them, or those named) R times per figure
# (default 3), reporting the median. Each part's own output goes to build-bench/<part>.log.
# The figures are rates and sizes on this machine: compare the ratios, not the numbers, and
# only between runs on the same machine.
#
# Every figure with a peer shows each round's value of both beside each other, and the peer's
# spread: (largest - smallest) / median of its rounds. A peer that spreads more than P percent
# (default 10) is flagged NOISY, as are doubts a part finds itself (such as a peer whose plain
# pull is slower than its pull over STLS): a ratio against a peer that had a bad run says little
# about the relay. The load of the machine (uptime) before and after the parts is printed too.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
count=10000
rounds=3
spread=10
while [ $# -gt 0 ]; do
    case $1 in
    --count) count=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --peer-spread) spread=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--count N] [--rounds R] [--peer-spread P] [PART ...]" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "run.sh: run as root (it installs packages and starts private servers)" >&2
    exit 1
fi

build=$top/build-bench
echo "== Packages"
"$top/scripts/install-deps.sh" >"$top/build-bench.deps.log" 2>&1 || {
    tail -n 30 "$top/build-bench.deps.log" >&2
    exit 1
}
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    libgmime-3.0-dev dovecot-pop3d fetchmail python3 >>"$top/build-bench.deps.log" 2>&1
# Debian starts its own Dovecot on port 110 of every address when the package is installed;
# the benchmarks run private servers on their own loopback addresses.
# Only the system's instance is stopped (it runs without "-c"); private ones, such as a test
# run's, are left alone.
systemctl stop dovecot >/dev/null 2>&1 || true
for pid in $(pgrep -x dovecot || true); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- ' -c ' || kill "$pid" 2>/dev/null || true
done
"$top/scripts/start-services.sh" >/dev/null

echo "== Build (Release) into $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_TESTS=OFF \
    -DQV_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || {
    tail -n 40 "$build/build.log" >&2
    exit 1
}

corpus=$build/corpus-$count
echo "== Corpus: $count messages in $corpus"
python3 "$top/benchmarks/lib/corpus.py" "$corpus" --count "$count"

parts=$*
if [ -z "$parts" ]; then
    for d in "$top"/benchmarks/*/; do
        [ -x "$d/bench.sh" ] && parts="$parts $(basename "$d")"
    done
fi

results=$build/results.txt
: >"$results"
load_before=$(uptime)
for part in $parts; do
    echo "== $part"
    work=$build/work-$part
    rm -rf "$work"
    mkdir -p "$work"
    export QV_TOP="$top" QV_BUILD="$build" QV_CORPUS="$corpus" QV_COUNT="$count" QV_WORK="$work" \
        QV_ROUNDS="$rounds" QV_PEER_SPREAD="$spread"
    if ! "$top/benchmarks/$part/bench.sh" >"$build/$part.log" 2>&1; then
        tail -n 30 "$build/$part.log" >&2
        echo "run.sh: the part $part failed (see $build/$part.log)" >&2
        exit 1
    fi
    grep -E '^(RESULT|FLAG)' "$build/$part.log" | tee -a "$results" | grep '^RESULT' | cut -f2-6 | tr '\t' '|' |
        sed 's/^/   /'
done
load_after=$(uptime)

echo
echo "== Results ($count messages, median of $rounds; ratio = Quorvex / peer; peer spread over $spread% is NOISY)"
"$top/benchmarks/lib/table.awk" -v limit="$spread" "$results"
echo
echo "Load before: $load_before"
echo "Load after:  $load_after"
