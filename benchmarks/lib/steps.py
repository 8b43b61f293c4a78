#!/usr/bin/env python3
"""Times one mail transaction of a running relay, step by step, from outside.

    steps.py QVCTL LOG DATABASE COUNT TIMEOUT [pulled]

Asks the relay to check mail now (QVCTL checkmail) and watches two things until the transaction
has ended: the relay's log (the Event lines it writes at any log level; read whole at every look,
since the relay trims it in place) and the Message table of its SQLite store (read every 20 ms in a read transaction of its own, which never blocks the
relay's writes in write-ahead-log mode). Prints one "name seconds" line per mark, each counted
from the checkmail request:

    pulled     COUNT more Message rows are stored: the pull has ended (its last batch committed)
    rules      the Rule Engine's step begins ("beginning message processing"): the Message
               Driver's step (parse, rows, body files) has ended
    finished   "Finished processing messages": the print step and the moves of the states are
               done, every message is ready for the mail program

With "pulled" as the last argument it stops at the first mark and prints only that.
"""
import sqlite3
import subprocess
import sys
import time

qvctl, log_path, db_path, count, timeout = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
wanted_marks = ("pulled",) if sys.argv[6:] == ["pulled"] else ("pulled", "rules", "finished")


def stored(db):
    return db.execute("SELECT COUNT(*) FROM Message").fetchone()[0]


def log_text():
    try:
        with open(log_path, "rb") as log:
            return log.read()
    except OSError:
        return b""


# A fresh installation: the log holds no transaction before this one.
MARKS = ((b"beginning message processing", "rules"), (b"Finished processing messages", "finished"))
for text, _ in MARKS:
    if text in log_text():
        sys.exit(f"steps.py: the log shows a transaction already ({text.decode()})")
db = sqlite3.connect(db_path, timeout=30, isolation_level=None)
before = stored(db)
marks = {}
start = time.time()
subprocess.run([qvctl, "checkmail"], check=True)
while wanted_marks[-1] not in marks:
    now = time.time()
    if now - start > timeout:
        sys.exit(f"steps.py: the transaction did not end within {timeout:.0f} s")
    if "pulled" not in marks and stored(db) - before >= count:
        marks["pulled"] = now - start
    text = log_text()
    for wanted, name in MARKS:
        if name not in marks and wanted in text:
            marks[name] = now - start
    time.sleep(0.02)
for name in wanted_marks:
    if name not in marks:
        sys.exit(f"steps.py: no mark {name}")
    print(f"{name} {marks[name]:.3f}")
