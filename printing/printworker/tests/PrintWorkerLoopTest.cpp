// The print loop over stored mail, printing into PDF files (QUORVEX_PRINT_TO_PDF) and with a
// stand-in HtmlPrinter in the installation folder that records how it was started (the real one
// runs in the print-queue tests).
#include "printing/printworker/CPrintWorker.h"
#include "printing/printworker/PrintPart.h"
#include "printing/printworker/PrintWorkerModule.h"
#include "printing/printworker/tests/PrintWorkerTestSupport.h"
#include "printing/printworker/tests/PrintedPdf.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/registry/Registry.h"
#include "mailstore/CDBStatement.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <sys/stat.h>

namespace {

using namespace pw_test;
using namespace qv::printworker::test;
using qv::printworker::FileNameOf;
using qv::test::print::PdfText;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class PrintLoop : public StoredMailTest {
protected:
    void SetUp() override
    {
        StoredMailTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pdfFolder = PrintIntoPdfFolder();
        // Only the test's own print commands.
        m_mailcap = qv::test::MakeTempDir("mailcap") + "/mailcap";
        qv::test::WriteFile(m_mailcap, "");
        setenv("MAILCAPS", m_mailcap.c_str(), 1);
        m_worker = new CPrintWorker();
        ASSERT_EQ(m_worker->Startup(&m_host), 0);
        ASSERT_EQ(m_worker->Resume(), 0);
    }

    void TearDown() override
    {
        if (m_worker) {
            m_worker->Shutdown();
            m_worker->Release();
        }
        StoredMailTest::TearDown();
    }

    // A stand-in HtmlPrinter: writes its arguments, page setup and the files handed over on its
    // standard input (sorted) to a log; says why on its standard error, among other output,
    // when it fails, and last warns of what it left; ends with status.
    void InstallFakeHtmlPrinter(int status)
    {
        m_fakeLog = qv::test::MakeTempDir("fake") + "/htmlprinter.log";
        const std::string program = InstallFolder() + "/HtmlPrinter";
        qv::test::WriteFile(program, "#!/bin/sh\n"
                                     "{ printf 'ARGS'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo\n"
                                     "  echo \"HEADER [${QUORVEX_PAGE_HEADER-unset}]\"\n"
                                     "  echo \"FOOTER [${QUORVEX_PAGE_FOOTER-unset}]\"\n"
                                     "  [ \"${QUORVEX_PAGE_FILES-}\" = stdin ] &&"
                                     " echo \"FILES [$(sort | tr '\\n' ' ')]\"; } >> '" +
                                         m_fakeLog + "'\n[ " + std::to_string(status) +
                                         " = 0 ] || { echo 'HtmlPrinter: the cause' >&2; echo 'other output' >&2; }\n"
                                         "echo 'HtmlPrinter: Warning: a folder is left' >&2\n"
                                         "exit " + std::to_string(status) + "\n");
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    std::string FakeLog() const { return qv::test::ReadFile(m_fakeLog); }

    // The PDF of a document printed under its name.
    std::string Pdf(const std::string& documentName) const { return m_pdfFolder + "/" + documentName + ".pdf"; }
    // The printed lines of a part's document joined by blanks, so that wrapped text reads whole.
    std::string PrintedText(const StoredPart& part) const
    {
        std::string text;
        for (const std::string& line : BodyTextLines(Pdf(FileNameOf(part.data))))
            text += (text.empty() ? "" : " ") + line;
        return text;
    }
    std::size_t PrintedDocuments() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_pdfFolder))
            ++n;
        return n;
    }

    HRESULT Run() { return m_worker->Run(); }
    // The row's MessageDateTime, where the loop counts the prints of a message that never ended.
    long EndedPrints(long id)
    {
        CDBStatement query(m_connection.get());
        long value = 99;
        EXPECT_TRUE(query.Execute("SELECT MessageDateTime FROM Message WHERE ID = ?", {id}) && query.Fetch() &&
                    query.GetLong(1, &value));
        return value;
    }

    std::string m_pdfFolder;
    std::string m_mailcap;
    std::string m_fakeLog;
    CPrintWorker* m_worker = nullptr;
};

