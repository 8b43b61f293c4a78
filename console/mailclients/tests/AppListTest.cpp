// The list of detected programs and the registry image of the user's choice: loading the choice
// and the passwords, saving, and the shutdown walk.

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "console/mailclients/CMailAppList.h"
#include "console/mailclients/RestoreMailClientHosts.h"
#include "console/mailclients/tests/MailFixture.h"
#include "mailstore/tests/RegistryFaults.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

constexpr const char* kApps = "Software\\Zantor\\Quorvex\\Services\\Applications";

// A detected program with the given users ("profile|account|server|sender").
class FakeClient : public CMailClient {
public:
    FakeClient(const char* name, std::vector<std::string> users, const char* defaultProfile = nullptr)
        : m_defaultProfile(defaultProfile)
    {
        SetName(name);
        SetProgram(std::string("/opt/") + name);
        SetArguments("-x");
        for (const std::string& line : users) {
            CMailUserRecord record;
            std::size_t start = 0;
            for (std::size_t field = 0; field < 4; ++field) {
                const std::size_t bar = std::min(line.find('|', start), line.size());
                const CMailUserRecord::Field fields[] = {CMailUserRecord::kProfileKey, CMailUserRecord::kAccountName,
                                                         CMailUserRecord::kPopServer, CMailUserRecord::kSenderName};
                record.Set(fields[field], line.substr(start, bar - start));
                start = std::min(bar + 1, line.size());
            }
            ReadPopHost(record, name);
            AddUser(record);
        }
    }
    bool Detect() override { return true; }
    bool FindProgram() override { return true; }
    bool ApplyChoice() override { return true; }
    bool LoadUsers() override { return true; }
    bool RestorePopHost(const char* popHost, const char* userKey) override
    {
        restored.push_back(std::string(userKey) + "=" + popHost);
        return true;
    }
    void GetDefaultProfile(std::string& profile) override
    {
        if (m_defaultProfile)
            profile = m_defaultProfile;
    }
    void UpdateArguments() override { SetArguments("-updated"); }

    std::vector<std::string> restored;

private:
    const char* m_defaultProfile;
};

std::string User(const std::string& program, const std::string& profile)
{
    return std::string(kApps) + "\\" + program + "\\Users\\" + profile;
}

std::string RawPassword(const std::string& subkey)
{
    RegistryKey key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ, key.Out()), ERROR_SUCCESS);
    BYTE data[300];
    DWORD size = sizeof data;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key.Get(), "Password", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    return std::string(reinterpret_cast<char*>(data), size);
}

class AppListTest : public MailClientTest {};

