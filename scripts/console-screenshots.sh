#!/bin/sh
# Pictures of the configuration console as a user sees it: every step of the set-up wizard and
# every tab of the configuration sheet (and a connection test that fails for an account with a
# long name), taken from a relay that runs on a real X server (Xvfb) with a window manager
# (openbox) and a notification area (trayer), driven with the keyboard and the mouse (xdotool).
#   scripts/console-screenshots.sh BIN-FOLDER OUT-FOLDER
# BIN-FOLDER is a build's "bin" folder. The relay is installed into a folder of its own, with a
# registry store, a data source and a home of its own, and runs without a network (its own
# network namespace, only loopback) on a POP3 port of its own, so it cannot clash with a relay or
# a test already running. The picture of the notification area is taken after the tray program
# started later than the relay: the relay logs that there was none, then shows its icon there
# (its log is kept beside the pictures as quorvex-log.txt).
# QV_SCREEN=WIDTHxHEIGHT sets the screen's size (1280x900 when unset; 800x600 is the smallest the
# console is made for).
# Run as root (unshare). Needs xvfb, openbox, trayer, xdotool, imagemagick (import) and x11-utils.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BIN-FOLDER OUT-FOLDER" >&2; exit 2; }
for tool in Xvfb openbox trayer xdotool import xdpyinfo unshare ip; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "console-screenshots.sh: $tool is missing (apt-get install xvfb openbox trayer xdotool imagemagick x11-utils)" >&2
        exit 1
    }
done
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

# Everything below runs without a network of its own.
if [ -z "${QV_SCREENSHOTS_NETNS:-}" ]; then
    exec unshare -n env QV_SCREENSHOTS_NETNS=1 "$0" "$bin" "$out"
fi
ip link set lo up
# A network link with a default route, both of its ends inside this namespace: the connection test
# finds "the Internet" and goes on to the accounts, and nothing can leave.
if ip link add qvnet0 type veth peer name qvnet1 2>/dev/null; then
    ip link set qvnet0 up && ip link set qvnet1 up && ip addr add 192.0.2.1/24 dev qvnet0 &&
        ip route add default dev qvnet0 || true
fi

