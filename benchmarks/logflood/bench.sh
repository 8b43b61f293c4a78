#!/bin/sh
# Clients that never log on against the mail program, through the installed relay: "LogSizeLimit"
# 64 MB and a log at that limit (a week or so of a user's history), one client of another account
# that sends unknown commands without end (on a new connection whenever the server closes one),
# and 32 clients of another account that send USER without end and never read a reply. Meanwhile
# the mail program (Python's poplib) connects, logs on and lists, QV_LOGFLOOD_SESSIONS times
# (default 10), a second apart, after 10 s of flood.
#
#   mail program log-on and LIST under a log flood, median / slowest (ms)
#       from its connect to the end of LIST, of the sessions of a round (one that has not got
#       there after 120 s gives up and counts 120,000, and the run is flagged); the median of
#       the rounds. Without the flood it takes a few milliseconds.
#   flood commands answered (per s), flood connections (per s)
#       what the flooding client got: the replies it read, and the connections it was greeted on.
#   history left in the log after the flood (MB of 64)
#       how much of the log's lines from before the flood is still in it when the round ends.
#
# The clients of another account run as the user nobody (setpriv). Each round has a fresh
# installation of its own: folder, registry store, data source, runtime folder, port.
# QV_LOGFLOOD_STALL=user has the 32 clients send USER instead of unknown commands (commands the
# server takes however often they come).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$QV_TOP/benchmarks/lib/common.sh"

user=bench
password=bench-pw-L0g
bin=$QV_BUILD/bin
work=$QV_WORK
sessions=${QV_LOGFLOOD_SESSIONS:-10}
stall=${QV_LOGFLOOD_STALL:-unknown}
limit_kb=65536
relay_pid=
client_pids=

cleanup() {
    for pid in $client_pids; do
        kill "$pid" 2>/dev/null || true
    done
    [ -z "$relay_pid" ] || kill "$relay_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The clients as the user nobody, with the system's interpreter (a python3 found first on root's
# PATH may live where nobody cannot enter). The script is copied where nobody may read it.
cp "$here/clients.py" "$work/clients.py"
chmod 755 "$work" "$work/clients.py"
as_nobody() {
    exec setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 "$work/clients.py" "$@"
}

# install_relay DIR: a fresh installation of the built relay in DIR with the benchmark's account,
# LogSizeLimit 64 MB, no schedule and no dial-up, on a free POP3 port (in $port).
install_relay() {
    rm -rf "$1"
    mkdir -p "$1/runtime"
    chmod 700 "$1/runtime"
    export QUORVEX_REGISTRY="$1/registry.reg" ODBCINI="$1/odbc.ini" QUORVEX_RUNTIME_DIR="$1/runtime"
    "$QV_TOP/scripts/install-quorvex.sh" "$bin" "$1/relay" >"$1/install.log" 2>&1
    printf '%s\n' "$password" | "$QV_TOP/scripts/pop3-account.sh" mail.example.com "$user" \
        | "$1/relay/qvregedit" import -
    port=$(free_port)
    _key='HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex'
    "$1/relay/qvregedit" import - <<REG
REGEDIT4

[$_key]
"LogSizeLimit"=dword:$(printf '%08x' "$limit_kb")
"StartupDelay"=dword:00000001

[$_key\\Services]
"RunWizard"=hex:00

[$_key\\Services\\SocketPorts]
"POP3"=dword:$(printf '%08x' "$port")

[$_key\\DUN]
"UseDialup"=dword:00000000
"ForceDialup"=dword:00000000
"RasLibrary"="no-remote-access.so"

[$_key\\Schedule\\PullEmail]
"Suspend"=dword:00000001
REG
}

# fill_log FILE: the log at its limit, of lines as the relay writes them, each "history N".
fill_log() {
    python3 - "$1" "$limit_kb" <<'PY'
import sys, time
path, limit = sys.argv[1], int(sys.argv[2]) * 1024
stamp = time.strftime("%m/%d/%y %H:%M:%S")
with open(path, "wb") as log:
    n, size = 0, 0
    while size < limit - 100:
        line = ("%s Event      Pop Proxy\thistory %d: Client: LIST\n" % (stamp, n)).encode()
        log.write(line)
        size += len(line)
        n += 1
PY
}

# history_mb FILE: the megabytes of "history" lines still in the log.
history_mb() {
    awk -F'\t' '$2 ~ /^history / { n += length($0) + 1 } END { printf "%.1f", n / 1048576 }' "$1"
}

medians=
slowest=
commands=
connections=
history=
round=1
while [ "$round" -le "$QV_ROUNDS" ]; do
    echo "== round $round"
    dir=$work/round-$round
    install_relay "$dir"
    inst=$dir/relay
    python3 "$QV_TOP/benchmarks/pop3server/store_corpus.py" "$inst" "$QV_CORPUS" 20
    fill_log "$inst/Quorvex log.txt"
    (cd "$inst" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ./Quorvex \
        >"$dir/relay.out" 2>&1) &
    relay_pid=$!
    wait_for_port 127.0.0.1 "$port" 600 || { cat "$dir/relay.out" >&2; exit 1; }

    (as_nobody flood "$port" 3600 >"$dir/flood.out" 2>&1) &
    flood_pid=$!
    (as_nobody stall "$port" 32 3600 "$stall" >"$dir/stall.out" 2>&1) &
    stall_pid=$!
    client_pids="$flood_pid $stall_pid"
    t0=$(now)
    sleep 10
    python3 "$work/clients.py" mail "$port" "$user" "$password" "$sessions" 1 >"$dir/mail.out" 2>&1
    seconds=$(elapsed "$t0")
    kill -TERM "$flood_pid" "$stall_pid"
    wait "$flood_pid" "$stall_pid" || true
    client_pids=
    cat "$dir/mail.out" "$dir/flood.out" "$dir/stall.out"

    "$inst/qvctl" close
    wait "$relay_pid" || true
    relay_pid=
    grep -c 'Too many invalid commands' "$inst/Quorvex log.txt" | sed 's/^/closed for invalid commands (in the log as it ends): /'
    grep 'left out' "$inst/Quorvex log.txt" | tail -n 3 || true
    ls -l "$inst/Quorvex log.txt"

    if grep -q 'session failed' "$dir/mail.out"; then
        flag "logflood round $round: a mail program session failed"
    fi
    times=$(awk '$1 == "session" { print ($2 == "failed" ? 120000 : $2) }' "$dir/mail.out")
    medians="$medians $(median $times)"
    slowest="$slowest $(printf '%s\n' $times | sort -g | tail -n 1)"
    commands="$commands $(rate "$(awk '{ print $4 }' "$dir/flood.out")" "$seconds")"
    connections="$connections $(rate "$(awk '{ print $2 }' "$dir/flood.out")" "$seconds")"
    history="$history $(history_mb "$inst/Quorvex log.txt")"
    round=$((round + 1))
done

report "mail program log-on and LIST under a log flood, median" "$(median $medians)" - - ms "$medians"
report "mail program log-on and LIST under a log flood, slowest" "$(median $slowest)" - - ms "$slowest"
report "log flood: commands answered to the flooding client" "$(median $commands)" - - "per s" "$commands"
report "log flood: connections the flooding client was greeted on" "$(median $connections)" - - "per s" "$connections"
report "log flood: history left in the 64 MB log" "$(median $history)" - - MB "$history"
