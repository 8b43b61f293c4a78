// HtmlPrinter's parts that need no browser: addresses, the request rule, the page-setup codes,
// Services.INI, and the header and footer laid over printed pages.
#include "printing/htmlprinter/PageAddress.h"
#include "printing/htmlprinter/PageDecoration.h"
#include "printing/htmlprinter/PdfOverlay.h"
#include "printing/htmlprinter/RequestGate.h"
#include "printing/htmlprinter/ServicesIni.h"

#include "platform/print/tests/KeptJobs.h"
#include "platform/print/tests/PdfPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <map>

namespace {

using qv::test::MakeTempDir;
using qv::test::WriteFile;

TEST(PageAddress, TheCommandLineTailIsTheAddress)
{
    const std::string folder = MakeTempDir("body");
    const std::string file = folder + "/part one.html";
    WriteFile(file, "<p>x</p>");
    char program[] = "HtmlPrinter";
    std::string a = "file://" + folder + "/part", b = "one.html";
    char* argv[] = {program, a.data(), b.data(), nullptr};
    const QString tail = CommandLineTail(3, argv);
    EXPECT_EQ(tail.toStdString(), "file://" + file);

    const PageAddress address = ParsePageAddress(tail);
    EXPECT_EQ(address.kind, PageAddress::Kind::StoredFile);
    EXPECT_EQ(address.filePath.toStdString(), std::filesystem::canonical(file).string());
    EXPECT_EQ(address.folder.toStdString(), std::filesystem::canonical(folder).string());
    EXPECT_EQ(address.url, QUrl::fromLocalFile(address.filePath));
}

TEST(PageAddress, OnlyLocalFilesAndWebPagesAreAccepted)
{
    using Kind = PageAddress::Kind;
    const struct {
        const char* address;
        Kind kind;
    } cases[] = {
        {"", Kind::None},
        {"   ", Kind::None},
        {"file:///no/such/file.html", Kind::StoredFile}, // accepted, but nothing to load
        {"FILE:///no/such/file.html", Kind::StoredFile},
        {"file://server/share/file.html", Kind::Refused},
        {"http://example.org/page.html", Kind::Web},
        {"HTTPS://example.org/", Kind::Web},
        {"http://", Kind::Refused},
        {"ftp://example.org/file.html", Kind::Refused},
        {"javascript:alert(1)", Kind::Refused},
        {"/etc/passwd", Kind::Refused},
        {"mailto:someone@example.org", Kind::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const PageAddress address = ParsePageAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(address.kind, c.kind);
        if (c.kind == Kind::StoredFile) {
            EXPECT_TRUE(address.filePath.isEmpty());
        }
    }
}

TEST(RequestGate, AStoredPartLoadsOnlyFilesOfItsOwnFolder)
{
    const std::string root = MakeTempDir("gate");
    const std::string body = root + "/Messages/Body";
    std::filesystem::create_directories(body + "/sub");
    for (const char* name : {"/Messages/Body/part.html", "/Messages/Body/pic.png", "/Messages/Body/sub/deep.png",
                             "/Messages/secret.txt"})
        WriteFile(root + name, "x");
    std::filesystem::create_symlink(root + "/Messages/secret.txt", body + "/link.txt");

    const RequestGate gate(ParsePageAddress(QString::fromStdString("file://" + body + "/part.html")));
    const std::map<std::string, bool> cases{
        {"file://" + body + "/part.html", true},
        {"file://" + body + "/pic.png", true},
        {"file://" + body + "/sub/deep.png", true},
        {"file://" + body + "/../secret.txt", false},
        {"file://" + root + "/Messages/secret.txt", false},
        {"file://" + body + "/link.txt", false}, // a link that leads out of the folder
        {"file://" + body + "/missing.png", false},
        {"file:///etc/passwd", false},
        {"http://127.0.0.1:9/remote.png", false},
        {"https://example.org/", false},
        {"data:image/png;base64,iVBORw0KGgo=", true},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(gate.Allows(QUrl(QString::fromStdString(url))), allowed);
    }
}

TEST(RequestGate, AWebPageLoadsOnlyFromTheWeb)
{
    const RequestGate gate(ParsePageAddress(QStringLiteral("http://example.org/page.html")));
    EXPECT_TRUE(gate.Allows(QUrl(QStringLiteral("http://example.org/pic.png"))));
    EXPECT_TRUE(gate.Allows(QUrl(QStringLiteral("https://cdn.example.net/style.css"))));
    EXPECT_FALSE(gate.Allows(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(gate.Allows(QUrl(QStringLiteral("ftp://example.org/x"))));
}

TEST(PageSetupText, CodesAreExpandedAndSectionsPlaced)
{
    PageSetupContext context{QStringLiteral("file:///b/part.html"), QStringLiteral("The title"),
                             QDateTime(QDate(2024, 3, 9), QTime(14, 5)), 2, 7};
    const struct {
        const char* pattern;
        const char* left;
        const char* center;
        const char* right;
    } cases[] = {
        {"From: Ann&bPage &p of &P", "From: Ann", "", "Page 2 of 7"},
        {"&u&b&T", "file:///b/part.html", "", "14:05"},
        {"&w", "The title", "", ""},
        {"a&bb&bc", "a", "b", "c"},
        {"a&bb&bc&bd", "a", "b", "c d"},
        {"Tom &&b Jerry&", "Tom &b Jerry&", "", ""}, // "&&" is one "&", a last "&" stays
        {"&x&p", "&x2", "", ""},                     // not a code: kept
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const PageSetupLine line = ExpandPageSetup(QString::fromUtf8(c.pattern), context);
        EXPECT_EQ(line.left.toStdString(), c.left);
        EXPECT_EQ(line.center.toStdString(), c.center);
        EXPECT_EQ(line.right.toStdString(), c.right);
    }
    EXPECT_EQ(PrintJobTitle(QStringLiteral("&u&b&d"), context), context.address);
    EXPECT_EQ(PrintJobTitle(QStringLiteral("report.html&b&d"), context), QStringLiteral("report.html"));
    EXPECT_EQ(PrintJobTitle(QStringLiteral("&b&d"), context), context.address);
    EXPECT_EQ(PrintJobTitle(QString(), context), context.address);
}

TEST(ServicesIni, ShowHtmlIsReadFromTheGeneralSection)
{
    const std::string folder = MakeTempDir("ini");
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"[General]\nShowHTML=1\n", 1},
        {"[general]\r\n showhtml = 2 \r\n", 2},
        {"[Other]\nShowHTML=1\n", 0},
        {"[General]\nShowHTML=yes\n", 0},
        {"[General]\nShowHTML=3x\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(folder + "/Services.INI", c.text);
        EXPECT_EQ(ReadShowHtml(QString::fromStdString(folder + "/Services.INI")), c.expected);
    }
    EXPECT_EQ(ReadShowHtml(QString::fromStdString(folder + "/missing.ini")), 0);
}

// The tests below draw PDFs with Qt, which needs an application object.
class PrintedPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }

    // A PDF whose pages each hold one of the texts near their middle.
    static QByteArray Document(const QStringList& pageTexts)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (qsizetype i = 0; i < pageTexts.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(writer.width() / 4.0, writer.height() / 2.0), pageTexts[i]);
        }
        painter.end();
        return buffer.data();
    }

    static std::string Save(const QByteArray& pdf)
    {
        const std::string path = MakeTempDir("pdf") + "/out.pdf";
        WriteFile(path, pdf.toStdString());
        return path;
    }
};

