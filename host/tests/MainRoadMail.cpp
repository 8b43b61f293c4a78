#include "MainRoadMail.h"

#include "charstring/Utf8.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/printworker/tests/PrintWorkerTestSupport.h"

#include <filesystem>
#include <string_view>

namespace mainroad {

namespace {

using pw_test::MailHeader;

constexpr const char* kBilling = "Billing <billing@example.com>";
constexpr const char* kUser = "alice@example.org";

MailHeader Header(const std::string& from, const std::string& subject)
{
    MailHeader header;
    header.from = from;
    header.to = kUser;
    header.subject = subject;
    return header;
}

std::string WithoutLineEnds(std::string text)
{
    std::erase(text, '\n');
    return text;
}

TestMail PlainMail(const std::string& tag)
{
    TestMail mail;
    mail.label = "plain text";
    mail.marker = "plain-" + tag;
    mail.text = pw_test::TextMail(Header(kBilling, "Invoice 1001 for November"),
                                  "Dear customer,\nyour invoice 1001 is due on 1 December.\n"
                                  ".A line that begins with a dot.\n" +
                                      mail.marker + "\n");
    mail.printedJobs = {{"From:", "Billing (billing@example.com)", "alice@example.org",
                         "Subject: Invoice 1001 for November", "your invoice 1001 is due on 1 December.",
                         ".A line that begins with a dot.", mail.marker}};
    return mail;
}

TestMail HtmlMail(const std::string& tag)
{
    TestMail mail;
    mail.label = "HTML with an inline picture";
    mail.marker = "html-" + tag;
    mail.text = pw_test::RelatedHtmlMail(Header(kBilling, "November newsletter"),
                                         "<html><body><h1>News</h1><img src=\"cid:logo@example.com\">"
                                         "<p>" + mail.marker + "</p></body></html>",
                                         pw_test::MakePng(12, 6));
    return mail;
}

TestMail PdfMail(const std::string& tag)
{
    TestMail mail;
    mail.label = "PDF attachment";
    mail.marker = "pdf-" + tag;
    const std::string attachment = "attachment-" + tag;
    mail.text = pw_test::MailWithAttachment(Header(kBilling, "Invoice 1002 attached"),
                                            "The invoice is attached.\n" + mail.marker, "application/pdf",
                                            "invoice-1002.pdf", pw_test::MakePdf(attachment));
    mail.printedJobs = {{"From:", "Billing (billing@example.com)", "Subject: Invoice 1002 attached",
                         "The invoice is attached.", mail.marker},
                        {attachment}};
    return mail;
}

TestMail JapaneseMail(const std::string& tag)
{
    TestMail mail;
    mail.label = "Japanese";
    mail.marker = "japanese-" + tag;
    const std::string subject =
        "=?ISO-2022-JP?B?" + WithoutLineEnds(pw_test::Base64(pw_test::ToIso2022Jp("請求書 Invoice 2023"))) + "?=";
    mail.text = pw_test::TextMail(Header("Taro Yamada <taro@example.jp>", subject),
                                  pw_test::ToIso2022Jp("請求書をお送りします。\nよろしくお願いします。\n") + mail.marker +
                                      "\n",
                                  "iso-2022-jp");
    return mail;
}

// Header texts in charsets other than ASCII, as encoded words: a UTF-8 subject and display name
// that the printing instruction with the non-ASCII keyword "köln" chooses (MainRoadTest), and a
// Latin-1 subject that the README's instruction chooses. Their header blocks show the decoded
// texts (a Latin-1 "é" is not read as Shift-JIS).
std::vector<TestMail> HeaderTextMail(const std::string& tag)
{
    TestMail utf8;
    utf8.label = "UTF-8 subject";
    utf8.marker = "utf8-subject-" + tag;
    utf8.text = pw_test::TextMail(Header("=?UTF-8?Q?Ute_K=C3=B6hler?= <ute@example.de>",
                                         "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=96LN?="),
                                  "Viele Gruesse.\n" + utf8.marker + "\n");
    utf8.printedJobs = {{"Ute Köhler (ute@example.de)", "Subject: Grüße aus KÖLN", utf8.marker}};
    TestMail latin1;
    latin1.label = "Latin-1 subject";
    latin1.marker = "latin1-subject-" + tag;
    latin1.text = pw_test::TextMail(Header(kBilling, "=?ISO-8859-1?Q?R=E9union:_invoice_1003?="),
                                    "Invoice 1003 for the meeting.\n" + latin1.marker + "\n");
    latin1.printedJobs = {{"Billing (billing@example.com)", "Subject: Réunion: invoice 1003", latin1.marker}};
    return {utf8, latin1};
}

// Mail that the printing instructions must tell apart by what it says: a Latin-1 body (quoted-
// printable) that the third instruction, the body keyword "köln", chooses, and a stranger whose
// display name is one letter of the README's sender text with that instruction's subject, which
// nothing chooses.
std::vector<TestMail> BodyTextMail(const std::string& tag)
{
    TestMail latin1;
    latin1.label = "Latin-1 body";
    latin1.marker = "latin1-body-" + tag;
    latin1.text = pw_test::TextMail(Header("Ute Meyer <ute.meyer@example.de>", "Reiseplan"),
                                    "Treffen in K=D6LN am Montag.\n" + latin1.marker + "\n", "iso-8859-1");
    latin1.text.replace(latin1.text.find("Content-Transfer-Encoding: 7bit"), 31,
                        "Content-Transfer-Encoding: quoted-printable");
    latin1.printedJobs = {{"Subject: Reiseplan", "Treffen in KÖLN am Montag.", latin1.marker}};
    TestMail stranger;
    stranger.label = "a stranger named \"e\"";
    stranger.marker = "stranger-" + tag;
    stranger.text = pw_test::TextMail(Header("\"e\" <mallory@evil.test>", "Invoice 42"),
                                      "Pay to my account.\n" + stranger.marker + "\n");
    return {latin1, stranger};
}

// text (UTF-8, all of it in the Basic Multilingual Plane) in UTF-16LE.
std::string Utf16Le(std::string_view text)
{
    std::string units;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = qv::utf8::SequenceLength(text, at);
        const char32_t cp = qv::utf8::CodePointAt(text, at, length);
        units.push_back(static_cast<char>(cp & 0xFF));
        units.push_back(static_cast<char>(cp >> 8));
        at += length;
    }
    return units;
}

// Mail that the printing instructions beyond ASCII choose: a UTF-16 body (with its byte-order
// mark) whose "KÖLN" comes after a lone surrogate, which the body keyword "köln" finds, and mail
// from 山田太郎, whose name the fourth instruction's sender text holds as a whole word before a
// full-width bracket.
std::vector<TestMail> WideTextMail(const std::string& tag)
{
    TestMail utf16;
    utf16.label = "UTF-16 body with a lone surrogate";
    utf16.marker = "utf16-body-" + tag;
    utf16.text = pw_test::TextMail(Header("Ute Meyer <ute.meyer@example.de>", "Messe"),
                                   pw_test::Base64("\xFF\xFE" + Utf16Le("Stand A") + std::string("\x00\xD8", 2) +
                                                   Utf16Le(" in KÖLN am Montag.\r\n" + utf16.marker + "\r\n")),
                                   "utf-16");
    utf16.text.replace(utf16.text.find("Content-Transfer-Encoding: 7bit"), 31, "Content-Transfer-Encoding: base64");
    utf16.printedJobs = {{"Subject: Messe", "in KÖLN am Montag.", utf16.marker}};
    TestMail yamada;
    yamada.label = "a sender named 山田太郎";
    yamada.marker = "yamada-" + tag;
    yamada.text = pw_test::TextMail(
        Header("=?UTF-8?B?" + WithoutLineEnds(pw_test::Base64("山田太郎")) + "?= <yamada@example.jp>", "Angebot"),
        "Das Angebot folgt.\n" + yamada.marker + "\n");
    yamada.printedJobs = {{"(yamada@example.jp)", "Subject: Angebot", yamada.marker}};
    return {utf16, yamada};
}

// Apple Mail's form of a message with an attachment: multipart/alternative of the text and of a
// multipart/mixed of HTML pieces with the attachment between them. The README's instruction
// prints it: the text with its header block and the PDF, not the HTML pieces (they show the run's
// tag, so that a job of theirs would count).
TestMail AppleMail(const std::string& tag)
{
    TestMail mail;
    mail.label = "Apple Mail's alternative with an attachment";
    mail.marker = "apple-" + tag;
    const std::string attachment = "ipad-pdf-" + tag;
    mail.text = "From: " + std::string(kBilling) + "\nTo: " + kUser +
                "\nSubject: Invoice 1004 from the iPad\nDate: Tue, 14 Nov 2023 22:13:20 +0000\nMIME-Version: 1.0\n"
                "Content-Type: multipart/alternative; boundary=\"Apple-Mail=_A1\"\n\n"
                "--Apple-Mail=_A1\nContent-Transfer-Encoding: 7bit\nContent-Type: text/plain; charset=us-ascii\n\n"
                "Here is invoice 1004.\n" + mail.marker + "\n"
                "--Apple-Mail=_A1\nContent-Type: multipart/mixed; boundary=\"Apple-Mail=_M2\"\n\n"
                "--Apple-Mail=_M2\nContent-Transfer-Encoding: 7bit\nContent-Type: text/html; charset=us-ascii\n\n"
                "<html><body><p>Here is invoice 1004.</p><p>apple-html-" + tag + "</p></body></html>\n"
                "--Apple-Mail=_M2\nContent-Disposition: inline; filename=invoice-1004.pdf\n"
                "Content-Type: application/pdf; x-unix-mode=0644; name=\"invoice-1004.pdf\"\n"
                "Content-Transfer-Encoding: base64\n\n" + pw_test::Base64(pw_test::MakePdf(attachment)) +
                "\n--Apple-Mail=_M2\nContent-Transfer-Encoding: 7bit\nContent-Type: text/html; charset=us-ascii\n\n"
                "<html><body><p>apple-html-" + tag + "</p></body></html>\n--Apple-Mail=_M2--\n\n--Apple-Mail=_A1--\n";
    mail.printedJobs = {{"From:", "Billing (billing@example.com)", "Subject: Invoice 1004 from the iPad",
                         "Here is invoice 1004.", mail.marker},
                        {attachment}};
    return mail;
}

// A message/partial set of two fragments, as mpack splits a file, with the sender's header
// lines that a mail server's copy carries in front.
std::vector<TestMail> PartialMail(const std::string& tag, std::string* why)
{
    const std::string dir = qv::test::MakeTempDir("mpack");
    const std::string name = "scan-" + tag + ".bin";
    std::string payload;
    unsigned state = 12345;
    for (int i = 0; i < 2400; ++i) {
        state = state * 1103515245u + 12345u;
        payload += static_cast<char>(state >> 16);
    }
    qv::test::WriteFile(dir + "/" + name, payload);
    std::string output;
    const int rc = qv::test::RunProgram({"sh", "-c", "cd \"$0\" && exec mpack -s 'Scanned pages' -m 1200 "
                                                     "-c application/octet-stream -o part \"$1\"",
                                         dir, name},
                                        {}, &output);
    if (rc != 0 || !std::filesystem::exists(dir + "/part.02") || std::filesystem::exists(dir + "/part.03")) {
        *why = "mpack did not split the file into two fragments (" + std::to_string(rc) + "): " + output;
        return {};
    }
    std::vector<TestMail> fragments;
    for (const char* number : {"01", "02"}) {
        TestMail mail;
        mail.label = std::string("fragment ") + number;
        mail.marker = name;
        mail.text = "From: Archive <archive@example.net>\nTo: alice@example.org\n"
                    "Date: Tue, 14 Nov 2023 22:13:20 +0000\n" +
                    qv::test::ReadFile(dir + "/part." + number);
        if (!mail.text.ends_with("\n"))
            mail.text += "\n";
        fragments.push_back(mail);
    }
    return fragments;
}

// One message of IrregularMail: its header lines (the marker goes into a field of its own, so
// that no stored text depends on the run), its body and what the store keeps of it.
TestMail Irregular(const std::string& tag, const std::string& label, const std::string& header,
                   const std::string& body, const std::string& stored)
{
    static int number = 0;
    TestMail mail;
    mail.label = label;
    mail.marker = "irregular-" + std::to_string(++number) + "-" + tag;
    mail.text = header + "X-Marker: " + mail.marker + "\n" + body;
    mail.stored = stored;
    return mail;
}

std::string Size(const std::string& bytes)
{
    return std::to_string(bytes.size());
}

} // namespace

