#!/bin/sh
# The pull and the whole mail transaction against fetchmail, on the same Dovecot mailbox.
#
#   pull from Dovecot into files + rows, LeaveOnServer on
#       qv_pull_bench (the POP3 plug-in's code) pulls the whole mailbox into a fresh installation:
#       a message file and a Message row per message; the peer is fetchmail writing every
#       message into one BSMTP file, keeping them on the server.
#   pull: last 1,000 / first 1,000 per-message cost
#       from the same pull: linear pulls stay near 1.
#   whole transaction (pull, parse and store, rules, print step)
#       the installed relay of a fresh installation, started, then "qvctl checkmail" until the
#       log shows the end of the transaction's steps; the print choice prints nothing, so the
#       printer is not the figure. The peer is the same fetchmail run.
#   relay RSS idle / relay RSS peak in the transaction
#       the relay's resident size a few seconds after its start, and its peak when the
#       transaction has ended.
#
# Each installation is private to this script: its own folder, registry store (QUORVEX_REGISTRY),
# data source file (ODBCINI, the installed SQLite store) and runtime folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$QV_TOP/benchmarks/lib/common.sh"
. "$QV_TOP/benchmarks/lib/dovecot.sh"

address=127.0.0.71
user=bench
password=bench-pw-7Qx
bin=$QV_BUILD/bin
work=$QV_WORK

cleanup() {
    [ -z "${relay_pid:-}" ] || kill "$relay_pid" 2>/dev/null || true
    dovecot_stop "$work/dovecot"
}
trap cleanup EXIT

echo "Dovecot on $address with $QV_COUNT messages"
dovecot_start "$work/dovecot" "$address" "$user" "$password"
dovecot_fill "$work/dovecot" "$user" "$QV_CORPUS" "$QV_COUNT"
# Dovecot indexes the mailbox and learns the sizes at the first session: not part of any figure.
python3 - "$address" "$user" "$password" "$QV_COUNT" <<'PY'
import poplib, sys
pop = poplib.POP3(sys.argv[1], 110, timeout=600)
pop.user(sys.argv[2]); pop.pass_(sys.argv[3])
count = pop.stat()[0]
pop.uidl(); pop.list(); pop.quit()
if count != int(sys.argv[4]):
    sys.exit(f"the mailbox holds {count} messages, not {sys.argv[4]}")
PY

# install DIR: a fresh installation of the built relay in DIR, set up for the benchmark.
install_relay() {
    _dir=$1
    rm -rf "$_dir"
    mkdir -p "$_dir/runtime"
    chmod 700 "$_dir/runtime"
    export QUORVEX_REGISTRY="$_dir/registry.reg" ODBCINI="$_dir/odbc.ini" QUORVEX_RUNTIME_DIR="$_dir/runtime"
    "$QV_TOP/scripts/install-quorvex.sh" "$bin" "$_dir/relay" >"$_dir/install.log" 2>&1
    printf '%s\n' "$password" | "$QV_TOP/scripts/pop3-account.sh" "$address" "$user" \
        | "$_dir/relay/qvregedit" import -
    _key='HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex'
    _port=$(free_port)
    "$_dir/relay/qvregedit" import - <<REG
REGEDIT4

[$_key]
"LeaveOnServer"=hex:01
"StartupDelay"=dword:00000001

[$_key\\Services]
"RunWizard"=hex:00

[$_key\\Services\\SocketPorts]
"POP3"=dword:$(printf '%08x' "$_port")

[$_key\\DUN]
"UseDialup"=dword:00000000
"ForceDialup"=dword:00000000
"RasLibrary"="no-remote-access.so"

[$_key\\Schedule\\PullEmail]
"Suspend"=dword:00000001

[$_key\\RuleEngine]
"PrintFlag"=hex:03
"RuleCount"=dword:00000000
REG
}

# value NAME FILE: the value of "NAME value" in FILE.
value() {
    awk -v n="$1" '$1 == n { print $2 }' "$2"
}

