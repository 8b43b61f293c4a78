// URLs, form-body encoding, status classes, the account's texts, the HTTP/1.1 switch and the
// connection's secure flag: the parts of the HTTP client layer that need no server.

#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "webmail/ComponentLog.h"
#include "webmail/ErrorText.h"
#include "webmail/Http10Toggle.h"
#include "webmail/HttpConnection.h"
#include "webmail/HtmlFormElement.h"
#include "webmail/HttpRequest.h"
#include "webmail/MailAccount.h"
#include "webmail/Url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlTest, CracksAServerTextWithoutSchemeAsHttp)
{
    Url bare("mail.example.com");
    EXPECT_STREQ(bare.Text(), "http://mail.example.com");
    EXPECT_STREQ(bare.Host(), "mail.example.com");
    EXPECT_EQ(bare.SchemeId(), INTERNET_SCHEME_HTTP);
    EXPECT_EQ(bare.Port(), 80);
    EXPECT_STREQ(bare.Path(), "/");

    Url full("HTTPS://Mail.Example.com:8443/ym/Show%20Letter?MsgId=1&box=Inbox");
    EXPECT_TRUE(full.IsSecure());
    EXPECT_EQ(full.Port(), 8443);
    EXPECT_STREQ(full.ExtraInfo(), "?MsgId=1&box=Inbox");
    // A request names the path as the link wrote it: an escaped "/", "?" or "%" is part of a
    // name, not a separator.
    EXPECT_EQ(full.ObjectName(), "/ym/Show%20Letter?MsgId=1&box=Inbox");
    Url escaped("http://h/att/Q3%2FQ4%3F50%25.txt?mid=P2");
    EXPECT_EQ(escaped.ObjectName(), "/att/Q3%2FQ4%3F50%25.txt?mid=P2");
    escaped.Combine("../att/a%2Fb.txt", ICU_NO_ENCODE);
    EXPECT_EQ(escaped.ObjectName(), "/att/a%2Fb.txt");

    Url empty;
    EXPECT_FALSE(empty.Crack("", TRUE));
    EXPECT_FALSE(empty.Crack(nullptr, TRUE));
    EXPECT_TRUE(empty.IsEmpty());
}

struct CombineCase {
    const char* base;
    const char* relative;
    const char* result;
    bool web;
};

const CombineCase kCombineCases[] = {
    {"http://h/ym/ShowFolder?box=Inbox", "ShowLetter?MsgId=2", "http://h/ym/ShowLetter?MsgId=2", true},
    {"http://h/a/b.html", "/config/login?.src=ym", "http://h/config/login?.src=ym", true},
    {"http://h:81/a/", "http://other.example/x", "http://other.example/x", true},
    {"http://h/a/", "https://h/secure", "https://h/secure", true},
    {"http://h/a/", "javascript:alert(1)", "javascript:alert(1)", false},
    {"http://h/a/", "mailto:bob@example.com", "mailto:bob@example.com", false},
};

TEST(UrlTest, ResolvesLinksAgainstThePage)
{
    for (const CombineCase& c : kCombineCases) {
        Url url(c.base);
        url.Combine(c.relative, ICU_NO_ENCODE);
        EXPECT_STREQ(url.Text(), c.result) << c.relative;
        EXPECT_EQ(url.IsWeb(), c.web) << c.relative;
    }
    Url none;
    ASSERT_TRUE(none.Combine("start.example.com", ICU_NO_ENCODE));
    EXPECT_STREQ(none.Text(), "http://start.example.com");
    EXPECT_TRUE(Url("http://H:80/x").SameSite(Url("http://h/y")));
    EXPECT_FALSE(Url("http://h/").SameSite(Url("http://h:8080/")));
    EXPECT_FALSE(Url("http://127.0.0.1/").SameSite(Url("http://localhost/")));
}

