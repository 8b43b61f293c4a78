# Shared by the benchmark parts (sourced, POSIX sh).
#
# A part is a folder benchmarks/<name>/ with a script bench.sh, which run.sh calls with these
# variables set:
#   QV_TOP     the repository        QV_BUILD   the Release build tree (programs in $QV_BUILD/bin)
#   QV_CORPUS  the corpus folder     QV_COUNT   how many messages it holds (00001.eml ...)
#   QV_WORK    a scratch folder of the part's own, empty at the start
#   QV_ROUNDS  how many times each figure is measured (the median is reported)
#   QV_PEER_SPREAD  the spread (percent of the median) above which a peer's runs are flagged
# A part prints its figures with `report` and its doubts with `flag`; everything else it prints
# goes to the log.

# report FIGURE RELAY_VALUE PEER_NAME PEER_VALUE UNIT [RELAY_RUNS PEER_RUNS]
#   One row of the results table. PEER_NAME and PEER_VALUE are "-" where no peer is measured;
#   the ratio is relay / peer (above 1 the relay is faster, for rates). RELAY_RUNS and PEER_RUNS
#   are every round's values (space-separated, in the order of the rounds), shown beside each
#   other; run.sh flags a peer whose rounds spread more than QV_PEER_SPREAD percent.
report() {
    printf 'RESULT\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$(echo ${6:-})" "$(echo ${7:-})"
}

# flag TEXT: why the figures of this run are doubtful (run.sh lists it under the table).
flag() {
    printf 'FLAG\t%s\n' "$1"
}

# slower_by SLOW FAST: how many percent the rate SLOW is below FAST (0 when it is not).
slower_by() {
    awk -v s="$1" -v f="$2" 'BEGIN { printf "%.0f", (f > 0 && s < f ? 100 * (f - s) / f : 0) }'
}

# median V1 V2 ...: the median of numbers (the lower middle one for an even count).
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# rate COUNT SECONDS: COUNT / SECONDS, rounded to a whole number.
rate() {
    awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'
}

# free_port: a TCP port of 127.0.0.1 that nothing listens on now.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# wait_for_port HOST PORT TRIES: waits until HOST:PORT takes connections, looking every 0.1 s;
# fails after TRIES looks.
wait_for_port() {
    _tries=0
    until python3 -c "import socket; socket.create_connection(('$1', $2), 1)" 2>/dev/null; do
        _tries=$((_tries + 1))
        [ "$_tries" -lt "$3" ] || return 1
        sleep 0.1
    done
}

# now: seconds since the epoch, with nanoseconds.
now() {
    date +%s.%N
}

# elapsed START: seconds since START (a value of `now`).
elapsed() {
    awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'
}
