// The POP3 fetcher's STLS against a real mail server: a private Dovecot on 127.0.0.2:110 with a
// certificate of a test authority made while the test runs, which only this test process
// trusts. The fetcher reaches Dovecot through a capturing relay on 127.0.0.1, by the name
// "localhost": the capture shows what crossed the wire, and the certificate is verified against
// the name the account gives, never the address it was reached at.

#include "mailstore/SecureLogOn.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/inet/WinInet.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/tls/tests/TestCertificates.h"
#include "popfetch/tests/CapturingRelay.h"
#include "popfetch/tests/DovecotPeer.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

using qv::test::CapturingRelay;
using qv::test::DovecotPeer;
using qv::test::PullResult;
using qv::test::Sorted;
using qv::test::StoredContents;
using qv::test::StoredPaths;
using qv::test::TestCertificateAuthority;

namespace {

const std::string kUser = "alice";
const std::string kPassword = "Looking-Glass.93";
const std::string kName = "localhost";

std::string Message(int n, std::size_t bodyLines)
{
    std::string text = "From: Ann <ann@example.com>\nTo: Alice <alice@example.com>\nSubject: Message " +
                       std::to_string(n) + "\nMessage-ID: <tls." + std::to_string(n) + "@example.com>\n\n";
    for (std::size_t i = 0; i < bodyLines; ++i) {
        if (i % 7 == 0)
            text += '.'; // stuffed on the wire
        text.append("line ").append(std::to_string(i)).append(" of message ").append(std::to_string(n)) += '\n';
    }
    return text;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class PopDovecotTlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        qv::test::SetLeaveOnServer(false);
        qv::test::KeepWholeLog();
        m_authority.Trust();
        m_dovecot.AddUser(kUser, kPassword);
        m_logStart = qv::test::ModuleLogSize();
    }

    // Dovecot with the certificate (none: no STLS) and the messages given.
    void StartDovecot(const TestCertificateAuthority::Issued* certificate, const std::vector<std::string>& messages)
    {
        if (certificate)
            m_dovecot.UseCertificate(certificate->certificate, certificate->key);
        for (const std::string& text : messages)
            m_dovecot.Deliver(kUser, text);
        std::string why;
        if (!m_dovecot.Start(&why))
            GTEST_SKIP() << why;
        // What Dovecot sends for RETR, read by a client that is not ours.
        m_sent = m_dovecot.RetrieveAllRaw(kUser, kPassword, static_cast<int>(messages.size()));
        ASSERT_EQ(m_sent.size(), messages.size());
        m_dovecotLogStart = m_dovecot.LogText().size();
        m_relay = std::make_unique<CapturingRelay>(DovecotPeer::kAddress, 110);
    }

    // From now on the client reaches Dovecot through a relay that tampers so.
    void Tamper(CapturingRelay::Tampering tampering)
    {
        m_relay = std::make_unique<CapturingRelay>(DovecotPeer::kAddress, 110, tampering);
    }

    PullResult PullMail()
    {
        qv::test::DepotPtr depot = qv::test::MakeDepot(m_relay->Port());
        return qv::test::Pull(depot.get(), kName, kUser, kPassword, 1);
    }

    std::string Log() const { return qv::test::ModuleLogSince(m_logStart); }
    // What Dovecot logged since it was started and read by the test.
    std::string DovecotLog() const { return m_dovecot.LogText().substr(m_dovecotLogStart); }
    // Waits until Dovecot's log holds text (its log process writes a little later).
    bool DovecotLogged(const std::string& text) const
    {
        return qv::test::WaitFor([&] { return DovecotLog().find(text) != std::string::npos; });
    }
    // Dovecot's log line of the log-on, which says whether it came over TLS.
    std::string LogOnLine() const
    {
        const std::string log = DovecotLog();
        const std::size_t login = log.find("Login: user=<" + kUser + ">");
        return login == std::string::npos ? std::string() : log.substr(login, log.find('\n', login) - login);
    }

    qv::test::TestDatabase m_db;
    TestCertificateAuthority m_authority;
    DovecotPeer m_dovecot;
    std::unique_ptr<CapturingRelay> m_relay;
    std::vector<std::string> m_sent;
    std::size_t m_logStart = 0;
    std::size_t m_dovecotLogStart = 0;
};