TEST_F(PrintLoop, ATextMessagePrintsWithItsHeaderBlock)
{
    const long id = StoreMail(TextMail({}, "Dear Carol,\n\n\tthe figures are attached.\n"));
    EXPECT_EQ(Run(), 0);

    const StoredPart part = PartOfType(id, "text/plain");
    const std::vector<std::string> lines = BodyTextLines(Pdf(FileNameOf(part.data)));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("Sent: ", 0), 0u);
    EXPECT_GT(lines[0].size(), 8u) << "the message's date";
    EXPECT_EQ(lines[1], "From: Ann Example (ann@example.com)");
    EXPECT_EQ(lines[2], "bob@example.org");
    EXPECT_EQ(lines[3], "To: carol@example.net");
    EXPECT_EQ(lines[4], "Subject: Quarterly report");
    EXPECT_EQ(lines[5], "Dear Carol,");
    EXPECT_EQ(lines[6], "the figures are attached.");
    EXPECT_TRUE(Contains(PdfText(Pdf(FileNameOf(part.data))), "Page 1"));

    EXPECT_TRUE(m_host.HasLogged(1, "Printing message ID " + std::to_string(id) + " (1 of 1)"));
    EXPECT_EQ(m_host.Statuses().front(), "Printing message 1 of 1.");
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 1 part(s); 0 notice page(s)"));
    EXPECT_EQ(State(id), 4) << "printed, it goes on to the mail program";
}

TEST_F(PrintLoop, JapaneseTextIsDecodedAndWrappedByTheTables)
{
    std::string body;
    for (const std::string& line : JapaneseParagraphs("。"))
        body += line + "\n";
    MailHeader header;
    std::string encoded = Base64(ToIso2022Jp("日本語の件名"));
    encoded.pop_back(); // the line end
    header.subject = "=?ISO-2022-JP?B?" + encoded + "?=";
    const long id = StoreMail(TextMail(header, ToIso2022Jp(body), "iso-2022-jp"));
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> lines = BodyTextLines(Pdf(FileNameOf(PartOfType(id, "text/plain").data)));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[4], "Subject: 日本語の件名");
    ExpectJapaneseWrap(lines, "。", false);
}

// HtmlPrinter gets the page, its page setup and the names of the files of its own message (the
// page and its pictures), not those of another message.
TEST_F(PrintLoop, ARelatedHtmlMessageGoesToHtmlPrinterOnceWithItsPageSetupAndItsFiles)
{
    InstallFakeHtmlPrinter(0);
    const long other = StoreMail(MailWithAttachment({}, "Another message.", "image/png", "other.png", MakePng(4, 4)));
    const long id = StoreMail(RelatedHtmlMail({}, "<html><body><p>Figures</p><img src=\"cid:logo@example.com\">"
                                                  "<img src=\"chart.png\"></body></html>",
                                              MakePng(40, 20)));
    CDBStatement printed(m_connection.get());
    ASSERT_EQ(printed.Execute("UPDATE Message SET state = 4 WHERE ID = ?", {other}), 1);
    EXPECT_EQ(Run(), 0);
    const StoredPart html = PartOfType(id, "text/html");
    std::set<std::string> files;
    for (const StoredPart& part : Parts(id))
        files.insert(FileNameOf(part.data));
    ASSERT_EQ(files.size(), 3u);
    std::string listed;
    for (const std::string& name : files)
        listed += name + " ";
    EXPECT_EQ(FakeLog(), "ARGS [file://" + html.data +
                             "]\n"
                             "HEADER [From: Ann Example (ann@example.com)&bPage &p of &P]\n"
                             "FOOTER [&b&d]\n"
                             "FILES [" + listed + "]\n");
    EXPECT_EQ(PrintedDocuments(), 0u) << "the pictures are not printed on their own";
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 1 part(s); 0 notice page(s)"));
    EXPECT_TRUE(m_host.HasLogged(3, "HtmlPrinter: a folder is left")) << "what it warns of is logged";
}

