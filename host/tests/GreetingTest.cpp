// The welcome message: its text work, the message it composes (read back by Python's email
// package), and what a failed compose leaves behind.

#include "GreetingTestSupport.h"

#include "host/CGreetingMessage.h"
#include "host/GreetingText.h"
#include "host/MimeBoundary.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <regex>
#include <set>

using namespace qv::greeting;

namespace {

const std::vector<std::pair<std::string, std::string>> kUserInfo{
    {"User", "Ann Example"}, {"Email", "ann@example.org"}, {"Company", "Example & Sons <Ltd>"}, {"Serial", "QX-1234"}};

const char* const kHtmlGreeting = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n"
                                  "<HTML>\n"
                                  "<head><title>Welcome</title></head>\n"
                                  "<body>\n"
                                  "<p>From: <b>Quorvex Team &lt;welcome@zantor.example&gt;</b></p>\n"
                                  "<p>Subject: Welcome to Quorvex</p>\n"
                                  "<p>Your mail now arrives here.</p>\n"
                                  ".a line that begins with a dot\n"
                                  "</body>\n"
                                  "</HTML>\n";

const char* const kPlainGreeting = "From: Quorvex Team <welcome@zantor.example>\n"
                                   "Subject: Welcome to Quorvex\n"
                                   "\n"
                                   "Hello,\n"
                                   "your mail now arrives here.\n";

class Greeting : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_install = qv::test::UseNewInstallFolder();
        qv::test::SetUserInfo(kUserInfo);
    }

    std::string Incoming() const { return m_install + "/Messages/Incoming"; }

    // Composes from a greeting file's text; the message file's path ("" on failure).
    std::string Compose(const std::string& content)
    {
        CGreetingMessage message;
        const char* path = message.Compose(qv::test::WriteGreeting("greeting.htm", content).c_str());
        return path ? path : "";
    }

    std::string m_install;
};

std::string Part(const QJsonObject& message, int index, std::string* type = nullptr)
{
    QJsonArray part = message["parts"].toArray()[index].toArray();
    if (type)
        *type = part[0].toString().toStdString();
    return part[1].toString().toLatin1().toStdString();
}

} // namespace

TEST_F(Greeting, HtmlPageGetsTheUserInfoListingBeforeItsBody)
{
    std::string path = Compose(kHtmlGreeting);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(qv::test::FilesIn(Incoming()).size(), 1u);

    // The stored form the local POP3 server sends as it is: stuffed, ended by the end line.
    std::string raw = qv::test::ReadFile(path);
    EXPECT_TRUE(raw.ends_with("</HTML>\r\n\r\n--" + raw.substr(raw.rfind("\r\n--") + 4, 50) + "--\r\n.\r\n"));
    EXPECT_NE(raw.find("\r\n..a line that begins with a dot\r\n"), std::string::npos);

    QJsonObject message = qv::test::DescribeMessage(path);
    EXPECT_TRUE(message["stored_form"].toBool());
    EXPECT_TRUE(message["defects"].toArray().isEmpty()) << raw;
    QJsonObject headers = message["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), "\"Quorvex Team\" <welcome@zantor.example>");
    EXPECT_EQ(headers["To"].toString(), "\"Ann Example\" <ann@example.org>");
    EXPECT_EQ(headers["Subject"].toString(), "Welcome to Quorvex");
    EXPECT_EQ(headers["MIME-Version"].toString(), "1.0");
    EXPECT_TRUE(std::regex_match(headers["Date"].toString().toStdString(),
                                 std::regex(R"(\d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d UT)")));
    EXPECT_EQ(message["tree"].toObject()["multipart/mixed"].toArray(), QJsonArray({"text/html"}));

    std::string type, html = Part(message, 0, &type);
    EXPECT_EQ(type, "text/html");
    EXPECT_NE(html.find("\r\n.a line that begins with a dot\r\n<pre>\r\n"
                        "User: Ann Example\r\nEmail: ann@example.org\r\n"
                        "Company: Example &amp; Sons &lt;Ltd&gt;\r\nSerial: QX-1234\r\n"
                        "</pre>\r\n</body>\r\n</HTML>"),
              std::string::npos)
        << html;
}

TEST_F(Greeting, PlainGreetingIsOnePartWithTheListingLast)
{
    std::string path = Compose(kPlainGreeting);
    ASSERT_FALSE(path.empty());
    QJsonObject message = qv::test::DescribeMessage(path);
    EXPECT_TRUE(message["stored_form"].toBool());
    EXPECT_TRUE(message["defects"].toArray().isEmpty());
    EXPECT_EQ(message["headers"].toObject()["From"].toString(), "\"Quorvex Team\" <welcome@zantor.example>");
    EXPECT_EQ(message["headers"].toObject()["Subject"].toString(), "Welcome to Quorvex");
    std::string type, text = Part(message, 0, &type);
    EXPECT_EQ(type, "text/plain");
    EXPECT_EQ(text, std::string("From: Quorvex Team <welcome@zantor.example>\r\nSubject: Welcome to Quorvex\r\n\r\n"
                                "Hello,\r\nyour mail now arrives here.\r\n\r\n"
                                "User: Ann Example\r\nEmail: ann@example.org\r\n"
                                "Company: Example & Sons <Ltd>\r\nSerial: QX-1234"));
}

