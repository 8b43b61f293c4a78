#!/usr/bin/env python3
"""A file server on loopback for the web upgrade's tests.

    upgrade_http_server.py FOLDER REQUEST-LOG

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port), then serves until it is
terminated or its standard input closes. GET /a/b sends FOLDER/a/b (404 when there is no such
file). When FOLDER/a/b.truncate exists too, the answer announces the whole file but sends only its
first half and closes the connection. When FOLDER/a/b.endless exists, the answer (without a
length) sends bytes for as long as the client takes them. When FOLDER/a/b.trickle exists, the
answer announces the whole file and sends it one byte at a time, a byte every N seconds (N: the
number in the .trickle file). Every request line is appended to REQUEST-LOG.
"""

import http.server
import os
import socketserver
import sys
import threading
import time
import urllib.parse

FOLDER = os.path.realpath(sys.argv[1])
LOG = sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write(self.requestline + "\n")
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
        path = os.path.realpath(os.path.join(FOLDER, name))
        if not path.startswith(FOLDER + os.sep) or not os.path.isfile(path):
            self.send_error(404, "Not Found")
            return
        data = open(path, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if os.path.exists(path + ".endless"):
            self.end_headers()
            self.send_endless()
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if os.path.exists(path + ".trickle"):
            self.send_trickle(data, float(open(path + ".trickle").read().strip()))
            return
        if os.path.exists(path + ".truncate"):
            data = data[: len(data) // 2]
        self.wfile.write(data)

    def send_endless(self):
        block = b"x" * 65536
        try:
            while True:
                self.wfile.write(block)
        except OSError:
            pass

    def send_trickle(self, data, interval):
        try:
            for i in range(len(data)):
                self.wfile.write(data[i : i + 1])
                self.wfile.flush()
                time.sleep(interval)
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
