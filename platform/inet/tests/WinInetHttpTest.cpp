// The HTTP client against a real server on loopback (http_test_server.py).

#include "platform/inet/WinInet.h"

#include "TestHttpServer.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* kAccept[] = {"*/*", nullptr};

struct Response {
    BOOL sent = FALSE;
    DWORD sendError = 0;
    std::string body;
    DWORD readError = 0; // 0 when the body was read to its end
};

class WinInetHttpTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new qv::test::TestHttpServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_server->Port(), 0) << "the test server did not start";
        m_session = InternetOpen("Mozilla/4.04 (compatible; Quorvex test)", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                 nullptr, 0);
        ASSERT_NE(m_session, nullptr);
    }
    void TearDown() override
    {
        for (HINTERNET h : m_handles)
            InternetCloseHandle(h);
        if (m_session)
            InternetCloseHandle(m_session);
    }

    HINTERNET Request(const char* verb, const char* path, DWORD flags = INTERNET_FLAG_RELOAD,
                      const char* version = "HTTP/1.1", unsigned short port = 0, const char* host = "127.0.0.1")
    {
        HINTERNET connection = InternetConnect(m_session, host, port ? port : s_server->Port(), nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0);
        EXPECT_NE(connection, nullptr);
        m_handles.push_back(connection);
        HINTERNET request = HttpOpenRequest(connection, verb, path, version, nullptr, kAccept, flags, 0);
        EXPECT_NE(request, nullptr);
        m_handles.push_back(request);
        return request;
    }

    static Response SendAndRead(HINTERNET request, const std::string& headers = "", const std::string& body = "")
    {
        Response r;
        r.sent = HttpSendRequest(request, headers.empty() ? nullptr : headers.c_str(), static_cast<DWORD>(-1),
                                 body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size()));
        if (!r.sent) {
            r.sendError = GetLastError();
            return r;
        }
        char block[8192];
        DWORD read = 0;
        while (true) {
            if (!InternetReadFile(request, block, sizeof block, &read)) {
                r.readError = GetLastError();
                break;
            }
            if (read == 0)
                break;
            r.body.append(block, read);
        }
        return r;
    }

    Response Get(const char* path, DWORD flags = INTERNET_FLAG_RELOAD)
    {
        return SendAndRead(Request("GET", path, flags));
    }

    static DWORD Number(HINTERNET request, DWORD level)
    {
        DWORD value = 0, length = sizeof value;
        EXPECT_TRUE(HttpQueryInfo(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr)) << GetLastError();
        return value;
    }

    static std::string Text(HINTERNET request, DWORD level, DWORD* index = nullptr)
    {
        char buffer[4096] = {};
        DWORD length = sizeof buffer;
        if (!HttpQueryInfo(request, level, buffer, &length, index))
            return "<error " + std::to_string(GetLastError()) + ">";
        return std::string(buffer, length);
    }

    static std::string Url(HINTERNET request)
    {
        char buffer[1024] = {};
        DWORD length = sizeof buffer;
        EXPECT_TRUE(InternetQueryOption(request, INTERNET_OPTION_URL, buffer, &length));
        return std::string(buffer, length);
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(s_server->Port()); }

    static qv::test::TestHttpServer* s_server;
    HINTERNET m_session = nullptr;
    std::vector<HINTERNET> m_handles;
};

qv::test::TestHttpServer* WinInetHttpTest::s_server = nullptr;

