// WebClient against pages served on loopback (web_test_pages.py): content types, referrer and
// user agent, status failures, the response limit, the schemes it fetches, the HTTP/1.1 setting
// and the debugging copy of pages.

#include "webmail/WebClient.h"

#include "platform/inet/tests/TestHttpServer.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "webmail/HtmlDocument.h"
#include "webmail/WebMailBuild.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

class WebClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_install = qv::test::UseNewInstallFolder();
        m_server = std::make_unique<qv::test::TestHttpServer>("webmail/tests/web_test_pages.py",
                                                              std::vector<std::string>{});
        ASSERT_NE(m_server->Port(), 0);
        m_session = std::make_unique<InternetSession>("Zantor Test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        ASSERT_TRUE(m_session->IsOpen());
    }
    void TearDown() override { SelectWebMailBuild(kKestrelBuild); }

    std::string At(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server->Port()) + path;
    }
    BOOL Get(const std::string& path, HttpPage& page)
    {
        WebClient client(m_session.get());
        return client.Get(Url(At(path).c_str()), page);
    }
    // The line of an /echo answer that starts with name.
    static std::string EchoLine(const HttpPage& page, const std::string& name)
    {
        std::string_view body = page.Body().View();
        std::size_t at = body.find("\n" + name + " ");
        if (at == std::string_view::npos)
            return "<missing>";
        at += name.size() + 2;
        return std::string(body.substr(at, body.find('\n', at) - at));
    }

    std::string m_install;
    std::unique_ptr<qv::test::TestHttpServer> m_server;
    std::unique_ptr<InternetSession> m_session;
};

TEST_F(WebClientTest, LoadsOnlyPagesOfTypeTextHtmlAsHtml)
{
    HttpPage page;
    HtmlDocument doc;
    ASSERT_TRUE(Get("/html", page));
    EXPECT_EQ(page.ContentType().Str(), "text/html");
    EXPECT_EQ(page.UrlText(), At("/html"));
    ASSERT_TRUE(page.LoadInto(doc));
    EXPECT_EQ(doc.Title(), "page");
    ASSERT_TRUE(Get("/caps", page));
    EXPECT_EQ(page.ContentType().Str(), "TEXT/HTML");
    EXPECT_FALSE(page.LoadInto(doc));
    ASSERT_TRUE(Get("/plain", page));
    EXPECT_FALSE(page.LoadInto(doc));

    SelectWebMailBuild(kOspreyBuild); // keeps the parameters, takes "text/html..."
    ASSERT_TRUE(Get("/html", page));
    EXPECT_EQ(page.ContentType().Str(), "text/html; charset=iso-8859-1");
    EXPECT_TRUE(page.LoadInto(doc));
}

TEST_F(WebClientTest, SendsThePageItReplacesAsReferrer)
{
    HttpPage page;
    ASSERT_TRUE(Get("/echo", page));
    EXPECT_EQ(EchoLine(page, "referer"), "-");
    EXPECT_EQ(EchoLine(page, "agent"), "Mozilla/4.04 (compatible; Zantor Test)");
    EXPECT_EQ(EchoLine(page, "method"), "GET");
    ASSERT_TRUE(Get("/echo", page));
    EXPECT_EQ(EchoLine(page, "referer"), At("/echo"));

    page.SetContentType("kept/by-post");
    ByteBuffer body;
    ASSERT_TRUE(body.Assign("login=a&passwd=b", 16));
    WebClient client(m_session.get());
    ASSERT_TRUE(client.Post(Url(At("/echo").c_str()), body, page));
    EXPECT_EQ(EchoLine(page, "method"), "POST");
    EXPECT_EQ(EchoLine(page, "type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(EchoLine(page, "body"), "login=a&passwd=b");
    EXPECT_EQ(page.ContentType().Str(), "kept/by-post");
}

TEST_F(WebClientTest, FailsOnStatusOutside2xxAndOnBodiesCutShortOrAboveTheLimit)
{
    HttpPage page;
    ASSERT_TRUE(Get("/html", page));
    EXPECT_FALSE(Get("/missing", page));
    EXPECT_EQ(page.UrlText(), At("/html")); // the page is unchanged
    EXPECT_NE(qv::test::ReadFile(ComponentLog::Path()).find("Status Code: 404, (Not Found)"), std::string::npos);

    WebClient client(m_session.get());
    client.SetResponseLimit(1000);
    EXPECT_TRUE(client.Get(Url(At("/big?n=1000").c_str()), page));
    EXPECT_EQ(page.Body().Length(), 1000);
    EXPECT_FALSE(client.Get(Url(At("/big?n=5000").c_str()), page));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_FALSE(client.Get(Url(At("/truncated").c_str()), page)); // 500 of 1000 bytes is no page
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
    EXPECT_EQ(page.Body().Length(), 1000);
}

TEST_F(WebClientTest, FetchesOnlyHttpAndHttpsAddresses)
{
    HttpPage page;
    WebClient client(m_session.get());
    const std::string refused[] = {"file:///etc/passwd", "ftp://127.0.0.1:" + std::to_string(m_server->Port()) + "/html",
                                   "javascript:alert(1)"};
    for (const std::string& text : refused) {
        EXPECT_FALSE(client.Get(Url(text.c_str()), page)) << text;
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME) << text;
    }
    WebClient noSession(nullptr);
    EXPECT_FALSE(noSession.Get(Url(At("/html").c_str()), page));
    EXPECT_EQ(page.Body().Length(), 0);
}

DWORD Http11Value()
{
    Http10Toggle probe;
    return probe.ReadValue();
}

TEST_F(WebClientTest, PutsTheHttp11SettingBackAfterEveryRequest)
{
    HttpPage page;
    ASSERT_TRUE(Get("/html", page));
    EXPECT_EQ(Http11Value(), Http10Toggle::kNothing); // never created

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                              nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "EnableHttp1_1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(Get("/html", page));
    EXPECT_FALSE(Get("/missing", page));
    EXPECT_EQ(Http11Value(), 1u);
}

TEST_F(WebClientTest, WritesADebuggingCopyOfEveryPageWhenAsked)
{
    HttpPage page;
    ASSERT_TRUE(Get("/html", page));
    qv::test::SetProductByte("DebugWriteNonCachedPage", 1);
    ASSERT_TRUE(Get("/echo", page));
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(m_install)) {
        if (entry.path().extension() == ".htm")
            copies.push_back(entry.path().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(qv::test::ReadFile(copies[0]), std::string(page.Body().View()));
    struct stat info {};
    ASSERT_EQ(stat(copies[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
