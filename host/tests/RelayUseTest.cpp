// The installed relay driven the way the README tells a user to drive it from the command line:
// settings imported while it runs are refused with the way to stop it, never undone without a
// word when it closes; and "qvctl checkmail --wait" returns only once the mail program can
// collect what the check stored. (Every test of the fixture starts the relay with the README's
// own command.)

#include "MailProgram.h"
#include "RelayFixture.h"

#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace mainroad {
namespace {

using qv::test::Backend;

constexpr const char* kPullKey = "Software\\Zantor\\Quorvex\\Schedule\\PullEmail";

class RelayUseTest : public RelayFixture {
protected:
    void SetUp() override { Prepare(Backend::Sqlite, qv::test::DovecotPeer::kAddress, true); }

    // "qvregedit import -" of text; its exit status, with what it wrote in *output.
    int Import(const std::string& text, std::string* output)
    {
        return RunWithInput({m_install.Path("qvregedit"), "import", "-"}, text, output);
    }
};

// A value of the PullEmail schedule as the registry store holds it now.
std::string PullValue(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPullKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "no key";
    BYTE data[64] = {};
    DWORD size = sizeof data;
    const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, data, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(reinterpret_cast<const char*>(data), size) : "none";
}

// The README's schedule is every 10 minutes all day; this one every 30 minutes from 06:00 to 20:00.
const std::string kSchedule = std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\") + kPullKey +
                              "]\n\"Interval\"=hex:1e,00\n"
                              "\"Period\"=hex:06,00,00,00,00,00,00,00,14,00,00,00,00,00,00,00\n";
const std::string kThirtyMinutes("\x1e\x00", 2);
const std::string kTenMinutes("\x0a\x00", 2);

TEST_F(RelayUseTest, AnImportWhileTheRelayRunsIsRefusedAndOneMadeWhileItIsStoppedIsKept)
{
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(PullValue("Interval"), kTenMinutes);
    std::string output;
    EXPECT_EQ(Import(kSchedule, &output), 3) << output;
    const std::string store = std::getenv("QUORVEX_REGISTRY");
    EXPECT_NE(output.find("Quorvex is running with the registry store " + store + ": nothing was imported"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(std::string("\"").append(m_install.Path("qvctl")).append(" close\"")), std::string::npos) << output;
    EXPECT_EQ(PullValue("Interval"), kTenMinutes) << "nothing imported";
    // run-relay.sh while the relay runs installs into the same folder again: no import is refused.
    std::string why;
    EXPECT_TRUE(m_install.Install(&why)) << why;

    ASSERT_EQ(CloseRelay(), 0);
    EXPECT_EQ(PullValue("Interval"), kTenMinutes);
    ASSERT_EQ(Import(kSchedule, &output), 0) << output;
    EXPECT_EQ(output, "qvregedit: imported standard input into the registry store " + store + "\n");

    // The relay takes the imported schedule and keeps it: what it writes back at its close.
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(CloseRelay(), 0);
    EXPECT_EQ(PullValue("Interval"), kThirtyMinutes);
    EXPECT_EQ(PullValue("Period"), std::string("\x06\0\0\0\0\0\0\0\x14\0\0\0\0\0\0\0", 16));
}

// "qvctl checkmail --wait && <mail program>": the mail program connects the moment qvctl
// returns, and gets what the check stored, at the first check after the start and at every one
// after it.
TEST_F(RelayUseTest, AMailProgramStartedWhenCheckmailWaitReturnsGetsTheNewMail)
{
    StartRelay();
    ASSERT_FALSE(HasFatalFailure());
    int number = 0;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("check " + std::to_string(round));
        std::vector<TestMail> mail;
        for (int i = 0; i < round; ++i)
            mail.push_back(ShortMail(m_tag, ++number));
        Deliver(mail);
        std::string output;
        ASSERT_EQ(qv::test::RunProgram({m_install.Path("qvctl"), "checkmail", "--wait"}, {}, &output), 0) << output;
        std::string why;
        const std::vector<std::string> collected = PoplibRetrieveAll(m_local, true, &why);
        EXPECT_TRUE(why.empty()) << why;
        EXPECT_EQ(Sorted(collected), DeliveredTexts(mail, false));
    }
    ExpectNoErrorLogged();
}

} // namespace
} // namespace mainroad
