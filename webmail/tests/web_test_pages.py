#!/usr/bin/env python3
"""Pages on loopback for the web-mail framework's tests.

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port), then serves until its standard
input closes.

  /html        200 text/html; charset=iso-8859-1
  /caps        200 TEXT/HTML
  /plain       200 text/plain
  /echo        200 text/html: lines "method", "referer", "agent", "type", "body" of the request
  /missing     404 Not Found
  /big?n=N     200 text/html, N bytes
  /slow        the headers at once, the body after 30 s
  /truncated   announces 1000 bytes, sends 500 and closes
"""

import http.server
import socketserver
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type):
        data = body if isinstance(body, bytes) else body.encode("latin-1")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("latin-1") if length else ""
        if url.path == "/html":
            self.reply(200, "<html><head><title>page</title></head><body>hello</body></html>",
                       "text/html; charset=iso-8859-1")
        elif url.path == "/caps":
            self.reply(200, "<html><body>caps</body></html>", "TEXT/HTML")
        elif url.path == "/plain":
            self.reply(200, "<html><body>plain</body></html>", "text/plain")
        elif url.path == "/echo":
            lines = ["method %s" % self.command, "referer %s" % (self.headers.get("Referer") or "-"),
                     "agent %s" % (self.headers.get("User-Agent") or "-"),
                     "type %s" % (self.headers.get("Content-Type") or "-"), "body %s" % body]
            self.reply(200, "<html><body>\n" + "\n".join(lines) + "\n</body></html>", "text/html")
        elif url.path == "/big":
            self.reply(200, b"x" * int(query.get("n", ["0"])[0]), "text/html")
        elif url.path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"t" * 500)
            self.wfile.flush()
            self.close_connection = True
        elif url.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "4")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
            self.wfile.write(b"late")
            self.close_connection = True
        else:
            self.reply(404, "no such page", "text/html")

    do_GET = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
