#!/usr/bin/env python3
"""A stand-in for the Hotmail web-mail site, on loopback, for Osprey's tests.

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port), then serves until its standard
input closes. Its pages follow what Osprey reads of the service: a start page with the log-on
form "passwordform" (text input "login", which may already show a user as
"<b>&lt;user@domain&gt;</b>" with a "Change User" link), pages that move on by a refresh meta tag,
the refused log-on table ("We're Sorry, We Cannot" / "Process Your Request" / "Login Failed"),
mailbox pages titled "Hotmail Mailbox" whose list form "hotmail" pages on by ">Next Page</a>"
(with a search form before it and a form and links after it),
message pages (the addressing table, the navigation bar with the "Delete" link, the text, the
attachment tables, the form "move") and attachment frame pages ("Hotmail Attachment").

Options:
  --user NAME --password TEXT   the account (default alice / secret)
  --domain DOMAIN               the mail domain of the user addresses (default hotmail.com)
  --start plain|this|other      the log-on form: empty; showing this user; showing another user
  --page-size N                 rows per list page (default 2)
  --circular                    the last list page links ">Next Page" back to the first
  --title TEXT                  the mailbox pages' title (default "Hotmail Mailbox")
  --broken MSGID                that message's second attachment cannot be downloaded
  --slow MSGID                  that message's page answers only after 30 s, the first time
  --refuse-delete MSGID         the first delete of that message fails (500)
  --busy                        the answer to the log-on form is a plain-text notice, no page

Control pages (no session needed):
  /__control/state              lines "deleted <id>", "login <login> <password>",
                                "request <method> <path>"
  /__control/show?n=N           the mailbox shows only its first N messages (default all)
"""

import os
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True  # no bytecode files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tests"))
import fixture_site  # noqa: E402
from fixture_site import GIF, NOTES, page  # noqa: E402

SESSION_COOKIE = "MSPAuth=fixture-session"


def message_set():
    return [
        {"id": "MSG1", "subject": "Hello", "body": "<div>First message.\n.a line that begins with a dot\n</div>",
         "attachments": []},
        {"id": "MSG2", "subject": "Two files", "body": "<div>See the two files.</div>",
         "attachments": [("picture.gif", "1k", "image/gif", GIF, False),
                         ("notes&amp;more.txt", "24 bytes", "text/plain; charset=iso-8859-1", NOTES, True)]},
        {"id": "MSG3", "subject": "Third", "body": "<div>Third message.</div>", "attachments": []},
        {"id": "MSG4", "subject": "Fourth", "body": "<div>Fourth message.</div>", "attachments": []},
        {"id": "MSG5", "subject": "Fifth", "body": "<div>Fifth message.</div>", "attachments": []},
    ]


def refresh_page(target):
    return page("Osprey", "<p>One moment...</p>", '<meta http-equiv="Refresh" content="0; URL=%s">' % target)


NAV_BAR = ('<table><tr><td><a href="/cgi-bin/reply">Reply</a> | '
           '<a href="/cgi-bin/delmsg?msg={id}">Delete</a> | <a href="/cgi-bin/start">Inbox</a></td></tr></table>')


