#!/bin/sh
# The local POP3 server against Dovecot, on the same corpus.
#
#   local POP3 server RETR, 1 client / 4 clients (msgs/s)
#       qv_pop3load (benchmarks/pop3server/pop3load.c): each client logs on and retrieves every
#       message, reading everything, then quits. The relay side is the PopDepot component in
#       qv_popdepot_bench, serving the corpus stored as message files and Message rows of a
#       private installation (its own folder, registry store and SQLite data source); the peer is
#       a private Dovecot with the same messages in a Maildir.
#   relay RSS with 10 slow clients RETRing a 40 MB message (MB, no peer)
#       the driver's peak resident size (VmHWM) while ten clients, each reading at 4 MB/s, retrieve
#       one 40 MB message of another installation.
#
# Before the figures, one run with --check-sizes on each server prints to the log how many LIST
# sizes differ from the octets RETR sends (RFC 1939 counts the message without stuffing and
# without the end line).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$QV_TOP/benchmarks/lib/common.sh"
. "$QV_TOP/benchmarks/lib/dovecot.sh"

address=127.0.0.72
user=bench
password=bench-pw-P3s
bin=$QV_BUILD/bin
work=$QV_WORK
driver_pid=

stop_driver() {
    if [ -n "$driver_pid" ]; then
        kill -TERM "$driver_pid" 2>/dev/null || true
        wait "$driver_pid" 2>/dev/null || true
        driver_pid=
    fi
}
cleanup() {
    stop_driver
    dovecot_stop "$work/dovecot"
}
trap cleanup EXIT

# install DIR: a fresh installation of the built relay in DIR/relay with the benchmark's account
# and a free POP3 port of its own (in $port).
install_relay() {
    rm -rf "$1"
    mkdir -p "$1"
    export QUORVEX_REGISTRY="$1/registry.reg" ODBCINI="$1/odbc.ini"
    "$QV_TOP/scripts/install-quorvex.sh" "$bin" "$1/relay" >"$1/install.log" 2>&1
    printf '%s\n' "$password" | "$QV_TOP/scripts/pop3-account.sh" mail.example.com "$user" \
        | "$1/relay/qvregedit" import -
    port=$(free_port)
    "$1/relay/qvregedit" import - <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\SocketPorts]
"POP3"=dword:$(printf '%08x' "$port")
REG
}

# start_driver DIR: runs the driver on the installation in DIR and waits until it listens.
start_driver() {
    export QUORVEX_REGISTRY="$1/registry.reg" ODBCINI="$1/odbc.ini"
    "$bin/qv_popdepot_bench" >>"$1/driver.log" 2>&1 &
    driver_pid=$!
    wait_for_port 127.0.0.1 "$port" 600 || { cat "$1/driver.log" >&2; return 1; }
}

# load HOST PORT CLIENTS [OPTIONS]: one run of the load client; prints its rate.
load() {
    _h=$1 _p=$2 _n=$3
    shift 3
    _out=$("$bin/qv_pop3load" "$_h" "$_p" "$user" "$password" "$_n" --expect "$QV_COUNT" "$@")
    echo "$_h:$_p $_n clients: $_out" >&2
    printf '%s\n' "$_out" | awk '$1 == "messages" { print $8 }'
}

echo "Dovecot $(dovecot --version) on $address with $QV_COUNT messages"
dovecot_start "$work/dovecot" "$address" "$user" "$password"
dovecot_fill "$work/dovecot" "$user" "$QV_CORPUS" "$QV_COUNT"

echo "The relay's local POP3 server with $QV_COUNT messages"
install_relay "$work/relay"
python3 "$here/store_corpus.py" "$work/relay/relay" "$QV_CORPUS" "$QV_COUNT"
relay_port=$port
start_driver "$work/relay"

# Dovecot indexes the mailbox at its first session, and both servers' files come into the page
# cache: not part of any figure. The same runs compare LIST with RETR.
echo "Sizes: LIST against RETR"
"$bin/qv_pop3load" 127.0.0.1 "$relay_port" "$user" "$password" 1 --expect "$QV_COUNT" --check-sizes 2>&1 | tail -n 8
"$bin/qv_pop3load" "$address" 110 "$user" "$password" 1 --expect "$QV_COUNT" --check-sizes 2>&1 | tail -n 8

for clients in 1 4; do
    relay_rates= dovecot_rates=
    for r in $(seq "$QV_ROUNDS"); do
        relay_rates="$relay_rates $(load 127.0.0.1 "$relay_port" "$clients")"
        dovecot_rates="$dovecot_rates $(load "$address" 110 "$clients")"
    done
    echo "$clients clients: relay$relay_rates; Dovecot$dovecot_rates"
    [ "$clients" = 1 ] && figure="local POP3 server RETR, 1 client" || figure="local POP3 server RETR, $clients clients"
    report "$figure" "$(median $relay_rates)" "Dovecot $(dovecot --version | cut -d' ' -f1 | cut -d. -f1-2)" \
        "$(median $dovecot_rates)" "msgs/s" "$relay_rates" "$dovecot_rates"
done
stop_driver
dovecot_stop "$work/dovecot"

echo "The relay's local POP3 server with one 40 MB message and 10 slow clients"
install_relay "$work/big"
python3 "$here/store_corpus.py" "$work/big/relay" --big 40
peaks=
for r in $(seq "$QV_ROUNDS"); do
    start_driver "$work/big"
    idle=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$driver_pid/status")
    "$bin/qv_pop3load" 127.0.0.1 "$port" "$user" "$password" 10 --expect 1 --rate 4096 --rcvbuf 65536
    peak=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$driver_pid/status")
    echo "round $r: idle $idle kB, peak $peak kB"
    peaks="$peaks $(awk -v k="$peak" 'BEGIN { printf "%.0f", k / 1024 }')"
    stop_driver
done
report "relay RSS with 10 slow clients RETRing a 40 MB message" "$(median $peaks)" - - MB
