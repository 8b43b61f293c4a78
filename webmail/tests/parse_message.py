#!/usr/bin/env python3
"""Reads stored message files (the stored form: CR LF lines, dot-stuffed, ending with the line
".") with Python's email parser and prints what it found, one item a line, for each file in
turn:

  file <path>                    the file whose items follow
  ended <yes|no>                 the file ends with the end line
  type <content type>            of the whole message
  header <name>: <value>         each header field of the message
  defects <n>                    the parser's defect count over all parts
  part <type> <filename or -> <hex of the decoded payload>

Usage: parse_message.py FILE...
"""

import email
import email.policy
import sys


def unstuff(data):
    ended = data.endswith(b"\r\n.\r\n") or data == b".\r\n"
    if ended:
        data = data[:-3]
    lines = data.split(b"\r\n")
    return ended, b"\r\n".join(line[1:] if line.startswith(b"..") else line for line in lines)


def describe(path):
    with open(path, "rb") as f:
        ended, text = unstuff(f.read())
    message = email.message_from_bytes(text, policy=email.policy.default)
    out = ["file %s" % path, "ended %s" % ("yes" if ended else "no"), "type %s" % message.get_content_type()]
    for name, value in message.items():
        out.append("header %s: %s" % (name, " ".join(str(value).split())))
    defects = 0
    parts = []
    for part in message.walk():
        defects += len(part.defects)
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append("part %s %s %s" % (part.get_content_type(), part.get_filename() or "-", payload.hex()))
    out.append("defects %d" % defects)
    return out + parts


def main():
    for path in sys.argv[1:]:
        sys.stdout.write("".join(line + "\n" for line in describe(path)))


if __name__ == "__main__":
    main()
