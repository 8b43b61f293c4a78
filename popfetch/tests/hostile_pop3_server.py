#!/usr/bin/env python3
"""A POP3 server on loopback that misbehaves the way a hostile or broken mail server does.

    hostile_pop3_server.py MODE COMMAND_LOG

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port) and serves until its standard
input closes. Two accounts, both with the password "secret":

- "alice" is served by the book (RFC 1939): DELE marks, QUIT commits, a connection that ends
  without QUIT deletes nothing.
- "mallory" is served by the book except for what MODE says:
    endless     message 2 answers RETR with endless bytes although LIST calls it small;
                message 3 is listed (honestly) at 10 GB and answers RETR with endless bytes
    fakedele    DELE answers +OK but nothing is ever deleted
    repeat      the UIDL listing repeats lines: message 1 twice, message 2 under two IDs,
                and message 3 under the ID of message 2

Every command line received is appended to COMMAND_LOG as "<user> <command>" (PASS masked), a
RETR or DELE of a message with " #<k>" added, k being the message's place in the mailbox as it
was filled (numbers change once messages are deleted), so that the test can count what the
client asked for.
"""
import socket
import sys
import threading

PASSWORD = "secret"


def message(user, n):
    body = "Message %d for %s.\r\n..a stuffed line\r\n" % (n, user)
    return ("From: sender@example.com\r\nTo: %s@example.com\r\nSubject: note %d\r\n"
            "Message-ID: <%s-%d@example.com>\r\n\r\n%s" % (user, n, user, n, body)).encode()


class Mailbox:
    """The messages of one account; shared by its connections."""

    def __init__(self, user, count):
        self.user = user
        self.messages = [message(user, n) for n in range(1, count + 1)]
        self.uids = ["%s-uid-%d" % (user, n) for n in range(1, count + 1)]
        self.lock = threading.Lock()


class Session:
    def __init__(self, conn, mode, boxes, log):
        self.conn = conn
        self.mode = mode
        self.boxes = boxes
        self.log = log
        self.user = None
        self.box = None
        self.live = []      # indexes into the mailbox, numbered from 1 in this session
        self.marked = set()  # session numbers DELE'd

    def send(self, text):
        self.conn.sendall(text.encode() if isinstance(text, str) else text)

    def hostile(self, mode):
        return self.user == "mallory" and self.mode == mode

    def size(self, n):
        k = self.live[n - 1] + 1
        if self.hostile("endless") and k == 2:
            return 1000  # a lie
        if self.hostile("endless") and k == 3:
            return 10 * 1024 ** 3
        return len(self.box.messages[self.live[n - 1]]) + 5

    def number(self, arg):
        try:
            n = int(arg)
        except ValueError:
            return None
        return n if 1 <= n <= len(self.live) and n not in self.marked else None

    def uidl_lines(self):
        lines = ["%d %s" % (n, self.box.uids[i]) for n, i in enumerate(self.live, 1) if n not in self.marked]
        if self.hostile("repeat") and len(lines) >= 3:
            uid2 = self.box.uids[self.live[1]]
            lines = [lines[0], lines[0], lines[1], "2 %s-other" % uid2, "3 %s" % uid2] + lines[3:]
        return lines

    def endless(self):
        self.send("+OK here it comes\r\n")
        line = ("X" * 76 + "\r\n").encode() * 512
        while True:
            self.send(line)

    def command(self, line):
        word, _, arg = line.partition(" ")
        word = word.upper()
        n = self.number(arg.split(" ")[0]) if arg and self.box else None
        with open(self.log, "a") as log:
            text = "PASS ***" if word == "PASS" else line
            if word in ("RETR", "DELE") and n is not None:
                text += " #%d" % (self.live[n - 1] + 1)
            log.write("%s %s\n" % (self.user or "-", text))
        if word == "USER":
            self.user = arg if arg in self.boxes else None
            return self.send("+OK\r\n" if self.user else "-ERR no such user\r\n")
        if word == "PASS":
            if not self.user or arg != PASSWORD:
                return self.send("-ERR wrong\r\n")
            self.box = self.boxes[self.user]
            with self.box.lock:
                self.live = [i for i, m in enumerate(self.box.messages) if m is not None]
            return self.send("+OK logged on\r\n")
        if word == "QUIT":
            if self.box and not self.hostile("fakedele"):
                with self.box.lock:
                    for n in self.marked:
                        self.box.messages[self.live[n - 1]] = None
            self.send("+OK bye\r\n")
            return "quit"
        if not self.box:
            return self.send("-ERR log on first\r\n")
        listed = [n for n in range(1, len(self.live) + 1) if n not in self.marked]
        if word == "STAT":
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
            return self.send(b"+OK\r\n" + self.box.messages[self.live[n - 1]] + b".\r\n")
        if word == "DELE":
            self.marked.add(n)
            return self.send("+OK marked\r\n")
        return self.send("-ERR unknown command\r\n")

    def serve(self):
        self.send("+OK hostile test server ready\r\n")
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
    mode, log = sys.argv[1], sys.argv[2]
    boxes = {"alice": Mailbox("alice", 3), "mallory": Mailbox("mallory", 4)}
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)

    def accept():
        while True:
            conn, _ = listener.accept()
            def run(c=conn):
                try:
                    Session(c, mode, boxes, log).serve()
                except OSError:
                    pass  # the client went away (as it must from an endless message)
                finally:
                    c.close()
            threading.Thread(target=run, daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print("PORT %d" % listener.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
