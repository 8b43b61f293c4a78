// The message-file builder: the header text normalised into one MIME structure, and whole
// message files that Python's email parser reads back part by part.

#include "webmail/AttachmentInfo.h"
#include "webmail/MessageFileBuilder.h"

#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace {

// A message page stand-in: its attachments are given, not downloaded.
class TestMessage final : public MessageFileBuilder {
public:
    struct Attachment {
        AttachmentInfo info;
        std::string bytes;
    };
    std::vector<Attachment> attachments;

    void Add(const char* type, const char* disposition, std::string bytes)
    {
        Attachment a;
        a.info.SetContentType(type);
        a.info.SetDisposition(disposition);
        a.bytes = std::move(bytes);
        attachments.push_back(std::move(a));
    }
    int AttachmentCount() override { return static_cast<int>(attachments.size()); }
    BOOL HasContent() override { return !HeaderText().IsEmpty() && !BodyText().IsEmpty(); }
    BOOL DownloadAttachment(int index, WebClient&, const Url&) override
    {
        const Attachment& a = attachments.at(static_cast<std::size_t>(index));
        BufferString headers;
        bool ok = ReopenFile() && WriteBoundary() && a.info.BuildPartHeaders(headers) && WriteView(headers.View()) &&
                  (a.info.IsTextual() ? WriteView(a.bytes)
                                      : WriteBase64(reinterpret_cast<const BYTE*>(a.bytes.data()),
                                                    static_cast<int>(a.bytes.size()))) &&
                  WriteView("\r\n");
        CloseFile();
        return ok;
    }
    // Every stage, in the order a message page runs them.
    bool Build()
    {
        WebClient client(nullptr);
        if (!WriteHeaderBlock() || !WriteHtmlPart())
            return false;
        for (int i = 0; i < AttachmentCount(); ++i) {
            if (!DownloadAttachment(i, client, Url()))
                return false;
        }
        return FinishMessage();
    }
};

class MessageFileBuilderTest : public testing::Test {
protected:
    void SetUp() override { qv::test::UseNewInstallFolder(); }
};

