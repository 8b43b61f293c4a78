// The connection test as installed: the POP3 plug-in registered by its own library and created
// through COM, against a real mail server (a private Dovecot on 127.0.0.2:110, with STLS where a
// test gives it a certificate).

#include "console/ConsoleIcons.h"
#include "console/accounts/tests/AccountTestSupport.h"
#include "console/poptest/CPopTestPage.h"
#include "console/poptest/CStatusLight.h"
#include "console/poptest/tests/PopTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/tls/tests/TestCertificates.h"
#include "popfetch/tests/DovecotPeer.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;
using qv::test::DovecotPeer;

namespace {

constexpr const char* kPassword = "Tea-Party.7";
// The longest account name and password the account dialog takes: with "USER " or "PASS " and CR
// LF, a command line of 255 bytes, the most RFC 2449 lets a client send.
const std::string kLongName = [] {
    std::string name = "firstname.lastname.department@subsidiary.example-company.com";
    while (name.size() < 248)
        name.insert(0, "x");
    return name;
}();
const std::string kLongPassword = std::string(124, 'P') + std::string(124, '7');

class PopTestDovecotTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services");
        SetWizardMode(true);
        qv::test::SetProductString("HostsFile", qv::test::TestDir() + "/hosts");
        std::string output;
        ASSERT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/regsvr", qv::test::BinDir() + "/libPopFetcher.so"}, {},
                                       &output),
                  0)
            << output;
        m_dovecot.AddUser("alice", kPassword);
        m_dovecot.AddUser(kLongName, kLongPassword);
        StartDovecot();
        m_registration = std::make_unique<UtilityRegistration>(&m_utility);
    }

    void StartDovecot()
    {
        std::string why;
        if (!m_dovecot.Start(&why))
            GTEST_SKIP() << why;
    }

    std::vector<UINT> RunPage()
    {
        CPopTestPage page;
        page.SetFrame(&frame);
        page.OnSetActive();
        EXPECT_TRUE(RunTest(page, 60000));
        std::vector<UINT> icons;
        for (int id : {1226, 1227, 1228, 1229})
            icons.push_back(page.Light(id)->Icon());
        return icons;
    }

    DovecotPeer m_dovecot;
    FakeUtility m_utility;
    std::unique_ptr<UtilityRegistration> m_registration;
    RecordingFrame frame;
    MessageBoxScript boxes;
};

constexpr UINT N = kIconLightNotYet, P = kIconLightPassed, F = kIconLightFailed;

TEST_F(PopTestDovecotTest, AGoodAccountLogsOnAndOffAndLosesItsFailure)
{
    AddAccount("POP3", DovecotPeer::kAddress, "alice", kPassword, true, 2, 4);
    EXPECT_EQ(RunPage(), (std::vector<UINT>{P, P, P, P}));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.ShownContaining("Connection Test|The connection test has completed successfully."));
    EXPECT_EQ(RawAccount("POP3", DovecotPeer::kAddress, "alice"), ExpectedBytes(kPassword, true, 0, 0));
    // The password reached the server, never the log.
    EXPECT_EQ(m_dovecot.LogText().find(kPassword), std::string::npos);
}

TEST_F(PopTestDovecotTest, TheLongestNameAndPasswordLogOn)
{
    AddAccount("POP3", DovecotPeer::kAddress, kLongName, kLongPassword, true);
    EXPECT_EQ(RunPage(), (std::vector<UINT>{P, P, P, P}));
    EXPECT_TRUE(boxes.ShownContaining("Connection Test|The connection test has completed successfully."));
}

TEST_F(PopTestDovecotTest, AWrongPasswordIsALogOnFailure)
{
    AddAccount("POP3", DovecotPeer::kAddress, "alice", "not-the-password", true);
    EXPECT_EQ(RunPage(), (std::vector<UINT>{P, P, F, N}));
    EXPECT_TRUE(boxes.ShownContaining("Connection Test Failure|E-mail server log on failed."));
    EXPECT_EQ(frame.pages, std::vector<int>{kPageEmailAccounts});
}

// Dovecot with STLS and a certificate of a test authority that this process trusts: a
// certificate that fails its check stops the test at the server, with the reason the log gives;
// a good one is used for the log-on.
TEST_F(PopTestDovecotTest, TheServersCertificateIsCheckedAndAFailureShowsWhy)
{
    qv::test::TestCertificateAuthority authority;
    authority.Trust();
    AddAccount("POP3", DovecotPeer::kAddress, "alice", kPassword, true);
    struct Case {
        const char* label;
        int fromDays;
        int untilDays;
        std::vector<UINT> lights;
        const char* shown; // "" for the success
    };
    const Case cases[] = {
        {"expired", -30, -1, {P, F, N, N},
         "Connection Test Failure|Cannot connect to E-mail server: 127.0.0.2\nThe secure connection to the mail "
         "server 127.0.0.2 failed: certificate has expired. The password was not sent."},
        {"good", -1, 30, {P, P, P, P}, "Connection Test|The connection test has completed successfully."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto certificate = authority.Issue(c.label, std::string("IP:") + DovecotPeer::kAddress, c.fromDays,
                                                 c.untilDays);
        m_dovecot.Stop();
        m_dovecot.UseCertificate(certificate.certificate, certificate.key);
        StartDovecot();
        if (IsSkipped())
            return;
        EXPECT_EQ(RunPage(), c.lights);
        EXPECT_TRUE(boxes.ShownContaining(c.shown));
    }
    EXPECT_NE(m_dovecot.LogText().find(", TLS"), std::string::npos) << "the good log-on was not over TLS";
}

} // namespace
