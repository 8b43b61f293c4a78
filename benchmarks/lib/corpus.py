#!/usr/bin/env python3
"""Writes the benchmarks' mail corpus: one RFC 822 message per file (LF lines), the same bytes
for the same count at every run.

The mix follows what a mailbox holds today: 60% plain text, 25% text with an HTML alternative in
quoted-printable, 10% text with a base64 attachment, 5% Latin-1 text in quoted-printable. With
the default 10,000 messages the corpus is about 210 MB.

    corpus.py OUT_FOLDER [--count N]

The files are named 00001.eml, 00002.eml, ...; a file "corpus.done" holding the count marks a
finished corpus, so a second run with the same count writes nothing.
"""
import argparse
import base64
import os
import quopri
import random

WORDS = ("the quarterly report invoice meeting schedule printer office project review budget "
         "shipment order customer account update please find attached regards thanks team "
         "delivery status tomorrow morning afternoon agenda minutes draft final version").split()
LATIN1_WORDS = "réunion été café déjà naïve garçon übermorgen größe straße señor año".split()


def sentence(rng, words, n):
    return " ".join(rng.choice(words) for _ in range(n)).capitalize() + "."


def paragraphs(rng, words, size):
    out, length = [], 0
    while length < size:
        line = sentence(rng, words, rng.randint(8, 14))
        out.append(line)
        length += len(line) + 1
    # Lines of at most 76 characters, as mail programs write them.
    text, col = [], 0
    for word in " ".join(out).split(" "):
        if col + len(word) + 1 > 76:
            text.append("\n")
            col = 0
        elif col:
            text.append(" ")
            col += 1
        text.append(word)
        col += len(word)
    return "".join(text) + "\n"


def headers(rng, n, content_type, extra=()):
    lines = [
        f"Return-Path: <sender{n % 97}@example.org>",
        f"Received: from mx{n % 5}.example.org (mx{n % 5}.example.org [192.0.2.{n % 250 + 1}])",
        f"\tby mail.example.com with ESMTP id {n:08X}; Tue, 01 Dec 2026 10:{n % 60:02d}:00 +0000",
        f"Message-ID: <{n}.{rng.randrange(1 << 30)}@example.org>",
        "Date: Tue, 01 Dec 2026 10:00:00 +0000",
        f"From: \"Sender {n % 97}\" <sender{n % 97}@example.org>",
        "To: Alice <alice@example.com>",
        f"Subject: {sentence(rng, WORDS, 5)[:-1]} #{n}",
        "MIME-Version: 1.0",
        *extra,
        f"Content-Type: {content_type}",
    ]
    return "\n".join(lines) + "\n"


def plain(rng, n):
    body = paragraphs(rng, WORDS, rng.randint(1500, 6000))
    return headers(rng, n, "text/plain; charset=us-ascii", ["Content-Transfer-Encoding: 7bit"]) + "\n" + body


def qp(text, charset):
    return quopri.encodestring(text.encode(charset)).decode("ascii")


def alternative(rng, n):
    text = paragraphs(rng, WORDS, rng.randint(2000, 6000))
    html = "<html><body>" + "".join(f"<p style=\"font-family: Arial\">{p}</p>\n" for p in text.split("\n") if p)
    html += "</body></html>\n"
    b = f"----=_alt_{n}"
    return (headers(rng, n, f"multipart/alternative; boundary=\"{b}\"") + "\nThis is a multi-part message.\n\n"
            f"--{b}\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
            + qp(text, "utf-8") + f"\n--{b}\nContent-Type: text/html; charset=utf-8\n"
            "Content-Transfer-Encoding: quoted-printable\n\n" + qp(html, "utf-8") + f"\n--{b}--\n")


def attachment(rng, n):
    text = paragraphs(rng, WORDS, rng.randint(300, 1500))
    data = bytes(rng.getrandbits(8) for _ in range(rng.randint(50000, 160000)))
    encoded = base64.encodebytes(data).decode("ascii")
    b = f"----=_mix_{n}"
    return (headers(rng, n, f"multipart/mixed; boundary=\"{b}\"") + "\nThis is a multi-part message.\n\n"
            f"--{b}\nContent-Type: text/plain; charset=us-ascii\n\n" + text +
            f"\n--{b}\nContent-Type: application/pdf; name=\"report-{n}.pdf\"\nContent-Transfer-Encoding: base64\n"
            f"Content-Disposition: attachment; filename=\"report-{n}.pdf\"\n\n" + encoded + f"\n--{b}--\n")


def latin1(rng, n):
    body = paragraphs(rng, WORDS + LATIN1_WORDS, rng.randint(1500, 5000))
    return headers(rng, n, "text/plain; charset=iso-8859-1", ["Content-Transfer-Encoding: quoted-printable"]) + \
        "\n" + qp(body, "latin-1")


def kind_of(n):
    slot = n % 20
    if slot < 12:
        return plain
    if slot < 17:
        return alternative
    if slot < 19:
        return attachment
    return latin1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=10000)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    done = os.path.join(args.out, "corpus.done")
    if os.path.exists(done) and open(done).read().strip() == str(args.count):
        return
    for name in os.listdir(args.out):
        os.unlink(os.path.join(args.out, name))
    for n in range(1, args.count + 1):
        rng = random.Random(n)
        with open(os.path.join(args.out, f"{n:05d}.eml"), "w", encoding="ascii") as f:
            f.write(kind_of(n)(rng, n))
    with open(done, "w") as f:
        f.write(f"{args.count}\n")


if __name__ == "__main__":
    main()
