#!/usr/bin/env python3
"""A POP3 server on loopback that misbehaves the way a hostile or broken mail server does.

    hostile_pop3_server.py MODE COMMAND_LOG [ADDRESS:PORT]

Prints "PORT <n>" once it listens on ADDRESS:PORT (without it on 127.0.0.1, a free port) and
serves until its standard input closes. Two accounts, both with the password "secret":

- "alice" is served by the book (RFC 1939): DELE marks, QUIT commits, a connection that ends
  without QUIT deletes nothing. She has 3 messages.
- "mallory" is served by the book except for what MODE says. MODE is a comma-separated list of
  these flags and options ("plain" for none):
    endless       message 2 answers RETR with endless bytes although LIST calls it small;
                  message 3 is listed (honestly) at 10 GB and answers RETR with endless bytes
    fakedele      DELE answers +OK but nothing is ever deleted
    repeat        the UIDL listing repeats lines: message 1 twice, message 2 under two IDs,
                  and message 3 under the ID of message 2
    numberids     UIDL gives each message its number in the session as its ID, so IDs are
                  reused once messages are deleted
    sharedid      the second message of the mailbox has the ID of the first
    sameheader    every message has the same header (without Message-ID) and a body of the
                  same length: only the body tells them apart
    notop         TOP is refused
    nouidl        UIDL is refused
    nolist        LIST is refused
    hugestat      STAT gives 9223372036854775807 messages; UIDL, TOP and LIST are refused
    count=N       the mailbox starts with N messages (default 4)
    refill=G      a session that logs on to an empty mailbox finds N new messages in it, at
                  most G times
    size=B        each message's body is padded to about B bytes
    hugeheader=K  message K's header begins with a line of 5 MB, more than a TOP reply may hold
    pace=S        each RETR is answered only after S seconds
    dropcommit    the DELEs of a session are carried out also when its connection ends without
                  QUIT (cut, or the client gone), as some servers do
    thief=T       another mail program: each of the first T sessions, with even odds drawn from
                  the seed (chaos), finds one message taken, or the whole mailbox emptied, when
                  it logs on (before it is listed); the messages taken are recorded
    big=K         message K is padded beyond 4 MB, and LIST gives it the size of message 1
                  (the client finds it too large only as it arrives)
    status        a message that was retrieved gets "Status: RO" at the top of its header, as
                  servers that keep mail in mbox files write it (its size grows)
    drip=D        the first D sessions send their greeting and replies one byte every 0.5 s
    greetlines    the greeting is followed by two lines that answer nothing
    killon=VERB:N when a session receives its N-th VERB command, the process whose ID the file
                  COMMAND_LOG.pid holds is killed (SIGKILL) before the reply goes out
    tag=T         T is in every message's Message-ID and body, so that the messages of two
                  servers never have the same text
    chaos=SEED    each of the first F sessions (faults=F, default 4) meets, with even odds, one
                  fault drawn from SEED: at its first command of a verb (any of the protocol's;
                  of TOP, RETR and DELE the first, second or third), before the reply, the
                  connection is cut (closed, no deletion carried out) or the client is killed
                  as by killon (a QUIT received is carried out first, as a server that took it
                  before its client died)

Every command line received is appended to COMMAND_LOG as "<user> <command>" (PASS masked), a
RETR, TOP or DELE of a message with " #<k>" added, k being the message's place in the mailbox as
it was filled (numbers change once messages are deleted; refills go on counting), so that the
test can count what the client asked for. COMMAND_LOG.box holds, after every change, a line
"held K" (messages 1 to K were ever in the mailbox), a line "left" with the numbers k of the
messages the mailbox holds, a line "taken" with those another mail program took (thief) and a
line "shared" with those that the last UIDL listing gave the ID of a message listed before them. COMMAND_LOG.<k> is the text of message k as a client must receive
it (unstuffed, CR LF lines, without the end line).
"""
import os
import random
import signal
import socket
import sys
import threading
import time

PASSWORD = "secret"


def parse_mode(mode):
    flags = {}
    for item in mode.split(","):
        if item and item != "plain":
            name, _, value = item.partition("=")
            flags[name] = value or True
    return flags


