#!/usr/bin/env python3
"""Reads a stored message file (the form a POP3 server sends after RETR) and describes the
message as Python's email package sees it, as one JSON object on standard output:

  stored_form   the file ends with the end line and every line ends with CR LF
  defects       the parser's complaints, over all parts (empty for a valid message)
  headers       From, To, Subject, Date, MIME-Version of the message
  boundaries    the boundary of every multipart, outermost first
  parts         [content type, payload] of every leaf part (base64 decoded, as latin-1 text)
  tree          the content types, nested like the message
"""

import email
import email.policy
import json
import sys


def unstuff(data):
    if not data.endswith(b"\r\n.\r\n"):
        return None
    lines = data[:-3].split(b"\r\n")
    return b"\r\n".join(line[1:] if line.startswith(b".") else line for line in lines)


def tree(part):
    if part.is_multipart():
        return {part.get_content_type(): [tree(p) for p in part.get_payload()]}
    return part.get_content_type()


def main():
    data = open(sys.argv[1], "rb").read()
    text = unstuff(data)
    stored = text is not None and b"\n" not in data.replace(b"\r\n", b"")
    message = email.message_from_bytes(text or data, policy=email.policy.compat32)
    defects, boundaries, parts = [], [], []
    for part in message.walk():
        defects += [type(d).__name__ for d in part.defects]
        if part.is_multipart():
            boundaries.append(part.get_boundary())
        else:
            payload = part.get_payload(decode=True) or b""
            parts.append([part.get_content_type(), payload.decode("latin-1")])
    print(json.dumps({
        "stored_form": stored,
        "defects": defects,
        "headers": {name: str(message.get(name, "")) for name in ("From", "To", "Subject", "Date", "MIME-Version")},
        "boundaries": boundaries,
        "parts": parts,
        "tree": tree(message),
    }))


if __name__ == "__main__":
    main()