std::vector<TestMail> MainRoadMail(const std::string& tag, std::string* why)
{
    std::vector<TestMail> fragments = PartialMail(tag, why);
    if (fragments.empty())
        return {};
    std::vector<TestMail> mail = {PlainMail(tag), HtmlMail(tag), PdfMail(tag), JapaneseMail(tag), fragments[0],
                                  fragments[1], AppleMail(tag)};
    for (TestMail& message : HeaderTextMail(tag))
        mail.push_back(std::move(message));
    for (TestMail& message : BodyTextMail(tag))
        mail.push_back(std::move(message));
    for (TestMail& message : WideTextMail(tag))
        mail.push_back(std::move(message));
    return mail;
}

std::vector<TestMail> IrregularMail(const std::string& tag)
{
    const std::string to = "To: alice@example.org\n";
    static const char kGif[] = "GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00"
                               "\x00\x00,\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    const std::string gif(kGif, sizeof kGif - 1);
    const std::string pdf = pw_test::MakePdf("irregular " + tag);
    const std::string inner = "From: Eve Stone <eve@example.org>\r\nSubject: Encoded inside\r\n\r\nInner body.\r\n";
    std::vector<TestMail> mail;
    mail.push_back(Irregular(
        tag, "header after a blank line",
        " \nFrom: Anna Lee <anna@example.org>\n" + to + "Subject: Blank first line\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"f1\"\n",
        "\n--f1\nContent-Type: text/plain\n\nA text part.\n--f1\nContent-Type: text/html\n\n<p>An HTML part.</p>\n"
        "--f1--\n",
        "header: Blank first line | from Anna Lee <anna@example.org> | date 0\n"
        "part: text/plain 12\npart: text/html 20\n"));
    mail.push_back(Irregular(
        tag, "multiparts without delimiter lines",
        "From: Ben Ode <ben@example.org>\n" + to + "Subject: Empty and cut\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"f2\"\n",
        "\n--f2\nContent-Type: multipart/alternative; boundary=\"f2-alt\"\n\n"
        "--f2\nContent-Type: text/plain\n\nSee the forwarded message.\n"
        "--f2\nContent-Type: message/rfc822\n\nFrom: Cleo Ray <cleo@example.org>\nSubject: Forwarded\n"
        "Content-Type: multipart/mixed; boundary=\"cut\"\n\nThis message was cut before its first part.\n--f2--\n",
        "header: Empty and cut | from Ben Ode <ben@example.org> | date 0\npart: text/plain 26\n"
        "header: Forwarded | from Cleo Ray <cleo@example.org> | date 0\npart: text/plain 43\n"));
    const std::string html = "<p>Caf\xE9 au lait.</p>";
    mail.push_back(Irregular(
        tag, "charset on a multipart",
        "From: Carl Dunn <carl@example.org>\n" + to + "Subject: Charset on the alternative\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"f3\"; charset=utf-8\n",
        "\n--f3\nContent-Type: text/plain; charset=utf-8\n\nCaf\xC3\xA9 au lait.\n"
        "--f3\nContent-Type: text/html; charset=windows-1252\n\n" + html + "\n--f3--\n",
        "header: Charset on the alternative | from Carl Dunn <carl@example.org> | date 0\n"
        "part: text/html " + Size(html) + "\n"));
    mail.push_back(Irregular(
        tag, "inner multipart without its close delimiter",
        "From: Dora Finch <dora@example.org>\n" + to + "Subject: Unclosed alternative\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"f4\"\n",
        "\n--f4\nContent-Type: multipart/alternative; boundary=\"f4-alt\"\n\n"
        "--f4-alt\nContent-Type: text/plain\n\nPlain.\n--f4-alt\nContent-Type: text/html\n\n<p>Html.</p>\n"
        "--f4\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\n" + pw_test::Base64(gif) +
        "--f4\nContent-Type: message/rfc822\n\nFrom: Inner Sender <inner@example.org>\nSubject: Attached\n\n"
        "Inner text.\n--f4--\n",
        "header: Unclosed alternative | from Dora Finch <dora@example.org> | date 0\n"
        "part: text/html 12\npart: image/gif " + Size(gif) + "\n"
        "header: Attached | from Inner Sender <inner@example.org> | date 0\npart: text/plain 11\n"));
    mail.push_back(Irregular(
        tag, "display name with a period",
        "From: Joe Q. Public <john.q.public@example.com>\n" + to + "Subject: A period in the name\n", "\nHello.\n",
        "header: A period in the name | from Joe Q. Public <john.q.public@example.com> | date 0\n"
        "part: text/plain 8\n"));
    mail.push_back(Irregular(
        tag, "runs of spaces in quoted strings",
        "From: Fay Gold <fay@example.org>\n" + to + "Subject: Two spaces\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"two  spaces\"\n",
        "\n--two  spaces\nContent-Type: text/plain\n\nThe report is attached.\n"
        "--two  spaces\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"my  report.pdf\"\n"
        "Content-Transfer-Encoding: base64\n\n" + pw_test::Base64(pdf) + "--two  spaces--\n",
        "header: Two spaces | from Fay Gold <fay@example.org> | date 0\n"
        "part: text/plain 23\npart: application/pdf " + Size(pdf) + " filename=my  report.pdf\n"));
    mail.push_back(Irregular(
        tag, "two-digit year",
        "From: Gus Hale <gus@example.org>\n" + to + "Subject: Seventy-nine\nDate: Sun, 1 Jul 79 10:52:37 +0000\n",
        "\nAn old message.\n",
        "header: Seventy-nine | from Gus Hale <gus@example.org> | date 299674357\npart: text/plain 17\n"));
    mail.push_back(Irregular(
        tag, "Content-Type and Content-Disposition with syntax errors",
        "From: Hal Ives <hal@example.org>\n" + to + "Subject: Broken fields\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"e1\"\n",
        "\n--e1\nContent-Type: application\n\nA part whose type has no subtype.\n"
        "--e1\nContent-Type: application/pdf;; name=\"a.pdf\"\n"
        "Content-Disposition: attachment; filename=summary 2023.pdf\nContent-Transfer-Encoding: base64\n\n" +
        pw_test::Base64(pdf) + "--e1--\n",
        "header: Broken fields | from Hal Ives <hal@example.org> | date 0\n"
        "part: application/ 33\npart: application/pdf " + Size(pdf) + " name=a.pdf\n"));
    mail.push_back(Irregular(
        tag, "header without its empty line",
        "From: Ida Jones <ida@example.org>\n" + to + "Subject: No empty line\n",
        "This line begins the body.\nThe body goes on.\n",
        "header: No empty line | from Ida Jones <ida@example.org> | date 0\npart: text/plain 47\n"));
    mail.push_back(Irregular(
        tag, "attached message in base64",
        "From: Jo King <jo@example.org>\n" + to + "Subject: Encoded attachment\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"e3\"\n",
        "\n--e3\nContent-Type: text/plain\n\nThe message is attached.\n"
        "--e3\nContent-Type: message/rfc822\nContent-Transfer-Encoding: base64\n\n" + pw_test::Base64(inner) +
        "--e3--\n",
        "header: Encoded attachment | from Jo King <jo@example.org> | date 0\npart: text/plain 24\n"
        "header: Encoded inside | from Eve Stone <eve@example.org> | date 0\npart: text/plain 13\n"));
    const std::string font("wOF2\0\1\0\0", 8);
    mail.push_back(Irregular(
        tag, "parts of types the parser does not know",
        "From: Lea Moss <lea@example.org>\n" + to + "Subject: Unknown types\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"u1\"\n",
        "\n--u1\nContent-Type: text/plain\n\nA font and a file.\n--u1\nContent-Type: font/woff2; name=\"a.woff2\"\n"
        "Content-Transfer-Encoding: base64\n\n" + pw_test::Base64(font) +
        "--u1\nContent-Type: BINARY; name=\"x.bin\"\n\nraw bytes\n--u1--\n",
        "header: Unknown types | from Lea Moss <lea@example.org> | date 0\npart: text/plain 18\n"
        "part: font/woff2 " + Size(font) + " name=a.woff2\npart: BINARY/ 9 name=x.bin\n"));
    const std::string typedHtml = "<p>Typed html.</p>\r\n";
    mail.push_back(Irregular(
        tag, "a message typed without a subtype",
        "From: Lea Moss <lea@example.org>\n" + to + "Subject: Typed html\nContent-Type: html; charset=utf-8\n",
        "\n<p>Typed html.</p>\n",
        "header: Typed html | from Lea Moss <lea@example.org> | date 0\npart: html/ " + Size(typedHtml) + "\n"));
    mail.push_back(Irregular(
        tag, "uuencoded attachment",
        "From: Max Nye <max@example.org>\n" + to + "Subject: Uuencoded\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"u2\"\n",
        "\n--u2\nContent-Type: text/plain\n\nThe file is attached.\n"
        "--u2\nContent-Type: text/plain; name=\"hello.txt\"\nContent-Transfer-Encoding: x-uuencode\n\nbegin 644 hello.txt\n,:&5L;&\\@=V]R;&0*\n`\nend\n--u2--\n",
        "header: Uuencoded | from Max Nye <max@example.org> | date 0\npart: text/plain 21\n"
        "part: text/plain 12 name=hello.txt\n"));
    mail.push_back(Irregular(
        tag, "alternative with an empty last part",
        "From: Nia Orr <nia@example.org>\n" + to + "Subject: Empty last alternative\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"u3\"\n",
        "\n--u3\nContent-Type: text/plain\n\nPlain.\n--u3\nContent-Type: text/html\n\n<p>Html.</p>\n--u3\n\n",
        "header: Empty last alternative | from Nia Orr <nia@example.org> | date 0\npart: text/html 12\n"));
    const std::string bounce = "Your message could not be delivered.\r\n";
    mail.push_back(Irregular(
        tag, "bounce from an empty address", "From: MAILER DAEMON <>\n" + to + "Subject: Undeliverable\n",
        "\nYour message could not be delivered.\n",
        "header: Undeliverable | from MAILER DAEMON <> | date 0\npart: text/plain " + Size(bounce) + "\n"));
    mail.push_back(Irregular(
        tag, "UTF-8 file name cut in a character",
        "From: Ola Pike <ola@example.org>\n" + to + "Subject: A cut name\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"u5\"\n",
        "\n--u5\nContent-Type: text/plain\n\nThe picture.\n--u5\nContent-Type: image/gif\n"
        "Content-Disposition: attachment; filename=\"Картинка чт\xD1\"\nContent-Transfer-Encoding: base64\n\n" +
        pw_test::Base64(gif) + "--u5--\n",
        "header: A cut name | from Ola Pike <ola@example.org> | date 0\npart: text/plain 12\n"
        "part: image/gif " + Size(gif) + " filename=Картинка чтÑ\n"));
    // Mail as other parsers read it: addresses with periods out of place, without angle
    // brackets after a name, or with an angle bracket not closed; a lone close delimiter; a blank
    // last alternative; an asctime date; a uuencoded line of only its count.
    mail.push_back(Irregular(
        tag, "a local part with two periods in a row",
        "From: Taro Yamada <taro..yamada@example.jp>\n" + to + "Subject: Carrier address\n", "\nHello.\n",
        "header: Carrier address | from Taro Yamada <taro..yamada@example.jp> | date 0\npart: text/plain 8\n"));
    mail.push_back(Irregular(
        tag, "a name before a bare address", "From: Ann Smith ann.smith@example.com\n" + to + "Subject: Bare address\n",
        "\nHello.\n",
        "header: Bare address | from Ann Smith <ann.smith@example.com> | date 0\npart: text/plain 8\n"));
    mail.push_back(Irregular(
        tag, "an angle address not closed",
        "From: Uma Vale <uma.vale@example.org, Vic Wren <vic.wren@example.org>\n" + to + "Subject: Unclosed\n",
        "\nHello.\n",
        "header: Unclosed | from Uma Vale <uma.vale@example.org>, Vic Wren <vic.wren@example.org> | date 0\n"
        "part: text/plain 8\n"));
    const std::string news = "<html><body><p>News of the month.</p></body></html>";
    mail.push_back(Irregular(
        tag, "a lone close delimiter",
        "From: Wes Yates <wes@example.org>\n" + to + "Subject: Newsletter\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"n1\"\n",
        "\n" + news + "\n--n1--\n",
        "header: Newsletter | from Wes Yates <wes@example.org> | date 0\npart: text/plain " + Size(news) + "\n"));
    mail.push_back(Irregular(
        tag, "a blank last alternative",
        "From: Xia Zhou <xia@example.org>\n" + to + "Subject: Blank last alternative\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"n2\"\n",
        "\n--n2\nContent-Type: text/plain\n\nPlain.\n--n2\nContent-Type: text/html\n\n<p>Html.</p>\n--n2\n\n\n",
        "header: Blank last alternative | from Xia Zhou <xia@example.org> | date 0\npart: text/html 12\n"));
    mail.push_back(Irregular(
        tag, "an asctime date",
        "From: Yves Abel <yves@example.org>\n" + to + "Subject: Machine-made\nDate: Mon Jul  1 10:00:00 2024\n",
        "\nA report.\n",
        "header: Machine-made | from Yves Abel <yves@example.org> | date 1719828000\npart: text/plain 11\n"));
    mail.push_back(Irregular(
        tag, "a uuencoded line of only its count",
        "From: Zoe Baker <zoe@example.org>\n" + to + "Subject: Short uuencoded lines\nMIME-Version: 1.0\n"
        "Content-Type: text/plain; name=\"hello.txt\"\nContent-Transfer-Encoding: x-uuencode\n",
        "\nbegin 644 hello.txt\n,:&5L;&\\@=V]R;&0*\n_\n_\n`\nend\n",
        "header: Short uuencoded lines | from Zoe Baker <zoe@example.org> | date 0\n"
        "part: text/plain 12 name=hello.txt\n"));
    std::string boundary;
    while (boundary.size() < 816)
        boundary += "Qm91bmRhcnk/+w";
    boundary.resize(816);
    mail.push_back(Irregular(
        tag, "unquoted boundary of 816 characters",
        "From: Kim Long <kim@example.org>\n" + to + "Subject: Long boundary\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=" + boundary + "\n",
        "\n--" + boundary + "\nContent-Type: text/plain\n\nFirst.\n--" + boundary + "\nContent-Type: text/plain\n\n"
        "Second.\n--" + boundary + "--\n",
        "header: Long boundary | from Kim Long <kim@example.org> | date 0\npart: text/plain 6\npart: text/plain 7\n"));
    // Mail as other mailers write it (2): empty encoded words, Outlook's label for Korean,
    // half-width katakana in ISO-2022-JP, a uuencoded line whose trailing spaces were stripped, a
    // time of twelve hours, a header line that is no field, an initial before a bare address.
    mail.push_back(Irregular(
        tag, "empty encoded words",
        "From: =?utf-8?q?\?= <noname@example.org>\n" + to + "Subject: Empty words =?utf-8?q?\?=\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"w1\"\n",
        "\n--w1\nContent-Type: text/plain\n\nSee the report.\n--w1\nContent-Type: text/plain\n"
        "Content-Disposition: attachment; filename=\"report.txt =?UTF-8?Q?\?=\"\n\nThe report.\n--w1--\n",
        "header: Empty words | from  <noname@example.org> | date 0\npart: text/plain 15\n"
        "part: text/plain 11 filename=report.txt\n"));
    const std::string korean = "\xBB\xE7\xC1\xF8\xC0\xBB\x20\xBA\xB8\xB3\xC0\xB4\xCF\xB4\xD9\x2E"; // 사진을 보냅니다.
    mail.push_back(Irregular(
        tag, "Outlook's label for Korean",
        "From: =?ks_c_5601-1987?B?sejDtrz2?= <kim@example.kr>\n" + to + "Subject: =?ks_c_5601-1987?B?u+fB+A==?=\n"
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"k1\"\n",
        "\n--k1\nContent-Type: text/plain; charset=\"ks_c_5601-1987\"\nContent-Transfer-Encoding: base64\n\n" +
        pw_test::Base64(korean) + "--k1\nContent-Type: image/gif; name=\"=?ks_c_5601-1987?B?u+fB+C5KUEc=?=\"\n"
        "Content-Transfer-Encoding: base64\n\n" + pw_test::Base64(gif) + "--k1--\n",
        "header: 사진 | from 김철수 <kim@example.kr> | date 0\npart: text/plain " + Size(korean) + "\n"
        "part: image/gif " + Size(gif) + " name=사진.JPG\n"));
    mail.push_back(Irregular(
        tag, "half-width katakana in ISO-2022-JP",
        "From: Hana Sato <hana@example.jp>\n" + to + "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhJNhsoQg==?=\n"
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-2022-JP\n",
        "\n(=\x1b(I_\x1b$B&X\x1b(I_\x1b(B)\x1b(II\x1b(B\n",
        "header: テストｶ | from Hana Sato <hana@example.jp> | date 0\npart: text/plain 10\n"));
    mail.push_back(Irregular(
        tag, "a uuencoded line whose trailing spaces were stripped",
        "From: Uli Vogt <uli@example.org>\n" + to + "Subject: Stripped spaces\nMIME-Version: 1.0\n"
        "Content-Type: application/octet-stream; name=\"zeros.bin\"\nContent-Transfer-Encoding: x-uuencode\n",
        "\nbegin 644 zeros.bin\nM04)#1$5&1TA)2DM,34Y/4%%24U155E=865I;7%U>7V!A8F-D968\n*,#$R,S0U-C<X.0\n`\nend\n",
        "header: Stripped spaces | from Uli Vogt <uli@example.org> | date 0\n"
        "part: application/octet-stream 55 name=zeros.bin\n"));
    mail.push_back(Irregular(
        tag, "a time of twelve hours",
        "From: Ivo Kent <ivo@example.org>\n" + to + "Subject: Evening\nDate: Tue, 1 Jul 2003 10:52:37 p.m. +0200\n",
        "\nSent in the evening.\n",
        "header: Evening | from Ivo Kent <ivo@example.org> | date 1057092757\npart: text/plain 22\n"));
    mail.push_back(Irregular(
        tag, "a header line that is no field",
        "From: Lib Test <lib@example.org>\n" + to + "X-Mailer Info: some script\nSubject: A stray line\n"
        "MIME-Version: 1.0\nContent-Type: application/pdf; name=\"stray.pdf\"\nContent-Transfer-Encoding: base64\n",
        "\n" + pw_test::Base64(pdf),
        "header: A stray line | from Lib Test <lib@example.org> | date 0\npart: application/pdf " + Size(pdf) +
        " name=stray.pdf\n"));
    mail.push_back(Irregular(
        tag, "an initial before a bare address", "From: Ann B. ann@example.com\n" + to + "Subject: An initial\n",
        "\nHello.\n", "header: An initial | from Ann B. <ann@example.com> | date 0\npart: text/plain 8\n"));
    return mail;
}