def message(user, k, flags):
    """The k-th message of the mailbox, in its stuffed wire form without the end line."""
    tag = " " + flags["tag"] if isinstance(flags.get("tag"), str) else ""
    if flags.get("sameheader"):
        head = "From: robot@example.com\r\nTo: %s@example.com\r\nSubject: status\r\n\r\n" % user
        return (head + "Status report %04d%s.\r\n" % (k, tag)).encode()
    body = "Message %d for %s%s.\r\n..a stuffed line\r\n" % (k, user, tag)
    size = int(flags.get("size", 0))
    if int(flags.get("big", 0)) == k:
        size = 4500000
    if size > len(body):
        line = "P" * 78 + "\r\n"
        body += line * ((size - len(body)) // len(line))
    filler = "X-Filler: %s\r\n" % ("f" * 5000000) if int(flags.get("hugeheader", 0)) == k else ""
    return ("%sFrom: sender@example.com\r\nTo: %s@example.com\r\nSubject: note %d\r\n"
            "Message-ID: <%s-%d%s@example.com>\r\n\r\n%s"
            % (filler, user, k, user, k, tag.replace(" ", "."), body)).encode()


class Mailbox:
    """The messages of one account; shared by its connections."""

    def __init__(self, user, flags, log=None):
        self.user = user
        self.log = log
        self.flags = flags
        self.count = int(flags.get("count", 4))
        self.refills = int(flags.get("refill", 0))
        self.messages = []
        self.uids = []
        self.taken = []
        self.shared = []
        self.lock = threading.Lock()
        self.fill()

    def fill(self):
        start = len(self.messages)
        for k in range(start + 1, start + self.count + 1):
            self.messages.append(message(self.user, k, self.flags))
            uid = "%s-uid-%d" % (self.user, k)
            if self.flags.get("sharedid") and k == 2:
                uid = self.uids[0]
            self.uids.append(uid)
            if self.log:
                text = self.messages[-1].replace(b"\r\n.", b"\r\n")
                text = text[1:] if text.startswith(b".") else text
                with open("%s.%d" % (self.log, k), "wb") as out:
                    out.write(text)
        self.record()

    def record(self):
        """Writes what the mailbox held and holds to COMMAND_LOG.box (for the chaos mode's test)."""
        if not self.log:
            return
        left = [str(i + 1) for i, m in enumerate(self.messages) if m is not None]
        with open(self.log + ".box.new", "w") as out:
            out.write("held %d\nleft %s\ntaken %s\nshared %s\n" % (
                len(self.messages), " ".join(left), " ".join(map(str, self.taken)),
                " ".join(map(str, self.shared))))
        os.replace(self.log + ".box.new", self.log + ".box")

    def steal(self, everything, pick):
        """Another mail program takes message pick of the mailbox, or everything."""
        live = [i for i, m in enumerate(self.messages) if m is not None]
        for i in (live if everything else live[pick % len(live):][:1] if live else []):
            self.messages[i] = None
            self.taken.append(i + 1)
        self.record()

    def retrieved(self, i):
        """Message i was sent: a server of mbox files marks it."""
        if self.flags.get("status") and self.messages[i] is not None \
                and not self.messages[i].startswith(b"Status: RO\r\n"):
            self.messages[i] = b"Status: RO\r\n" + self.messages[i]

    def live(self):
        """Refills an empty mailbox while refills are left; the indexes of its messages."""
        live = [i for i, m in enumerate(self.messages) if m is not None]
        if not live and self.refills > 0:
            self.refills -= 1
            self.fill()
            live = [i for i, m in enumerate(self.messages) if m is not None]
        return live


class Faults:
    """The chaos mode's faults: one drawn for each of the first sessions, from the seed."""

    VERBS = ["USER", "PASS", "STAT", "UIDL", "LIST", "TOP", "RETR", "DELE", "QUIT"]

    def __init__(self, flags):
        seed = flags.get("chaos")
        self.random = random.Random(seed) if isinstance(seed, str) else None
        self.left = int(flags.get("faults", 4))
        self.thefts = int(flags.get("thief", 0))
        self.drips = int(flags.get("drip", 0))
        self.lock = threading.Lock()

    def _even_odds(self, left):
        """True with even odds drawn from the seed while the count named left lasts (one each)."""
        if not self.random or getattr(self, left) <= 0:
            return False
        setattr(self, left, getattr(self, left) - 1)
        return self.random.random() >= 0.5

    def theft(self):
        """(everything, pick) for another mail program at a session's log-on, or None."""
        with self.lock:
            if not self._even_odds("thefts"):
                return None
            return (self.random.random() < 0.4, self.random.randint(0, 99))

    def drip(self):
        """Whether a new session drips."""
        with self.lock:
            self.drips -= 1
            return self.drips >= 0

    def draw(self):
        """(kind, verb, n) for a new session, or None."""
        with self.lock:
            if not self._even_odds("left"):
                return None
            verb = self.random.choice(self.VERBS)
            n = self.random.randint(1, 3) if verb in ("TOP", "RETR", "DELE") else 1
            return (self.random.choice(["cut", "kill"]), verb, n)


class Cut(Exception):
    """The connection is cut before the reply."""


class Session:
    def __init__(self, conn, flags, boxes, log, fault=None, faults=None):
        self.conn = conn
        self.flags = flags
        self.boxes = boxes
        self.log = log
        self.user = None
        self.box = None
        self.live = []      # indexes into the mailbox, numbered from 1 in this session
        self.marked = set()  # session numbers DELE'd
        self.seen = {}       # commands received, by verb
        self.fault = fault   # (kind, verb, n) of the chaos mode
        self.faults = faults
        self.dripping = faults.drip() if faults else False

    def send(self, text):
        data = text.encode() if isinstance(text, str) else text
        if not self.dripping:
            return self.conn.sendall(data)
        for i in range(len(data)):
            self.conn.sendall(data[i:i + 1])
            time.sleep(0.5)

    def hostile(self, flag):
        return self.user == "mallory" and flag in self.flags

    def size(self, n):
        k = self.live[n - 1] + 1
        if self.hostile("endless") and k == 2:
            return 1000  # a lie
        if self.hostile("endless") and k == 3:
            return 10 * 1024 ** 3
        if self.hostile("big") and k == int(self.flags["big"]) and self.box.messages[0] is not None:
            return len(self.box.messages[0]) + 5  # a lie
        return len(self.box.messages[self.live[n - 1]]) + 5

    def number(self, arg):
        try:
            n = int(arg)
        except ValueError:
            return None
        return n if 1 <= n <= len(self.live) and n not in self.marked else None

    def uidl_lines(self):
        listed = [(n, i) for n, i in enumerate(self.live, 1) if n not in self.marked]
        if self.hostile("numberids"):
            return ["%d %d" % (n, n) for n, _ in listed]
        lines = ["%d %s" % (n, self.box.uids[i]) for n, i in listed]
        if self.hostile("repeat") and len(lines) >= 3:
            uid2 = self.box.uids[self.live[1]]
            lines = [lines[0], lines[0], lines[1], "2 %s-other" % uid2, "3 %s" % uid2] + lines[3:]
        # The messages listed under an ID given to a message before them.
        seen, shared = {}, []
        for line in lines:
            n, _, uid = line.partition(" ")
            k = self.live[int(n) - 1] + 1
            if uid in seen and seen[uid] != k:
                shared.append(k)
            seen.setdefault(uid, k)
        self.box.shared = shared
        self.box.record()
        return lines

    def top(self, n, lines):
        text = self.box.messages[self.live[n - 1]]
        end = text.find(b"\r\n\r\n")
        head, body = (text, b"") if end < 0 else (text[:end + 4], text[end + 4:])
        kept = b"".join(body.splitlines(True)[:lines])
        return b"+OK\r\n" + head + kept + b".\r\n"

    def endless(self):
        self.send("+OK here it comes\r\n")
        line = ("X" * 76 + "\r\n").encode() * 512
        while True:
            self.send(line)

    def kill_client(self, word):
        rule = self.flags.get("killon") if self.user == "mallory" else None
        if self.fault and word == self.fault[1] and self.seen[word] == self.fault[2]:
            with open(self.log, "a") as log:
                log.write("%s fault %s\n" % (self.user or "-", self.fault[0]))
            if self.fault[0] == "cut":
                raise Cut()
            if word == "QUIT":
                self.commit()
            rule = "%s:%d" % (word, self.seen[word])
        if not isinstance(rule, str):
            return
        verb, _, count = rule.partition(":")
        if word == verb.upper() and self.seen[word] == int(count):
            try:
                with open(self.log + ".pid") as pid:
                    os.kill(int(pid.read().strip()), signal.SIGKILL)
            except (OSError, ValueError):
                pass  # the client has ended already

    def commit(self):
        """Carries out the DELEs of the session (at QUIT, and with dropcommit at any end)."""
        if self.box and not self.hostile("fakedele"):
            with self.box.lock:
                for n in self.marked:
                    self.box.messages[self.live[n - 1]] = None
                self.marked.clear()
                self.box.record()

    def command(self, line):
        word, _, arg = line.partition(" ")
        word = word.upper()
        self.seen[word] = self.seen.get(word, 0) + 1
        n = self.number(arg.split(" ")[0]) if arg and self.box else None
        with open(self.log, "a") as log:
            text = "PASS ***" if word == "PASS" else line
            if word in ("RETR", "DELE", "TOP") and n is not None:
                text += " #%d" % (self.live[n - 1] + 1)
            log.write("%s %s\n" % (self.user or "-", text))
        self.kill_client(word)
        if word == "USER":
            self.user = arg if arg in self.boxes else None
            return self.send("+OK\r\n" if self.user else "-ERR no such user\r\n")
        if word == "PASS":
            if not self.user or arg != PASSWORD:
                return self.send("-ERR wrong\r\n")
            self.box = self.boxes[self.user]
            theft = self.faults.theft() if self.faults and self.user == "mallory" else None
            with self.box.lock:
                if theft:
                    self.box.steal(*theft)
                self.live = self.box.live()
            return self.send("+OK logged on\r\n")
        if word == "QUIT":
            self.commit()
            self.send("+OK bye\r\n")
            return "quit"
        if not self.box:
            return self.send("-ERR log on first\r\n")
        listed = [n for n in range(1, len(self.live) + 1) if n not in self.marked]
        refused = {"UIDL", "TOP", "LIST"} if self.hostile("hugestat") else set()
        if self.hostile("notop"):
            refused.add("TOP")
        if self.hostile("nouidl"):
            refused.add("UIDL")
        if self.hostile("nolist"):
            refused.add("LIST")
        if word in refused:
            return self.send("-ERR not here\r\n")
        if word == "STAT":
            if self.hostile("hugestat"):
                return self.send("+OK 9223372036854775807 0\r\n")
            return self.send("+OK %d %d\r\n" % (len(listed), sum(min(self.size(n), 10 ** 6) for n in listed)))
        if word == "UIDL" and not arg:
            return self.send("+OK\r\n" + "".join(l + "\r\n" for l in self.uidl_lines()) + ".\r\n")
        if word == "LIST" and not arg:
            return self.send("+OK\r\n" + "".join("%d %d\r\n" % (n, self.size(n)) for n in listed) + ".\r\n")
        if word == "NOOP":
            return self.send("+OK\r\n")
        if word == "RSET":
            self.marked.clear()
            return self.send("+OK\r\n")
        if n is None:
            return self.send("-ERR no such message\r\n")
        if word == "RETR":
            if self.hostile("endless") and self.live[n - 1] + 1 in (2, 3):
                return self.endless()
            if self.user == "mallory" and "pace" in self.flags:
                time.sleep(float(self.flags["pace"]))
            text = self.box.messages[self.live[n - 1]]
            if self.user == "mallory":
                with self.box.lock:
                    self.box.retrieved(self.live[n - 1])
            return self.send(b"+OK\r\n" + text + b".\r\n")
        if word == "TOP":
            try:
                return self.send(self.top(n, int(arg.split(" ")[1])))
            except (IndexError, ValueError):
                return self.send("-ERR which lines?\r\n")
        if word == "DELE":
            self.marked.add(n)
            return self.send("+OK marked\r\n")
        return self.send("-ERR unknown command\r\n")

    def serve(self):
        greeting = "+OK hostile test server ready\r\n"
        if "greetlines" in self.flags:
            greeting += "+OK one more line\r\nand another\r\n"
        self.send(greeting)
        pending = b""
        while True:
            data = self.conn.recv(4096)
            if not data:
                return
            pending += data
            while b"\r\n" in pending:
                line, pending = pending.split(b"\r\n", 1)
                if self.command(line.decode("latin-1")) == "quit":
                    return


def main():
    flags, log = parse_mode(sys.argv[1]), sys.argv[2]
    boxes = {"alice": Mailbox("alice", {"count": 3}), "mallory": Mailbox("mallory", flags, log)}
    faults = Faults(flags)
    address, _, port = (sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1:0").partition(":")
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, int(port)))
    listener.listen(8)

    def accept():
        while True:
            conn, _ = listener.accept()
            def run(c=conn):
                session = None
                try:
                    session = Session(c, flags, boxes, log, faults.draw(), faults)
                    session.serve()
                except (OSError, Cut):
                    pass  # the client went away (as it must from an endless message)
                finally:
                    c.close()
                    if session and session.box and "dropcommit" in flags and session.user == "mallory":
                        session.commit()
            threading.Thread(target=run, daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print("PORT %d" % listener.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
