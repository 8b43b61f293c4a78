#!/usr/bin/env python3
"""A stand-in for the Plover web-mail site, on loopback, for Plover's tests.

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port), then serves until its standard
input closes. Its pages follow what Plover reads of the service, with the other tables and forms
that stand around those parts on a real page: a start page with a search form before the log-on
form "formLogin" (text input "login"), the refused log-on text, a frameset whose frame
"wmailMain" holds the mailbox (a table of greetings, then the summary table with the row "You
have <b>N</b> unread messages" or "No unread messages found" and the folder rows with their links
and counts, then the tables of the page's foot), message-list pages whose form has a checkbox
"Mid" in every row (unread rows in bold), a "Delete" button with the hidden input it sets, a
"Delete" submit input of another command and a select, and message pages laid out as the
framework's message page reads them (the table after "<!-- HEADER -->", attachment tables whose
links name the file in the path, escaped, the attachment form).

The list only moves on by its delete command: its answer is the first page of what is left.

Options:
  --user NAME --password TEXT   the account (default alice / secret)
  --no-frames                   the log-on answer is the mailbox page itself
  --zero                        the mailbox says "You have <b>0</b> unread messages"
  --page-size N                 rows per list page (default 2)
  --ignore-delete               the delete command removes nothing
  --refuse-delete               the first delete command fails (500)
  --broken MSGID                that message's second attachment cannot be downloaded
  --login-host HOST             the log-on form posts to http://HOST:<port>/cgi/login

Control pages (no session needed):
  /__control/state              lines "deleted <id>", "delete <body>", "refused delete",
                                "login <login> <password> <.src>", "request <method> <path>"
  /__control/show?n=N           the mailbox shows only its first N messages (default all)
"""

import os
import re
import sys
import urllib.parse

sys.dont_write_bytecode = True  # no bytecode files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tests"))
import fixture_site  # noqa: E402
from fixture_site import GIF, NOTES, page  # noqa: E402

SESSION_COOKIE = "PLSESSION=fixture"


def escapes_upper(text):
    return re.sub(r"%[0-9a-fA-F]{2}", lambda m: m.group(0).upper(), text)


def message_set():
    return [
        {"id": "R0", "subject": "Read long ago", "unread": False, "body": "<div>Old.</div>", "attachments": []},
        {"id": "P1", "subject": "Hello", "unread": True,
         "body": "<div>First message.\n.a line that begins with a dot\n</div>", "attachments": []},
        {"id": "P2", "subject": "Two files", "unread": True, "body": "<div>See the two files.</div>",
         "attachments": [("image/gif", "attachment; filename=\"picture.gif\"", GIF),
                         ("text/plain", "attachment; filename=\"notes.txt\"", NOTES)],
         "paths": ["picture.gif", "Q3/Q4 notes?50%.txt"]},
        {"id": "P3", "subject": "Third", "unread": True, "body": "<div>Third.</div>", "attachments": []},
        {"id": "P4", "subject": "Fourth", "unread": True, "body": "<div>Fourth.</div>", "attachments": []},
        {"id": "P5", "subject": "Fifth", "unread": True, "body": "<div>Fifth.</div>", "attachments": []},
    ]


def login_page(action):
    return page("Plover Mail - sign in", """
<table><tr><td><form name="search" method=post action="/cgi/search">
<input type=hidden name=".src" value="srch"><input type=text name=login value="">
<input type=password name=password value=""><input type=submit value="Search the web"></form></td></tr></table>
<form name="formLogin" method=post action="%s">
<input type=hidden name=".src" value="pl">
<table><tr><td>Member name: <input type=text name=login></td></tr>
<tr><td>Password: <input type=password name=password></td></tr>
<tr><td><input type=submit value="Sign in"></td></tr></table>
</form>""" % action)

FRAMES_PAGE = """<html><head><title>Plover Mail</title></head>
<frameset cols="120,*"><frame name="nav" src="/cgi/nav"><frame name="wmailMain" src="/cgi/summary"></frameset>
</html>
"""


