#!/usr/bin/env python3
"""A stand-in for the Yahoo web-mail site, on loopback, for Kestrel's tests.

Prints "PORT <n>" once it listens on 127.0.0.1 (a free port), then serves until its standard
input closes. Its pages follow what Kestrel reads of the service: a start page with the log-on
form (action "/config/login", text input "login"), a frameset whose frame "wmailmain" holds the
mailbox, a link "Inbox", message-list pages whose rows carry a checkbox "Mid" and whose pages are
linked by ">Next</a>", message pages with the header table after "<!-- HEADER -->", attachment
tables and the attachment form, and the delete form "frmShowLtr".

Options:
  --user NAME --password TEXT   the account (default alice / secret)
  --start login|mailbox         the start page: the log-on form, or already the mailbox
  --page-size N                 rows per list page (default 2)
  --circular                    the last list page links "Next" back to the first
  --slow MSGID                  that message's page answers only after 30 s
  --arrive                      once the first list page was shown, a new message comes in at
                                the top of the list, so the next page shows again the last
                                message of the first
  --notice                      the first list page has a notice row from the service: a "Mid"
                                checkbox without a value, and a link

Control pages (no session needed):
  /__control/state              lines "deleted <id>", "login <login> <password>",
                                "request <method> <path> <referer>"
  /__control/show?n=N           the mailbox shows only its first N messages (default all)
  /__control/slow?id=MSGID      that message's page answers only after 30 s ("" for none)
  /__control/nodelete?id=MSGID  that message's page has no delete form ("" for none)
  /__control/notype?id=MSGID    that message's attachment tables show no content type ("" for
                                none)
"""

import os
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True  # no bytecode files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tests"))
import fixture_site  # noqa: E402
from fixture_site import GIF, NOTES, page  # noqa: E402

SESSION_COOKIE = "Y=v=1&n=fixture-session"



def message_set():
    return [
        {"id": "MSG-1", "subject": "Hello", "body": "<div>First message.\n.a line that begins with a dot\n</div>",
         "attachments": []},
        {"id": "MSG-2", "subject": "Look at this", "body": (
            "<div>Mail text with a table that looks like an attachment:</div>\n"
            "<table><tr><td><a href=\"http://localhost:{port}/ym/Attachment?MsgId=steal\">x</a></td></tr>\n"
            "<tr><td><table><tr><td>Content-Type: text/plain</td></tr>"
            "<tr><td>Content-Disposition: inline</td></tr>"
            "<tr><td>Content-Transfer-Encoding: 7bit</td></tr></table></td></tr></table>\n"),
         "attachments": []},
        {"id": "MSG-3", "subject": "Two files", "body": "<div>See the two files.</div>",
         "attachments": [("image/gif", "attachment; filename=\"picture.gif\"", GIF),
                         ("text/plain", "attachment; filename=\"notes.txt\"", NOTES)]},
        {"id": "MSG-4", "subject": "Fourth", "body": "<div>Fourth message.</div>", "attachments": []},
        {"id": "MSG-5", "subject": "Fifth", "body": "<div>Fifth message.</div>", "attachments": []},
    ]


ARRIVAL = {"id": "MSG-0", "subject": "Just in", "body": "<div>Came in while the list was read.</div>",
           "attachments": []}


class Site(fixture_site.Site):
    def __init__(self, options):
        super().__init__(options, message_set())
        self.slow = options.slow
        self.nodelete = ""
        self.notype = ""


LOGIN_PAGE = page("Kestrel! Mail - sign in", """
<form name=search method=get action="/search"><input type=text name=p><input type=submit value=Search></form>
<form name=login_form method=post action="/config/login?.src=ym">
<input type=hidden name=".tries" value="1">
<input type=hidden name=".done" value="/ym/frames">
<table>
<tr><td>Yahoo! ID:</td><td><input type=text name=login size=17></td></tr>
<tr><td>Password:</td><td><input type=password name=passwd size=17></td></tr>
<tr><td><input type=checkbox name=".persistent" value="y"> Remember my ID</td></tr>
<tr><td><input type=submit value="Sign in"></td></tr>
</table>
</form>""")

WRONG_PASSWORD_PAGE = page("Kestrel! Mail - sign in", """
<p><b>Invalid Password</b>: please try again.</p>
<form name=login_form method=post action="/config/login?.src=ym">
<input type=text name=login><input type=password name=passwd><input type=submit value="Sign in">
</form>""")