class Handler(fixture_site.Handler):
    session_cookie = SESSION_COOKIE

    def handle_any(self):
        url, query, raw = self.read_request()
        form = urllib.parse.parse_qs(raw, keep_blank_values=True)
        route = {
            "/": self.start_page, "/cgi-bin/login": self.plain_login, "/cgi-bin/changeuser": self.change_user,
            "/cgi-bin/dologin": self.login, "/cgi-bin/start": self.mailbox, "/cgi-bin/HoTMaiL": self.mailbox,
            "/cgi-bin/getmsg": self.message, "/cgi-bin/getatt": self.attachment,
            "/cgi-bin/delmsg": self.delete, "/__control/state": self.state, "/__control/show": self.show,
        }.get(url.path)
        if route is None and url.path.startswith("/attachments/"):
            route = self.attachment_file
        if route is None:
            self.reply(404, "no such page")
            return
        route(query, form)

    def login_form(self, shown_user):
        o = self.site.options
        lines = ['<table><tr><td>', '<form name="passwordform" method=post action="/cgi-bin/dologin">']
        if shown_user:
            lines += ["<b>&lt;%s@%s&gt;</b>" % (shown_user, o.domain),
                      '<input type=hidden name=login value="%s">' % shown_user,
                      '<a href="/cgi-bin/changeuser">Change User</a>']
        else:
            lines.append("Login name: <input type=text name=login size=16>")
        lines += ["Password: <input type=password name=passwd size=16>",
                  "<input type=radio name=js value=yes> JavaScript <input type=radio name=js value=no checked> None",
                  '<input type=hidden name=_lang value="EN">', "<input type=checkbox name=remember value=1>",
                  '<input type=submit name=enter value="Enter">', "</form>", "</td></tr></table>"]
        return page("Osprey - Sign in", "\n".join(lines))

    def start_page(self, query, form):
        start = self.site.options.start
        shown = {"plain": None, "this": self.site.options.user, "other": "bob"}[start]
        self.reply(200, self.login_form(shown))

    def plain_login(self, query, form):
        self.reply(200, self.login_form(None))

    def change_user(self, query, form):
        self.reply(200, refresh_page("/cgi-bin/login?fresh=1"))

    def login(self, query, form):
        o = self.site.options
        login, password = self.field(form, "login"), self.field(form, "passwd")
        self.record("login %s %s %s %s %s" % (login, password, self.field(form, "js"), self.field(form, "_lang"),
                                              self.field(form, "enter")))
        if o.busy:
            self.reply(200, "The service is busy. Please try again later.\n", "text/plain")
            return
        if login != o.user or password != o.password:
            self.reply(200, page("Osprey - Sign in", "<table><tr><td>We're Sorry, We Cannot<br>Process Your Request"
                                 "</td></tr><tr><td>Reason: Login Failed: wrong name or password</td></tr></table>"))
            return
        # A relative refresh, read against this page.
        self.reply(200, refresh_page("start?curmbox=F000000001"), extra=[("Set-Cookie", SESSION_COOKIE + "; path=/")])

    def mailbox(self, query, form):
        if not self.has_session():
            self.reply(200, self.login_form(None))
            return
        o = self.site.options
        size = o.page_size
        with self.site.lock:
            visible = self.site.visible()
        number = int(self.field(query, "page") or "1")
        pages = max(1, (len(visible) + size - 1) // size)
        rows = visible[(number - 1) * size:number * size]
        lines = ['<table><tr><td><a href="/cgi-bin/compose">Compose</a> | <a href="/cgi-bin/folders">Folders</a></td>',
                 '<td><form name="search" method=get action="/cgi-bin/search"><input type=text name=q>'
                 '<input type=submit value="Search"></form></td></tr></table>',
                 '<table><tr><td>', '<form name="hotmail" method=post action="/cgi-bin/HoTMaiL">', "<table>",
                 "<tr><td><input type=checkbox name=allbox></td><td>From</td><td>Subject</td></tr>"]
        for m in rows:
            lines.append('<tr><td><input type=checkbox name="%s"></td><td>Alice Sender</td>'
                         '<td><a href="/cgi-bin/getmsg?msg=%s&curmbox=F000000001">%s</a></td></tr>'
                         % (m["id"], m["id"], m["subject"]))
        if number < pages or (o.circular and pages > 1):
            following = number + 1 if number < pages else 1
            lines.append('<tr><td colspan=3><a href="/cgi-bin/HoTMaiL?page=%d">Next Page</a></td></tr>' % following)
        lines += ["</table>", "</form>", "</td></tr></table>",
                  '<table><tr><td><form name="move" method=post action="/cgi-bin/move">'
                  "<select name=tobox><option>Trash</option></select></form></td></tr>",
                  '<tr><td><a href="/cgi-bin/help">Help</a></td></tr></table>']
        self.reply(200, page(o.title, "\n".join(lines)), "text/html; charset=iso-8859-1")

    def message_page(self, m):
        port = self.server.server_address[1]
        nav = NAV_BAR.format(id=m["id"])
        parts = [
            "<table>",
            '<tr><td>From: Alice Sender &lt;alice@example.com&gt; <a href="/cgi-bin/addaddr">Save Address</a> '
            '<a href="/cgi-bin/block">Block Sender</a></td></tr>',
            "<tr><td>To: bob@example.com, carol@example.com</td></tr>",
            "<tr><td>Subject: %s</td></tr>" % m["subject"],
            "<tr><td>Date: Mon, 4 May 1998 10:00:00 -0700</td></tr>",
            "</table>",
            nav,
            m["body"],
            nav,
        ]
        for index, (name, size, _, _, framed) in enumerate(m["attachments"]):
            link = "/cgi-bin/getatt?msg=%s&att=%d" % (m["id"], index)
            if framed:
                link += "&hm___action=http://127.0.0.1:%d/attachments/%s/%d" % (port, m["id"], index)
            parts.append('<table><tr><td><b>Attachment: %s (%s)</b></td>'
                         '<td><a href="%s&vscan=scan">Scan with McAfee</a></td>'
                         '<td><a href="%s">Download without Scan</a></td></tr></table>'
                         % (name, size, "/cgi-bin/getatt?msg=%s&att=%d" % (m["id"], index), link))
        parts += ['<form name="move" method=post action="/cgi-bin/move">',
                  "<select name=tobox><option>Inbox</option></select></form>"]
        return page("Osprey - " + m["subject"], "\n".join(parts))

    def message(self, query, form):
        if not self.has_session():
            self.reply(200, self.login_form(None))
            return
        msgid = self.field(query, "msg")
        if msgid == self.site.options.slow and ("slowed " + msgid) not in self.site.events:
            self.record("slowed " + msgid)
            time.sleep(30)
        with self.site.lock:
            m = self.site.find(msgid)
        if m is None:
            self.reply(404, "no such message")
        else:
            self.reply(200, self.message_page(m), "text/html; charset=iso-8859-1")

    def find_attachment(self, msgid, index):
        with self.site.lock:
            m = self.site.find(msgid)
        if m is None or index >= len(m["attachments"]):
            return None
        if msgid == self.site.options.broken and index == 1:
            return None
        return m["attachments"][index]

    def attachment(self, query, form):
        if not self.has_session():
            self.reply(403, "no session")
            return
        attachment = self.find_attachment(self.field(query, "msg"), int(self.field(query, "att") or "0"))
        if attachment is None:
            self.reply(404, "no such attachment")
        elif attachment[4]:
            self.reply(200, page("Hotmail Attachment", "<frameset rows=\"50,*\"><frame src=\"/top\"></frameset>"),
                       "text/html; charset=iso-8859-1")
        else:
            self.reply(200, attachment[3], attachment[2])

    def attachment_file(self, query, form):
        if not self.has_session():
            self.reply(403, "no session")
            return
        _, _, msgid, index = urllib.parse.urlsplit(self.path).path.split("/")
        attachment = self.find_attachment(msgid, int(index))
        if attachment is None:
            self.reply(404, "no such attachment")
        else:
            self.reply(200, attachment[3], attachment[2])

    def delete(self, query, form):
        if not self.has_session():
            self.reply(403, "no session")
            return
        msgid = self.field(query, "msg")
        with self.site.lock:
            if msgid == self.site.options.refuse_delete and ("refused " + msgid) not in self.site.events:
                self.site.events.append("refused " + msgid)
                self.reply(500, "try again later")
                return
            if msgid not in self.site.deleted:
                self.site.deleted.append(msgid)
                self.site.events.append("deleted " + msgid)
        self.reply(200, page(self.site.options.title, "<p>Message deleted.</p>"))


def main():
    parser = fixture_site.option_parser()
    parser.add_argument("--domain", default="hotmail.com")
    parser.add_argument("--start", choices=["plain", "this", "other"], default="plain")
    parser.add_argument("--circular", action="store_true")
    parser.add_argument("--title", default="Hotmail Mailbox")
    parser.add_argument("--broken", default="")
    parser.add_argument("--slow", default="")
    parser.add_argument("--refuse-delete", default="")
    parser.add_argument("--busy", action="store_true")
    options = parser.parse_args()
    fixture_site.serve(Handler, fixture_site.Site(options, message_set()))


if __name__ == "__main__":
    main()
