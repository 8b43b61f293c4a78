#!/bin/sh
# The pull and the whole mail transaction against fetchmail, on the same Dovecot mailbox, as a
# user runs the relay: the installed relay asked by "qvctl checkmail", printing by instructions
# (PrintFlag 02) with two instructions that every message is tested against and none matches:
# sender "billing@example.com" with subject keyword "invoice" (logic 3), and any sender with the
# body keyword "remittance" (logic 3), which reads every text part of every message.
#
#   pull: qvctl checkmail until every message's row is stored (LeaveOnServer on)
#   whole transaction: qvctl checkmail until every message is ready for the mail program
#       the installed relay of a fresh installation; benchmarks/lib/steps.py asks it to check
#       mail and times the marks of the transaction (see there). The peer of both is fetchmail
#       writing every message into one BSMTP file, keeping them on the server, in the same round.
#   per message: pull / parse step / rules, print step and moves
#       the same transaction's steps, in milliseconds per message: checkmail until the rows are
#       stored; then until the Rule Engine begins (the Message Driver's step: parse, rows, body
#       files); then until the transaction's end.
#   per message, in-process: parse / rows / body files / rules
#       qv_store_bench on the installation qv_pull_bench filled (the same messages, the same
#       instructions): the Message Driver's work split into read and parse, rows (the store's
#       time less its body files), body files (written once more alone), then one Rule Engine run.
#   pull through the relay: last 1,000 / first 1,000 per-message cost
#       the same transaction's pull: the mean time a message took among the first 1,000 and
#       among the last 1,000, from the times at which the relay had each message whole (its
#       message file's modification time, benchmarks/lib/pull_windows.py). A pull whose cost per
#       message does not grow with what it has stored stays near 1.
#   pull, the fetcher alone: last 1,000 / first 1,000 per-message cost
#       qv_pull_bench (the POP3 plug-in's code outside the relay) pulling the same mailbox, timed
#       by its status texts.
#   pull over STLS: qvctl checkmail until every row is stored, from a second Dovecot that offers
#       STLS with a certificate made for the run (the relay trusts it through SSL_CERT_FILE); the
#       peer is fetchmail over STLS checking that certificate, in the same round
#   relay RSS idle / after the check / after the check and the collection / peak
#       the relay's resident size a few seconds after its start; two seconds after the
#       transaction has ended (every message ready and offered by the local POP3 server, which is
#       where qvctl checkmail --wait returns); once the mail program has then collected every message (UIDL,
#       LIST, RETR and DELE of each, QUIT: qv_pop3load --delete) and the relay has retired them
#       all (state 5, 30 seconds after the QUIT); and its peak over all of this.
#
# Each installation is private to this script: its own folder, registry store (QUORVEX_REGISTRY),
# data source file (ODBCINI, the installed SQLite store) and runtime folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$QV_TOP/benchmarks/lib/common.sh"
. "$QV_TOP/benchmarks/lib/dovecot.sh"

address=127.0.0.71
tls_address=127.0.0.72
user=bench
password=bench-pw-7Qx
bin=$QV_BUILD/bin
work=$QV_WORK

cleanup() {
    [ -z "${relay_pid:-}" ] || kill "$relay_pid" 2>/dev/null || true
    dovecot_stop "$work/dovecot"
    dovecot_stop "$work/dovecot-tls"
}
trap cleanup EXIT

# warm ADDRESS: Dovecot indexes the mailbox and learns the sizes at the first session: not part
# of any figure.
warm() {
    python3 - "$1" "$user" "$password" "$QV_COUNT" <<'PY'
import poplib, sys
pop = poplib.POP3(sys.argv[1], 110, timeout=600)
pop.user(sys.argv[2]); pop.pass_(sys.argv[3])
count = pop.stat()[0]
pop.uidl(); pop.list(); pop.quit()
if count != int(sys.argv[4]):
    sys.exit(f"the mailbox holds {count} messages, not {sys.argv[4]}")
PY
}