class Handler(fixture_site.Handler):
    session_cookie = SESSION_COOKIE

    def handle_any(self):
        url, query, raw = self.read_request()
        form = urllib.parse.parse_qs(raw, keep_blank_values=True)
        route = {
            "/": self.start_page, "/cgi/login": self.login, "/cgi/nav": self.nav, "/cgi/summary": self.summary,
            "/cgi/folder": self.folder, "/cgi/msg/read": self.message, "/cgi/search": self.search,
            "/__control/state": self.state, "/__control/show": self.show,
        }.get(url.path)
        if route is None and url.path.startswith("/cgi/msg/att/"):
            route = self.attachment
        if route is None:
            self.reply(404, "no such page")
            return
        if url.path.startswith("/cgi/") and url.path not in ("/cgi/login", "/cgi/search") and not self.has_session():
            self.reply(200, self.login_page())
            return
        route(query, form, raw)

    def login_page(self):
        host = self.site.options.login_host
        return login_page("http://%s:%d/cgi/login" % (host, self.server.server_address[1]) if host else "/cgi/login")

    def start_page(self, query, form, raw):
        self.reply(200, self.login_page())

    def search(self, query, form, raw):
        self.record("search %s %s" % (self.field(form, "login"), self.field(form, "password")))
        self.reply(200, page("Plover Search", "<p>No pages found.</p>"))

    def login(self, query, form, raw):
        o = self.site.options
        login, password = self.field(form, "login"), self.field(form, "password")
        self.record("login %s %s %s" % (login, password, self.field(form, ".src")))
        if login != o.user or password != o.password:
            self.reply(200, page("Plover Mail - sign in",
                                 "<p>The password you entered is incorrect for the account %s.</p>" % login))
            return
        cookie = [("Set-Cookie", SESSION_COOKIE + "; path=/")]
        if o.no_frames:
            self.reply(200, self.summary_page(), extra=cookie)
        else:
            self.reply(200, FRAMES_PAGE, extra=cookie)

    def nav(self, query, form, raw):
        self.reply(200, page("nav", "<a href=/cgi/summary>Mail</a>"))

    def summary_page(self):
        with self.site.lock:
            unread = len([m for m in self.site.visible() if m["unread"]])
        if self.site.options.zero:
            unread = 0
        count = "You have <b>%d</b> unread messages" % unread if unread or self.site.options.zero \
            else "No unread messages found"
        return page("Plover Mail - Welcome", "\n".join([
            "<table><tr><td>Welcome, %s</td><td><a href=/cgi/logout>Sign out</a></td></tr></table>"
            % self.site.options.user,
            "<table>", "<tr><td colspan=2>%s</td></tr>" % count,
            "<tr><th>Folder</th><th>Unread</th></tr>",
            '<tr><td><a href="/cgi/folder?f=Inbox">Inbox</a></td><td>\n%d</td></tr>' % unread,
            '<tr><td><a href="/cgi/folder?f=Sent">Sent</a></td><td>\n0</td></tr>',
            '<tr><td><a href="/cgi/folder?f=Trash">Trash</a></td><td>\n3</td></tr>',
            "</table>",
            "<table><tr><td><b>Plover tip:</b> sort your mail into folders.</td></tr>",
            "<tr><td><a href=/cgi/folders>Edit folders</a> 12 folders</td></tr></table>",
            "<table><tr><td><a href=/help>Help</a> | <a href=/terms>Terms of service</a></td></tr></table>"]))

    def summary(self, query, form, raw):
        self.reply(200, self.summary_page())

    def list_page(self):
        size = self.site.options.page_size
        with self.site.lock:
            rows = self.site.visible()[:size]
        lines = ['<form name="msglist" method=post action="folder?f=Inbox&do=delete">', "<table>",
                 "<tr><th>Select</th><th>Subject</th></tr>"]
        for m in rows:
            link = '<a href="msg/read?mid=%s">%s</a>' % (m["id"], m["subject"])
            lines.append('<tr><td><input type=checkbox name=Mid value="%s"></td><td>%s</td></tr>'
                         % (m["id"], "<b>%s</b>" % link if m["unread"] else link))
        lines += ["</table>", '<input type=button value="Delete" onclick="confirmDelete()">',
                  '<input type=hidden name=DEL value="">', '<input type=submit name=MOVE value="Delete">',
                  '<select name=destbox><option value="Trash">Trash</option></select>', "</form>"]
        return page("Plover Mail - Inbox", "\n".join(lines))

    def folder(self, query, form, raw):
        if self.command == "POST":
            self.record("delete " + raw)
            if self.site.options.refuse_delete and "refused delete" not in self.site.events:
                self.record("refused delete")
                self.reply(500, "try again later")
                return
            if self.field(form, "DEL") == "yes" and "MOVE" not in form and not self.site.options.ignore_delete:
                with self.site.lock:
                    for msgid in form.get("Mid", []):
                        if msgid not in self.site.deleted:
                            self.site.deleted.append(msgid)
                            self.site.events.append("deleted " + msgid)
        self.reply(200, self.list_page())

    def message_page(self, m):
        parts = [
            "<!-- HEADER -->",
            "<table width=100%>",
            "<tr><td>Date: Mon, 4 May 1998 10:00:00 -0700</td></tr>",
            '<tr><td>From: Alice Sender &lt;alice@example.com&gt; | <a href="/cgi/addr">Add Address</a></td></tr>',
            "<tr><td>To: bob@example.com,</td></tr>",
            "<tr><td>carol@example.com</td></tr>",
            "<tr><td>Subject: %s</td></tr>" % m["subject"],
            "</table>",
            m["body"],
        ]
        for index, (ctype, disposition, _) in enumerate(m["attachments"]):
            parts += ['<table><tr><td><a href="att/%s?mid=%s&part=%d">file %d</a></td></tr>'
                      % (self.attachment_path(m, index), m["id"], index, index),
                      "<tr><td><table><tr><td>Content-Type: %s</td></tr>" % ctype,
                      "<tr><td>Content-Disposition: %s</td></tr>" % disposition.replace('"', "&quot;"),
                      "<tr><td>Content-Transfer-Encoding: base64</td></tr></table></td></tr></table>"]
        parts += ["<p>end of message", '<form name=frmShowLtr2 method=post action="/cgi/attachments">',
                  '<input type=submit value="Save attachments"></form>']
        return page("Plover Mail - " + m["subject"], "\n".join(parts))

    def message(self, query, form, raw):
        with self.site.lock:
            m = self.site.find(self.field(query, "mid"))
        if m is None:
            self.reply(404, "no such message")
        else:
            self.reply(200, self.message_page(m), "text/html; charset=iso-8859-1")

    def attachment_path(self, m, index):
        """The last segment of the attachment's link: its file name, escaped."""
        return urllib.parse.quote(m.get("paths", [])[index] if index < len(m.get("paths", [])) else "file", safe="")

    def attachment(self, query, form, raw):
        msgid, index = self.field(query, "mid"), int(self.field(query, "part") or "0")
        with self.site.lock:
            m = self.site.find(msgid)
        # The path names the file as the link wrote it, escapes and all (their hex digits in
        # either case).
        written = escapes_upper(urllib.parse.urlsplit(self.path).path[len("/cgi/msg/att/"):])
        if m is None or msgid == self.site.options.broken and index == 1 or written != self.attachment_path(m, index):
            self.reply(404, "no such attachment")
            return
        self.reply_attachment(msgid, index)


def main():
    parser = fixture_site.option_parser()
    parser.add_argument("--no-frames", action="store_true")
    parser.add_argument("--zero", action="store_true")
    parser.add_argument("--ignore-delete", action="store_true")
    parser.add_argument("--refuse-delete", action="store_true")
    parser.add_argument("--broken", default="")
    parser.add_argument("--login-host", default="")
    options = parser.parse_args()
    fixture_site.serve(Handler, fixture_site.Site(options, message_set()))


if __name__ == "__main__":
    main()