TEST_F(WinInetHttpTest, GetsAPageWithItsHeaders)
{
    HINTERNET request = Request("GET", "/page");
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent) << r.sendError;
    EXPECT_EQ(r.readError, 0u);
    EXPECT_EQ(r.body, "<html><body>hello</body></html>");
    EXPECT_EQ(Number(request, HTTP_QUERY_STATUS_CODE), 200u);
    EXPECT_EQ(Text(request, HTTP_QUERY_STATUS_CODE), "200");
    EXPECT_EQ(Text(request, HTTP_QUERY_STATUS_TEXT), "OK");
    EXPECT_EQ(Text(request, HTTP_QUERY_VERSION), "HTTP/1.1");
    EXPECT_EQ(Number(request, HTTP_QUERY_CONTENT_LENGTH), r.body.size());
    EXPECT_EQ(Text(request, HTTP_QUERY_CONTENT_TYPE), "text/html; charset=utf-8");
    std::string raw = Text(request, HTTP_QUERY_RAW_HEADERS_CRLF);
    EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << raw;
    EXPECT_NE(raw.find("\r\nContent-Length: 31\r\n"), std::string::npos) << raw;
    EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
    EXPECT_EQ(Url(request), Base() + "/page");

    // A buffer that is too small tells the size needed, terminator included.
    char small[4];
    DWORD length = sizeof small;
    EXPECT_FALSE(HttpQueryInfo(request, HTTP_QUERY_CONTENT_TYPE, small, &length, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, sizeof("text/html; charset=utf-8"));
    EXPECT_EQ(Text(request, HTTP_QUERY_LOCATION), "<error 12150>");
    DWORD notNumber = 0;
    length = sizeof notNumber;
    EXPECT_FALSE(HttpQueryInfo(request, HTTP_QUERY_CONTENT_TYPE | HTTP_QUERY_FLAG_NUMBER, &notNumber, &length, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);
}

TEST_F(WinInetHttpTest, RepeatedHeadersAreReachedByIndex)
{
    HINTERNET request = Request("GET", "/headers");
    ASSERT_TRUE(SendAndRead(request).sent);
    DWORD index = 0;
    EXPECT_EQ(Text(request, HTTP_QUERY_SET_COOKIE, &index), "a=1");
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(Text(request, HTTP_QUERY_SET_COOKIE, &index), "b=2");
    EXPECT_EQ(Text(request, HTTP_QUERY_SET_COOKIE, &index), "<error 12150>");
    EXPECT_EQ(index, 2u);
    char custom[64] = "x-test";
    DWORD length = sizeof custom;
    ASSERT_TRUE(HttpQueryInfo(request, HTTP_QUERY_CUSTOM, custom, &length, nullptr));
    EXPECT_EQ(std::string(custom, length), "one");
    std::string raw = Text(request, HTTP_QUERY_RAW_HEADERS);
    EXPECT_NE(raw.find(std::string("Set-Cookie: b=2\0", 16)), std::string::npos);
}

TEST_F(WinInetHttpTest, RedirectCarriesTheCookieSetOnTheWay)
{
    HINTERNET request = Request("GET", "/login");
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent) << r.sendError;
    EXPECT_EQ(r.body, "cookie=session=abc123");
    EXPECT_EQ(Number(request, HTTP_QUERY_STATUS_CODE), 200u);
    EXPECT_EQ(Url(request), Base() + "/inbox");

    // The session keeps the cookie for its next requests.
    EXPECT_EQ(Get("/inbox").body, "cookie=session=abc123");
    // Another session has its own cookies.
    HINTERNET other = InternetOpen("other", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    std::swap(other, m_session);
    EXPECT_EQ(Get("/inbox").body, "cookie=");
    std::swap(other, m_session);
    InternetCloseHandle(other);
    // A request that refuses cookies neither sends them.
    EXPECT_EQ(Get("/inbox", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES).body, "cookie=");
}

TEST_F(WinInetHttpTest, RedirectsCanBeLeftToTheCaller)
{
    HINTERNET request = Request("GET", "/login", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT);
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(Number(request, HTTP_QUERY_STATUS_CODE), 302u);
    EXPECT_EQ(Text(request, HTTP_QUERY_LOCATION), "/inbox");

    HINTERNET chain = Request("GET", "/chain?n=5");
    EXPECT_EQ(SendAndRead(chain).body, "<html><body>hello</body></html>");
    EXPECT_EQ(Url(chain), Base() + "/page");
}

TEST_F(WinInetHttpTest, PostsAFormBody)
{
    const std::string body = "login=alice&passwd=a+b%26c&x=%e9";
    HINTERNET request = Request("POST", "/echo", INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT);
    Response r = SendAndRead(request, "Content-Type: application/x-www-form-urlencoded\r\n", body);
    ASSERT_TRUE(r.sent) << r.sendError;
    EXPECT_EQ(r.body, "method=POST\ncontent-type=application/x-www-form-urlencoded\nbody=" + body);

    // Answered with a redirection, the form's answer is fetched with GET, as a browser does.
    HINTERNET redirected = Request("POST", "/redirect-post");
    Response g = SendAndRead(redirected, "Content-Type: application/x-www-form-urlencoded\r\n", body);
    EXPECT_EQ(g.body.rfind("method=GET\n", 0), 0u) << g.body;
    EXPECT_EQ(g.body.substr(g.body.size() - 6), "\nbody=") << g.body;
}

TEST_F(WinInetHttpTest, Http10RequestsAreHttp10)
{
    HINTERNET request = Request("GET", "/version", INTERNET_FLAG_RELOAD, "HTTP/1.0");
    EXPECT_EQ(SendAndRead(request).body, "HTTP/1.0");
    EXPECT_EQ(SendAndRead(Request("GET", "/version")).body, "HTTP/1.1");
}

TEST_F(WinInetHttpTest, ErrorStatusIsAnAnswerNotAFailure)
{
    HINTERNET request = Request("GET", "/missing");
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(Number(request, HTTP_QUERY_STATUS_CODE), 404u);
    EXPECT_EQ(Text(request, HTTP_QUERY_STATUS_TEXT), "Not Found");
    EXPECT_EQ(r.body, "no such page: /missing");
}

TEST_F(WinInetHttpTest, ShortDownloadIsReportedAfterItsBytes)
{
    HINTERNET request = Request("GET", "/truncated");
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(Number(request, HTTP_QUERY_CONTENT_LENGTH), 1000u);
    EXPECT_EQ(r.body, std::string(500, 't'));
    EXPECT_EQ(r.readError, ERROR_INTERNET_CONNECTION_ABORTED);
}

TEST_F(WinInetHttpTest, LargeBodyStreamsThroughABoundedBuffer)
{
    const std::size_t size = 3 * 1024 * 1024 + 17;
    std::string path = "/big?n=" + std::to_string(size);
    HINTERNET request = Request("GET", path.c_str());
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent);
    ASSERT_EQ(r.readError, 0u);
    ASSERT_EQ(r.body.size(), size);
    for (std::size_t i = 0; i < size; i += 4099)
        ASSERT_EQ(static_cast<unsigned char>(r.body[i]), i % 251) << i;
}

