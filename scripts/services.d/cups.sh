#!/bin/sh
# Starts the CUPS scheduler when it is not running and sets up the test printer "QuorvexTest"
# as the default printer. Safe to run again. Run as root.
#
# The test printer is a raw queue on the "keepjob" backend (scripts/cups/keepjob): every job
# it prints is kept, as the PDF the program sent, in the folder /var/spool/quorvex-print as
# job-<job id>.pdf. Tests find the folder in the environment variable QUORVEX_PRINT_SPOOL, or
# at that fixed path when it is unset, and find their jobs by their document title (the CUPS
# job name): platform/print/tests/KeptJobs.h does both.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
queue=QuorvexTest
spool=${QUORVEX_PRINT_SPOOL:-/var/spool/quorvex-print}

if [ "$(id -u)" -ne 0 ]; then
    echo "cups.sh: run as root (it starts cupsd and installs a CUPS backend)" >&2
    exit 1
fi
if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1; then
    echo "cups.sh: CUPS is not installed (run scripts/install-deps.sh)" >&2
    exit 1
fi

install -d -m 0755 /usr/lib/cups/backend "$spool"
install -m 0700 -o root -g root "$top/scripts/cups/keepjob" /usr/lib/cups/backend/keepjob

scheduler_up() {
    LC_ALL=C lpstat -r 2>/dev/null | grep -q 'scheduler is running'
}
if ! scheduler_up; then
    cupsd
    tries=0
    until scheduler_up; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ]; then
            echo "cups.sh: cupsd did not start (see /var/log/cups/error_log)" >&2
            exit 1
        fi
        sleep 0.2
    done
fi

# lpadmin on an existing queue sets the same values again. CUPS warns that raw queues are
# deprecated; the warning is expected here, since the queue must keep the jobs unchanged.
lpadmin -p "$queue" -E -v "keepjob:$spool" -m raw 2>&1 | grep -v -i 'deprecated' >&2 || true
lpadmin -d "$queue"
if ! LC_ALL=C lpstat -d | grep -q ": $queue\$"; then
    echo "cups.sh: $queue did not become the default printer" >&2
    exit 1
fi
echo "cups.sh: CUPS is running; default printer $queue keeps its jobs in $spool"
