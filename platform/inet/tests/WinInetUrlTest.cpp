// The parts of the Internet layer that need no server: URLs, handles, options, error texts.

#include "platform/inet/WinInet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CrackRow {
    const char* url;
    DWORD flags;
    DWORD error; // 0: cracks
    const char* scheme = "";
    INTERNET_SCHEME nScheme = INTERNET_SCHEME_UNKNOWN;
    const char* host = "";
    INTERNET_PORT port = 0;
    const char* user = "";
    const char* password = "";
    const char* path = "";
    const char* extra = "";
};

const CrackRow kCrackRows[] = {
    {"http://www.example.com/", 0, 0, "http", INTERNET_SCHEME_HTTP, "www.example.com", 80, "", "", "/", ""},
    {"https://user:pw@host.example:8443/a/b.cgi?x=1&y=%26#frag", ICU_DECODE, 0, "https", INTERNET_SCHEME_HTTPS,
     "host.example", 8443, "user", "pw", "/a/b.cgi", "?x=1&y=%26#frag"},
    {"HTTP://Host", 0, 0, "HTTP", INTERNET_SCHEME_HTTP, "Host", 80, "", "", "", ""},
    {"http://host?q=1", 0, 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "", "", "", "?q=1"},
    {"http://host:/x", 0, 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "", "", "/x", ""},
    {"http://[::1]:8080/p", 0, 0, "http", INTERNET_SCHEME_HTTP, "[::1]", 8080, "", "", "/p", ""},
    {"ftp://files.example/pub/x.zip", 0, 0, "ftp", INTERNET_SCHEME_FTP, "files.example", 21, "", "", "/pub/x.zip", ""},
    {"file:///C:/dir/x.txt", 0, 0, "file", INTERNET_SCHEME_FILE, "", 0, "", "", "/C:/dir/x.txt", ""},
    {"mailto:alice@example.com", 0, 0, "mailto", INTERNET_SCHEME_MAILTO, "", 0, "", "", "alice@example.com", ""},
    {"http://host/a%20b%2Fc?v=%20", ICU_DECODE, 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "", "", "/a b/c",
     "?v=%20"},
    {"http://host/a%20b", 0, 0, "http", INTERNET_SCHEME_HTTP, "host", 80, "", "", "/a%20b", ""},
    {"http://us%40er:p%3Aw@h/", ICU_DECODE, 0, "http", INTERNET_SCHEME_HTTP, "h", 80, "us@er", "p:w", "/", ""},
    {"mail.example.com", 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    {"localhost:8080/x", 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    {"foo://x/", 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    {"", 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
    {"http://host:99999/", 0, ERROR_INTERNET_INVALID_URL},
    {"http://host:8x/", 0, ERROR_INTERNET_INVALID_URL},
    {"http:///path", 0, ERROR_INTERNET_INVALID_URL},
    {"http://ho st/", 0, ERROR_INTERNET_INVALID_URL},
    {"http:relative", 0, ERROR_INTERNET_INVALID_URL},
};

struct Parts {
    char scheme[32], host[256], user[64], password[64], path[512], extra[512];
    URL_COMPONENTS c{};
    Parts()
    {
        c.dwStructSize = sizeof c;
        c.lpszScheme = scheme;
        c.dwSchemeLength = sizeof scheme;
        c.lpszHostName = host;
        c.dwHostNameLength = sizeof host;
        c.lpszUserName = user;
        c.dwUserNameLength = sizeof user;
        c.lpszPassword = password;
        c.dwPasswordLength = sizeof password;
        c.lpszUrlPath = path;
        c.dwUrlPathLength = sizeof path;
        c.lpszExtraInfo = extra;
        c.dwExtraInfoLength = sizeof extra;
    }
};

TEST(InternetCrackUrlTest, Table)
{
    for (const CrackRow& r : kCrackRows) {
        SCOPED_TRACE(r.url);
        Parts p;
        BOOL ok = InternetCrackUrl(r.url, 0, r.flags, &p.c);
        if (r.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(GetLastError(), r.error);
            continue;
        }
        ASSERT_TRUE(ok) << GetLastError();
        EXPECT_STREQ(p.scheme, r.scheme);
        EXPECT_EQ(p.c.nScheme, r.nScheme);
        EXPECT_STREQ(p.host, r.host);
        EXPECT_EQ(p.c.nPort, r.port);
        EXPECT_STREQ(p.user, r.user);
        EXPECT_STREQ(p.password, r.password);
        EXPECT_STREQ(p.path, r.path);
        EXPECT_STREQ(p.extra, r.extra);
        EXPECT_EQ(p.c.dwUrlPathLength, std::strlen(r.path));
    }
}

TEST(InternetCrackUrlTest, PointersLengthsAndBuffers)
{
    const char* url = "http://mail.example.com:8080/inbox?id=7XXXX";
    URL_COMPONENTS c{};
    c.dwStructSize = sizeof c;
    c.dwHostNameLength = 1; // pointer into the text, not a copy
    c.dwUrlPathLength = 1;
    c.dwExtraInfoLength = 1;
    ASSERT_TRUE(InternetCrackUrl(url, static_cast<DWORD>(std::strlen(url) - 4), 0, &c));
    EXPECT_EQ(c.lpszHostName, url + 7);
    EXPECT_EQ(std::string(c.lpszHostName, c.dwHostNameLength), "mail.example.com");
    EXPECT_EQ(std::string(c.lpszUrlPath, c.dwUrlPathLength), "/inbox");
    EXPECT_EQ(std::string(c.lpszExtraInfo, c.dwExtraInfoLength), "?id=7");
    EXPECT_EQ(c.lpszScheme, nullptr); // not asked for
    EXPECT_EQ(c.nPort, 8080);

    char host[4];
    URL_COMPONENTS small{};
    small.dwStructSize = sizeof small;
    small.lpszHostName = host;
    small.dwHostNameLength = sizeof host;
    EXPECT_FALSE(InternetCrackUrl(url, 0, 0, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small.dwHostNameLength, sizeof("mail.example.com"));

    URL_COMPONENTS wrong{};
    wrong.dwStructSize = 12;
    EXPECT_FALSE(InternetCrackUrl(url, 0, 0, &wrong));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

std::string Combine(const char* base, const char* relative, DWORD flags = ICU_NO_ENCODE)
{
    char buffer[512];
    DWORD length = sizeof buffer;
    if (!InternetCombineUrl(base, relative, buffer, &length, flags))
        return "<error " + std::to_string(GetLastError()) + ">";
    EXPECT_EQ(length, std::strlen(buffer));
    return buffer;
}

// RFC 3986 section 5.4: the normal and abnormal examples against its base.
TEST(InternetCombineUrlTest, Rfc3986Examples)
{
    const char* base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> rows[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [relative, expected] : rows)
        EXPECT_EQ(Combine(base, relative), expected) << relative;
}

TEST(InternetCombineUrlTest, EncodingFlagsAndBuffer)
{
    const char* base = "http://host.example/dir/page.htm";
    EXPECT_EQ(Combine(base, "a b.htm", 0), "http://host.example/dir/a%20b.htm");
    EXPECT_EQ(Combine(base, "a b.htm"), "http://host.example/dir/a b.htm");
    EXPECT_EQ(Combine(base, "x|y.htm", ICU_ENCODE_SPACES_ONLY), "http://host.example/dir/x|y.htm");
    EXPECT_EQ(Combine(base, "x.htm?q=a b", ICU_BROWSER_MODE), "http://host.example/dir/x.htm?q=a b");
    EXPECT_EQ(Combine(base, "../x", ICU_NO_ENCODE | ICU_NO_META), "http://host.example/dir/../x");
    EXPECT_EQ(Combine("http://host.example", "next.htm"), "http://host.example/next.htm");
    EXPECT_EQ(Combine("http://host.example/a/", "https://other.example/b"), "https://other.example/b");
    EXPECT_EQ(Combine("no scheme", "x"), "<error 12005>");

    char small[8];
    DWORD length = sizeof small;
    EXPECT_FALSE(InternetCombineUrl(base, "next.htm", small, &length, ICU_NO_ENCODE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, sizeof("http://host.example/dir/next.htm"));
}

class WinInetHandleTest : public testing::Test {
protected:
    void SetUp() override
    {
        session = InternetOpen("Mozilla/4.04 (compatible; unit)", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override { InternetCloseHandle(session); }

    std::string UrlOf(const char* host, INTERNET_PORT port, const char* object, DWORD flags)
    {
        HINTERNET c = InternetConnect(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        HINTERNET r = HttpOpenRequest(c, nullptr, object, nullptr, nullptr, nullptr, flags, 0);
        std::string url = "<error " + std::to_string(GetLastError()) + ">";
        char buffer[512];
        DWORD length = sizeof buffer;
        if (r && InternetQueryOption(r, INTERNET_OPTION_URL, buffer, &length))
            url.assign(buffer, length);
        InternetCloseHandle(r);
        InternetCloseHandle(c);
        return url;
    }

    HINTERNET session = nullptr;
};

TEST_F(WinInetHandleTest, RequestUrlIsAssembledFromConnectionAndObject)
{
    EXPECT_EQ(UrlOf("mail.example.com", 0, "/a b/c.cgi?x=1", 0), "http://mail.example.com/a%20b/c.cgi?x=1");
    EXPECT_EQ(UrlOf("mail.example.com", 443, "/login", INTERNET_FLAG_SECURE), "https://mail.example.com/login");
    EXPECT_EQ(UrlOf("mail.example.com", 0, "inbox", INTERNET_FLAG_SECURE), "https://mail.example.com/inbox");
    EXPECT_EQ(UrlOf("127.0.0.1", 8080, "/100%done?q=%41", 0), "http://127.0.0.1:8080/100%25done?q=%41");
    EXPECT_EQ(UrlOf("::1", 8080, "/x#fragment", 0), "http://[::1]:8080/x");
}

TEST_F(WinInetHandleTest, MisusedHandlesAreRefused)
{
    EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x12345)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HttpSendRequest(session, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(InternetConnect(session, "h", 21, nullptr, nullptr, INTERNET_SERVICE_FTP, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_PROTOCOL_NOT_FOUND);
    EXPECT_EQ(InternetOpen("x", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    HINTERNET c = InternetConnect(session, "host.example", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET r = HttpOpenRequest(c, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(r, nullptr);
    char buffer[64];
    DWORD length = sizeof buffer, read = 0;
    EXPECT_FALSE(HttpQueryInfo(r, HTTP_QUERY_STATUS_CODE, buffer, &length, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    EXPECT_FALSE(InternetReadFile(r, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    length = sizeof buffer;
    EXPECT_FALSE(InternetQueryOption(r, INTERNET_OPTION_DATAFILE_NAME, buffer, &length));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_TRUE(InternetCloseHandle(r));
    EXPECT_FALSE(InternetCloseHandle(r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    InternetCloseHandle(c);
}

TEST_F(WinInetHandleTest, OptionsAreKeptPerHandleAndInherited)
{
    DWORD value = 0, length = sizeof value;
    ASSERT_TRUE(InternetQueryOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, &length));
    EXPECT_EQ(value, 60000u);
    DWORD ms = 1234;
    ASSERT_TRUE(InternetSetOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &ms, sizeof ms));
    HINTERNET c = InternetConnect(session, "h", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    length = sizeof value;
    ASSERT_TRUE(InternetQueryOption(c, INTERNET_OPTION_CONNECT_TIMEOUT, &value, &length));
    EXPECT_EQ(value, 1234u);
    length = sizeof value;
    ASSERT_TRUE(InternetQueryOption(c, INTERNET_OPTION_HANDLE_TYPE, &value, &length));
    EXPECT_EQ(value, INTERNET_HANDLE_TYPE_CONNECT_HTTP);

    char agent[64];
    length = sizeof agent;
    ASSERT_TRUE(InternetQueryOption(c, INTERNET_OPTION_USER_AGENT, agent, &length));
    EXPECT_STREQ(agent, "Mozilla/4.04 (compatible; unit)");

    EXPECT_FALSE(InternetSetOption(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, 2));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);
    EXPECT_FALSE(InternetSetOption(session, 9999, &ms, sizeof ms));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
    EXPECT_FALSE(InternetSetOption(c, INTERNET_OPTION_URL, "x", 2));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPTION_NOT_SETTABLE);
    InternetCloseHandle(c);
}

TEST(InternetErrorTextTest, EveryUsedNumberHasOneLine)
{
    for (DWORD code : {ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_INVALID_URL, ERROR_INTERNET_NAME_NOT_RESOLVED,
                       ERROR_INTERNET_OPERATION_CANCELLED, ERROR_INTERNET_INCORRECT_HANDLE_TYPE,
                       ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_CONNECTION_ABORTED,
                       ERROR_HTTP_INVALID_SERVER_RESPONSE, ERROR_INTERNET_DISCONNECTED, ERROR_INTERNET_DECODING_FAILED}) {
        const char* text = InternetErrorText(code);
        ASSERT_NE(text, nullptr) << code;
        EXPECT_EQ(std::strpbrk(text, "\r\n"), nullptr) << code;
    }
    EXPECT_EQ(InternetErrorText(0), nullptr);
    EXPECT_EQ(InternetErrorText(12345), nullptr);
    EXPECT_EQ(InternetErrorText(10061), nullptr);
}

} // namespace
