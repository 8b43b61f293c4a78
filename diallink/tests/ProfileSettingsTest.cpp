// The entry list, the stored choice and password, the flags and the connection-state texts.

#include "DialTestSupport.h"

#include "diallink/DialLinkStrings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace dialtest;

std::vector<BYTE> Complemented(const std::string& text)
{
    std::vector<BYTE> bytes;
    for (char c : text)
        bytes.push_back(static_cast<BYTE>(~static_cast<BYTE>(c)));
    return bytes;
}

class ProfileSettings : public DialFixture {};

TEST_F(ProfileSettings, TheListHoldsThePhonebooksEntries)
{
    Start(Phonebook({"entry Dial: \"night\" rate"}));
    EXPECT_EQ(m_mgr->get_ProfileName(0), nullptr); // no list yet
    ASSERT_EQ(m_mgr->CreateProfileList(), 1);
    ASSERT_EQ(m_mgr->get_ProfileCount(), 3);
    EXPECT_STREQ(m_mgr->get_ProfileName(0), "Office");
    EXPECT_STREQ(m_mgr->get_ProfileName(1), "Home");
    EXPECT_STREQ(m_mgr->get_ProfileName(2), "Dial: \"night\" rate");
    EXPECT_EQ(m_mgr->get_ProfileName(3), nullptr);
    EXPECT_EQ(m_mgr->get_ProfileName(-1), nullptr);
    m_mgr.reset();

    Start({});
    ASSERT_EQ(m_mgr->CreateProfileList(), 1);
    EXPECT_EQ(m_mgr->get_ProfileCount(), 0);
    EXPECT_EQ(m_mgr->get_ProfileName(0), nullptr);
}

TEST_F(ProfileSettings, TheChosenEntryAndPasswordAreStoredComplemented)
{
    Start(Phonebook());
    const std::string longest(CDialupMgr::kMaxPassword, 'p');
    struct Case {
        const char* label;
        std::string password;
        std::string kept; // what is stored and read back
    } cases[] = {
        {"plain", "s3cret", "s3cret"},
        {"empty", "", ""},
        {"longest", longest, longest},
        {"too long: the first 256 bytes", longest + "tail", longest},
    };
    ASSERT_EQ(m_mgr->CreateProfileList(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(m_mgr->put_ChosenProfile("Home", c.password.c_str()), 1);
        DWORD type = 0;
        std::vector<BYTE> bytes;
        ASSERT_EQ(ReadDunValue("DunPassword", &type, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY);
        EXPECT_EQ(bytes, Complemented(c.kept));
        DunInfo info;
        std::memset(&info, 'x', sizeof info);
        ASSERT_EQ(m_mgr->get_ChosenProfile(&info), 1);
        EXPECT_STREQ(info.szEntryName, "Home");
        EXPECT_EQ(std::string(info.szPassword), c.kept);
    }
}

TEST_F(ProfileSettings, AnOverlongStoredPasswordIsNotRead)
{
    Start(Phonebook());
    ASSERT_EQ(m_mgr->CreateProfileList(), 1);
    SetDunBinary("DunPassword", Complemented(std::string(300, 'q')));
    DunInfo info;
    ASSERT_EQ(m_mgr->get_ChosenProfile(&info), 1);
    EXPECT_STREQ(info.szEntryName, "Office");
    EXPECT_STREQ(info.szPassword, "");
    // A dial has no password then.
    EXPECT_EQ(m_mgr->Dial(0), 0);
    EXPECT_EQ(m_status.Statuses().back(), "Error: Cannot retrieve the Dialup Networking password.");
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(ProfileSettings, WithoutAChoiceTheDefaultEntryIsGivenWithoutPassword)
{
    Start(Phonebook());
    DunInfo info;
    EXPECT_EQ(m_mgr->get_ChosenProfile(&info), 0); // no list
    ASSERT_EQ(m_mgr->CreateProfileList(), 1);
    DeleteDunValue("DunProfile");
    DeleteDunValue("DefaultEntry");
    EXPECT_EQ(m_mgr->get_ChosenProfile(&info), 0);
    SetDunString("DefaultEntry", "Home");
    ASSERT_EQ(m_mgr->get_ChosenProfile(&info), 1);
    EXPECT_STREQ(info.szEntryName, "Home");
    EXPECT_STREQ(info.szPassword, "");
}

TEST_F(ProfileSettings, FlagsReadAsZeroOrOneAndDefaultToOne)
{
    Start(Phonebook());
    struct Case {
        const char* label;
        void (*set)();
        int expected;
    } cases[] = {
        {"missing", [] { DeleteDunValue("UseDialup"); }, 1},
        {"zero", [] { SetDunDword("UseDialup", 0); }, 0},
        {"non-zero", [] { SetDunDword("UseDialup", 7); }, 1},
        {"another type", [] { SetDunString("UseDialup", "0"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.set();
        EXPECT_EQ(m_mgr->get_UseDunFlag(), c.expected);
    }
    EXPECT_EQ(m_mgr->put_UseDunFlag(0), 1);
    EXPECT_EQ(m_mgr->get_UseDunFlag(), 0);
    EXPECT_EQ(m_mgr->get_ForceDunUsageFlag(), 1);
    EXPECT_EQ(m_mgr->put_ForceDunUsageFlag(0), 1);
    EXPECT_EQ(m_mgr->get_ForceDunUsageFlag(), 0);
    EXPECT_EQ(m_mgr->IsWin95RasEnabled(), 0);
}

TEST(DialLinkStrings, EveryConnectionStateHasItsText)
{
    using qv::diallink::StateStringId;
    struct Case {
        DWORD state;
        UINT id;
    } cases[] = {
        {RASCS_OpenPort, 102},      {RASCS_Authenticate, 107},       {RASCS_SubEntryDisconnected, 125},
        {24, 132},                  {RASCS_Interactive, 126},        {RASCS_PasswordExpired, 129},
        {0x1004, 132},              {RASCS_Connected, 130},          {RASCS_Disconnected, 131},
        {0x2002, 132},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateStringId(static_cast<RASCONNSTATE>(c.state)), c.id) << c.state;
    for (UINT id = 102; id <= 132; ++id)
        EXPECT_FALSE(qv::diallink::LoadDialLinkString(id).empty()) << id;
}

} // namespace