TEST_F(WinInetHttpTest, ConnectionFailuresCarryWinInetNumbers)
{
    // A port that nothing listens on: take a free one from the kernel and let it go.
    qv::test::TestHttpServer* gone = new qv::test::TestHttpServer();
    unsigned short freePort = gone->Port();
    delete gone;
    Response refused = SendAndRead(Request("GET", "/page", INTERNET_FLAG_RELOAD, "HTTP/1.1", freePort));
    EXPECT_FALSE(refused.sent);
    EXPECT_EQ(refused.sendError, ERROR_INTERNET_CANNOT_CONNECT);
    char info[256];
    DWORD extended = 1, length = sizeof info;
    ASSERT_TRUE(InternetGetLastResponseInfo(&extended, info, &length));
    EXPECT_GT(length, 0u);

    Response unknown = SendAndRead(Request("GET", "/", INTERNET_FLAG_RELOAD, "HTTP/1.1", 80, "no-such-host.invalid"));
    EXPECT_FALSE(unknown.sent);
    EXPECT_EQ(unknown.sendError, ERROR_INTERNET_NAME_NOT_RESOLVED);
}

TEST_F(WinInetHttpTest, ReceiveTimeOutEndsAStalledRead)
{
    DWORD ms = 400;
    ASSERT_TRUE(InternetSetOption(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
    HINTERNET request = Request("GET", "/slow");
    DWORD inherited = 0, length = sizeof inherited;
    ASSERT_TRUE(InternetQueryOption(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &inherited, &length));
    EXPECT_EQ(inherited, 400u);
    auto start = Clock::now();
    Response r = SendAndRead(request);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(r.readError, ERROR_INTERNET_TIMEOUT);
    EXPECT_GE(Clock::now() - start, milliseconds(350));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    HINTERNET silent = Request("GET", "/slowheaders");
    Response s = SendAndRead(silent);
    EXPECT_FALSE(s.sent);
    EXPECT_EQ(s.sendError, ERROR_INTERNET_TIMEOUT);
}

// Closing the session from another thread ends a request that waits on the server at once,
// whether it waits for the headers or for the body.
TEST_F(WinInetHttpTest, ClosingTheSessionCancelsAWaitingRequest)
{
    for (const char* path : {"/slow", "/slowheaders"}) {
        SCOPED_TRACE(path);
        HINTERNET session = InternetOpen("cancel", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        HINTERNET connection = InternetConnect(session, "127.0.0.1", s_server->Port(), nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0);
        HINTERNET request = HttpOpenRequest(connection, "GET", path, nullptr, nullptr, kAccept, 0, 0);
        auto waiting = std::async(std::launch::async, [request] { return SendAndRead(request); });
        ASSERT_EQ(waiting.wait_for(milliseconds(500)), std::future_status::timeout);
        auto start = Clock::now();
        EXPECT_TRUE(InternetCloseHandle(session));
        ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        Response r = waiting.get();
        DWORD error = r.sent ? r.readError : r.sendError;
        EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);

        // The handles below the session stay valid until closed, and refuse further work.
        DWORD read = 0;
        char c;
        EXPECT_FALSE(InternetReadFile(request, &c, 1, &read));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
        EXPECT_TRUE(InternetCloseHandle(request));
        EXPECT_TRUE(InternetCloseHandle(connection));
        EXPECT_FALSE(InternetCloseHandle(session));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

class WinInetHttpsTest : public testing::Test {
protected:
    std::string dir = qv::test::MakeTempDir("tls");
    std::string cert = dir + "/cert.pem";
    std::string key = dir + "/key.pem";

    void SetUp() override
    {
        std::string output;
        int rc = qv::test::RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                       "-out", cert, "-days", "2", "-subj", "/CN=localhost", "-addext",
                                       "subjectAltName=DNS:localhost,IP:127.0.0.1"},
                                      {}, &output);
        ASSERT_EQ(rc, 0) << output;
    }

    static Response Fetch(unsigned short port, const char* host)
    {
        HINTERNET session = InternetOpen("tls", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        HINTERNET connection = InternetConnect(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        HINTERNET request = HttpOpenRequest(connection, "GET", "/page", nullptr, nullptr, kAccept,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE, 0);
        Response r;
        r.sent = HttpSendRequest(request, nullptr, 0, nullptr, 0);
        r.sendError = r.sent ? 0 : GetLastError();
        char block[256];
        DWORD read = 0;
        while (r.sent && InternetReadFile(request, block, sizeof block, &read) && read > 0)
            r.body.append(block, read);
        DWORD flags = 0, length = sizeof flags;
        if (r.sent && InternetQueryOption(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &length))
            r.readError = flags; // reused: the security flags
        InternetCloseHandle(session);
        InternetCloseHandle(connection);
        InternetCloseHandle(request);
        return r;
    }
};

TEST_F(WinInetHttpsTest, TrustedServerAnswersAndUntrustedIsRefused)
{
    qv::test::TestHttpServer server({"--tls", cert, key});
    ASSERT_NE(server.Port(), 0);

    unsetenv("CURL_CA_BUNDLE");
    Response untrusted = Fetch(server.Port(), "127.0.0.1");
    EXPECT_FALSE(untrusted.sent);
    EXPECT_EQ(untrusted.sendError, ERROR_INTERNET_INVALID_CA);

    setenv("CURL_CA_BUNDLE", cert.c_str(), 1);
    Response trusted = Fetch(server.Port(), "127.0.0.1");
    EXPECT_TRUE(trusted.sent) << trusted.sendError;
    EXPECT_EQ(trusted.body, "<html><body>hello</body></html>");
    EXPECT_EQ(trusted.readError, SECURITY_FLAG_SECURE);
    unsetenv("CURL_CA_BUNDLE");
}

} // namespace