TEST_F(PrintLoop, AFailedHtmlPrinterIsReportedAndANoticeTakesThePartsPlace)
{
    InstallFakeHtmlPrinter(4);
    MailHeader header;
    header.from = "";
    const long id = StoreMail(RelatedHtmlMail(header, "<p>page</p>", MakePng(4, 4)));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Contains(FakeLog(), "HEADER []")) << "no From address, no header";

    const std::string expected =
        "HtmlPrinter could not print the page: the page could not be loaded (exit status 4): the cause";
    EXPECT_TRUE(m_host.HasLogged(4, expected));
    bool shown = false;
    for (const std::string& status : m_host.Statuses())
        shown |= Contains(status, expected);
    EXPECT_TRUE(shown);
    const std::string notice = PrintedText(PartOfType(id, "text/html"));
    EXPECT_TRUE(Contains(notice, "could not print content type text/html"));
    EXPECT_TRUE(Contains(notice, "The program HtmlPrinter could not print this part: the page could not be loaded."));
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 0 part(s); 0 notice page(s) in place of parts that cannot be printed; "
                                    "1 part(s) failed"));
    EXPECT_TRUE(m_host.HasLogged(3, "HtmlPrinter: a folder is left"));
}

TEST_F(PrintLoop, AnHtmlPartOutsideTheBodyFolderIsNotHandedToHtmlPrinter)
{
    InstallFakeHtmlPrinter(0);
    const long id = StoreMail(RelatedHtmlMail({}, "<p>page</p>", MakePng(4, 4)));
    // A row that names a file elsewhere: the page could load every file beside it.
    const std::string elsewhere = qv::test::MakeTempDir("elsewhere") + "/page.html";
    qv::test::WriteFile(elsewhere, "<p>elsewhere</p>");
    CDBStatement update(m_connection.get());
    ASSERT_EQ(update.Execute("UPDATE EMailContent SET data = ? WHERE subtype = 'html'", {elsewhere.c_str()}), 1);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FakeLog(), "") << "HtmlPrinter was not started";
    EXPECT_TRUE(m_host.HasLogged(4, "the HTML part " + elsewhere + " is not a file of the Body folder"));
    EXPECT_TRUE(Contains(PrintedText({"text", "html", "", "", elsewhere}), "Cannot read the file " + elsewhere));
    (void)id;
}

TEST_F(PrintLoop, WithoutHtmlPrinterTheProgramNotFoundNoticeIsPrinted)
{
    const long id = StoreMail(RelatedHtmlMail({}, "<p>page</p>", MakePng(4, 4)));
    EXPECT_EQ(Run(), 0);
    const StoredPart html = PartOfType(id, "text/html");
    const std::string notice = PrintedText(html);
    EXPECT_TRUE(Contains(notice, "Cannot find the program HtmlPrinter needed to print files of extension \"" +
                                     qv::printworker::ExtensionOf(html.data) + "\"."))
        << notice;
    EXPECT_TRUE(Contains(notice, "From: Ann Example (ann@example.com)")) << "a notice has the header block";
    EXPECT_TRUE(m_host.HasLogged(4, "cannot find HtmlPrinter"));
}

TEST_F(PrintLoop, AShortcutPrintsItsWebPageAndOtherSchemesAreRefused)
{
    InstallFakeHtmlPrinter(0);
    std::string classesBefore;
    ASSERT_EQ(qv::registry::ExportText("HKEY_CLASSES_ROOT", &classesBefore), ERROR_SUCCESS);
    const long web = StoreMail(MailWithAttachment({}, "A link.", "application/x-mswinurl", "site.url",
                                                  "[InternetShortcut]\r\nURL=https://example.com/news?id=1\r\n"));
    const long local = StoreMail(MailWithAttachment({}, "Another link.", "application/x-mswinurl", "passwords.url",
                                                    "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n"));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FakeLog(), "ARGS [https://example.com/news?id=1]\n"
                         "HEADER [From: Ann Example (ann@example.com)&bPage &p of &P]\n"
                         "FOOTER [&u&b&d]\n")
        << "only the web page was handed over";
    (void)web;
    const std::string notice = PrintedText(PartOfType(local, "application/x-mswinurl"));
    EXPECT_TRUE(Contains(notice, "The address file:///etc/passwd is not printed: only http and https pages are "
                                 "printed."))
        << notice;
    EXPECT_TRUE(Contains(notice, "(File: passwords.url)")) << notice;
    EXPECT_TRUE(m_host.HasLogged(3, "file:///etc/passwd"));
    std::string classesAfter;
    ASSERT_EQ(qv::registry::ExportText("HKEY_CLASSES_ROOT", &classesAfter), ERROR_SUCCESS);
    EXPECT_EQ(classesAfter, classesBefore) << "no file type is registered or changed";
}

