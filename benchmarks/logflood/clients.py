#!/usr/bin/env python3
"""The clients of the log-flood benchmark, against the relay's local POP3 server on 127.0.0.1.

flood PORT SECONDS
    One client that never logs on: it sends unknown commands without end, reading their replies,
    on one connection and, whenever the server closes it, at once on the next. Prints
    "connections C commands N": connections greeted and commands answered.
stall PORT CONNECTIONS SECONDS unknown|user
    CONNECTIONS clients that never log on and never read a reply: each shrinks its receive
    buffer, reads the greeting and sends a 500-byte unknown command, or USER with a 495-byte
    name, without end, so that the server's sends to it come to a stop; a connection the server
    closes or refuses is opened again at once. Prints "greeted G refused R".
mail PORT USER PASSWORD SESSIONS PAUSE
    The mail program (Python's poplib): SESSIONS times, PAUSE seconds apart, it connects, logs
    on, lists and quits. Prints for each session "session MS": the milliseconds from its connect
    to the end of the listing ("session failed WHY" when it did not get there within 120 s).

flood and stall end early, and print their counts, on SIGTERM.
"""

import poplib
import signal
import socket
import sys
import threading
import time

# When flood and stall end (time.monotonic()); SIGTERM makes it now.
deadline = [0.0]


def stop_now(signum, frame):
    deadline[0] = 0.0


def going():
    return time.monotonic() < deadline[0]


def flood(port, seconds):
    deadline[0] = time.monotonic() + seconds
    connections = commands = 0
    batch = b"".join(b"XYZZY%d\r\n" % i for i in range(32))
    while going():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                replies = s.makefile("rb")
                if not replies.readline().startswith(b"+OK"):
                    time.sleep(0.01)
                    continue
                connections += 1
                while going():
                    s.sendall(batch)
                    for _ in range(32):
                        if not replies.readline():
                            raise ConnectionError("closed")
                        commands += 1
        except OSError:
            pass
    print("connections %d commands %d" % (connections, commands))


def stall(port, connections, seconds, kind):
    counts = {"greeted": 0, "refused": 0}
    lock = threading.Lock()
    deadline[0] = time.monotonic() + seconds
    command = (b"USER " if kind == "user" else b"") + b"X" * (495 if kind == "user" else 500) + b"\r\n"

    def staller():
        while going():
            s = socket.socket()
            try:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
                s.settimeout(1)
                s.connect(("127.0.0.1", port))
                greeting = b""
                while not greeting.endswith(b"\n"):
                    byte = s.recv(1)
                    if not byte:
                        break
                    greeting += byte
                with lock:
                    counts["greeted" if greeting.startswith(b"+OK") else "refused"] += 1
                if not greeting.startswith(b"+OK"):
                    time.sleep(0.02)
                    continue
                while going():
                    try:
                        s.sendall(command)
                    except socket.timeout:
                        pass  # the server takes no more for now: still not reading
            except OSError:
                pass
            finally:
                s.close()

    threads = [threading.Thread(target=staller) for _ in range(connections)]
    for thread in threads:
        thread.start()
    while any(thread.is_alive() for thread in threads):
        time.sleep(0.2)  # the main thread takes the signal
    print("greeted %(greeted)d refused %(refused)d" % counts)


def mail(port, user, password, sessions, pause):
    for _ in range(sessions):
        start = time.monotonic()
        try:
            pop = poplib.POP3("127.0.0.1", port, timeout=120)
            pop.user(user)
            pop.pass_(password)
            pop.list()
            print("session %.0f" % (1000 * (time.monotonic() - start)), flush=True)
            pop.quit()
        except (OSError, poplib.error_proto) as why:
            print("session failed %s" % why, flush=True)
        time.sleep(pause)


def main():
    signal.signal(signal.SIGTERM, stop_now)
    mode, port, *rest = sys.argv[1:]
    if mode == "flood":
        flood(int(port), float(rest[0]))
    elif mode == "stall":
        stall(int(port), int(rest[0]), float(rest[1]), rest[2])
    else:
        mail(int(port), rest[0], rest[1], int(rest[2]), float(rest[3]))


if __name__ == "__main__":
    main()
