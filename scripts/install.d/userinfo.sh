#!/bin/sh
# The user's part of the install step (run by scripts/install-quorvex.sh with QV_INSTALL_DIR set):
# writes the UserInfo values "User" and "Email" of the registry store, the person whom the welcome
# message (made when the set-up wizard finishes) is addressed to:
# - "User": QUORVEX_USER_NAME, else the full name of this user in the account database (the
#   first field of the passwd entry's comment), else the login name;
# - "Email": QUORVEX_EMAIL, else <login name>@localhost.
# A value already stored is kept, unless QUORVEX_USER_NAME or QUORVEX_EMAIL gives a new one.
# Safe to run again.
set -eu
: "${QV_INSTALL_DIR:?QV_INSTALL_DIR must name the installation folder}"
regedit="$QV_INSTALL_DIR/qvregedit"
key='HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex\UserInfo'

login=$(id -un)
stored=$("$regedit" export - "$key" 2>/dev/null) || stored=
has() {
    printf '%s\n' "$stored" | grep -q "^\"$1\"="
}
# Text as a .reg string: backslashes and double quotes escaped; control characters are dropped,
# since a line break would end the line early.
reg_string() {
    printf '%s' "$1" | tr -d '\000-\037\177' | sed 's/\\/\\\\/g; s/"/\\"/g'
}

lines=
if [ -n "${QUORVEX_USER_NAME:-}" ] || ! has User; then
    name=${QUORVEX_USER_NAME:-}
    if [ -z "$name" ]; then
        name=$(getent passwd "$login" 2>/dev/null | cut -d: -f5 | cut -d, -f1) || name=
    fi
    [ -n "$name" ] || name=$login
    lines="$lines\"User\"=\"$(reg_string "$name")\"
"
fi
if [ -n "${QUORVEX_EMAIL:-}" ] || ! has Email; then
    email=${QUORVEX_EMAIL:-$login@localhost}
    lines="$lines\"Email\"=\"$(reg_string "$email")\"
"
fi
[ -n "$lines" ] || exit 0
printf 'REGEDIT4\n\n[%s]\n%s' "$key" "$lines" | "$regedit" import -
echo "userinfo.sh: the welcome message goes to the UserInfo of the registry store (QUORVEX_USER_NAME and QUORVEX_EMAIL set it)"