TEST_F(PrintLoop, APartWithoutAWayToPrintGetsTheNoticePage)
{
    const long named = StoreMail(MailWithAttachment({}, "See the data.", "application/x-quorvex-test", "data.qvx",
                                                    "binary data"));
    const long bare = StoreMail(MailWithAttachment({}, "More data.", "application/x-quorvex-test", "data", "bytes"));
    EXPECT_EQ(Run(), 0);
    // The stored file has no extension: the notice names the one of the sender's file name.
    const std::string notice = PrintedText(PartOfType(named, "application/x-quorvex-test"));
    EXPECT_TRUE(Contains(notice, "Quorvex could not print content type application/x-quorvex-test.")) << notice;
    EXPECT_TRUE(Contains(notice, "No print association for files of extension \".qvx\".")) << notice;
    EXPECT_TRUE(Contains(notice, "(File: data.qvx)")) << notice;
    EXPECT_TRUE(Contains(PrintedText(PartOfType(bare, "application/x-quorvex-test")),
                         "No print association for files with no extension. (File: data)"));
    EXPECT_TRUE(m_host.Logged(4).empty()) << "a notice in place of a part is no failure";
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 2 part(s); 2 notice page(s)"));
}

TEST_F(PrintLoop, PdfAndPicturePartsPrintAsPdfDocuments)
{
    const long id = StoreMail(MailWithAttachment({}, "The report.", "application/pdf", "report.pdf",
                                                 MakePdf("Quorvex attachment text")));
    const long picture = StoreMail(MailWithAttachment({}, "A picture.", "image/png", "picture.png", MakePng(300, 200)));
    EXPECT_EQ(Run(), 0);
    (void)id;
    (void)picture;
    EXPECT_TRUE(Contains(PdfText(Pdf("report.pdf")), "Quorvex attachment text"));
    std::string images;
    ASSERT_EQ(qv::test::RunProgram({"pdfimages", "-list", Pdf("picture.png")}, {}, &images), 0);
    EXPECT_TRUE(Contains(images, " 300   200 ")) << images;
    EXPECT_EQ(qv::test::print::PdfPages(Pdf("picture.png")), 1);
    EXPECT_TRUE(m_host.Logged(4).empty());
}

TEST_F(PrintLoop, MailcapPrintCommandsRunWithoutAShell)
{
    const std::string out = qv::test::MakeTempDir("printed");
    qv::test::WriteFile(out + "/not-a-program", "text\n");
    qv::test::WriteFile(m_mailcap, "application/x-quorvex-doc; true; print=cp %s '" + out + "/copy'\n"
                                   "application/x-quorvex-bad; true; print=false %s\n"
                                   "application/x-quorvex-pipe; true; print=cat %s | lpr\n"
                                   "application/x-quorvex-noexec; true; print=" + out + "/not-a-program %s\n");
    const long id = StoreMail(MailWithAttachment({}, "Doc.", "application/x-quorvex-doc", "a.doc", "document bytes"));
    const long bad = StoreMail(MailWithAttachment({}, "Bad.", "application/x-quorvex-bad", "b.bad", "bad bytes"));
    const long pipe = StoreMail(MailWithAttachment({}, "Pipe.", "application/x-quorvex-pipe", "c.p", "pipe bytes"));
    const long noexec = StoreMail(MailWithAttachment({}, "No.", "application/x-quorvex-noexec", "d.n", "bytes"));
    EXPECT_EQ(Run(), 0);
    (void)id;
    EXPECT_EQ(qv::test::ReadFile(out + "/copy"), "document bytes");

    EXPECT_TRUE(m_host.HasLogged(4, "the print command \"false %s\" failed: exit status 1"));
    EXPECT_TRUE(Contains(PrintedText(PartOfType(bad, "application/x-quorvex-bad")),
                         "The program false could not print this part: exit status 1."));
    // A command that needs a shell is not run: the part has no way to print.
    EXPECT_TRUE(Contains(PrintedText(PartOfType(pipe, "application/x-quorvex-pipe")), "No print association"));
    // A program that cannot be started is a failure too.
    EXPECT_TRUE(m_host.HasLogged(4, "cannot start the print program " + out + "/not-a-program: Permission denied"));
    EXPECT_TRUE(Contains(PrintedText(PartOfType(noexec, "application/x-quorvex-noexec")),
                         "Cannot start the program " + out + "/not-a-program: Permission denied."));
    // The four text bodies and the copied document printed.
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 5 part(s); 1 notice page(s) in place of parts that cannot be printed; "
                                    "2 part(s) failed"))
        << ::testing::PrintToString(m_host.Logged(2));
}

