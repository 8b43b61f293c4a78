// The PrintWorker component on the real print system: the test printer "QuorvexTest" of
// scripts/services.d/cups.sh keeps every job as the PDF it received. Mail is stored by the real
// MIME parser; HTML goes through the real HtmlPrinter, which lies beside the component.
#include "interfaces/Guids.h"
#include "interfaces/IComponent.h"
#include "platform/com/Com.h"
#include "printing/printworker/PrintPart.h"
#include "printing/printworker/TextPagePrinter.h"
#include "printing/printworker/tests/PrintWorkerTestSupport.h"
#include "printing/printworker/tests/PrintedPdf.h"
#include "printing/htmlprinter/tests/HtmlPrinterRun.h"
#include "mailstore/CDBStatement.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace pw_test;
using namespace qv::printworker::test;
using namespace qv::test::print;
using qv::printworker::FileNameOf;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

class PrintWorkerQueue : public StoredMailTest {
protected:
    void SetUp() override
    {
        StoredMailTest::SetUp();
        if (HasFatalFailure())
            return;
        unsetenv("QUORVEX_PRINT_TO_PDF");
        unsetenv("QUORVEX_PRINTER");
        // Run by root, HtmlPrinter prints as the print account.
        if (geteuid() == 0) {
            ASSERT_NE(qv::test::htmlprinter::EnsurePrintAccount().first, 0u);
        }
        const std::string problem = TestPrinterProblem();
        ASSERT_TRUE(problem.empty()) << problem;
        char printer[256];
        DWORD size = sizeof printer;
        ASSERT_TRUE(GetDefaultPrinterA(printer, &size));
        // The test printer must be the default one, or this test would print on paper.
        ASSERT_STREQ(printer, kTestQueue) << "scripts/services.d/cups.sh makes it the default printer";
        const std::string folder = qv::test::MakeTempDir("mailcap");
        m_mailcap = folder + "/mailcap";
        m_slowStarted = folder + "/slow-started";
        // A print program that marks its start and takes 20 seconds; its output does not keep
        // the test's open.
        qv::test::WriteFile(m_mailcap, "application/x-quorvex-slow; true; print=sh -c \"touch " + m_slowStarted +
                                           " && exec sleep 20 >/dev/null 2>&1\"\n");
        setenv("MAILCAPS", m_mailcap.c_str(), 1);

        std::string output;
        ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", "-q", qv::test::BinDir() + "/libPrintWorker.so"},
                                       {}, &output),
                  0)
            << output;
        ASSERT_EQ(CoCreateInstance(CLSID_PrintWorker, nullptr, CLSCTX_INPROC_SERVER, IID_IPrintWorker,
                                   reinterpret_cast<void**>(&m_worker)),
                  S_OK);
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

    // The job of a stored part printed under its file's name.
    std::optional<KeptJob> JobOf(const StoredPart& part) { return WaitForJob(FileNameOf(part.data)); }

    std::string m_mailcap;
    std::string m_slowStarted;
    IPrintWorker* m_worker = nullptr;
};

// The header block every test mail gets: a date, two From addresses, one To, the subject.
qv::printworker::HeaderBlockText TestHeaderBlock()
{
    qv::printworker::HeaderBlockText block;
    block.sent = u"Tuesday, 14 November 2023 22:13:20";
    block.from = {u"Ann Example (ann@example.com)", u"bob@example.org"};
    block.to = {u"carol@example.net"};
    block.subject = u"Quarterly report";
    return block;
}

