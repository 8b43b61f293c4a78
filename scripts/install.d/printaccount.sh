#!/bin/sh
# The account under which HtmlPrinter lays out the HTML of mail when the relay runs as root:
# "quorvex-print", a system account with a group of its own, no home folder and no log-in shell.
# Root makes it once; an install step run by anyone else makes nothing (a relay that does not run
# as root prints as its own user). Without it, HtmlPrinter run by root prints nothing ("nobody",
# which other services share, does not stand in for it).
# Safe to run again; the uninstall leaves the account (another installation may use it).
set -eu
[ "$(id -u)" -eq 0 ] || exit 0
getent passwd quorvex-print >/dev/null && exit 0
useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
    --comment "Quorvex HTML printing" quorvex-print
