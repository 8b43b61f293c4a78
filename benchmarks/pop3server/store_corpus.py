#!/usr/bin/env python3
"""Stores corpus messages in an installation of the relay the way its fetchers store them: one
message file per message in Messages/Incoming (lines ending in CR LF, lines that begin with "."
stuffed, the end line "\\r\\n.\\r\\n") and one Message row of user 1 in state 4 (ready for the
mail program), in the installation's SQLite store.

    store_corpus.py INSTALL_FOLDER CORPUS COUNT       the corpus's first COUNT messages
    store_corpus.py INSTALL_FOLDER --big MEGABYTES    one text message of about that size
"""
import os
import sqlite3
import sys

TYPE_FETCHED = 1
STATE_READY = 4


def stored_form(text):
    """The message-file form of a message with LF or CR LF lines."""
    lines = text.replace(b"\r\n", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    out = [b"." + line if line.startswith(b".") else line for line in lines]
    return b"\r\n".join(out) + b"\r\n.\r\n"


def big_message(megabytes):
    head = (b"From: \"Big Sender\" <big@example.org>\nTo: Alice <alice@example.com>\n"
            b"Subject: a large message\nMessage-ID: <big@example.org>\n\n")
    line = b"The quarterly report and the budget review are attached below, line "
    body = []
    size, n = 0, 0
    while size < megabytes * 1024 * 1024:
        text = (b"." if n % 50 == 7 else b"") + line + str(n).encode() + b"\n"
        body.append(text)
        size += len(text)
        n += 1
    return head + b"".join(body)


def main():
    install = sys.argv[1]
    incoming = os.path.join(install, "Messages", "Incoming")
    os.makedirs(incoming, exist_ok=True)
    if sys.argv[2] == "--big":
        messages = [big_message(int(sys.argv[3]))]
    else:
        corpus, count = sys.argv[2], int(sys.argv[3])
        messages = (open(os.path.join(corpus, f"{n:05d}.eml"), "rb").read() for n in range(1, count + 1))
    db = sqlite3.connect(os.path.join(install, "quorvex.db"))
    with db:
        for n, text in enumerate(messages, 1):
            path = os.path.join(incoming, str(1000000 + n))
            with open(path, "wb") as f:
                f.write(stored_form(text))
            db.execute("INSERT INTO Message (userID, type, data, MessageDateTime, state) VALUES (1, ?, ?, 0, ?)",
                       (TYPE_FETCHED, path, STATE_READY))
    db.close()


if __name__ == "__main__":
    main()