TEST_F(PopDovecotTlsTest, StlsCarriesTheLogOnAndThePasswordNeverCrossesInTheClear)
{
    // The name only: the relay's address 127.0.0.1 is in no certificate.
    const auto certificate = m_authority.Issue("pop", "DNS:" + kName);
    StartDovecot(&certificate, {Message(1, 3), Message(2, 40)});
    if (IsSkipped() || HasFatalFailure())
        return;

    PullResult result = PullMail();
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.status, ServerStatusNoError);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(m_sent));
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 0);

    // In the clear only what comes before the handshake: CAPA and STLS.
    const std::string sent = m_relay->FromClient();
    ASSERT_TRUE(sent.starts_with("CAPA\r\nSTLS\r\n\x16\x03")) << sent.substr(0, 40);
    EXPECT_EQ(sent.find(kPassword), std::string::npos);
    EXPECT_EQ(sent.find("USER"), std::string::npos);
    EXPECT_EQ(m_relay->FromServer().find(kUser), std::string::npos);
    ASSERT_TRUE(DovecotLogged("Login: user=<" + kUser + ">")) << DovecotLog();
    EXPECT_NE(LogOnLine().find(", TLS"), std::string::npos) << LogOnLine();

    // The default log level leaves out the protocol and cipher of every such check.
    const std::string log = Log();
    EXPECT_EQ(log.find("is encrypted ("), std::string::npos) << log;
    EXPECT_EQ(log.find("does not offer STLS"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

TEST_F(PopDovecotTlsTest, ACertificateThatFailsItsCheckEndsThePullBeforeTheLogOn)
{
    struct Case {
        const char* label;
        std::string altNames;
        int fromDays;
        int untilDays;
        DWORD error;
        const char* reason;
    };
    const Case cases[] = {
        {"expired", "DNS:" + kName, -30, -1, ERROR_INTERNET_SEC_CERT_DATE_INVALID, "certificate has expired"},
        {"another name", "DNS:mail.example.test,IP:127.0.0.1", -1, 30, ERROR_INTERNET_SEC_CERT_CN_INVALID,
         "hostname mismatch"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto certificate = m_authority.Issue(std::string("pop-") + c.label, c.altNames, c.fromDays, c.untilDays);
        m_dovecot.Stop();
        StartDovecot(&certificate, first ? std::vector<std::string>{Message(1, 3)} : std::vector<std::string>{});
        if (IsSkipped() || HasFatalFailure())
            return;
        first = false;
        const std::size_t logStart = qv::test::ModuleLogSize();

        PullResult result = PullMail();
        EXPECT_EQ(result.hr, HRESULT_FROM_WIN32(c.error));
        EXPECT_EQ(result.status, ServerStatusOther);
        EXPECT_TRUE(StoredPaths(1).empty());
        EXPECT_EQ(m_dovecot.CountMessages(kUser), 1);

        // The client's bytes: CAPA, STLS, then the handshake that it broke off; never a log-on.
        const std::string sent = m_relay->FromClient();
        EXPECT_TRUE(sent.starts_with("CAPA\r\nSTLS\r\n\x16\x03"));
        EXPECT_EQ(sent.find(kPassword), std::string::npos);
        EXPECT_EQ(sent.find("USER"), std::string::npos);
        EXPECT_TRUE(DovecotLogged("no auth attempts")) << DovecotLog();
        EXPECT_EQ(DovecotLog().find("Login:"), std::string::npos) << DovecotLog();

        const std::string log = qv::test::ModuleLogSince(logStart);
        EXPECT_NE(log.find("The secure connection to the mail server localhost failed: " + std::string(c.reason) +
                           ". The password was not sent."),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Sending: USER"), std::string::npos);
    }
}

TEST_F(PopDovecotTlsTest, AServerWithoutStlsIsLoggedOnInTheClearWithOneWarningPerPull)
{
    StartDovecot(nullptr, {Message(1, 3), Message(2, 3)});
    if (IsSkipped() || HasFatalFailure())
        return;
    qv::test::SetLeaveOnServer(true);
    for (int pull = 1; pull <= 2; ++pull) {
        SCOPED_TRACE("pull " + std::to_string(pull));
        EXPECT_EQ(PullMail().hr, S_OK);
        EXPECT_EQ(Count(Log(), "does not offer STLS: the password goes over the network unencrypted."),
                  static_cast<std::size_t>(pull));
    }
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(m_sent));
    // CAPA before the log-on: the server was asked before the password went out.
    EXPECT_TRUE(m_relay->FromClient().starts_with("CAPA\r\nUSER " + kUser + "\r\nPASS "));
}

// A man in the middle that hides STLS from the client, once the server has carried the log-on
// over TLS, gets neither the user name nor the password: the pull fails with an Error that says
// why, and the connection test says the same. Once the account was saved again (the console's
// account dialog forgets what was remembered) the server is met afresh: logged on in the clear,
// with the Warning.
TEST_F(PopDovecotTlsTest, AServerThatCarriedTheLogOnOverTlsNeverGetsThePasswordInTheClear)
{
    const auto certificate = m_authority.Issue("pop", "DNS:" + kName);
    StartDovecot(&certificate, {Message(1, 3)});
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(PullMail().hr, S_OK);
    ASSERT_TRUE(m_relay->FromClient().starts_with("CAPA\r\nSTLS\r\n\x16\x03"));
    m_dovecot.Deliver(kUser, Message(2, 3));
    const std::string refusal = "The secure connection to the mail server localhost failed: it no longer offers "
                                "STLS, which it offered before. The password was not sent.";

    const std::pair<const char*, CapturingRelay::Tampering> cases[] = {
        {"STLS removed from CAPA", CapturingRelay::Tampering::RemoveStls},
        {"CAPA refused", CapturingRelay::Tampering::RefuseCapa},
    };
    for (const auto& [label, tampering] : cases) {
        SCOPED_TRACE(label);
        Tamper(tampering);
        const std::size_t logStart = qv::test::ModuleLogSize();
        const PullResult result = PullMail();
        EXPECT_EQ(result.hr, HRESULT_FROM_WIN32(kErrorSecureLogOnWithdrawn));
        EXPECT_EQ(result.status, ServerStatusOther);
        EXPECT_EQ(m_relay->FromClient(), "CAPA\r\n") << "nothing after CAPA, certainly not USER or PASS";
        EXPECT_EQ(StoredPaths(1).size(), 1u);
        EXPECT_EQ(m_dovecot.CountMessages(kUser), 1);
        const std::string log = qv::test::ModuleLogSince(logStart);
        const std::size_t at = log.find(refusal);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.substr(log.rfind('\n', at) + 1, at).find("Error"), std::string::npos) << "an Error line";
        EXPECT_EQ(log.find("does not offer STLS"), std::string::npos) << log;

        qv::test::DepotPtr depot = qv::test::MakeDepot(m_relay->Port());
        ConnectionTest test{kName.c_str(), kUser.c_str(), kPassword.c_str(), -1, -1};
        EXPECT_EQ(depot->TestConnection(&test), S_OK);
        EXPECT_EQ(test.result, 0);
        EXPECT_EQ(test.stage, TestStageNotConnected);
        EXPECT_EQ(std::string(test.reason), refusal);
        EXPECT_EQ(m_relay->FromClient(), "CAPA\r\nCAPA\r\n");
    }

    ASSERT_TRUE(qv::ForgetSecureLogOn(kName.c_str(), kUser.c_str()));
    Tamper(CapturingRelay::Tampering::RemoveStls);
    const std::size_t logStart = qv::test::ModuleLogSize();
    EXPECT_EQ(PullMail().hr, S_OK);
    EXPECT_EQ(StoredPaths(1).size(), 2u);
    EXPECT_TRUE(m_relay->FromClient().starts_with("CAPA\r\nUSER " + kUser + "\r\nPASS "));
    EXPECT_EQ(Count(qv::test::ModuleLogSince(logStart), "does not offer STLS: the password goes over the network "
                                                        "unencrypted."),
              1u);
}

// Dovecot offers PIPELINING, so the RETRs go ahead over TLS (the scripted peer's TLS test shows
// that they do): many messages across many TLS records, with the size limit.
TEST_F(PopDovecotTlsTest, ManyMessagesArePulledOverTlsAndTheSizeLimitHolds)
{
    constexpr int kMessages = 120;
    std::vector<std::string> messages;
    for (int n = 1; n <= kMessages; ++n)
        messages.push_back(Message(n, n % 25 == 0 ? 6000 : 20)); // a few of some 200 KB
    messages.push_back(Message(kMessages + 1, 40000));         // over the limit below
    const auto certificate = m_authority.Issue("pop", "DNS:" + kName);
    StartDovecot(&certificate, messages);
    if (IsSkipped() || HasFatalFailure())
        return;
    qv::test::SetProductDword("MessageSizeLimit", 1024);

    PullResult result = PullMail();
    EXPECT_EQ(result.hr, S_OK);
    std::vector<std::string> expected(m_sent.begin(), m_sent.begin() + kMessages);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(expected));
    EXPECT_EQ(m_dovecot.CountMessages(kUser), 1) << "the message over the limit stays on the server";

    EXPECT_TRUE(m_relay->FromClient().starts_with("CAPA\r\nSTLS\r\n\x16\x03"));
    ASSERT_TRUE(DovecotLogged("Login: user=<" + kUser + ">")) << DovecotLog();
    EXPECT_NE(LogOnLine().find(", TLS"), std::string::npos) << LogOnLine();
}

} // namespace