TEST_F(PrintWorkerQueue, AThreePageTextPartWithItsHeaderBlockWrappedAndCut)
{
    std::string sentence;
    for (int i = 0; i < 45; ++i)
        sentence += std::string(i ? " " : "") + (i % 3 ? "relay" : "printed") + (i % 4 ? "" : "-mail");
    const std::string longWord = "Q" + std::string(199, 'w');
    std::vector<std::string> body{sentence, longWord};

    // How many numbered lines fill two pages of this printer after the header block and the two
    // long lines: laid out once by the text page printer itself.
    int filler = 0;
    {
        qv::printworker::TextPagePrinter probe(UniqueTitle("line count"));
        ASSERT_TRUE(probe.IsValid()) << probe.FailureText();
        probe.PrintHeaderBlock(TestHeaderBlock());
        for (const std::string& line : body)
            probe.PrintLine(line, true);
        while (probe.PageCount() < 2)
            probe.PrintLine("Line " + std::to_string(++filler), true);
    }
    for (int i = 1; i <= filler + 5; ++i)
        body.push_back("Line " + std::to_string(i));
    std::string text;
    for (const std::string& line : body)
        text += line + "\n";
    const long id = StoreMail(TextMail({}, text));
    EXPECT_EQ(m_worker->Run(), 0);

    const auto job = JobOf(PartOfType(id, "text/plain"));
    ASSERT_TRUE(job) << "the text part was printed";
    ASSERT_EQ(PdfPages(job->path), 3);
    const std::vector<std::string> pages = PdfPageTexts(job->path);
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(NonEmptyLines(pages[p]).back(), "Page " + std::to_string(p + 1));

    const std::vector<std::string> lines = BodyTextLines(job->path);
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[1], "From: Ann Example (ann@example.com)");
    EXPECT_EQ(lines[2], "bob@example.org");
    EXPECT_EQ(lines[3], "To: carol@example.net");
    EXPECT_EQ(lines[4], "Subject: Quarterly report");

    // The long word fills whole lines: their length is the line's width in characters.
    std::size_t at = 5;
    std::vector<std::string> sentenceLines;
    while (at < lines.size() && lines[at][0] != 'Q')
        sentenceLines.push_back(lines[at++]);
    ASSERT_LT(at + 2, lines.size());
    const std::size_t width = lines[at].size();
    EXPECT_GE(width, 85u) << "at least 85 columns";
    EXPECT_EQ(lines[at] + lines[at + 1] + lines[at + 2], longWord) << "the word is cut, nothing lost";
    EXPECT_EQ(lines[at + 1].size(), width);

    // The sentence wraps at blanks: each line holds whole words, and the next word would not
    // have fitted after a blank.
    ASSERT_GE(sentenceLines.size(), 3u);
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < sentenceLines.size(); ++i) {
        const std::vector<std::string> words = Words(sentenceLines[i]);
        seen.insert(seen.end(), words.begin(), words.end());
        EXPECT_LE(sentenceLines[i].size(), width);
        if (i + 1 < sentenceLines.size()) {
            EXPECT_GT(sentenceLines[i].size() + 1 + Words(sentenceLines[i + 1]).front().size(), width) << i;
        }
    }
    EXPECT_EQ(seen, Words(sentence));
    EXPECT_EQ(lines.back(), "Line " + std::to_string(filler + 5));
}

TEST_F(PrintWorkerQueue, JapaneseTextWrapsByTheLineBreakTables)
{
    std::string body;
    for (const std::string& line : JapaneseParagraphs("。"))
        body += line + "\n";
    const long id = StoreMail(TextMail({}, ToIso2022Jp(body), "iso-2022-jp"));
    EXPECT_EQ(m_worker->Run(), 0);
    const auto job = JobOf(PartOfType(id, "text/plain"));
    ASSERT_TRUE(job);
    ExpectJapaneseWrap(BodyTextLines(job->path), "。", false);
}

// The page's charset, whether the parser's table knows it or not (UTF-8, the usual one today).
class PrintWorkerQueueHtml : public PrintWorkerQueue, public testing::WithParamInterface<const char*> {};