echo "Dovecot on $address with $QV_COUNT messages"
dovecot_start "$work/dovecot" "$address" "$user" "$password"
dovecot_fill "$work/dovecot" "$user" "$QV_CORPUS" "$QV_COUNT"
warm "$address"

echo "Dovecot with STLS on $tls_address with $QV_COUNT messages"
tls=$work/tls
mkdir -p "$tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$tls_address" \
    -addext "subjectAltName=IP:$tls_address" -keyout "$tls/server.key" -out "$tls/server.crt" \
    >"$tls/openssl.log" 2>&1 || { cat "$tls/openssl.log" >&2; exit 1; }
dovecot_start "$work/dovecot-tls" "$tls_address" "$user" "$password" "$tls/server.crt" "$tls/server.key"
dovecot_fill "$work/dovecot-tls" "$user" "$QV_CORPUS" "$QV_COUNT"
warm "$tls_address"

# install_relay DIR [ADDRESS]: a fresh installation of the built relay in DIR, set up for the
# benchmark, its account on the Dovecot of ADDRESS (the plain one unless named).
install_relay() {
    _dir=$1
    _server=${2:-$address}
    rm -rf "$_dir"
    mkdir -p "$_dir/runtime"
    chmod 700 "$_dir/runtime"
    export QUORVEX_REGISTRY="$_dir/registry.reg" ODBCINI="$_dir/odbc.ini" QUORVEX_RUNTIME_DIR="$_dir/runtime"
    "$QV_TOP/scripts/install-quorvex.sh" "$bin" "$_dir/relay" >"$_dir/install.log" 2>&1
    printf '%s\n' "$password" | "$QV_TOP/scripts/pop3-account.sh" "$_server" "$user" \
        | "$_dir/relay/qvregedit" import -
    _key='HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex'
    _port=$(free_port)
    pop3_port=$_port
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
"PrintFlag"=hex:02
"RuleCount"=dword:00000002
"RuleList"=hex:00,01

[$_key\\RuleEngine\\Rule0000]
"type"=dword:00000001
"active"=hex:01
"sender"="billing@example.com"
"subject_keyword"="invoice"
"subject_logic"=dword:00000003
"body_keyword"=""
"body_logic"=dword:00000001

[$_key\\RuleEngine\\Rule0001]
"type"=dword:00000001
"active"=hex:01
"sender"=""
"subject_keyword"=""
"subject_logic"=dword:00000001
"body_keyword"="remittance"
"body_logic"=dword:00000003
REG
}