TEST_F(Greeting, ImagesTravelAsRelatedPartsWithTheirOwnBoundary)
{
    std::string logo("\x89PNG\r\n\x1a\n\0\0\0\rIHDR.", 17);
    for (int i = 0; i < 200; ++i)
        logo += static_cast<char>(i * 7);
    qv::test::WriteFile(qv::test::TestDir() + "/logo.png", logo);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".png", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>("image/png"), 10);
    RegCloseKey(key);

    std::string path = Compose("<html>\n<body>\nFrom: welcome@zantor.example<br>\nSubject: Pictures\n"
                               "<img src=\"logo.png\" alt=\"logo\">\n"
                               "<IMG SRC=file:///nonexistent/missing.gif>\n</body>\n</html>\n");
    ASSERT_FALSE(path.empty());
    QJsonObject message = qv::test::DescribeMessage(path);
    EXPECT_TRUE(message["defects"].toArray().isEmpty());
    EXPECT_EQ(message["headers"].toObject()["From"].toString(), "<welcome@zantor.example>");
    EXPECT_EQ(message["headers"].toObject()["Subject"].toString(), "Pictures");
    QJsonArray related = message["tree"].toObject()["multipart/mixed"].toArray()[0].toObject()["multipart/related"]
                             .toArray();
    EXPECT_EQ(related, QJsonArray({"text/html", "image/png", "application/octet-stream"}));
    EXPECT_NE(Part(message, 0).find("<pre>\r\nUser: Ann Example"), std::string::npos);
    EXPECT_EQ(Part(message, 1), logo);
    EXPECT_EQ(Part(message, 2), ""); // the missing image: an empty part

    QJsonArray boundaries = message["boundaries"].toArray();
    ASSERT_EQ(boundaries.size(), 2);
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_F(Greeting, EveryBoundaryDiffers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2; ++i) {
        std::string path = Compose(kPlainGreeting);
        ASSERT_FALSE(path.empty());
        QJsonArray boundaries = qv::test::DescribeMessage(path)["boundaries"].toArray();
        ASSERT_EQ(boundaries.size(), 1);
        std::string boundary = boundaries[0].toString().toStdString();
        EXPECT_EQ(boundary.size(), kBoundaryCharacters);
        const char* allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'()+,-./:=?_";
        EXPECT_EQ(boundary.find_first_not_of(allowed), std::string::npos);
        seen.insert(boundary);
    }
    for (int i = 0; i < 1000; ++i)
        seen.insert(MakeBoundary().substr(2));
    EXPECT_EQ(seen.size(), 1002u);
}

TEST_F(Greeting, FailedComposeLeavesNothing)
{
    struct Case {
        const char* label;
        std::string content; // "" with missing: no file at all
        bool missing = false;
        bool noEmail = false;
    };
    const Case cases[] = {
        {"image given by a web address", "<html>\nFrom: a@b.example\n<img src=\"http://example.com/x.png\">\n</html>"},
        {"image tag without a source", "<html>\nFrom: a@b.example\n<img alt=\"x\">\n</html>"},
        {"no From line", "<html>\n<body>Welcome</body>\n</html>\n"},
        {"an empty greeting", ""},
        {"no greeting file", "", true},
        {"no Email value", kPlainGreeting, false, true},
    };
    for (const Case& c : cases) {
        using Values = std::vector<std::pair<std::string, std::string>>;
        qv::test::SetUserInfo(c.noEmail ? Values{{"User", "Ann"}} : kUserInfo);
        CGreetingMessage message;
        std::string source = c.missing ? qv::test::TestDir() + "/no-such-greeting.htm"
                                       : qv::test::WriteGreeting("failing.htm", c.content);
        EXPECT_EQ(message.Compose(source.c_str()), nullptr) << c.label;
        EXPECT_TRUE(qv::test::FilesIn(Incoming()).empty()) << c.label;
    }
}

