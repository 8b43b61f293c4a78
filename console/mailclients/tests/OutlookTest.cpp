// The account-manager adapters: Outlook (messaging profiles), Outlook 98 (OMI accounts) and
// Outlook Express (Internet account manager accounts), all under HKEY_CURRENT_USER.

#include "console/mailclients/COutlookClients.h"
#include "console/mailclients/tests/MailFixture.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

constexpr const char* kOffice = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\";
constexpr const char* kProfiles = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles\\";
constexpr const char* kExpress = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager";

std::string Account(const std::string& keyPrefix, const std::string& id, const std::string& values)
{
    return keyPrefix + id + "]\n" + values;
}

std::string PopValues(const std::string& user, const std::string& server, const std::string& display = "")
{
    std::string text = "\"POP3 User Name\"=\"" + user + "\"\n\"POP3 Server\"=\"" + server + "\"\n";
    if (!display.empty())
        text += "\"SMTP Display Name\"=\"" + display + "\"\n";
    return text;
}

class OutlookTest : public MailClientTest {
protected:
    void InstallProgram(const char* exe)
    {
        ImportRegistry(std::string("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe +
                       "]\n@=" + RegQuote(MakeFile(exe)) + "\n");
    }
};

TEST_F(OutlookTest, GreatestOfficeVersionLocatesTheAccountManager)
{
    InstallProgram("OUTLOOK.EXE");
    struct Row {
        std::vector<std::string> versions;
        const char* expected;
    } rows[] = {
        {{"8.0", "9.0"}, "9.0"},
        {{"10.0", "9.0"}, "10.0"},
        {{"8.0", "Common"}, "8.0"},
        {{"Common", "Setup"}, "Setup"},
        {{}, ""},
    };
    for (const Row& row : rows) {
        ImportRegistry("[-HKEY_CURRENT_USER\\Software\\Microsoft\\Office]\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Office]\n");
        for (const std::string& version : row.versions)
            ImportRegistry(kOffice + version + "]\n");
        COutlook98Client outlook98;
        ASSERT_TRUE(outlook98.FindProgram()) << row.expected;
        EXPECT_EQ(outlook98.GetAccountManagerKey(),
                  std::string("Software\\Microsoft\\Office\\") + row.expected + "\\Outlook\\OMI Account Manager");
        EXPECT_EQ(outlook98.GetAccountsKey(), outlook98.GetAccountManagerKey() + "\\Accounts");
    }
    ImportRegistry("[-HKEY_CURRENT_USER\\Software\\Microsoft\\Office]\n");
    COutlook98Client withoutOffice;
    EXPECT_FALSE(withoutOffice.FindProgram());
    // Outlook also needs a messaging-profiles key.
    ImportRegistry(std::string(kOffice) + "8.0]\n");
    COutlookClient withoutProfiles;
    EXPECT_FALSE(withoutProfiles.FindProgram());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OutlookTest, ProfilesTakeTheFirstAccountTheyName)
{
    InstallProgram("OUTLOOK.EXE");
    const std::string accounts = std::string(kOffice) + "8.0\\Outlook\\Internet Account Manager\\Accounts\\";
    ImportRegistry(std::string(kOffice) + "8.0\\Outlook\\Internet Account Manager]\n\"Default Mail Account\"=\"Work\"\n" +
                   Account(accounts, "00000001", PopValues("joe", "pop.example.com", "Joe")) +
                   Account(accounts, "00000002", "\"POP3 User Name\"=\"half\"\n") +
                   kProfiles + "Work\\a1]\n" + kProfiles + "Work\\b2]\n\"001e661f\"=\"00000001\"\n" +
                   kProfiles + "Broken\\a1]\n\"001e661f\"=\"00000002\"\n" + kProfiles + "Broken\\b2]\n\"001e661f\"=\"00000001\"\n" +
                   kProfiles + "NoAccount\\a1]\n");
    COutlookClient outlook;
    ASSERT_TRUE(outlook.Detect());
    EXPECT_EQ(Users(outlook), std::vector<std::string>{"Work|joe|pop.example.com|Joe"});
    EXPECT_EQ(outlook.GetName(), "Microsoft Outlook");
    EXPECT_EQ(outlook.GetProfilesKey(), "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles");

    std::string profile = "unchanged";
    outlook.GetDefaultProfile(profile);
    EXPECT_EQ(profile, "Work");
    outlook.SelectUser("Work");
    outlook.UpdateArguments();
    EXPECT_EQ(outlook.GetArguments(), "/profile \"Work\"");
    outlook.SelectUser("none");
    outlook.UpdateArguments();
    EXPECT_EQ(outlook.GetArguments(), "");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OutlookTest, Outlook98AccountsAreKnownByDisplayName)
{
    InstallProgram("OUTLOOK.EXE");
    const std::string accounts = std::string(kOffice) + "9.0\\Outlook\\OMI Account Manager\\Accounts\\";
    ImportRegistry(Account(accounts, "1", PopValues("joe", "pop.example.com", "Joe")) + Account(accounts, "2", PopValues("ann", "localhost")) +
                   Account(accounts, "3", "\"POP3 Server\"=\"pop.example.com\"\n") +
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\Microsoft Outlook 98\\Users]\n"
                   "\"POP Host\"=\"never.example.com\"\n");
    COutlook98Client outlook98;
    ASSERT_TRUE(outlook98.Detect());
    // The empty profile key names no image key: localhost stays (nothing is read from Users).
    EXPECT_EQ(Users(outlook98), (std::vector<std::string>{"Joe|joe|pop.example.com|Joe", "|ann|localhost|"}));
    std::string profile = "unchanged";
    outlook98.GetDefaultProfile(profile);
    EXPECT_EQ(profile, "unchanged");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OutlookTest, ExpressAccountsByAccountName)
{
    InstallProgram("msimn.exe");
    const std::string accounts = std::string(kExpress) + "\\Accounts\\";
    ImportRegistry(std::string(kExpress) + "]\n\"Default Mail Account\"=\"00000003\"\n" +
                   Account(accounts, "00000001", "\"Account Name\"=\"Home\"\n" + PopValues("first", "pop.example.com")) +
                   Account(accounts, "00000002", "\"Account Name\"=\"News\"\n\"NNTP Server\"=\"news.example.com\"\n") +
                   Account(accounts, "00000003", "\"Account Name\"=\"Home\"\n" + PopValues("second", "pop2.example.com", "Joe")) +
                   Account(accounts, "00000004", "\"Account Name\"=\"Work\"\n" + PopValues("work", "mail.example.com")));
    COutlookExpressClient express;
    ASSERT_TRUE(express.Detect());
    EXPECT_EQ(Users(express), (std::vector<std::string>{"Home|second|pop2.example.com|Joe", "Home|second|pop2.example.com|Joe",
                                                       "Work|work|mail.example.com|"}));
    EXPECT_EQ(express.FindUser("Home"), express.GetUser(1));
    std::string profile;
    express.GetDefaultProfile(profile);
    EXPECT_EQ(profile, "Home");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OutlookTest, ExpressEndsAtAnAccountWithoutName)
{
    InstallProgram("msimn.exe");
    const std::string accounts = std::string(kExpress) + "\\Accounts\\";
    ImportRegistry(Account(accounts, "1", "\"Account Name\"=\"Home\"\n" + PopValues("joe", "pop.example.com")) +
                   Account(accounts, "2", PopValues("lost", "pop.example.com")) +
                   Account(accounts, "3", "\"Account Name\"=\"Work\"\n" + PopValues("work", "mail.example.com")));
    COutlookExpressClient express;
    ASSERT_TRUE(express.Detect());
    EXPECT_EQ(Users(express), std::vector<std::string>{"Home|joe|pop.example.com|"});
    // A missing default account is reported even though it is only "not found".
    std::string profile = "unchanged";
    express.GetDefaultProfile(profile);
    EXPECT_EQ(profile, "unchanged");
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(OutlookTest, ExpressWithoutProgramOrAccounts)
{
    {
        COutlookExpressClient express;
        EXPECT_FALSE(express.Detect());
    }
    InstallProgram("msimn.exe");
    COutlookExpressClient express;
    EXPECT_FALSE(express.Detect());
    EXPECT_TRUE(Warnings().empty());
}

} // namespace