TEST(UrlTest, ALogOnPageSendsThePasswordOnlyToItsOwnSiteOrDomain)
{
    const struct {
        const char* page;
        const char* action;
        bool allowed;
    } cases[] = {
        {"http://www.example.com/", "http://WWW.Example.com:8080/login", true},
        {"http://www.example.com/", "https://login.example.com/login", true},
        {"http://www.example.com/", "http://example.com/login", true},
        {"http://mail.example.co.uk/", "http://login.example.co.uk/", true},
        {"http://www.example.com/", "http://example.net/login", false},
        {"http://www.example.com/", "http://www.example.com.evil.net/login", false},
        {"http://www.example.com/", "http://notexample.com/login", false},
        {"http://example.com/", "http://login.example.com/", true},
        {"http://example.com/", "http://other.com/", false}, // no parent domain of one label
        {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/login", true},
        {"http://127.0.0.1/", "http://localhost/login", false},
        {"http://10.0.0.1/", "http://0.0.1/login", false},
        {"https://www.example.com/", "http://www.example.com/login", false},
        {"https://www.example.com/", "https://secure.example.com/login", true},
        {"http://www.example.com/", "javascript:send()", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Url(c.page).MayReceiveLogOn(Url(c.action)), c.allowed) << c.page << " -> " << c.action;
}

TEST(ComponentLogTest, NeverWritesTheUserInformationOfAUrl)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot connect to http://alice:s3cret@mail.example.com:8080/ym!",
         "Cannot connect to http://***@mail.example.com:8080/ym!"},
        {"https://alice@mail.example.com?x=a@b", "https://***@mail.example.com?x=a@b"},
        {"http://mail.example.com/a@b and ftp://u:p@h", "http://mail.example.com/a@b and ftp://***@h"},
        {"mailto:alice@example.com", "mailto:alice@example.com"},
        {"http://", "http://"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(qv::webmail::HideUserInfo(text), shown) << text;

    ComponentLog log;
    log.Error("Cannot connect to http://alice:s3cret@mail.example.com/!");
    std::string written = qv::test::ReadFile(ComponentLog::Path());
    EXPECT_NE(written.find("http://***@mail.example.com/"), std::string::npos) << written;
    EXPECT_EQ(written.find("s3cret"), std::string::npos);
}

TEST(HttpConnectionTest, IsSecureForHttpsWhateverThePort)
{
    InternetSession session("Test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_TRUE(session.IsOpen());
    HttpConnection secure(session, Url("https://127.0.0.1:8443/"));
    EXPECT_TRUE(secure.IsConnected());
    EXPECT_TRUE(secure.IsSecure());
    HttpConnection plain(session, Url("http://127.0.0.1:443/"));
    EXPECT_FALSE(plain.IsSecure());
    EXPECT_TRUE(HttpConnection(session, Url("https://example.com/")).IsSecure());
    HttpConnection none(session, Url(""));
    EXPECT_FALSE(none.IsConnected());
}

struct EncodeCase {
    const char* text;
    const char* encoded;
};

const EncodeCase kEncodeCases[] = {
    {"a b", "a+b"},       {"a+b", "a%2bb"},     {"&=?", "%26%3d%3f"}, {"\xE9\x01", "%e9%01"},
    {"$-._", "$-._"},     {"/ym/x", "%2fym%2fx"}, {"AZaz09", "AZaz09"}, {"", ""},
};

TEST(FormEncodingTest, EncodesEveryByteThatIsNotSafe)
{
    for (const EncodeCase& c : kEncodeCases) {
        BufferString out("stale");
        HtmlFormElement::UrlEncode(out, c.text);
        EXPECT_EQ(out.Str(), c.encoded) << c.text;
    }
    int first = 0;
    BufferString pair;
    HtmlFormElement::AppendField(pair, "a b", "c&d", &first, TRUE);
    EXPECT_EQ(pair.Str(), "a+b=c%26d");
    EXPECT_EQ(first, 1);
    HtmlFormElement::AppendField(pair, "x", "y z", &first, FALSE);
    EXPECT_EQ(pair.Str(), "&x=y z");
}

TEST(HttpRequestTest, RoundsStatusCodesDownToTheirClass)
{
    const std::pair<DWORD, int> cases[] = {{0, 0},     {100, 100}, {200, 200}, {204, 200}, {299, 200},
                                           {302, 300}, {404, 400}, {503, 500}, {600, 10000}, {42, 10000}};
    for (const auto& [code, status] : cases)
        EXPECT_EQ(HttpRequest::StatusClassOf(code), status) << code;
}

TEST(MailAccountTest, GivesTheServerAWebSchemeAndRefusesLongTexts)
{
    MailAccount account;
    ASSERT_TRUE(account.Set("alice", "secret", "mail.example.com"));
    EXPECT_STREQ(account.Server(), "http://mail.example.com");
    EXPECT_STREQ(account.User(), "alice");
    ASSERT_TRUE(account.Set("alice", nullptr, "HTTP://Mail.Example.com/"));
    EXPECT_STREQ(account.Server(), "HTTP://Mail.Example.com/");
    EXPECT_STREQ(account.Password(), "");
    ASSERT_TRUE(account.Set("alice", "pw", "https://secure.example.com"));
    EXPECT_STREQ(account.Server(), "https://secure.example.com");
    EXPECT_FALSE(account.Set("alice", "pw", nullptr));

    std::string longServer(MailAccount::kMaxText - 7 + 1, 'x'); // one character too many with "http://"
    EXPECT_FALSE(account.Set("alice", "pw", longServer.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::string longest(MailAccount::kMaxText, 'p');
    EXPECT_TRUE(account.Set("alice", longest.c_str(), "h"));
}

// "EnableHttp1_1" of the user's Internet settings.
DWORD ReadHttp11()
{
    Http10Toggle probe;
    return probe.ReadValue();
}

void WriteHttp11(DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                              nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "EnableHttp1_1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(Http10ToggleTest, SwitchesHttp11OffAndBackButNeverCreatesIt)
{
    {
        Http10Toggle toggle;
        EXPECT_TRUE(toggle.Disable());
        EXPECT_FALSE(toggle.Restore());
    }
    EXPECT_EQ(ReadHttp11(), Http10Toggle::kNothing);

    WriteHttp11(1);
    {
        Http10Toggle toggle;
        ASSERT_TRUE(toggle.Disable());
        EXPECT_EQ(ReadHttp11(), 0u);
        EXPECT_TRUE(toggle.Restore());
        EXPECT_EQ(ReadHttp11(), 1u);
        ASSERT_TRUE(toggle.Disable());
    } // the destructor puts it back
    EXPECT_EQ(ReadHttp11(), 1u);
}

TEST(ErrorTextTest, NamesInternetAndWinsockErrors)
{
    EXPECT_FALSE(qv::webmail::ErrorText(ERROR_INTERNET_CANNOT_CONNECT).empty());
    EXPECT_EQ(qv::webmail::ErrorText(ERROR_INTERNET_CANNOT_CONNECT).find('\n'), std::string::npos);
    EXPECT_NE(qv::webmail::ErrorText(11001).find("host"), std::string::npos);
    EXPECT_EQ(qv::webmail::ErrorText(99999), "Unknown error (99999)");
}

} // namespace