TEST_P(PrintWorkerQueueHtml, ARelatedHtmlMessagePrintsOnceWithItsPicturesAndTheSender)
{
    // Mail may not run scripts or fetch anything from the network.
    const long id = StoreMail(RelatedHtmlMail({}, "<html><body><h1>Quarterly figures</h1>"
                                                  "<img src=\"cid:logo@example.com\" width=\"120\" height=\"60\">"
                                                  "<img src=\"chart.png\" width=\"120\" height=\"60\">"
                                                  "<script>document.write('SCRIPT RAN');</script>"
                                                  "<img src=\"http://127.0.0.1:9/remote.png\" alt=\"\">"
                                                  "</body></html>",
                                              MakePng(12, 6), GetParam()));
    EXPECT_EQ(m_worker->Run(), 0);
    const StoredPart html = PartOfType(id, "text/html");
    const std::string title = "file://" + html.data;
    const auto job = WaitForJob(title, std::chrono::seconds(120));
    ASSERT_TRUE(job) << "HtmlPrinter printed the page; log: " << ::testing::PrintToString(m_host.Logged());
    EXPECT_EQ(JobsTitled(title).size(), 1u) << "printed once";
    for (const StoredPart& part : Parts(id)) {
        EXPECT_TRUE(JobsTitled(FileNameOf(part.data)).empty()) << "no part is printed on its own";
    }
    const std::string text = PdfText(job->path);
    EXPECT_TRUE(Contains(text, "From: Ann Example (ann@example.com)")) << text;
    EXPECT_TRUE(Contains(text, "Page 1 of 1")) << text;
    EXPECT_TRUE(Contains(text, "Quarterly figures")) << text;
    EXPECT_FALSE(Contains(text, "SCRIPT RAN")) << "scripts are off";
    std::string images;
    ASSERT_EQ(qv::test::RunProgram({"pdfimages", "-list", job->path}, {}, &images), 0);
    std::size_t pictures = 0;
    for (std::size_t at = 0; (at = images.find("    12     6 ", at)) != std::string::npos; ++at)
        ++pictures;
    EXPECT_EQ(pictures, 2u) << images;
    EXPECT_TRUE(m_host.Logged(4).empty()) << ::testing::PrintToString(m_host.Logged(4));
}

// A page shows only its own message's pictures: one that names the stored file of another
// message's picture (as link rewriting names stored files, in a tag that link rewriting leaves
// alone) prints without it.
TEST_F(PrintWorkerQueue, AnHtmlPageShowsNoPictureOfAnotherMessage)
{
    const long other = StoreMail(MailWithAttachment({}, "Another message.", "image/png", "other.png", MakePng(13, 7)));
    CDBStatement printed(m_connection.get());
    ASSERT_EQ(printed.Execute("UPDATE Message SET state = 4 WHERE ID = ?", {other}), 1);
    const std::string borrowed = PartOfType(other, "image/png").data;
    ASSERT_FALSE(borrowed.empty());
    const long id = StoreMail(RelatedHtmlMail({}, "<html><body><h1>Borrowing</h1>"
                                                  "<img src=\"cid:logo@example.com\" width=\"120\" height=\"60\">"
                                                  "<input type=\"image\" width=\"130\" height=\"70\" src=\"file:" +
                                                      borrowed + "\"></body></html>",
                                              MakePng(12, 6)));
    EXPECT_EQ(m_worker->Run(), 0);
    const std::string title = "file://" + PartOfType(id, "text/html").data;
    const auto job = WaitForJob(title, std::chrono::seconds(120));
    ASSERT_TRUE(job) << "HtmlPrinter printed the page; log: " << ::testing::PrintToString(m_host.Logged());
    EXPECT_TRUE(Contains(PdfText(job->path), "Borrowing"));
    std::string images;
    ASSERT_EQ(qv::test::RunProgram({"pdfimages", "-list", job->path}, {}, &images), 0);
    EXPECT_TRUE(Contains(images, "    12     6 ")) << images;
    EXPECT_FALSE(Contains(images, "    13     7 ")) << images;
}

INSTANTIATE_TEST_SUITE_P(Charsets, PrintWorkerQueueHtml, testing::Values("us-ascii", "utf-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "utf-8" ? "Utf8" : "UsAscii";
                         });

