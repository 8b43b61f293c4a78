#!/usr/bin/env python3
"""The pull's cost per message as the installed relay paid it, read from what it stored.

    pull_windows.py DATABASE [K]

The relay writes each message into a file of its own as the message arrives: a file's
modification time is the moment its message had arrived whole. In the order the files were
written, the time from the first message to the (K+1)th over K is the mean cost of one of the
first K messages, and the time from the (N-K)th to the last over K that of one of the last K
(K: 1,000, or half the messages when there are fewer than 2,000). Prints one "name value" per
line: messages, window, first_ms, last_ms, ratio (last / first).
"""
import os
import sqlite3
import sys

database = sys.argv[1]
db = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
paths = [row[0] for row in db.execute("SELECT data FROM Message WHERE type = 1")]
times = sorted(os.stat(path).st_mtime_ns for path in paths if os.path.exists(path))
n = len(times)
k = 1000 if n >= 2000 else n // 2
if k == 0:
    sys.exit("pull_windows.py: too few message files")
first = (times[k] - times[0]) / k / 1e6
last = (times[n - 1] - times[n - 1 - k]) / k / 1e6
print(f"messages {n}\nwindow {k}\nfirst_ms {first:.4f}\nlast_ms {last:.4f}\nratio {last / first:.2f}")
