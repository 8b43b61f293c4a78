# A private Dovecot POP3 server for the benchmarks (sourced after common.sh, POSIX sh; needs root).
# It listens on port 110 of its own loopback address (the tests' Dovecot uses 127.0.0.2), so a
# benchmark and a test run never meet.
#
#   dovecot_start DIR ADDRESS USER PASSWORD [CERT KEY]
#                                             configures and starts it, mailbox empty; with a
#                                             certificate and its key it offers STLS
#   dovecot_fill DIR USER CORPUS COUNT        puts the corpus's first COUNT messages into the mailbox
#   dovecot_stop DIR

dovecot_start() {
    _d=$1
    mkdir -p "$_d/run" "$_d/state" "$_d/mail/$3/Maildir/new" "$_d/mail/$3/Maildir/cur" "$_d/mail/$3/Maildir/tmp"
    chmod 755 "$_d"
    printf '%s:{PLAIN}%s\n' "$3" "$4" >"$_d/users"
    if [ $# -ge 6 ]; then
        _ssl="ssl = yes
ssl_cert = <$5
ssl_key = <$6"
    else
        _ssl="ssl = no"
    fi
    cat >"$_d/dovecot.conf" <<CONF
protocols = pop3
listen = $2
base_dir = $_d/run
state_dir = $_d/state
log_path = $_d/dovecot.log
$_ssl
disable_plaintext_auth = no
mail_location = maildir:$_d/mail/%u/Maildir
default_login_user = dovenull
default_internal_user = dovecot
default_internal_group = dovecot
first_valid_uid = 0
pop3_uidl_format = %g
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $_d/users
}
userdb {
  driver = static
  args = uid=mail gid=mail home=$_d/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    port = 110
  }
}
CONF
    chown -R mail:mail "$_d/mail"
    dovecot -c "$_d/dovecot.conf" >"$_d/start.log" 2>&1 </dev/null
    wait_for_port "$2" 110 100 || { cat "$_d/start.log" "$_d/dovecot.log" >&2; return 1; }
}

dovecot_fill() {
    _box="$1/mail/$2/Maildir"
    rm -rf "$_box/new" "$_box/cur" "$_box/tmp" "$_box"/dovecot*
    mkdir -p "$_box/new" "$_box/cur" "$_box/tmp"
    python3 - "$3" "$4" "$_box/new" <<'PY'
import shutil, sys
corpus, count, new = sys.argv[1], int(sys.argv[2]), sys.argv[3]
for n in range(1, count + 1):
    shutil.copyfile(f"{corpus}/{n:05d}.eml", f"{new}/{n}.bench.{n:05d}")
PY
    chown -R mail:mail "$_box"
}

dovecot_stop() {
    doveadm -c "$1/dovecot.conf" stop >/dev/null 2>&1 || true
}