// application/cwl+json has "cwl.json" as its first extension in the types table: the part is
// stored under a plain name and the message prints like any other.
TEST_F(PrintWorkerQueue, APartWhoseTypeHasADottedExtensionLeavesTheMessagePrintable)
{
    const long id = StoreMail(MailWithAttachment({}, "The workflow is attached.", "application/cwl+json", "workflow",
                                                 "{\"class\": \"Workflow\"}"));
    const StoredPart part = PartOfType(id, "application/cwl+json");
    ASSERT_FALSE(part.data.empty()) << "the message was stored";
    const std::string name = FileNameOf(part.data);
    EXPECT_EQ(name.find('.'), name.rfind('.')) << name;
    EXPECT_EQ(m_worker->Run(), 0);
    const auto text = JobOf(PartOfType(id, "text/plain"));
    ASSERT_TRUE(text);
    const std::string printed = PdfText(text->path);
    EXPECT_TRUE(Contains(printed, "Subject: Quarterly report")) << printed;
    EXPECT_TRUE(Contains(printed, "The workflow is attached.")) << printed;
}

TEST_F(PrintWorkerQueue, APdfAttachmentPrintsThroughThePrintSystem)
{
    const std::string name = UniqueTitle("report") + ".pdf";
    const std::string marker = UniqueTitle("Quorvex attachment");
    const long id = StoreMail(MailWithAttachment({}, "The report is attached.", "application/pdf", name, MakePdf(marker)));
    EXPECT_EQ(m_worker->Run(), 0);
    const auto job = WaitForJob(name);
    ASSERT_TRUE(job);
    EXPECT_TRUE(Contains(PdfText(job->path), marker));
    const auto text = JobOf(PartOfType(id, "text/plain"));
    ASSERT_TRUE(text) << "the body printed too";
    EXPECT_TRUE(Contains(PdfText(text->path), "The report is attached."));
}

TEST_F(PrintWorkerQueue, AnUnknownTypePrintsTheNoticePage)
{
    const long id = StoreMail(MailWithAttachment({}, "Data.", "application/x-quorvex-test", "data.qvx", "bytes"));
    EXPECT_EQ(m_worker->Run(), 0);
    const auto job = JobOf(PartOfType(id, "application/x-quorvex-test"));
    ASSERT_TRUE(job);
    std::string notice;
    for (const std::string& line : BodyTextLines(job->path))
        notice += line + " ";
    EXPECT_TRUE(Contains(notice, "From: Ann Example (ann@example.com)")) << notice;
    EXPECT_TRUE(Contains(notice, "Quorvex could not print content type application/x-quorvex-test.")) << notice;
    EXPECT_TRUE(Contains(notice, "No print association for files of extension \".qvx\".")) << notice;
    EXPECT_TRUE(Contains(notice, "(File: data.qvx)")) << notice;
}

TEST_F(PrintWorkerQueue, ACancelDuringAWaitEndsItAndLeavesLaterMessages)
{
    const long slow = StoreMail(MailWithAttachment({}, "Slow.", "application/x-quorvex-slow", "slow.bin", "x"));
    const long later = StoreMail(TextMail({}, "Later message one.\n"));
    const long last = StoreMail(TextMail({}, "Later message two.\n"));

    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
        // The slow part's print program runs for 20 seconds; cancel once it is waited for.
        for (int i = 0; i < 600 && !std::filesystem::exists(m_slowStarted); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelled = std::chrono::steady_clock::now();
        m_worker->CancelOperation();
    });
    const HRESULT result = m_worker->Run();
    const auto returned = std::chrono::steady_clock::now();
    canceller.join();

    EXPECT_EQ(result, 1) << "the loop was stopped";
    const auto afterCancel = std::chrono::duration_cast<std::chrono::milliseconds>(returned - cancelled);
    EXPECT_LT(afterCancel.count(), 15000) << "the cancel ends the wait, not the print program's 20 seconds";
    EXPECT_EQ(State(slow), 4) << "the message in hand is printed as far as it got";
    for (long id : {later, last}) {
        EXPECT_EQ(State(id), 3) << "not reached: prints next time";
    }
    for (long id : {later, last}) {
        EXPECT_TRUE(JobsTitled(FileNameOf(PartOfType(id, "text/plain").data)).empty()) << "message " << id;
    }
    EXPECT_TRUE(m_host.HasLogged(2, "Printing cancelled during message ID " + std::to_string(slow)));
}

} // namespace
