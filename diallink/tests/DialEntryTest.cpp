// Which entry a dial uses, where its password comes from, and a machine without Remote Access.

#include "DialTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dialtest;
using Calls = std::vector<std::string>;

class DialEntry : public DialFixture {};

TEST_F(DialEntry, AChoiceThatIsNoEntryFallsBackToTheDefaultEntry)
{
    Start(Phonebook({"saved Home"}));
    SetDunString("DunProfile", "Gone");
    SetDunString("DefaultEntry", "Home");
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Home"}));
    EXPECT_NE(LogText().find("Verbose    DialLink\tDefault entry is Home"), std::string::npos);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(DialEntry, WithoutAnEntryNothingIsDialled)
{
    struct Case {
        const char* label;
        const char* defaultEntry; // null: no "DefaultEntry"
        const char* log;
        const char* status;       // the last status text, null: none
    } cases[] = {
        {"no default entry", nullptr, "Warning    DialLink\tKey query failed with 2", nullptr},
        {"default entry unknown to Remote Access", "Gone", "Error      DialLink\tCouldn't get the Dial-Up Networking information.",
         "Error: Couldn't get the Dial-Up Networking information."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PrepareLog();
        Start(Phonebook());
        SetDunString("DunProfile", "Gone");
        if (c.defaultEntry)
            SetDunString("DefaultEntry", c.defaultEntry);
        else
            DeleteDunValue("DefaultEntry");
        EXPECT_EQ(m_mgr->Dial(0), 0);
        EXPECT_TRUE(StandInCalls().empty());
        EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
        if (c.status) {
            EXPECT_EQ(m_status.Statuses().back(), c.status);
        }
        EXPECT_EQ(m_mgr->Hangup(), 1);
        m_mgr.reset();
    }
}

TEST_F(DialEntry, APasswordKeptByRemoteAccessIsUsedThereAndNeverCopied)
{
    Start(Phonebook({"saved Office"}));
    DeleteDunValue("DunPassword");
    EXPECT_EQ(m_mgr->Dial(0), 1);
    DWORD type = 0;
    std::vector<BYTE> bytes;
    EXPECT_EQ(ReadDunValue("DunPassword", &type, &bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(DialEntry, WithoutAnyPasswordTheDialStops)
{
    Start(Phonebook());
    DeleteDunValue("DunPassword");
    EXPECT_EQ(m_mgr->Dial(0), 0);
    EXPECT_TRUE(StandInCalls().empty());
    EXPECT_EQ(m_status.Statuses().back(), "Error: Cannot retrieve the Dialup Networking password.");
    EXPECT_NE(LogText().find("Error      DialLink\tCannot retrieve the Dialup Networking password."),
              std::string::npos);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST(DialWithoutRemoteAccess, IsNotInstalledAndNeverDials)
{
    PrepareLog();
    UseStandIn({"entry Office", "dial connected"});
    SetDunString("RasLibrary", "/nonexistent/libRasApi.so");
    SetDunString("DunProfile", "Office");
    SetDunDword("UseDialup", 0);
    StatusRecorder status;
    CDialupMgr mgr;

    EXPECT_EQ(mgr.IsInstalled(), 0);
    EXPECT_EQ(mgr.Initialize(&status), 0);
    EXPECT_EQ(mgr.Dial(1), 0);
    EXPECT_EQ(mgr.Hangup(), 1);
    EXPECT_EQ(mgr.IsConnected(), 0);
    EXPECT_TRUE(StandInCalls().empty());
    EXPECT_TRUE(status.Statuses().empty());

    EXPECT_EQ(mgr.CreateProfileList(), 0);
    EXPECT_EQ(mgr.get_ProfileCount(), 0);
    DunInfo info;
    EXPECT_EQ(mgr.get_ChosenProfile(&info), 0);
    EXPECT_EQ(mgr.put_ChosenProfile("Home", "x"), 0);
    EXPECT_EQ(mgr.put_UseDunFlag(1), 0);
    // The flags are still read.
    EXPECT_EQ(mgr.get_UseDunFlag(), 0);
    // "Do not dial" is stored without Remote Access: a flag left missing reads as "dial".
    EXPECT_EQ(mgr.get_ForceDunUsageFlag(), 1);
    EXPECT_EQ(mgr.put_ForceDunUsageFlag(0), 1);
    EXPECT_EQ(mgr.put_UseDunFlag(0), 1);
    EXPECT_EQ(mgr.get_ForceDunUsageFlag(), 0);
    EXPECT_EQ(mgr.get_UseDunFlag(), 0);
    std::vector<BYTE> bytes;
    DWORD type = 0;
    ASSERT_EQ(ReadDunValue("DunProfile", &type, &bytes), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "Office");
}

} // namespace
