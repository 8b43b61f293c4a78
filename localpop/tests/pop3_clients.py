#!/usr/bin/env python3
"""POP3 conversations with Python's poplib against the local POP3 server, for its tests.

session PORT USER PASSWORD COMMAND...
    Runs the commands in order on one connection and prints each answer under a line "> COMMAND".
    Commands: stat, list, list:N, uidl, uidl:N, retr:N, top:N:K, dele:N, rset, noop, quit, and
    sizes: retrieves every message and compares the octets poplib counts (RFC 1939: without the
    stuffing and the end line) with LIST's size of it and with STAT's sum; prints each
    difference, or "sizes agree".
    Lines of a multi-line answer are printed with "|" in front; a refusal as "! " and its text.
load PORT USER PASSWORD CLIENTS EXPECTED...
    CLIENTS connections at once; each logs on, lists the unique IDs and retrieves every message.
    EXPECTED are files holding the messages' lines (without the last line break), in message
    order. Prints "load ok" when
    every client got every message exactly, else one line per fault.
guess PORT USER PASSWORD CONNECTIONS SECONDS
    CONNECTIONS patient guessers for SECONDS: each opens a connection, gives USER and a wrong
    password (never PASSWORD) and waits for the answer, again and again; when the server closes
    the connection or refuses it, it opens the next one at once. Prints
    "greeted G refused R checked C": connections greeted and refused, and wrong passwords
    answered (each one a password check the server made).
flood PORT - - CONNECTIONS
    CONNECTIONS connections of a client that never logs on, one after the other: on each it
    sends unknown commands ("XYZZY"), reading every reply, until the server closes it. Prints
    "closed C answered A": connections the server closed, and replies read on all of them.
stall PORT - - CONNECTIONS SECONDS
    CONNECTIONS clients that never log on and never read a reply, for SECONDS: each shrinks its
    receive buffer, reads the greeting and then sends a 500-byte USER command again and again
    (a command the server takes however often it comes, where an unknown one would end the
    connection after a few); when the server closes the connection or refuses it, it opens the
    next one at once. The server's sends to it so come to a stop. Prints "greeted G refused R":
    connections greeted and refused.
"""

import poplib
import socket
import sys
import threading
import time


def text(data):
    return data.decode("latin-1")


def run_command(pop, command):
    name, *args = command.split(":")
    if name == "stat":
        count, size = pop.stat()
        return ["%d %d" % (count, size)]
    if name in ("list", "uidl"):
        method = getattr(pop, name)
        if args:
            return [text(method(args[0]))]
        response, lines, _ = method()
        return [text(response)] + ["|" + text(line) for line in lines]
    if name in ("retr", "top"):
        response, lines, _ = pop.retr(args[0]) if name == "retr" else pop.top(args[0], int(args[1]))
        return [text(response)] + ["|" + text(line) for line in lines]
    if name == "dele":
        return [text(pop.dele(args[0]))]
    if name == "rset":
        return [text(pop.rset())]
    if name == "noop":
        return [text(pop.noop())]
    if name == "quit":
        return [text(pop.quit())]
    if name == "sizes":
        return compare_sizes(pop)
    raise ValueError("unknown command " + command)


def compare_sizes(pop):
    count, total = pop.stat()
    listed = {}
    for line in pop.list()[1]:
        number, size = line.split()
        listed[int(number)] = int(size)
    faults, retrieved = [], 0
    for number in range(1, count + 1):
        octets = pop.retr(number)[2]
        retrieved += octets
        if listed.get(number) != octets:
            faults.append("message %d: LIST %s, RETR %d" % (number, listed.get(number), octets))
    if total != retrieved:
        faults.append("STAT %d, RETR %d in all" % (total, retrieved))
    return faults or ["sizes agree"]


def session(port, user, password, commands):
    pop = poplib.POP3("127.0.0.1", port, timeout=30)
    print(text(pop.getwelcome()))
    pop.user(user)
    pop.pass_(password)
    for command in commands:
        print("> " + command)
        try:
            for line in run_command(pop, command):
                print(line)
        except poplib.error_proto as refusal:
            print("! " + text(refusal.args[0]))


