"""What the web-mail fixture sites (the stand-ins for the services of the web-mail plug-ins)
share: the mailbox state with its control pages, the request handler's replies, and the server
that prints "PORT <n>" once it listens on 127.0.0.1 (a free port) and serves until its standard
input closes.

A site script in <plug-in>/tests imports it from this folder:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tests"))
"""

import argparse
import http.server
import socketserver
import sys
import threading
import urllib.parse

GIF = bytes(range(256)) * 2
NOTES = b"Plain notes\nsecond line\n"


def page(title, body, head=""):
    return "<html><head><title>%s</title>%s</head><body>\n%s\n</body></html>\n" % (title, head, body)


class Site:
    """The mailbox: its messages (dicts with an "id"), how many of them it shows, those deleted,
    and the events that the control page "state" lists, one a line."""

    def __init__(self, options, messages):
        self.options = options
        self.lock = threading.Lock()
        self.messages = messages
        self.shown = len(self.messages)
        self.deleted = []
        self.events = []

    def visible(self):
        return [m for m in self.messages[:self.shown] if m["id"] not in self.deleted]

    def find(self, msgid):
        return next((m for m in self.visible() if m["id"] == msgid), None)


class Handler(http.server.BaseHTTPRequestHandler):
    """A site's handler derives from this one, sets session_cookie and defines handle_any."""

    protocol_version = "HTTP/1.1"
    site = None
    session_cookie = ""

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def reply(self, status, body, content_type="text/html", extra=()):
        data = body if isinstance(body, bytes) else body.encode("latin-1")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def has_session(self):
        return self.session_cookie in (self.headers.get("Cookie") or "")

    def record(self, text):
        with self.site.lock:
            self.site.events.append(text)

    def field(self, values, name):
        return (values.get(name) or [""])[0]

    def request_event(self):
        return "request %s %s" % (self.command, self.path)

    def read_request(self):
        """The request's split URL, its query and its body (latin-1 text); a request for any
        page but a control page is recorded (request_event)."""
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length).decode("latin-1")
        if not url.path.startswith("/__control/"):
            self.record(self.request_event())
        return url, query, raw

    def reply_attachment(self, msgid, index):
        """Attachment index of a shown message (its entry: content type, disposition, bytes)."""
        with self.site.lock:
            m = self.site.find(msgid)
        if m is None or index >= len(m["attachments"]):
            self.reply(404, "no such attachment")
            return
        ctype, _, data = m["attachments"][index]
        self.reply(200, data, ctype)

    def state(self, query, form, *rest):
        with self.site.lock:
            self.reply(200, "".join(line + "\n" for line in self.site.events), "text/plain")

    def show(self, query, form, *rest):
        with self.site.lock:
            self.site.shown = int(self.field(query, "n") or str(len(self.site.messages)))
        self.reply(200, "ok", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def option_parser():
    """The options every site takes: the account and the rows per list page."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="alice")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--page-size", type=int, default=2)
    return parser


def serve(handler, site):
    handler.site = site
    server = Server(("127.0.0.1", 0), handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