# rss PID FIELD: VmRSS or VmHWM of the process, in MB.
rss() {
    awk -v f="$2:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# wait_for_log FILE TEXT SECONDS
wait_for_log() {
    _tries=0
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        _tries=$((_tries + 1))
        [ "$_tries" -lt $(($3 * 20)) ] || return 1
        sleep 0.05
    done
}

fetchmail_rates=
pull_rates=
ratios=
tx_rates=
idle=
peak=
round=1
while [ "$round" -le "$QV_ROUNDS" ]; do
    echo "== round $round"

    # fetchmail: every message into one BSMTP file, kept on the server.
    fm=$work/fetchmail
    rm -rf "$fm"
    mkdir -p "$fm"
    cat >"$fm/rc" <<RC
set no syslog
poll $address protocol POP3 port 110 user "$user" password "$password" keep fetchall sslproto ''
RC
    chmod 600 "$fm/rc"
    t0=$(now)
    HOME=$fm fetchmail -N -f "$fm/rc" -i "$fm/ids" --bsmtp "$fm/out.bsmtp" >"$fm/log" 2>&1 || {
        cat "$fm/log" >&2
        exit 1
    }
    s=$(elapsed "$t0")
    got=$(grep -c '^MAIL FROM' "$fm/out.bsmtp" || true)
    [ "$got" -eq "$QV_COUNT" ] || { echo "fetchmail took $got messages" >&2; exit 1; }
    fetchmail_rates="$fetchmail_rates $(rate "$QV_COUNT" "$s")"
    echo "fetchmail: $s s"

    # The pull alone, into a fresh installation.
    install_relay "$work/pull"
    (cd "$work/pull/relay" && "$bin/qv_pull_bench" "$address" "$user" "$password") >"$work/pull/result" \
        2>"$work/pull/stderr" || { cat "$work/pull/stderr" "$work/pull/relay/Quorvex log.txt" >&2; exit 1; }
    cat "$work/pull/result"
    [ "$(value stored "$work/pull/result")" -eq "$QV_COUNT" ] || { echo "the pull stored too few" >&2; exit 1; }
    pull_rates="$pull_rates $(rate "$QV_COUNT" "$(value seconds "$work/pull/result")")"
    ratios="$ratios $(awk -v a="$(value last_ms "$work/pull/result")" -v b="$(value first_ms "$work/pull/result")" \
        'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"

    # The whole transaction in the installed relay.
    install_relay "$work/tx"
    inst=$work/tx/relay
    (cd "$inst" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ./Quorvex \
        >"$work/tx/relay.out" 2>&1) &
    relay_pid=$!
    tries=0
    until "$inst/qvctl" running; do
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || { cat "$work/tx/relay.out" "$inst/Quorvex log.txt" >&2; exit 1; }
        sleep 0.1
    done
    # The relay's own process (the subshell exec'd it).
    pid=$relay_pid
    sleep 5
    idle="$idle $(rss "$pid" VmRSS)"
    t0=$(now)
    "$inst/qvctl" checkmail
    # The transaction's last Event line (its very last line is Verbose and not written).
    wait_for_log "$inst/Quorvex log.txt" "Finished processing messages" 3600 || {
        tail -n 40 "$inst/Quorvex log.txt" >&2
        exit 1
    }
    s=$(elapsed "$t0")
    peak="$peak $(rss "$pid" VmHWM)"
    delivered=$(sqlite3 "$inst/quorvex.db" 'SELECT COUNT(*) FROM Message WHERE state = 4')
    echo "transaction: $s s, $delivered messages ready for the mail program"
    [ "$delivered" -eq "$QV_COUNT" ] || { echo "the transaction left messages behind" >&2; exit 1; }
    tx_rates="$tx_rates $(rate "$QV_COUNT" "$s")"
    "$inst/qvctl" close
    wait "$relay_pid" || true
    relay_pid=
    round=$((round + 1))
done

fetchmail_rate=$(median $fetchmail_rates)
report "pull from Dovecot into files + rows, LeaveOnServer on" "$(median $pull_rates)" \
    "fetchmail into one BSMTP file" "$fetchmail_rate" "msgs/s"
report "pull: last 1,000 / first 1,000 per-message cost" "$(median $ratios)" - - ""
report "whole transaction (pull, parse and store, rules, print step)" "$(median $tx_rates)" \
    "the same fetchmail run" "$fetchmail_rate" "msgs/s"
report "relay RSS idle" "$(median $idle)" - - "MB"
report "relay RSS peak in the transaction" "$(median $peak)" - - "MB"