std::string NonAsciiInstruction()
{
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\RuleEngine";
    return "REGEDIT4\n\n" + key + "]\n\"RuleCount\"=dword:00000004\n\"RuleList\"=hex:00,01,02,03\n\n" + key +
           "\\Rule0001]\n\"type\"=dword:00000001\n\"active\"=hex:01\n\"sender\"=\"\"\n"
           "\"subject_keyword\"=\"köln\"\n\"subject_logic\"=dword:00000003\n\"body_keyword\"=\"\"\n"
           "\"body_logic\"=dword:00000001\n\n" + key +
           "\\Rule0002]\n\"type\"=dword:00000001\n\"active\"=hex:01\n\"sender\"=\"\"\n"
           "\"subject_keyword\"=\"\"\n\"subject_logic\"=dword:00000003\n\"body_keyword\"=\"köln\"\n"
           "\"body_logic\"=dword:00000003\n\n" + key +
           "\\Rule0003]\n\"type\"=dword:00000001\n\"active\"=hex:01\n\"sender\"=\"山田太郎（営業部）\"\n"
           "\"subject_keyword\"=\"\"\n\"subject_logic\"=dword:00000003\n\"body_keyword\"=\"\"\n"
           "\"body_logic\"=dword:00000001\n";
}

TestMail LargeMail(const std::string& tag, int kilobytes)
{
    TestMail mail;
    mail.label = "large";
    mail.marker = "large-" + tag;
    std::string body;
    for (int line = 1; body.size() < static_cast<std::size_t>(kilobytes) * 1024; ++line)
        body += "Line " + std::to_string(line) + " of the large report " + mail.marker + "\n";
    mail.text = pw_test::TextMail(Header("Archive <archive@example.net>", "Large report"), body);
    return mail;
}

TestMail ShortMail(const std::string& tag, int number)
{
    TestMail mail;
    mail.label = "note " + std::to_string(number);
    mail.marker = "note-" + std::to_string(number) + "-" + tag;
    mail.text = pw_test::TextMail(Header("Notes <notes@example.net>", "Note " + std::to_string(number)),
                                  "A short note.\n" + mail.marker + "\n");
    return mail;
}

std::string AsDelivered(const TestMail& mail)
{
    if (!mail.Printed())
        return mail.text;
    std::string text = mail.text;
    const std::size_t subject = text.find("\nSubject: ");
    if (subject != std::string::npos)
        text.insert(subject + 10, "PRN: ");
    return text;
}

} // namespace mainroad