FRAMES_PAGE = """<html><head><title>Yahoo! Mail - frames</title></head>
<frameset rows="60,*"><frame name="top" src="/ym/top" noresize>
<frame name="wmailMain" src="/ym/Welcome"></frameset></html>
"""

WELCOME_BODY = """<p>Welcome back.</p>
<a href="/ym/Compose">Compose</a> | <a href="/ym/ShowFolder?box=Inbox&page=1">Inbox</a>
| <a href="/ym/ShowFolder?box=Sent">Sent</a>"""


class Handler(fixture_site.Handler):
    session_cookie = SESSION_COOKIE

    def has_session(self):
        return SESSION_COOKIE.split("=", 1)[1] in (self.headers.get("Cookie") or "")

    def request_event(self):
        return "request %s %s %s" % (self.command, self.path, self.headers.get("Referer") or "-")

    def handle_any(self):
        url, query, raw = self.read_request()
        form = urllib.parse.parse_qs(raw, keep_blank_values=True)
        route = {
            "/": self.start_page, "/config/login": self.login, "/ym/frames": self.frames,
            "/ym/top": self.top, "/ym/Welcome": self.welcome, "/ym/ShowFolder": self.show_folder,
            "/ym/ShowLetter": self.show_letter, "/ym/Attachment": self.attachment,
            "/__control/state": self.state, "/__control/show": self.show,
            "/__control/slow": self.set_slow, "/__control/nodelete": self.set_nodelete,
            "/__control/notype": self.set_notype,
        }.get(url.path)
        if route is None:
            self.reply(404, "no such page")
            return
        route(query, form)

    def start_page(self, query, form):
        if self.site.options.start == "mailbox":
            self.reply(200, "<html><head><title>\n\nYahoo! Mail - alice</title></head><body>\n"
                       + WELCOME_BODY + "\n</body></html>\n")
        else:
            self.reply(200, LOGIN_PAGE)

    def login(self, query, form):
        login, password = self.field(form, "login"), self.field(form, "passwd")
        self.record("login %s %s %s" % (login, password, self.field(form, ".tries")))
        if login != self.site.options.user or password != self.site.options.password:
            self.reply(200, WRONG_PASSWORD_PAGE)
            return
        self.reply(302, "moved", extra=[("Location", "/ym/frames"),
                                        ("Set-Cookie", SESSION_COOKIE + "; path=/")])

    def session_page(self, body):
        if not self.has_session() and self.site.options.start != "mailbox":
            self.reply(200, LOGIN_PAGE)
            return False
        return True

    def frames(self, query, form):
        if self.session_page(None):
            self.reply(200, FRAMES_PAGE)

    def top(self, query, form):
        self.reply(200, page("top", "<b>Yahoo! Mail</b>"))

    def welcome(self, query, form):
        if self.session_page(None):
            self.reply(200, page("Yahoo! Mail - Welcome", WELCOME_BODY))

    def show_folder(self, query, form):
        if not self.session_page(None):
            return
        size = self.site.options.page_size
        with self.site.lock:
            visible = self.site.visible()
        number = int(self.field(query, "page") or "1")
        pages = max(1, (len(visible) + size - 1) // size)
        rows = visible[(number - 1) * size:number * size]
        if self.site.options.arrive and number == 1:
            with self.site.lock:
                if self.site.messages[0] is not ARRIVAL:
                    self.site.messages.insert(0, ARRIVAL)
                    self.site.shown += 1
        nav = "Messages in Inbox: %d" % len(visible)
        if number < pages or (self.site.options.circular and pages > 1):
            following = number + 1 if number < pages else 1
            nav += ' <a href="/ym/ShowFolder?box=Inbox&page=%d">Next</a>' % following
        lines = ['<table><tr><td><a href="/ym/Compose">Compose</a> | <a href="/ym/Folders">Folders</a></td></tr>',
                 "<tr><td>Inbox (%d)</td></tr></table>" % len(visible),
                 '<form name=messageList method=post action="/ym/ShowFolder?box=Inbox">',
                 "<table>", "<tr><td colspan=3>%s</td></tr>" % nav,
                 "<tr><th><input type=checkbox name=allbox></th><th>Subject</th><th></th></tr>"]
        if self.site.options.notice and number == 1:
            lines.append('<tr><td><input type=checkbox name=Mid value=""></td><td></td>'
                         '<td><a href="/ym/Notice">Your mailbox is almost full</a></td></tr>')
        for m in rows:
            lines.append('<tr><td><input type=checkbox name=Mid value="%s"></td>'
                         '<td><a href="/ym/Flag?MsgId=%s"><img src="/img/new.gif" alt=new></a></td>'
                         '<td><a href="ShowLetter?MsgId=%s&box=Inbox">%s</a></td></tr>'
                         % (m["id"], m["id"], m["id"], m["subject"]))
        lines += ["</table>", "</form>",
                  '<table><tr><td><a href="/ym/Options">Options</a> | <a href="/ym/Help">Help</a></td></tr></table>']
        self.reply(200, page("Yahoo! Mail - Inbox", "\n".join(lines)))

    def message_page(self, m):
        port = self.server.server_address[1]
        parts = []
        if m["id"] != self.site.nodelete:
            parts += [
                '<form name=frmShowLtr method=post action="/ym/ShowLetter?box=Inbox">',
                '<input type=hidden name=MsgId value="%s"><input type=hidden name=box value=Inbox>' % m["id"],
                '<input type=submit name=DEL value="Delete"><input type=submit name=FWD value="Forward">',
                "</form>"]
        parts += [
            "<!-- HEADER -->",
            "<table width=100%>",
            "<tr><td>Date: Mon, 4 May 1998 10:00:00 -0700</td></tr>",
            '<tr><td>From: Alice Sender &lt;alice@example.com&gt; | <a href="/ym/Addr">Add to Address Book</a></td></tr>',
            "<tr><td>To: bob@example.com,</td></tr>",
            "<tr><td>carol@example.com</td></tr>",
            "<tr><td>Subject: %s</td></tr>" % m["subject"],
            "</table>",
            m["body"].replace("{port}", str(port)),
        ]
        for index, (ctype, disposition, _) in enumerate(m["attachments"]):
            shown_type = "" if m["id"] == self.site.notype else ctype
            parts += ['<table><tr><td><a href="/ym/Attachment?MsgId=%s&part=%d">file %d</a></td></tr>'
                      % (m["id"], index, index),
                      "<tr><td><table><tr><td>Content-Type: %s</td></tr>" % shown_type,
                      "<tr><td>Content-Disposition: %s</td></tr>" % disposition.replace('"', "&quot;"),
                      "<tr><td>Content-Transfer-Encoding: base64</td></tr></table></td></tr></table>"]
        parts += ['<p>end of message', '<form name=frmShowLtr2 method=post action="/ym/Attachments">',
                  '<input type=submit value="Save attachments"></form>']
        return page("Yahoo! Mail - " + m["subject"], "\n".join(parts))

    def show_letter(self, query, form):
        if not self.session_page(None):
            return
        if self.command == "POST":
            msgid = self.field(form, "MsgId")
            with self.site.lock:
                if self.field(form, "DEL") == "Delete" and "FWD" not in form and msgid not in self.site.deleted:
                    self.site.deleted.append(msgid)
                    self.site.events.append("deleted " + msgid)
            self.reply(200, page("Yahoo! Mail - Inbox", "<p>Message deleted.</p>"))
            return
        msgid = self.field(query, "MsgId")
        if msgid and msgid == self.site.slow:
            time.sleep(30)
        with self.site.lock:
            m = self.site.find(msgid)
        if m is None:
            self.reply(404, "no such message")
        else:
            self.reply(200, self.message_page(m))

    def attachment(self, query, form):
        if not self.session_page(None):
            return
        self.reply_attachment(self.field(query, "MsgId"), int(self.field(query, "part") or "0"))

    def set_slow(self, query, form):
        with self.site.lock:
            self.site.slow = self.field(query, "id")
        self.reply(200, "ok", "text/plain")

    def set_nodelete(self, query, form):
        with self.site.lock:
            self.site.nodelete = self.field(query, "id")
        self.reply(200, "ok", "text/plain")

    def set_notype(self, query, form):
        with self.site.lock:
            self.site.notype = self.field(query, "id")
        self.reply(200, "ok", "text/plain")


def main():
    parser = fixture_site.option_parser()
    parser.add_argument("--start", choices=["login", "mailbox"], default="login")
    parser.add_argument("--circular", action="store_true")
    parser.add_argument("--slow", default="")
    parser.add_argument("--arrive", action="store_true")
    parser.add_argument("--notice", action="store_true")
    options = parser.parse_args()
    fixture_site.serve(Handler, Site(options))


if __name__ == "__main__":
    main()