# start_relay DIR [VAR=VALUE ...]: starts the relay installed in DIR (offscreen, with the given
# environment) and waits until qvctl reaches it; sets relay_pid.
start_relay() {
    _inst=$1/relay
    shift
    (cd "$_inst" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$@" ./Quorvex \
        >"$_inst/../relay.out" 2>&1) &
    relay_pid=$!
    _tries=0
    until "$_inst/qvctl" running >/dev/null; do
        _tries=$((_tries + 1))
        [ "$_tries" -lt 300 ] || { cat "$_inst/../relay.out" "$_inst/Quorvex log.txt" >&2; exit 1; }
        sleep 0.1
    done
}

# stop_relay DIR: closes the relay installed in DIR and waits for it.
stop_relay() {
    "$1/relay/qvctl" close
    wait "$relay_pid" || true
    relay_pid=
}

# fetchmail_run DIR ADDRESS [RC LINE ...]: fetchmail takes every message of the Dovecot of
# ADDRESS into one BSMTP file, keeping them on the server; prints its seconds.
fetchmail_run() {
    _fm=$1
    rm -rf "$_fm"
    mkdir -p "$_fm"
    printf 'set no syslog\npoll %s protocol POP3 port 110 user "%s" password "%s" keep fetchall %s\n' \
        "$2" "$user" "$password" "$3" >"$_fm/rc"
    chmod 600 "$_fm/rc"
    _t0=$(now)
    # A lock file of its own: root's is /var/run/fetchmail.pid whatever HOME says, and a fetchmail
    # the user runs must not stop this one.
    HOME=$_fm FETCHMAILHOME=$_fm fetchmail -N -f "$_fm/rc" -i "$_fm/ids" --pidfile "$_fm/fetchmail.pid" \
        --bsmtp "$_fm/out.bsmtp" >"$_fm/log" 2>&1 || {
        cat "$_fm/log" >&2
        exit 1
    }
    _s=$(elapsed "$_t0")
    _got=$(grep -c '^MAIL FROM' "$_fm/out.bsmtp" || true)
    [ "$_got" -eq "$QV_COUNT" ] || { echo "fetchmail took $_got messages" >&2; exit 1; }
    echo "$_s"
}

# last_login_tls: whether the last log-on to the Dovecot with STLS was made over TLS.
last_login_tls() {
    grep 'pop3-login: Info: Login:' "$work/dovecot-tls/dovecot.log" | tail -n 1 | grep -q ', TLS,'
}

# offered HOST PORT: how many messages the POP3 server there offers the benchmark's user (STAT).
offered() {
    python3 - "$1" "$2" "$user" "$password" <<'PY'
import poplib, sys
pop = poplib.POP3(sys.argv[1], int(sys.argv[2]), timeout=60)
pop.user(sys.argv[3]); pop.pass_(sys.argv[4])
print(pop.stat()[0])
pop.quit()
PY
}

# wait_until TRIES WHY COMMAND...: runs COMMAND once a second until it succeeds; after TRIES
# tries, says WHY on standard error and ends the benchmark.
wait_until() {
    _tries=$1
    _why=$2
    shift 2
    until "$@"; do
        _tries=$((_tries - 1))
        [ "$_tries" -gt 0 ] || { echo "$_why" >&2; exit 1; }
        sleep 1
    done
}

# all_offered / all_retired: whether the installed relay's local POP3 server offers every message
# of the corpus, and whether its store has retired them all (state 5).
all_offered() {
    [ "$(offered 127.0.0.1 "$pop3_port")" = "$QV_COUNT" ]
}
all_retired() {
    [ "$(sqlite3 "$inst/quorvex.db" 'SELECT COUNT(*) FROM Message WHERE state = 5')" -eq "$QV_COUNT" ]
}

# value NAME FILE: the value of "NAME value" in FILE.
value() {
    awk -v n="$1" '$1 == n { print $2 }' "$2"
}

# rss PID FIELD: VmRSS or VmHWM of the process, in MB.
rss() {
    awk -v f="$2:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# ms SECONDS COUNT: milliseconds per message.
ms() {
    awk -v s="$1" -v n="$2" 'BEGIN { printf "%.3f", (n > 0 ? 1000 * s / n : 0) }'
}

# minus A B: A - B.
minus() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'
}

fetchmail_rates=
fetchmail_tls_rates=
tls_rates=
pull_rates=
ratios=
relay_ratios=
tx_rates=
pull_step=
parse_step=
rest_step=
parse_ms=
rows_ms=
files_ms=
rules_ms=
idle=
after_check=
after_collection=
peak=
round=1
while [ "$round" -le "$QV_ROUNDS" ]; do
    echo "== round $round"

    # fetchmail: every message into one BSMTP file, kept on the server.
    s=$(fetchmail_run "$work/fetchmail" "$address" "sslproto ''")
    fetchmail_rates="$fetchmail_rates $(rate "$QV_COUNT" "$s")"
    echo "fetchmail: $s s"

    # The fetcher's code alone, into a fresh installation: the scaling of the pull. Then the
    # Message Driver's work and the Rule Engine on what it stored, split into their parts.
    install_relay "$work/pull"
    (cd "$work/pull/relay" && "$bin/qv_pull_bench" "$address" "$user" "$password") >"$work/pull/result" \
        2>"$work/pull/stderr" || { cat "$work/pull/stderr" "$work/pull/relay/Quorvex log.txt" >&2; exit 1; }
    cat "$work/pull/result"
    [ "$(value stored "$work/pull/result")" -eq "$QV_COUNT" ] || { echo "the pull stored too few" >&2; exit 1; }
    ratios="$ratios $(awk -v a="$(value last_ms "$work/pull/result")" -v b="$(value first_ms "$work/pull/result")" \
        'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
    (cd "$work/pull/relay" && "$bin/qv_store_bench") >"$work/pull/store" 2>"$work/pull/store.stderr" ||
        { cat "$work/pull/store.stderr" "$work/pull/relay/Quorvex log.txt" >&2; exit 1; }
    cat "$work/pull/store"
    [ "$(value messages "$work/pull/store")" -eq "$QV_COUNT" ] || { echo "the store bench stored too few" >&2; exit 1; }
    [ "$(value marked "$work/pull/store")" -eq 0 ] || { echo "an instruction matched a message" >&2; exit 1; }
    parse_ms="$parse_ms $(value parse_ms "$work/pull/store")"
    rows_ms="$rows_ms $(value rows_ms "$work/pull/store")"
    files_ms="$files_ms $(value files_ms "$work/pull/store")"
    rules_ms="$rules_ms $(value rules_ms "$work/pull/store")"
    rm -rf "$work/pull"

    # The whole transaction in the installed relay.
    install_relay "$work/tx"
    inst=$work/tx/relay
    start_relay "$work/tx"
    # The relay's own process (the subshell exec'd it).
    pid=$relay_pid
    sleep 5
    idle="$idle $(rss "$pid" VmRSS)"
    python3 "$QV_TOP/benchmarks/lib/steps.py" "$inst/qvctl" "$inst/Quorvex log.txt" "$inst/quorvex.db" \
        "$QV_COUNT" 3600 >"$work/tx/steps" || { tail -n 40 "$inst/Quorvex log.txt" >&2; exit 1; }
    cat "$work/tx/steps"
    # The check ends once the local POP3 server offers what it stored (its maildrop has read the
    # ready messages): the relay gives back what the check held after that.
    wait_until 120 "the local POP3 server does not offer every message" all_offered
    sleep 2
    after_check="$after_check $(rss "$pid" VmRSS)"
    delivered=$(sqlite3 "$inst/quorvex.db" 'SELECT COUNT(*) FROM Message WHERE state = 4')
    echo "transaction: $delivered messages ready for the mail program"
    [ "$delivered" -eq "$QV_COUNT" ] || { echo "the transaction left messages behind" >&2; exit 1; }
    python3 "$QV_TOP/benchmarks/lib/pull_windows.py" "$inst/quorvex.db" >"$work/tx/windows"
    cat "$work/tx/windows"
    relay_ratios="$relay_ratios $(value ratio "$work/tx/windows")"
    # The mail program collects everything; the relay retires what was deleted once nobody has
    # used the maildrop for 30 seconds.
    "$bin/qv_pop3load" 127.0.0.1 "$pop3_port" "$user" "$password" 1 --expect "$QV_COUNT" --delete
    wait_until 600 "the collected messages were not retired" all_retired
    sleep 2
    after_collection="$after_collection $(rss "$pid" VmRSS)"
    peak="$peak $(rss "$pid" VmHWM)"
    pulled=$(value pulled "$work/tx/steps")
    rules=$(value rules "$work/tx/steps")
    finished=$(value finished "$work/tx/steps")
    pull_rates="$pull_rates $(rate "$QV_COUNT" "$pulled")"
    tx_rates="$tx_rates $(rate "$QV_COUNT" "$finished")"
    pull_step="$pull_step $(ms "$pulled" "$QV_COUNT")"
    parse_step="$parse_step $(ms "$(minus "$rules" "$pulled")" "$QV_COUNT")"
    rest_step="$rest_step $(ms "$(minus "$finished" "$rules")" "$QV_COUNT")"
    stop_relay "$work/tx"
    rm -rf "$work/tx"

    # The pull over STLS, and fetchmail over STLS beside it.
    s=$(fetchmail_run "$work/fetchmail-tls" "$tls_address" \
        "sslproto 'TLS1.2+' sslcertck sslcertfile '$tls/server.crt'")
    last_login_tls || { echo "fetchmail did not pull over STLS" >&2; exit 1; }
    fetchmail_tls_rates="$fetchmail_tls_rates $(rate "$QV_COUNT" "$s")"
    echo "fetchmail over STLS: $s s"
    install_relay "$work/txtls" "$tls_address"
    inst=$work/txtls/relay
    start_relay "$work/txtls" SSL_CERT_FILE="$tls/server.crt"
    python3 "$QV_TOP/benchmarks/lib/steps.py" "$inst/qvctl" "$inst/Quorvex log.txt" "$inst/quorvex.db" \
        "$QV_COUNT" 3600 pulled >"$work/txtls/steps" || { tail -n 40 "$inst/Quorvex log.txt" >&2; exit 1; }
    cat "$work/txtls/steps"
    last_login_tls || { echo "the relay did not pull over STLS" >&2; exit 1; }
    tls_rates="$tls_rates $(rate "$QV_COUNT" "$(value pulled "$work/txtls/steps")")"
    stop_relay "$work/txtls"
    rm -rf "$work/txtls"
    round=$((round + 1))
done

fetchmail_rate=$(median $fetchmail_rates)
report "pull: qvctl checkmail until every row is stored (LeaveOnServer on)" "$(median $pull_rates)" \
    "fetchmail into one BSMTP file" "$fetchmail_rate" "msgs/s" "$pull_rates" "$fetchmail_rates"
report "whole transaction: qvctl checkmail until every message is ready" "$(median $tx_rates)" \
    "the same fetchmail run" "$fetchmail_rate" "msgs/s" "$tx_rates" "$fetchmail_rates"
report "pull over STLS: qvctl checkmail until every row is stored" "$(median $tls_rates)" \
    "fetchmail over STLS" "$(median $fetchmail_tls_rates)" "msgs/s" "$tls_rates" "$fetchmail_tls_rates"
# The same fetchmail pulls the same mailbox without TLS at least as fast as with it: a plain pull
# slower than the STLS one of its round by more than the stated spread is the peer's bad run, not
# the relay's good one.
round=1
for plain in $fetchmail_rates; do
    # shellcheck disable=SC2086
    over_tls=$(echo $fetchmail_tls_rates | cut -d' ' -f"$round")
    behind=$(slower_by "$plain" "$over_tls")
    if [ "$behind" -gt "$QV_PEER_SPREAD" ]; then
        flag "round $round: fetchmail's plain pull ($plain msgs/s) was $behind% slower than its pull over STLS ($over_tls msgs/s)"
    fi
    round=$((round + 1))
done
report "per message: pull" "$(median $pull_step)" - - "ms"
report "per message: parse step (parse, rows, body files)" "$(median $parse_step)" - - "ms"
report "per message: rules, print step and moves" "$(median $rest_step)" - - "ms"
report "per message, in-process: read and parse" "$(median $parse_ms)" - - "ms"
report "per message, in-process: rows" "$(median $rows_ms)" - - "ms"
report "per message, in-process: body files" "$(median $files_ms)" - - "ms"
report "per message, in-process: rules" "$(median $rules_ms)" - - "ms"
report "pull through the relay: last 1,000 / first 1,000 per-message cost" "$(median $relay_ratios)" - - "" \
    "$relay_ratios"
report "pull, the fetcher alone: last 1,000 / first 1,000 per-message cost" "$(median $ratios)" - - "" "$ratios"
report "relay RSS idle" "$(median $idle)" - - "MB" "$idle"
report "relay RSS after the check" "$(median $after_check)" - - "MB" "$after_check"
report "relay RSS after the check and the mail program's collection" "$(median $after_collection)" - - "MB" \
    "$after_collection"
report "relay RSS peak in the check and the collection" "$(median $peak)" - - "MB" "$peak"