work=$(mktemp -d /tmp/qv-screenshots.XXXXXX)
xvfb= wm= tray= relay=
stop() {
    # Only what this script started, by its process id.
    for pid in $relay $tray $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
cleanup() {
    stop
    # What the relay wrote, beside the pictures.
    [ -f "$work/install/Quorvex log.txt" ] && cp "$work/install/Quorvex log.txt" "$out/quorvex-log.txt"
    [ -f "$work/relay.log" ] && cp "$work/relay.log" "$out/relay-output.txt"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -p "$work/home" "$work/config" "$work/run" "$work/qvrun"
chmod 700 "$work/run" "$work/qvrun"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export QUORVEX_RUNTIME_DIR="$work/qvrun" QUORVEX_REGISTRY="$work/registry.reg" ODBCINI="$work/odbc.ini"
unset QT_QPA_PLATFORM
home="$work/install"
"$top/scripts/install-quorvex.sh" "$bin" "$home" >/dev/null
reg() { printf 'REGEDIT4\n\n%s\n' "$1" | "$home/qvregedit" import -; }
reg '[HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex\Services\SocketPorts]
"POP3"=dword:00005276'

display=57
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
# Waits until the command succeeds while the process runs: a busy machine may take long, a
# process that ended will never do it. (Five minutes at most, so that nothing waits forever.)
until_while_running() { # pid, what, command...
    pid=$1 what=$2
    shift 2
    tries=0
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || { echo "console-screenshots.sh: $what ended before it was ready" >&2; exit 1; }
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || { echo "console-screenshots.sh: $what was not ready in 5 minutes" >&2; exit 1; }
        sleep 0.1
    done
}
Xvfb "$DISPLAY" -screen 0 "${QV_SCREEN:-1280x900}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
until_while_running "$xvfb" Xvfb eval 'xdpyinfo >/dev/null 2>&1'
# A window manager, as on a desktop: it stacks and focuses the windows (a box the wizard opens
# must come in front of it). It manages the screen once it has put up its check window: the root
# window's _NET_SUPPORTING_WM_CHECK names a window whose own _NET_SUPPORTING_WM_CHECK names itself.
wm_manages() {
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$check" ] &&
        xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $check\$"
}
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
until_while_running "$wm" openbox wm_manages

start_tray() {
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true >"$work/trayer.log" 2>&1 &
    tray=$!
}
start_relay() {
    (cd "$home" && exec "$home/Quorvex") >"$work/relay.log" 2>&1 &
    relay=$!
}
# The window with that title, once it is shown (its id), within 30 seconds.
window() {
    tries=0
    while :; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || { echo "console-screenshots.sh: no window \"$1\"" >&2; return 1; }
        sleep 0.1
    done
}
gone() {
    tries=0
    while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || return 1
        sleep 0.1
    done
}
# Waits up to 30 seconds for the process to end; then ends it.
ended() {
    tries=0
    while kill -0 "$1" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 300 ]; then
            echo "console-screenshots.sh: process $1 did not end; it is killed" >&2
            kill -9 "$1" 2>/dev/null || true
        fi
        sleep 0.1
    done
    wait "$1" 2>/dev/null || true
}
shoot() { # window id, picture name
    sleep 1
    import -window "$1" "$out/$2.png"
    echo "$out/$2.png"
}

# The set-up wizard: every step, Next after each (Alt+N, the Next button's mnemonic).
start_tray
start_relay
wizard=$(window Welcome)
for step in 1 2 3 4 5 6 7 8; do
    xdotool windowfocus --sync "$wizard" 2>/dev/null || true
    shoot "$wizard" "wizard-$step"
    if [ "$step" -eq 1 ]; then
        # Help (none is shipped): its box in front of the wizard, on the whole screen.
        xdotool key alt+h
        sleep 1
        import -window root "$out/wizard-1-help.png"
        echo "$out/wizard-1-help.png"
        xdotool key Return
        sleep 1
    fi
    if [ "$step" -lt 8 ]; then xdotool key alt+n; fi
done
# Cancel, "Quit now?" Yes, then OK: the relay ends as after a cancelled set-up.
xdotool key Escape
sleep 1
xdotool key alt+y
sleep 1
xdotool key Return
ended "$relay"
relay=
# (trayer may end by itself once its only icon has gone.)
kill "$tray" 2>/dev/null || true
wait "$tray" 2>/dev/null || true
tray=

# The configuration sheet: the relay starts before the notification area does. It holds an
# account with a name as long as a mail server takes, switched off after four failed log-ons
# (password "pw"), on a server that cannot be reached here.
reg '[HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex\Services]
"RunWizard"=hex:00'
# The sheet opens on its first tab ("LastTab"): settings are imported only while the relay is
# stopped (it writes its own back when it closes).
reg '[HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex]
"LastTab"=dword:00000000'
long=$(printf 'x%.0s' $(seq 1 210))firstname.lastname@example-company.com
reg "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3\\127.0.0.1]
\"$long\"=hex:ff,fd,ff,fc,fd,8f,88,fb"
start_relay
# The relay has found no notification area (it says so in its log), then trayer starts and the
# relay puts its icon there (and says so).
logged() { grep -q "$1" "$home/Quorvex log.txt" 2>/dev/null; }
until_while_running "$relay" "the relay" logged "The desktop has no notification area"
start_tray
panel=$(xdotool search --sync --classname '^panel$' | head -n 1)
until_while_running "$relay" "the relay" logged "A notification area (system tray) appeared"
sleep 1
import -window root "$out/desktop-tray.png"
echo "$out/desktop-tray.png"

# next_tab X: from the sheet's tab to the next one, whose header is clicked (X pixels from the
# sheet's left, at the height of the tab row), seen in the sheet's picture: the sheet is left to
# settle first (a test's lights still change after its box), and clicked again while it stays as
# it was. (Ctrl+Tab is lost on the Connection Test tab after a test and on the Options tab.)
next_tab() {
    for _try in 1 2 3 4 5; do
        import -window "$sheet" "$work/before.png"
        for _settle in 1 2 3 4 5 6 7 8 9 10; do
            sleep 0.5
            import -window "$sheet" "$work/now.png"
            [ "$(compare -metric AE "$work/before.png" "$work/now.png" null: 2>&1)" != 0 ] || break
            cp "$work/now.png" "$work/before.png"
        done
        xdotool mousemove --window "$sheet" "$1" 24 click 1
        for _look in 1 2 3 4 5 6; do
            sleep 0.5
            import -window "$sheet" "$work/now.png"
            [ "$(compare -metric AE "$work/before.png" "$work/now.png" null: 2>&1)" = 0 ] || return 0
        done
    done
    echo "console-screenshots.sh: the sheet stays on its tab $name" >&2
    exit 1
}

# Each tab: a double click on the icon opens the sheet (no mail is waiting) on its first tab, a
# click on the next tab's header goes there (the headers' middles, in the console's font), Escape
# closes it.
names="Printing-Instructions Schedule Connection E-mail-Accounts Connection-Test Options About"
headers="84 196 282 388 509 604 670"
eval "$(xdotool getwindowgeometry --shell "$panel")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 120 1
sheet=$(window Quorvex)
tab=0
for name in $names; do
    xdotool windowfocus --sync "$sheet" 2>/dev/null || true
    shoot "$sheet" "sheet-$((tab + 1))-$name"
    if [ "$name" = Connection-Test ]; then
        # Start Test: the switched-off account fails, and the box names it; on the whole screen.
        xdotool key alt+s
        window "Connection Test Failure" >/dev/null
        sleep 1
        import -window root "$out/sheet-5-Connection-Test-failed.png"
        echo "$out/sheet-5-Connection-Test-failed.png"
        xdotool key Return
        sleep 1
    fi
    [ "$name" = About ] || next_tab "$(echo $headers | cut -d' ' -f $((tab + 2)))"
    tab=$((tab + 1))
done
xdotool key Escape
gone Quorvex
"$home/qvctl" close >/dev/null 2>&1 || true
ended "$relay"
relay=