TEST(GreetingText, Fields)
{
    struct Case {
        const char* content;
        bool html;
        const char* from;
    };
    const Case cases[] = {
        {"<p>From: <b>Team &lt;t@z.example&gt;</b></p>", true, "Team &lt;t@z.example&gt;"},
        {"<p>FROM:\n  Team\n<i>x</i>", true, "Team"},
        {"From:\nWrapped\nname\r\n and more<br>", true, "Wrapped name  and more"},
        {"From: Team <t@z.example>\nSubject: x", false, "Team <t@z.example>"},
        {"no sender here", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractField(c.content, "From:", c.html), c.from) << c.content;
    EXPECT_EQ(ExtractField("From: " + std::string(400, 'x'), "From:", true).size(), kMaxFieldText);
}

TEST(GreetingText, Addresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Team &lt;t@z.example&gt;", "\"Team\" <t@z.example>"},
        {"\"Quoted Team\" <t@z.example>", "\"Quoted Team\" <t@z.example>"},
        {"Team<t@z.example>", "\"Team\" <t@z.example>"},
        {"t@z.example", "<t@z.example>"},
        {"<t@z.example", "<t@z.example>"},
        {"A &amp; B &copy; <ab@z.example>", "\"A & B &copy;\" <ab@z.example>"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FormatAddress(text), expected) << text;
    EXPECT_EQ(FormatRecipient("Ann \"Nan\" Ex\\ample\r\n", "ann@example.org"),
              "\"Ann \\\"Nan\\\" Ex\\\\ample  \" <ann@example.org>");
}

TEST(GreetingText, HtmlTest)
{
    const std::pair<const char*, bool> cases[] = {
        {"<!DOCTYPE html>\n<HTML>\n<body>", true},
        {"\n\n<html lang=\"en\">\n", true},
        {"<!-- comment -->\r\n<Html>\r\n", true},
        {"<head>\nHello\n<html>", false},
        {"Hello\n<html>", false},
        {"<htmlx>\nHello", false},
        {"", false},
    };
    for (const auto& [content, html] : cases)
        EXPECT_EQ(IsHtmlContent(content), html) << content;
}

TEST(GreetingText, ImageSourcesAndPaths)
{
    std::string source;
    std::string page = "<img alt=x src=\"a b.gif\"> <img SRC=c.gif alt=y> <img alt=z> src=\"d.gif\"";
    ASSERT_TRUE(ImageSource(page, 0, &source));
    EXPECT_EQ(source, "a b.gif");
    ASSERT_TRUE(ImageSource(page, page.find("<img SRC"), &source));
    EXPECT_EQ(source, "c.gif");
    EXPECT_FALSE(ImageSource(page, page.find("<img alt=z"), &source)); // the src after the tag is not its own

    std::string path;
    ASSERT_TRUE(ImagePath("logo.png", "/opt/q", &path));
    EXPECT_EQ(path, "/opt/q/logo.png");
    ASSERT_TRUE(ImagePath("/abs/logo.png", "/opt/q", &path));
    EXPECT_EQ(path, "/abs/logo.png");
    ASSERT_TRUE(ImagePath("FILE:///opt/q/my%20logo.png", "/x", &path));
    EXPECT_EQ(path, "/opt/q/my logo.png");
    ASSERT_TRUE(ImagePath("file://localhost/opt/q/a.png", "/x", &path));
    EXPECT_EQ(path, "/opt/q/a.png");
    EXPECT_FALSE(ImagePath("http://example.com/a.png", "/x", &path));
    EXPECT_FALSE(ImagePath("file://otherhost/a.png", "/x", &path));
    EXPECT_FALSE(ImagePath("file://", "/x", &path));
}

TEST(GreetingText, Base64)
{
    EXPECT_EQ(Base64Lines(""), "");
    EXPECT_EQ(Base64Lines("f"), "Zg==\r\n");
    EXPECT_EQ(Base64Lines("fo"), "Zm8=\r\n");
    EXPECT_EQ(Base64Lines("foobar"), "Zm9vYmFy\r\n");
    std::string line57(57, '\xff');
    EXPECT_EQ(Base64Lines(line57), std::string(76, '/') + "\r\n");
    EXPECT_EQ(Base64Lines(line57 + "\xff"), std::string(76, '/') + "\r\n/w==\r\n");
}

TEST_F(Greeting, InstalledGreetingComposes)
{
    CGreetingMessage message;
    const char* path = message.Compose((qv::test::SourceDir() + "/install/files/greeting.htm").c_str());
    ASSERT_NE(path, nullptr);
    QJsonObject described = qv::test::DescribeMessage(path);
    EXPECT_TRUE(described["defects"].toArray().isEmpty());
    EXPECT_EQ(described["headers"].toObject()["From"].toString(), "\"Quorvex\" <quorvex@localhost>");
    EXPECT_EQ(described["headers"].toObject()["Subject"].toString(), "Welcome to Quorvex");
    EXPECT_NE(Part(described, 0).find("<pre>\r\nUser: Ann Example\r\n"), std::string::npos);
}