def load(port, user, password, clients, expected_files):
    expected = []
    for name in expected_files:
        with open(name, "rb") as f:
            expected.append(f.read().split(b"\r\n"))
    faults = []
    uid_lists = [None] * clients
    lock = threading.Lock()

    def client(index):
        try:
            pop = poplib.POP3("127.0.0.1", port, timeout=60)
            pop.user(user)
            pop.pass_(password)
            count, _ = pop.stat()
            if count != len(expected):
                raise RuntimeError("STAT counts %d messages" % count)
            uid_lists[index] = pop.uidl()[1]
            for number in range(1, count + 1):
                _, lines, _ = pop.retr(number)
                if lines != expected[number - 1]:
                    raise RuntimeError("message %d differs" % number)
            pop.quit()
        except Exception as fault:  # every fault of every client is reported
            with lock:
                faults.append("client %d: %s" % (index, fault))

    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if any(uids != uid_lists[0] for uids in uid_lists):
        faults.append("the clients got different unique IDs")
    for fault in faults:
        print(fault)
    if not faults:
        print("load ok")


def guess(port, user, password, connections, seconds):
    counts = {"greeted": 0, "refused": 0, "checked": 0}
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def count(what):
        with lock:
            counts[what] += 1

    def guesser(index):
        attempt = 0
        while time.monotonic() < end:
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=max(0.1, end - time.monotonic())) as s:
                    lines = s.makefile("rb")
                    if not lines.readline().startswith(b"+OK"):
                        count("refused")
                        time.sleep(0.02)  # pressing, not flooding the machine the tests share
                        continue
                    count("greeted")
                    s.sendall(b"USER " + user.encode() + b"\r\n")
                    lines.readline()
                    while time.monotonic() < end:
                        attempt += 1
                        s.sendall(b"PASS wrong %d-%d\r\n" % (index, attempt))
                        reply = lines.readline()
                        if not reply:
                            break
                        if reply.startswith(b"-ERR Invalid user ID or password"):
                            count("checked")
            except OSError:
                pass

    threads = [threading.Thread(target=guesser, args=(i,)) for i in range(connections)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print("greeted %(greeted)d refused %(refused)d checked %(checked)d" % counts)


def flood(port, connections):
    closed = answered = 0
    for _ in range(connections):
        with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
            replies = s.makefile("rb")
            replies.readline()  # the greeting
            try:
                while True:
                    s.sendall(b"XYZZY\r\n")
                    if not replies.readline():
                        closed += 1
                        break
                    answered += 1
            except OSError:  # closed while the command went out
                closed += 1
    print("closed %d answered %d" % (closed, answered))


def stall(port, connections, seconds):
    counts = {"greeted": 0, "refused": 0}
    lock = threading.Lock()
    end = time.monotonic() + seconds
    command = b"USER " + b"X" * 495 + b"\r\n"

    def count(what):
        with lock:
            counts[what] += 1

    def staller():
        while time.monotonic() < end:
            s = socket.socket()
            try:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
                s.settimeout(max(0.1, end - time.monotonic()))
                s.connect(("127.0.0.1", port))
                greeting = b""
                while not greeting.endswith(b"\n"):
                    byte = s.recv(1)  # the greeting and not a byte more
                    if not byte:
                        break
                    greeting += byte
                if not greeting.startswith(b"+OK"):
                    count("refused")
                    time.sleep(0.02)  # pressing, not flooding the machine the tests share
                    continue
                count("greeted")
                while time.monotonic() < end:
                    s.settimeout(max(0.1, end - time.monotonic()))
                    s.sendall(command)
            except OSError:  # the server closed the connection, or the time is up
                pass
            finally:
                s.close()

    threads = [threading.Thread(target=staller) for _ in range(connections)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print("greeted %(greeted)d refused %(refused)d" % counts)


def main():
    mode, port, user, password, *rest = sys.argv[1:]
    if mode == "session":
        session(int(port), user, password, rest)
    elif mode == "guess":
        guess(int(port), user, password, int(rest[0]), float(rest[1]))
    elif mode == "flood":
        flood(int(port), int(rest[0]))
    elif mode == "stall":
        stall(int(port), int(rest[0]), float(rest[1]))
    else:
        load(int(port), user, password, int(rest[0]), rest[1:])


if __name__ == "__main__":
    main()