// Mail written by anyone may hold thousands of parts: one message makes at most 100 print jobs,
// and the log names the message and what was left out; the next message prints as ever.
TEST_F(PrintLoop, AMessageOfManyPartsMakesAtMostAHundredJobs)
{
    const std::string out = qv::test::MakeTempDir("printed");
    qv::test::WriteFile(m_mailcap, "application/x-quorvex-doc; true; print=cp %s " + out + "/\n");
    std::string text = MailWithAttachment({}, "Many parts.", "application/x-quorvex-doc", "a0.doc", "part 0");
    const std::string end = "--=-=mixed=-=--\n";
    std::string more;
    for (int i = 1; i < 105; ++i)
        more += "--=-=mixed=-=\nContent-Type: application/x-quorvex-doc; name=\"a" + std::to_string(i) +
                ".doc\"\nContent-Transfer-Encoding: base64\n\n" + Base64("part " + std::to_string(i));
    text.insert(text.rfind(end), more);
    const long many = StoreMail(text);
    StoreMail(TextMail({}, "After."));

    EXPECT_EQ(Run(), 0);
    // The text body and the first 99 attachments; the other 6 are left out.
    const auto copies = std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator());
    EXPECT_EQ(copies, 99);
    EXPECT_EQ(PrintedDocuments(), 2u) << "both text bodies";
    EXPECT_TRUE(m_host.HasLogged(3, "Message ID " + std::to_string(many) +
                                        ": 6 more part(s) were not printed; one message prints at most 100 parts."))
        << ::testing::PrintToString(m_host.Logged(3));
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 101 part(s); 0 notice page(s)"));
}

TEST_F(PrintLoop, ADocumentThePrinterRefusesIsAFailureNotAPrint)
{
    // The PDF folder is gone: every document is refused when it is handed over.
    const std::string gone = m_pdfFolder + "/gone";
    setenv("QUORVEX_PRINT_TO_PDF", gone.c_str(), 1);
    const long id = StoreMail(TextMail({}, "Text.\n"));
    EXPECT_EQ(Run(), 0);
    const std::string failure = "Could not print message ID " + std::to_string(id) +
                                ", part text/plain: the printer \"Quorvex PDF\" did not accept the document";
    EXPECT_TRUE(m_host.HasLogged(4, failure)) << ::testing::PrintToString(m_host.Logged(4));
    bool shown = false;
    for (const std::string& status : m_host.Statuses())
        shown |= Contains(status, failure);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(m_host.HasLogged(4, "The notice page for message ID " + std::to_string(id)));
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 0 part(s); 0 notice page(s) in place of parts that cannot be printed; "
                                    "1 part(s) failed"));
}

TEST_F(PrintLoop, WithoutADefaultPrinterEveryPartFailsAndNothingIsCountedAsPrinted)
{
    unsetenv("QUORVEX_PRINT_TO_PDF");
    setenv("QUORVEX_PRINTER", "NoSuchQuorvexQueue", 1);
    const long id = StoreMail(TextMail({}, "Text.\n"));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_host.HasLogged(4, "Could not print message ID " + std::to_string(id) +
                                        ", part text/plain: there is no default printer"));
    EXPECT_TRUE(m_host.HasLogged(2, "Printed 0 part(s); 0 notice page(s) in place of parts that cannot be printed; "
                                    "1 part(s) failed"));
    EXPECT_FALSE(m_host.HasLogged(4, "notice page")) << "no notice is tried without a printer";
}

