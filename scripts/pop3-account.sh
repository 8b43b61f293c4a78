#!/bin/sh
# Prints a POP3 account for Quorvex as .reg text, ready for "qvregedit import":
#   scripts/pop3-account.sh SERVER USER | /opt/quorvex/qvregedit import -
# The password is asked for on the terminal and not shown (without a terminal it is the first
# line of standard input). The account is stored the way Quorvex stores it, a binary value
# named after the user in the server's key; the password is never printed as text.
set -eu
if [ $# -ne 2 ] || [ -z "$1" ] || [ -z "$2" ]; then
    echo "usage: $0 SERVER USER" >&2
    exit 2
fi
server=$1
user=$2
case $server in
*[\\\]\[]*) echo "pop3-account.sh: a server name cannot hold \\, [ or ]" >&2; exit 2 ;;
esac
# A line break would end the .reg line early and start another of the text's own making.
case $server$user in
*[[:cntrl:]]*) echo "pop3-account.sh: the server and user names cannot hold control characters" >&2; exit 2 ;;
esac

# Without any input (end of input at once, or Ctrl-C at the prompt) nothing is printed: an
# account with an empty password would be imported instead. A last line without a line break
# counts.
if [ -t 0 ]; then
    printf 'Password of %s on %s: ' "$user" "$server" >/dev/tty
    saved=$(stty -g)
    trap 'stty "$saved"' EXIT
    trap 'exit 130' INT TERM
    stty -echo
    got=0
    if IFS= read -r password || [ -n "$password" ]; then got=1; fi
    stty "$saved"
    trap - EXIT INT TERM
    echo >/dev/tty
else
    got=0
    if IFS= read -r password || [ -n "$password" ]; then got=1; fi
fi
if [ "$got" -ne 1 ]; then
    echo "pop3-account.sh: no password was given" >&2
    exit 1
fi

# The stored layout, every byte complemented: 0, version 2, enabled 1, no failure, the
# password's length, the password, no failures counted.
bytes=$(printf '%s' "$password" | od -An -v -tu1)
length=$(printf '%s' "$password" | wc -c)
if [ "$length" -gt 255 ]; then
    echo "pop3-account.sh: the password is longer than 255 bytes" >&2
    exit 1
fi
hex=
for b in 0 2 1 0 "$length" $bytes 0; do
    hex="$hex$(printf '%02x,' $((255 - b)))"
done

name=$(printf '%s' "$user" | sed 's/\\/\\\\/g; s/"/\\"/g')
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Servers\\POP3\\%s]\n' "$server"
printf '"%s"=hex:%s\n' "$name" "${hex%,}"