TEST_F(AppListTest, EmptyListWritesNothingBelowApplications)
{
    {
        CMailAppList list;
        EXPECT_TRUE(ImageKeyExists(kApps));
        list.CreateClients(); // no mail program in this store
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_TRUE(list.LoadChoice());
        EXPECT_EQ(list.GetChosen(), nullptr);
        list.ResetNames();
        std::string name = "x";
        EXPECT_FALSE(list.NextName(&name));
        EXPECT_EQ(name, "");
        EXPECT_FALSE(list.NextName(nullptr));
        list.UpdateArguments();
        list.SavePrograms();
        list.Save();
    }
    std::string text;
    ASSERT_EQ(qv::registry::ExportText(std::string("HKEY_LOCAL_MACHINE\\") + kApps, &text), ERROR_SUCCESS);
    EXPECT_EQ(text.find("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\"), std::string::npos) << text;
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, kApps, ""), "<missing>");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(AppListTest, DetectedProgramsKeepTheirFixedOrder)
{
    const std::string folder = qv::test::MakeTempDir("programs");
    for (const char* file : {"/imn", "/Eudora.exe", "/msimn.exe"})
        qv::test::WriteFile(folder + file, "program");
    qv::test::WriteFile(folder + "/Eudora.ini", "[Settings]\nPOPAccount=joe@pop.example.com\n");
    const std::string appPaths = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    ImportRegistry(appPaths + "msimn.exe]\n@=" + RegQuote(folder + "/msimn.exe") + "\n" + appPaths + "Eudora.exe]\n@=" +
                   RegQuote(folder + "/Eudora.exe") + "\n\"Path\"=" + RegQuote(folder) + "\n" +
                   "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\1]\n"
                   "\"Account Name\"=\"Home\"\n\"POP3 User Name\"=\"joe\"\n\"POP3 Server\"=\"pop.example.com\"\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\mail\\Internet Mail and News\\shell\\open\\command]\n@=" +
                   RegQuote(folder + "/imn") + "\n" +
                   "[HKEY_USERS\\S-1-5-21\\Software\\Microsoft\\Internet Mail and News\\Mail]\n"
                   "\"Default POP3 Server\"=\"pop.example.com\"\n\"Sender Name\"=\"Joe\"\n"
                   "[HKEY_USERS\\S-1-5-21\\Software\\Microsoft\\Internet Mail and News\\Mail\\POP3\\pop.example.com]\n"
                   "\"Account\"=\"joe\"\n");
    CMailAppList list;
    list.CreateClients();
    std::vector<std::string> names;
    list.ResetNames();
    for (std::string name; list.NextName(&name);)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Internet Mail", "Qualcomm Eudora", "Outlook Express"}));
}

TEST_F(AppListTest, NamesAndLookUps)
{
    CMailAppList list;
    list.AddClient(std::make_unique<FakeClient>("Alpha", std::vector<std::string>{}));
    list.AddClient(std::make_unique<FakeClient>("Twin", std::vector<std::string>{"a|||"}));
    list.AddClient(std::make_unique<FakeClient>("Twin", std::vector<std::string>{"b|||"}));
    std::vector<std::string> names;
    list.ResetNames();
    for (std::string name; list.NextName(&name);)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Twin", "Twin"}));
    EXPECT_EQ(list.FindByName("Twin"), list.GetAt(2));
    EXPECT_EQ(list.FindByName("twin"), nullptr);
    list.SelectProgram("Alpha");
    EXPECT_EQ(list.GetChosen(), list.GetAt(0));
    list.SelectProgram("Gone");
    EXPECT_EQ(list.GetChosen(), nullptr);
    list.UpdateArguments();
    EXPECT_EQ(list.GetAt(1)->GetArguments(), "-updated");
}

TEST_F(AppListTest, LoadChoiceFallsBackToFirstProgramAndUser)
{
    ImportRegistry(std::string("[HKEY_LOCAL_MACHINE\\") + kApps + "]\n@=\"Uninstalled\"\n" + "[HKEY_LOCAL_MACHINE\\" + kApps +
                   "\\Beta]\n\"User Profile\"=\"Gone\"\n" + "[HKEY_LOCAL_MACHINE\\" + kApps + "\\Gamma]\n\"User Profile\"=\"two\"\n");
    CMailAppList list;
    list.AddClient(std::make_unique<FakeClient>("Alpha", std::vector<std::string>{"one|||", "two|||"}, "two"));
    list.AddClient(std::make_unique<FakeClient>("Beta", std::vector<std::string>{"one|||", "two|||"}));
    list.AddClient(std::make_unique<FakeClient>("Gamma", std::vector<std::string>{"one|||", "two|||"}));
    list.AddClient(std::make_unique<FakeClient>("Empty", std::vector<std::string>{}));
    EXPECT_TRUE(list.LoadChoice());
    EXPECT_EQ(list.GetChosen(), list.GetAt(0));
    EXPECT_EQ(list.GetAt(0)->GetChosenUser()->ProfileKey(), "two"); // the program's default
    EXPECT_EQ(list.GetAt(1)->GetChosenUser()->ProfileKey(), "one"); // saved profile is gone
    EXPECT_EQ(list.GetAt(2)->GetChosenUser()->ProfileKey(), "two");
    EXPECT_EQ(list.GetAt(3)->GetChosenUser(), nullptr);

    ImportRegistry(std::string("[HKEY_LOCAL_MACHINE\\") + kApps + "]\n@=\"Gamma\"\n");
    list.LoadChoice();
    EXPECT_EQ(list.GetChosen(), list.GetAt(2));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(AppListTest, SaveWritesTheChoiceAndLoadReadsItBack)
{
    {
        CMailAppList list;
        list.AddClient(std::make_unique<FakeClient>("Other", std::vector<std::string>{"x|||"}));
        list.AddClient(std::make_unique<FakeClient>("Mailer", std::vector<std::string>{"home|joe|pop.example.com|Joe", "work|j|w.example|J"}));
        list.SelectProgram("Mailer");
        list.GetChosen()->SelectUser("home");
        list.GetChosen()->GetChosenUser()->Set(CMailUserRecord::kPassword, "s3cr\xe9t");
        list.SavePrograms();
        list.Save();
    }
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, kApps, ""), "Mailer");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Other", "program"), "/opt/Other");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Other", "arguments"), "-x");
    EXPECT_TRUE(ImageKeyExists(std::string(kApps) + "\\Other\\Users"));
    EXPECT_FALSE(ImageKeyExists(User("Other", "x")));
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Profile"), "home");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Name"), "Joe");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, User("Mailer", "home"), "POP Host"), "pop.example.com");
    EXPECT_TRUE(ImageKeyExists(User("Mailer", "work")));
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, User("Mailer", "work"), "POP Host"), "<missing>");
    // Stored complemented, never as clear text.
    const std::string raw = RawPassword(User("Mailer", "home"));
    ASSERT_EQ(raw.size(), 6u);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), static_cast<unsigned char>(~'s'));
    EXPECT_EQ(static_cast<unsigned char>(raw[5]), static_cast<unsigned char>(~'t'));

    CMailAppList list;
    list.AddClient(std::make_unique<FakeClient>("Other", std::vector<std::string>{"x|||"}));
    list.AddClient(std::make_unique<FakeClient>("Mailer", std::vector<std::string>{"work|j|localhost|J", "home|joe|localhost|Joe"}));
    list.LoadChoice();
    list.LoadPasswords();
    EXPECT_EQ(list.GetChosen(), list.GetAt(1));
    const CMailUserRecord* home = list.GetChosen()->GetChosenUser();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->ProfileKey(), "home");
    EXPECT_EQ(home->Password(), "s3cr\xe9t");
    EXPECT_EQ(home->PopServer(), "pop.example.com"); // the saved server replaces localhost
    EXPECT_EQ(list.GetChosen()->GetUser(0)->PopServer(), "localhost"); // work has none saved
    EXPECT_EQ(list.GetChosen()->GetUser(0)->Password(), "");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(AppListTest, SaveWithoutChosenUser)
{
    CMailAppList list;
    list.AddClient(std::make_unique<FakeClient>("Mailer", std::vector<std::string>{"home|joe|pop.example.com|Joe"}));
    list.SelectProgram("Mailer");
    list.Save();
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, kApps, ""), "Mailer");
    EXPECT_TRUE(ImageKeyExists(User("Mailer", "home")));
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Profile"), "<missing>");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Name"), "<missing>");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, User("Mailer", "home"), "POP Host"), "<missing>");
}

