#!/usr/bin/env python3
"""A small HTTP(S) server on loopback for the Internet layer's tests.

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port), then serves until it is
terminated or its standard input closes. With --tls CERT KEY it speaks HTTPS.

Pages:
  /page                 200 text/html
  /login                302 to /inbox, sets the cookie session=abc123
  /inbox                200, the body tells the Cookie header received
  /echo                 200, the body tells the method, content type and body received
  /redirect-post        302 to /echo (a POST continues as GET)
  /chain?n=N            N redirections, then /page
  /version              200, the body is the request's HTTP version
  /missing              404
  /headers              200 with two Set-Cookie headers and X-Test
  /truncated            announces 1000 bytes, sends 500 and closes
  /big?n=N              N bytes: byte i is i % 251
  /slow                 headers at once, the body only after 30 s
  /slowheaders          nothing for 30 s
"""

import http.server
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

SLOW_SECONDS = 30


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/plain", extra=()):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.close_connection = True

    def redirect(self, location, extra=()):
        self.reply(302, "moved", extra=[("Location", location)] + list(extra))

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        path = url.path
        body = self.request_body()
        if path == "/page":
            self.reply(200, "<html><body>hello</body></html>", "text/html; charset=utf-8")
        elif path == "/login":
            self.redirect("/inbox", [("Set-Cookie", "session=abc123; Path=/")])
        elif path == "/inbox":
            self.reply(200, "cookie=" + (self.headers.get("Cookie") or ""))
        elif path == "/echo":
            text = "method=%s\ncontent-type=%s\nbody=%s" % (
                self.command, self.headers.get("Content-Type") or "", body.decode("latin-1"))
            self.reply(200, text)
        elif path == "/redirect-post":
            self.redirect("/echo")
        elif path == "/chain":
            n = int(query.get("n", ["0"])[0])
            self.redirect("/chain?n=%d" % (n - 1) if n > 1 else "/page")
        elif path == "/version":
            self.reply(200, self.request_version)
        elif path == "/headers":
            self.reply(200, "headers", extra=[("Set-Cookie", "a=1"), ("Set-Cookie", "b=2"), ("X-Test", "one")])
        elif path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"t" * 500)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/big":
            n = int(query.get("n", ["0"])[0])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            pattern = bytes(i % 251 for i in range(251 * 64))
            sent = 0
            while sent < n:
                start = sent % 251
                chunk = (pattern[start:] + pattern)[:min(16384, n - sent)]
                self.wfile.write(chunk)
                sent += len(chunk)
            self.close_connection = True
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "4")
            self.end_headers()
            self.wfile.flush()
            time.sleep(SLOW_SECONDS)
            self.wfile.write(b"late")
            self.close_connection = True
        elif path == "/slowheaders":
            time.sleep(SLOW_SECONDS)
            self.reply(200, "late")
        else:
            self.reply(404, "no such page: " + path)

    do_GET = handle_any
    do_POST = handle_any
    do_HEAD = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # ends when the test closes our standard input or goes away


if __name__ == "__main__":
    main()