std::string AllBytes()
{
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST_F(MessageFileBuilderTest, WritesAMessageThatPythonReadsBackPartByPart)
{
    TestMessage message;
    message.HeaderText().AssignText("Date: Mon, 4 May 1998 10:00:00 -0700\r\n"
                                    "From: Alice <alice@example.com>\r\n"
                                    "To: bob@example.com,\r\ncarol@example.com\r\n"
                                    "\r\n"
                                    "Content-Type: text/plain\r\n"
                                    "Subject: Hello\r\n");
    message.BodyText().AssignText("<p>Hi</p>\r\n.hidden line\r\n..two dots\r\n.\r\nend\r\n");
    message.Add("image/gif", "attachment; filename=\"picture.gif\"", AllBytes());
    message.Add("text/plain", "attachment; filename=\"notes.txt\"", "notes\nline two\n");
    ASSERT_TRUE(message.Build());

    std::string path = message.FilePath();
    EXPECT_TRUE(std::regex_match(path, std::regex(".*/Messages/Incoming/~DB[0-9]+\\.txt")));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string raw = qv::test::ReadFile(path);
    EXPECT_TRUE(raw.ends_with("--\r\n\r\n.\r\n"));
    std::istringstream lines(raw);
    std::string line;
    int base64Lines = 0;
    while (std::getline(lines, line)) {
        if (line.size() == 77 && line.back() == '\r')
            ++base64Lines; // 76 characters and the CR
    }
    EXPECT_EQ(base64Lines, 768 / 57); // the full lines; the last holds the 27 bytes left

    qv::test::ParsedMessage parsed = qv::test::ParseMessageFile(path);
    ASSERT_TRUE(parsed.parsed);
    EXPECT_TRUE(parsed.ended);
    EXPECT_EQ(parsed.type, "multipart/mixed");
    EXPECT_EQ(parsed.defects, 0);
    EXPECT_EQ(parsed.Headers("To"), std::vector<std::string>{"bob@example.com, carol@example.com"});
    EXPECT_EQ(parsed.Headers("Subject"), std::vector<std::string>{"Hello"});
    EXPECT_EQ(parsed.Headers("MIME-Version"), std::vector<std::string>{"1.0"});
    ASSERT_EQ(parsed.Headers("Content-Type").size(), 1u);
    ASSERT_EQ(parsed.parts.size(), 3u);
    EXPECT_EQ(parsed.parts[0].type, "text/html");
    EXPECT_EQ(parsed.parts[0].bytes, "<html>\r\n<p>Hi</p>\r\n.hidden line\r\n..two dots\r\n.\r\nend\r\n</html>\r\n");
    EXPECT_EQ(parsed.parts[1].type, "image/gif");
    EXPECT_EQ(parsed.parts[1].filename, "picture.gif");
    EXPECT_EQ(parsed.parts[1].bytes, AllBytes());
    EXPECT_EQ(parsed.parts[2].type, "text/plain");
    EXPECT_EQ(parsed.parts[2].filename, "notes.txt");
    // The line break written after every part's data stays with a textual part.
    EXPECT_EQ(parsed.parts[2].bytes, "notes\r\nline two\r\n\r\n");
}

TEST_F(MessageFileBuilderTest, KeepsTheBoundaryOfAMultipartMixedHeader)
{
    TestMessage message;
    message.HeaderText().AssignText("Subject: kept\r\nMIME-Version: 1.0\r\n"
                                    "Content-Type: multipart/mixed;\r\n boundary=\"page-given boundary\"\r\n");
    message.BodyText().AssignText("<b>x</b>");
    message.Add("application/octet-stream", "", "\x01\x02");
    ASSERT_TRUE(message.Build());
    EXPECT_EQ(message.Boundary().Str(), "\r\n--page-given boundary");
    std::string raw = qv::test::ReadFile(message.FilePath());
    EXPECT_EQ(raw.find("MIME-Version"), raw.rfind("MIME-Version"));
    EXPECT_NE(raw.find("\r\n--page-given boundary\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\nAQI=\r\n\r\n\r\n--page-given boundary--"),
              std::string::npos);
    qv::test::ParsedMessage parsed = qv::test::ParseMessageFile(message.FilePath());
    ASSERT_EQ(parsed.parts.size(), 2u);
    EXPECT_EQ(parsed.parts[1].bytes, "\x01\x02");
}

struct HeaderCase {
    const char* label;
    const char* header;
    const char* expected; // with <B> for a new decimal boundary
    const char* boundary; // the kept boundary, or null for a new one
};

const HeaderCase kHeaderCases[] = {
    {"comma list over two lines", "To: a@x,\r\nb@y\r\nSubject: s\r\n",
     "To: a@x, b@y\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"<B>\"\r\n\r\n",
     nullptr},
    {"text/plain dropped", "Content-Type: text/plain; charset=us-ascii\r\nSubject: s",
     "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"<B>\"\r\n\r\n", nullptr},
    {"empty lines removed", "From: f\r\n\r\n\r\nSubject: s\r\n",
     "From: f\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"<B>\"\r\n\r\n", nullptr},
    {"bare boundary kept", "mime-version: 1.0\r\nContent-Type: Multipart/Mixed; boundary=xyz\r\n",
     "mime-version: 1.0\r\nContent-Type: Multipart/Mixed; boundary=xyz\r\n\r\n", "xyz"},
    {"cc over three lines", "CC: a,\r\n b\r\nc\r\nDate: d\r\n",
     "CC: a, b c\r\nDate: d\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"<B>\"\r\n\r\n", nullptr},
    {"address without comma", "From: Name <n@x>\r\nmore text\r\n",
     "From: Name <n@x>\r\nmore text\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"<B>\"\r\n\r\n",
     nullptr},
    {"two multipart lines", "Content-Type: multipart/mixed; boundary=one\r\nContent-Type: multipart/mixed; boundary=two\r\n",
     "Content-Type: multipart/mixed; boundary=one\r\nMIME-Version: 1.0\r\n\r\n", "one"},
};

TEST(MessageHeadersTest, NormalisesTheHeaderText)
{
    for (const HeaderCase& c : kHeaderCases) {
        TestMessage message;
        message.HeaderText().AssignText(c.header);
        ASSERT_TRUE(message.RebuildAddressLine("To: ") && message.RebuildAddressLine("CC: ") &&
                    message.RebuildAddressLine("From: "))
            << c.label;
        ASSERT_TRUE(message.WriteHeaders()) << c.label;
        std::string expected = c.expected;
        std::string boundary = message.Boundary().Str().substr(4);
        if (c.boundary) {
            EXPECT_EQ(boundary, c.boundary) << c.label;
        } else {
            EXPECT_TRUE(std::regex_match(boundary, std::regex("[0-9]+"))) << c.label << ": " << boundary;
            expected.replace(expected.find("<B>"), 3, boundary);
        }
        EXPECT_EQ(message.HeaderText().Str(), expected) << c.label;
    }
    TestMessage empty;
    EXPECT_FALSE(empty.RebuildAddressLine("To: "));
}

TEST_F(MessageFileBuilderTest, NeverLeavesAnUnfinishedFileInIncoming)
{
    {
        TestMessage noHeader;
        noHeader.BodyText().AssignText("body");
        EXPECT_FALSE(noHeader.WriteHeaderBlock());
        EXPECT_STREQ(noHeader.FilePath(), "");
        EXPECT_FALSE(noHeader.WriteHtmlPart());
    }
    EXPECT_TRUE(qv::test::IncomingFiles().empty());
    {
        TestMessage unfinished;
        unfinished.HeaderText().AssignText("Subject: s\r\n");
        unfinished.BodyText().AssignText("body");
        ASSERT_TRUE(unfinished.WriteHeaderBlock());
        ASSERT_TRUE(unfinished.WriteHtmlPart());
        EXPECT_EQ(qv::test::IncomingFiles().size(), 1u);
        EXPECT_FALSE(unfinished.WriteText("outside a stage", -1));
    }
    EXPECT_TRUE(qv::test::IncomingFiles().empty());
    TestMessage finished;
    finished.HeaderText().AssignText("Subject: s\r\n");
    finished.BodyText().AssignText("body");
    ASSERT_TRUE(finished.Build());
    EXPECT_EQ(qv::test::IncomingFiles(), std::vector<std::string>{finished.FilePath()});
}

} // namespace
