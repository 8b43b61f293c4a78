#include "printing/printworker/tests/PrintWorkerTestSupport.h"

#include "mailstore/CInstallFolder.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "parser/tests/ParsedMail.h"
#include "platform/print/Print.h"
#include "platform/print/tests/KeptJobs.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/printworker/PrintWorkerModule.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace pw_test {

void StoredMailTest::SetUp()
{
    qv::printworker::SetRunning(true);
    m_database = std::make_unique<qv::test::TestDatabase>(qv::test::Backend::Sqlite);
    QV_START_TEST_DATABASE(*m_database);
    m_connection = std::make_unique<CDBConnection>();
    ASSERT_TRUE(m_connection->IsConnected());
}

void StoredMailTest::TearDown()
{
    m_connection.reset();
    m_database.reset();
}

long StoredMailTest::StoreMail(const std::string& text)
{
    const long id = qv::test::StoreParsedMail(text, m_connection.get());
    CMsg row(id, 1);
    EXPECT_EQ(row.DBUpdateState(eStateToPrint, m_connection.get()), 1);
    return id;
}

long StoredMailTest::State(long msgID)
{
    CMsg row(msgID, 1);
    return row.DBGetState(m_connection.get());
}

std::vector<StoredPart> StoredMailTest::Parts(long msgID)
{
    std::vector<StoredPart> parts;
    CDBStatement query(m_connection.get());
    EXPECT_EQ(query.Execute("SELECT c.type, c.subtype, c.contentid, c.contentlocation, c.data FROM EMailContent c "
                            "JOIN EMailHeader h ON h.ID = c.hdrID WHERE h.msgID = ? ORDER BY h.ID, c.ID",
                            {msgID}),
              1);
    while (query.Fetch()) {
        StoredPart part;
        query.GetText(1, &part.type);
        query.GetText(2, &part.subtype);
        query.GetText(3, &part.contentID);
        query.GetText(4, &part.location);
        query.GetText(5, &part.data);
        parts.push_back(part);
    }
    return parts;
}

StoredPart StoredMailTest::PartOfType(long msgID, const std::string& mediaType)
{
    for (StoredPart part : Parts(msgID)) {
        std::string media = part.type + "/" + part.subtype;
        std::transform(media.begin(), media.end(), media.begin(), [](unsigned char c) { return std::tolower(c); });
        if (media == mediaType)
            return part;
    }
    ADD_FAILURE() << "message " << msgID << " has no part of type " << mediaType;
    return {};
}

std::string StoredMailTest::InstallFolder() const
{
    CInstallFolder folder;
    return folder.GetInstallFolder();
}

std::string StoredMailTest::PrintIntoPdfFolder()
{
    const std::string folder = qv::test::MakeTempDir("pdf");
    setenv("QUORVEX_PRINT_TO_PDF", folder.c_str(), 1);
    unsetenv("QUORVEX_PRINTER");
    return folder;
}

std::string Base64(const std::string& bytes)
{
    const QByteArray encoded = QByteArray::fromStdString(bytes).toBase64();
    std::string out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76).toStdString() + "\n";
    return out;
}

std::string MakePdf(const std::string& text)
{
    const std::string path = qv::test::MakeTempDir("made-pdf") + "/document.pdf";
    char printer[512];
    DWORD size = sizeof printer;
    std::string name = GetDefaultPrinterA(printer, &size) ? printer : "";
    HDC dc = CreateDCA("WINSPOOL", name.c_str(), nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << "a printer to lay the document out for";
    if (!dc)
        return {};
    DOCINFOA info{sizeof(DOCINFOA), "made for a test", path.c_str(), nullptr, 0};
    EXPECT_GT(StartDocA(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_TRUE(TextOutA(dc, 100, 100, text.c_str(), static_cast<int>(text.size())));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return qv::test::ReadFile(path);
}

std::string MakePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace pw_test

#include <iconv.h>

namespace pw_test {

std::string ToIso2022Jp(const std::string& utf8)
{
    iconv_t cd = iconv_open("ISO-2022-JP", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

namespace {

std::string HeaderLines(const MailHeader& header)
{
    return (header.from.empty() ? "" : "From: " + header.from + "\n") + "To: " + header.to + "\nSubject: " + header.subject +
           "\nDate: Tue, 14 Nov 2023 22:13:20 +0000\nMessage-ID: <test@example.com>\nMIME-Version: 1.0\n";
}

} // namespace

std::string TextMail(const MailHeader& header, const std::string& body, const std::string& charset)
{
    return HeaderLines(header) + "Content-Type: text/plain; charset=\"" + charset +
           "\"\nContent-Transfer-Encoding: 7bit\n\n" + body;
}

std::string MailWithAttachment(const MailHeader& header, const std::string& body, const std::string& type,
                               const std::string& fileName, const std::string& content)
{
    return HeaderLines(header) +
           "Content-Type: multipart/mixed; boundary=\"=-=mixed=-=\"\n\n"
           "--=-=mixed=-=\n"
           "Content-Type: text/plain; charset=us-ascii\n\n" +
           body +
           "\n--=-=mixed=-=\n"
           "Content-Type: " +
           type + "; name=\"" + fileName +
           "\"\n"
           "Content-Disposition: attachment; filename=\"" +
           fileName +
           "\"\n"
           "Content-Transfer-Encoding: base64\n\n" +
           Base64(content) + "--=-=mixed=-=--\n";
}

std::string RelatedHtmlMail(const MailHeader& header, const std::string& html, const std::string& png,
                            const std::string& charset)
{
    return HeaderLines(header) +
           "Content-Type: multipart/related; boundary=\"=-=related=-=\"; type=\"text/html\"\n\n"
           "--=-=related=-=\n"
           "Content-Type: text/html; charset=" + charset + "\n\n" +
           html +
           "\n--=-=related=-=\n"
           "Content-Type: image/png; name=\"logo.png\"\n"
           "Content-ID: <logo@example.com>\n"
           "Content-Transfer-Encoding: base64\n\n" +
           Base64(png) +
           "--=-=related=-=\n"
           "Content-Type: image/png; name=\"chart.png\"\n"
           "Content-ID: <chart@example.com>\n"
           "Content-Location: chart.png\n"
           "Content-Transfer-Encoding: base64\n\n" +
           Base64(png) + "--=-=related=-=--\n";
}

} // namespace pw_test
