// The POP3 client's STLS against the scripted peer, for what Dovecot never does: a server that
// refuses STLS or sends bytes in the clear after it, one whose certificate no trusted authority
// issued, a RETR that shows whether the next one was sent ahead, and a log-on again after a
// message too large, over TLS. The peer's certificate comes from a test authority that only
// this test process trusts; the peer listens on 127.0.0.1 and is named "localhost".

#include "mailstore/tests/TestDatabase.h"
#include "platform/inet/WinInet.h"
#include "platform/tls/tests/TestCertificates.h"
#include "popfetch/PopFetcherModule.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "popfetch/tests/ScriptedPopPeer.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using qv::test::DepotPtr;
using qv::test::MakeDepot;
using qv::test::Pull;
using qv::test::PullResult;
using qv::test::ScriptedPopPeer;
using qv::test::Sorted;
using qv::test::StoredContents;
using qv::test::StoredPaths;
using qv::test::TestCertificateAuthority;

namespace {

const std::string kName = "localhost";
const std::string kPassword = "secret";

std::string Wire(int n, std::size_t bodyBytes)
{
    return "From: ann@example.com\r\nSubject: " + std::to_string(n) + "\r\nMessage-ID: <" + std::to_string(n) +
           "@example.com>\r\n\r\n" + std::string(bodyBytes, 'x') + "\r\n.\r\n";
}

class PopTlsClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        qv::test::SetLeaveOnServer(false);
        m_authority.Trust();
        m_certificate = m_authority.Issue("pop", "DNS:" + kName);
    }
    void TearDown() override { qv::pop::SetHost(nullptr); }

    ScriptedPopPeer::Options TlsOptions() const
    {
        ScriptedPopPeer::Options options;
        options.certificate = m_certificate.certificate;
        options.key = m_certificate.key;
        return options;
    }

    static std::unique_ptr<ScriptedPopPeer> Peer(const ScriptedPopPeer::Options& options, const std::vector<std::string>& wires)
    {
        auto peer = std::make_unique<ScriptedPopPeer>(options);
        for (std::size_t i = 0; i < wires.size(); ++i)
            peer->AddMessage(wires[i], "uid-" + std::to_string(i + 1));
        return peer;
    }

    static PullResult PullFrom(const ScriptedPopPeer& peer)
    {
        DepotPtr depot = MakeDepot(peer.Port());
        return Pull(depot.get(), kName, "alice", kPassword, 1);
    }

    qv::test::TestDatabase m_db;
    TestCertificateAuthority m_authority;
    TestCertificateAuthority::Issued m_certificate;
};

TEST_F(PopTlsClientTest, TheLogOnAndThePipelinedRetrievalGoOverTls)
{
    ScriptedPopPeer::Options options = TlsOptions();
    options.waitInRetr = 1; // message 1 waits for the client's next command
    const std::vector<std::string> wires{Wire(1, 100), Wire(2, 70000), Wire(3, 10)};
    auto peer = Peer(options, wires);

    PullResult result = PullFrom(*peer);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(wires));
    EXPECT_TRUE(peer->Remaining().empty());
    EXPECT_EQ(peer->TlsSessions(), 1);
    EXPECT_TRUE(peer->CommandCameDuringRetr()) << "the next RETR was not sent ahead";
    // CAPA before anything else, STLS, CAPA again over TLS (what came in the clear is forgotten),
    // and only then the log-on.
    const std::vector<std::string> commands = peer->Commands();
    ASSERT_GE(commands.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 6),
              (std::vector<std::string>{"CAPA", "STLS", "CAPA", "USER alice", "PASS secret", "CAPA"}));
}

TEST_F(PopTlsClientTest, AConnectionThatCannotBeMadeSecureIsSentNoPassword)
{
    TestCertificateAuthority stranger;
    const auto strangers = stranger.Issue("pop", "DNS:" + kName);
    struct Case {
        const char* label;
        std::string stlsReply;
        std::string afterStls;
        const TestCertificateAuthority::Issued* certificate;
        DWORD error;
        std::string reason;
    };
    const Case cases[] = {
        {"refused", "-ERR not now", "", &m_certificate, ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "it refused STLS"},
        {"bytes in the clear after +OK", "+OK go ahead", "+OK logged on\r\n", &m_certificate,
         ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "it sent data before the encryption began"},
        {"unknown authority", "+OK go ahead", "", &strangers, ERROR_INTERNET_INVALID_CA,
         "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedPopPeer::Options options = TlsOptions();
        options.stlsReply = c.stlsReply;
        options.afterStls = c.afterStls;
        options.certificate = c.certificate->certificate;
        options.key = c.certificate->key;
        auto peer = Peer(options, {Wire(1, 10)});
        const std::string logged =
            "The secure connection to the mail server localhost failed: " + c.reason + ". The password was not sent.";

        const std::size_t logStart = qv::test::ModuleLogSize();
        PullResult result = PullFrom(*peer);
        EXPECT_EQ(result.hr, HRESULT_FROM_WIN32(c.error));
        EXPECT_EQ(result.status, ServerStatusOther);
        EXPECT_TRUE(StoredPaths(1).empty());
        EXPECT_NE(qv::test::ModuleLogSince(logStart).find("Error      PopFetcher\t" + logged), std::string::npos)
            << qv::test::ModuleLogSince(logStart);

        // The console's connection test: not connected, with the same reason.
        DepotPtr depot = MakeDepot(peer->Port());
        ConnectionTest info{kName.c_str(), "alice", kPassword.c_str(), -1, -1};
        EXPECT_EQ(depot->TestConnection(&info), S_OK);
        EXPECT_EQ(info.stage, TestStageNotConnected);
        EXPECT_EQ(info.result, 0);
        EXPECT_STREQ(info.reason, logged.c_str());

        const std::vector<std::string> commands = peer->Commands();
        EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [](const std::string& command) {
            return command.starts_with("USER") || command.starts_with("PASS");
        }));
    }
}

TEST_F(PopTlsClientTest, AMessageTooLargeToStoreMakesThePullLogOnAgainOverTls)
{
    qv::test::SetProductDword("MessageSizeLimit", 16); // KB
    const std::vector<std::string> wires{Wire(1, 100), Wire(2, 64 * 1024), Wire(3, 100)};
    auto peer = Peer(TlsOptions(), wires);

    PullResult result = PullFrom(*peer);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({wires[0], wires[2]}));
    EXPECT_EQ(peer->Remaining(), std::vector<std::string>{wires[1]});
    EXPECT_EQ(peer->TlsSessions(), 2);
    // Each connection asked for TLS before its log-on.
    int stls = 0, users = 0;
    for (const std::string& command : peer->Commands()) {
        stls += command == "STLS" ? 1 : 0;
        if (command.starts_with("USER")) {
            EXPECT_EQ(stls, ++users);
        }
    }
    EXPECT_EQ(users, 2);
}

} // namespace