TEST_F(PrintedPdf, HeaderAndFooterAreLaidOverEveryPage)
{
    const QByteArray content = Document({QStringLiteral("Body of page one"), QStringLiteral("Body of page two")});
    QString error;
    const std::vector<QSizeF> sizes = PdfPageSizes(content, &error);
    ASSERT_EQ(sizes.size(), 2u) << error.toStdString();
    EXPECT_NEAR(sizes[0].width(), 595.3, 1.0);
    EXPECT_NEAR(sizes[0].height(), 841.9, 1.0);

    PageGeometry geometry;
    geometry.paper = sizes[0];
    geometry.textLeft = 36;
    geometry.textRight = sizes[0].width() - 36;
    geometry.headerTop = 20;
    geometry.footerBottom = sizes[0].height() - 20;
    const QByteArray decorations = DrawPageDecorations(
        sizes, geometry, QStringLiteral("From: Ann <ann@example.org>&bPage &p of &P"), QStringLiteral("part.html&b&d"),
        {QStringLiteral("file:///x"), QString(), QDateTime::currentDateTime(), 0, 0});
    const QByteArray printed = OverlayPdfPages(content, decorations, &error);
    ASSERT_FALSE(printed.isEmpty()) << error.toStdString();

    const std::string path = Save(printed);
    EXPECT_EQ(qv::test::print::PdfPages(path), 2);
    const std::string text = qv::test::print::PdfText(path);
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << text;
    const std::string one = text.substr(0, pageBreak), two = text.substr(pageBreak);
    for (const char* expected : {"From: Ann <ann@example.org>", "Page 1 of 2", "Body of page one", "part.html"})
        EXPECT_NE(one.find(expected), std::string::npos) << expected << " in\n" << one;
    EXPECT_NE(two.find("Page 2 of 2"), std::string::npos) << two;
    EXPECT_NE(two.find("Body of page two"), std::string::npos) << two;

    // The header sits above the body, the footer below it, within the bands.
    std::map<std::string, qv::test::print::PdfWord> words;
    for (const auto& w : qv::test::print::PdfWords(path))
        words.emplace(w.text, w);
    EXPECT_NEAR(words.at("From:").yMin, 20, 3);
    EXPECT_NEAR(words.at("From:").xMin, 36, 2);
    EXPECT_NEAR(words.at("part.html").yMax, sizes[0].height() - 20, 3);
    EXPECT_NEAR(words.at("2").xMax, sizes[0].width() - 36, 2); // "Page 1 of 2" ends at the right
}

TEST_F(PrintedPdf, UnreadablePdfsAreReportedNotPrinted)
{
    QString error;
    EXPECT_TRUE(PdfPageSizes(QByteArray("not a pdf"), &error).empty());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_TRUE(OverlayPdfPages(QByteArray("not a pdf"), Document({QStringLiteral("x")}), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