TEST_F(PrintLoop, ACancelledWorkerPrintsNothing)
{
    const long id = StoreMail(TextMail({}, "Text.\n"));
    m_worker->CancelOperation();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(PrintedDocuments(), 0u);
    m_worker->Resume();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(PrintedDocuments(), 1u);
    EXPECT_EQ(State(id), 4);
}

// A message moves on as soon as its parts are with the print system, and counts its print while
// it is in hand: a relay that ends in the middle of the loop prints again only the message it
// had in hand.
TEST_F(PrintLoop, EachMessageMovesOnOnceItsPartsAreWithThePrintSystem)
{
    const std::string folder = qv::test::MakeTempDir("held");
    const std::string started = folder + "/started";
    const std::string hold = folder + "/hold";
    const std::string program = folder + "/held-print";
    qv::test::WriteFile(program, "#!/bin/sh\ntouch '" + started + "'\nwhile [ -e '" + hold + "' ]; do sleep 0.05; done\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    qv::test::WriteFile(hold, "");
    qv::test::WriteFile(m_mailcap, "application/x-quorvex-held; true; print=" + program + " %s\n");
    const long first = StoreMail(TextMail({}, "First.\n"));
    const long held = StoreMail(MailWithAttachment({}, "Held.", "application/x-quorvex-held", "h.bin", "bytes"));
    const long last = StoreMail(TextMail({}, "Last.\n"));

    std::thread worker([this] { EXPECT_EQ(Run(), 0); });
    for (int i = 0; i < 600 && !std::filesystem::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(started));
    EXPECT_EQ(State(first), 4) << "printed before the message in hand";
    EXPECT_EQ(State(held), 3);
    EXPECT_EQ(EndedPrints(held), -1) << "its print is counted until it has ended";
    EXPECT_EQ(State(last), 3);
    std::filesystem::remove(hold);
    worker.join();
    for (long id : {first, held, last}) {
        EXPECT_EQ(State(id), 4) << id;
        EXPECT_EQ(EndedPrints(id), 0) << id;
    }
}

// A message during whose print the relay ended twice in a row is not printed a third time: it
// goes on unprinted, named in an Error, and the others print. A count that a parse left in the
// row (positive) is no print that ended; a reassembled message goes out of the way (state 5).
TEST_F(PrintLoop, AMessageWhosePrintTheRelayEndedTwiceInARowIsSetAside)
{
    const struct {
        const char* label;
        long type;
        long counted; // MessageDateTime before the run
        bool printed;
        long state;
    } rows[] = {
        {"never begun", 1, 0, true, 4},
        {"a count the parse left", 1, 3, true, 4},
        {"ended once", 1, -1, true, 4},
        {"ended twice", 1, -2, false, 4},
        {"reassembled, ended twice", 2, -2, false, 5},
        {"reassembled", 2, 0, true, 5},
    };
    std::vector<long> ids;
    for (const auto& row : rows) {
        ids.push_back(StoreMail(TextMail({}, std::string(row.label) + ".\n")));
        CDBStatement update(m_connection.get());
        ASSERT_EQ(update.Execute("UPDATE Message SET type = ?, MessageDateTime = ? WHERE ID = ?",
                                 {row.type, row.counted, ids.back()}),
                  1);
    }
    EXPECT_EQ(Run(), 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(std::filesystem::exists(Pdf(FileNameOf(PartOfType(ids[i], "text/plain").data))), rows[i].printed);
        EXPECT_EQ(State(ids[i]), rows[i].state);
        EXPECT_EQ(EndedPrints(ids[i]), 0);
        EXPECT_EQ(m_host.HasLogged(4, "Message " + std::to_string(ids[i]) +
                                          " from Ann Example (ann@example.com), \"Quarterly report\", is not printed: "
                                          "Quorvex ended twice in a row while printing it. It goes to the mail program "
                                          "unprinted."),
                  !rows[i].printed);
    }
}

} // namespace