TEST_F(AppListTest, ProfileKeysThatAreNoKeyNameKeepNoUserValues)
{
    CMailAppList list;
    list.AddClient(std::make_unique<FakeClient>("Mailer", std::vector<std::string>{"|anon|pop.example.com|", "a\\b|joe|pop.example.com|"}));
    list.SelectProgram("Mailer");
    for (const char* profile : {"", "a\\b"}) {
        list.GetChosen()->SelectUser(profile);
        list.GetChosen()->GetChosenUser()->Set(CMailUserRecord::kPassword, "pw");
        list.Save();
        EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Profile"), profile);
    }
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer\\Users", "POP Host"), "<missing>");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer\\Users", "Password"), "<missing>");
    EXPECT_FALSE(ImageKeyExists(std::string(kApps) + "\\Mailer\\Users\\a"));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(AppListTest, FailedWriteIsReportedOnceAndEndsSave)
{
    CMailAppList list;
    list.AddClient(std::make_unique<FakeClient>("Mailer", std::vector<std::string>{"home|joe|pop.example.com|Joe"}));
    list.SelectProgram("Mailer");
    list.GetChosen()->SelectUser("home");
    {
        qv::test::RegistryFault fault("POP Host", ERROR_ACCESS_DENIED);
        list.Save();
        EXPECT_EQ(fault.Failures(), 1);
    }
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, kApps, ""), "Mailer");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Profile"), "home");
    EXPECT_EQ(ImageString(HKEY_LOCAL_MACHINE, std::string(kApps) + "\\Mailer", "User Name"), "<missing>");
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(AppListTest, SavedServerIsReadWithExactCaseAndCut)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\" + User("Mailer", "long") + "]\n\"POP Host\"=\"" + std::string(259, 's') + "\"\n" +
                   "[HKEY_LOCAL_MACHINE\\" + User("Mailer", "upper") + "]\n\"POP Host\"=\"pop.example.com\"\n" +
                   "[HKEY_LOCAL_MACHINE\\" + User("Mailer", "toolong") + "]\n\"POP Host\"=\"" + std::string(300, 's') + "\"\n");
    FakeClient client("Mailer", {"long||localhost|", "upper||LocalHost|", "toolong||localhost|"});
    EXPECT_EQ(client.GetUser(0)->PopServer(), std::string(255, 's'));
    EXPECT_EQ(client.GetUser(1)->PopServer(), "LocalHost");
    EXPECT_EQ(client.GetUser(2)->PopServer(), "localhost"); // too long for its buffer: reported
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(AppListTest, ShutdownWalkReadsTheImageAndChangesNothing)
{
    ImportRegistry("[HKEY_LOCAL_MACHINE\\" + User("Qualcomm Eudora", "<Dominant>") + "]\n\"POP Host\"=\"pop.example.com\"\n" +
                   "[HKEY_LOCAL_MACHINE\\" + User("Qualcomm Eudora", "Work") + "]\n" + "[HKEY_LOCAL_MACHINE\\" +
                   User("Netscape Communicator", "Home") + "]\n\"POP Host\"=\"pop.example.com\"\n" +
                   "[HKEY_LOCAL_MACHINE\\" + User("Outlook Express", "Bad") + "]\n\"POP Host\"=dword:00000001\n");
    std::string before;
    ASSERT_EQ(qv::registry::ExportText("", &before), ERROR_SUCCESS);
    RestoreMailClientHosts();
    std::string after;
    ASSERT_EQ(qv::registry::ExportText("", &after), ERROR_SUCCESS);
    EXPECT_EQ(before, after);
    ASSERT_EQ(Warnings().size(), 1u); // only the value that is not a string
    EXPECT_NE(Warnings()[0].find("POP Host"), std::string::npos);
}

} // namespace
