// The Communicator adapters: 4.0x profiles under HKEY_LOCAL_MACHINE with DirRoot, 4.5 profiles
// in the biff branch of HKEY_CURRENT_USER, their prefs.js files and their arguments.

#include "console/mailclients/CMailAppList.h"
#include "console/mailclients/CNetscapeClients.h"
#include "console/mailclients/tests/MailFixture.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

constexpr const char* kPrefs = "user_pref(\"mail.identity.username\", \"Joe Smith\");\n"
                               "user_pref(\"network.hosts.pop_server\", \"pop.example.com\");\n"
                               "user_pref(\"mail.pop_name\", \"joe\");\n";

class CommunicatorTest : public MailClientTest {
protected:
    // Netscape's program and the version subkeys under "Netscape Navigator".
    void Install(const std::vector<std::string>& versions)
    {
        std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe]\n@=" +
                           RegQuote(MakeFile("netscape")) + "\n";
        for (const std::string& version : versions)
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator\\" + version + "]\n";
        ImportRegistry(text);
    }
    // A 4.0x profile whose folder holds prefs (no file when prefs is empty).
    void Profile40(const std::string& name, const std::string& prefs)
    {
        const std::string folder = qv::test::MakeTempDir("profile");
        if (!prefs.empty())
            qv::test::WriteFile(folder + "/prefs.js", prefs);
        ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator\\Users\\" + name + "]\n\"DirRoot\"=" +
                       RegQuote(folder) + "\n");
    }
    // A 4.5 profile: its default server's pop state lies in <folder>/mail, prefs.js in folder.
    void Profile45(const std::string& name, const std::string& prefs, const std::string& popState = "mail/popstate.dat")
    {
        const std::string folder = qv::test::MakeTempDir("profile");
        qv::test::WriteFile(folder + "/prefs.js", prefs);
        const std::string key = "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\biff\\Users\\" + name;
        ImportRegistry(key + "]\n\"defaultServer\"=\"pop.example.com\"\n" + key + "\\servers\\pop.example.com]\n\"popstatePath\"=" +
                       RegQuote(folder + "/" + popState) + "\n");
    }
};

TEST_F(CommunicatorTest, VersionSubkeysChooseTheAdapters)
{
    struct Row {
        std::vector<std::string> versions;
        bool communicator40, communicator45;
    } rows[] = {
        {{"4.04", "4.5"}, true, true},
        {{"4.05"}, true, false},
        {{"4.5"}, false, true},
        {{"3.01", "4.4"}, false, false},
    };
    for (const Row& row : rows) {
        ImportRegistry("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape]\n");
        Install(row.versions);
        Profile40("Home", kPrefs);
        Profile45("Home", kPrefs);
        CCommunicatorClient communicator40;
        CCommunicatorServersClient communicator45;
        EXPECT_EQ(communicator40.Detect(), row.communicator40) << row.versions.front();
        EXPECT_EQ(communicator45.Detect(), row.communicator45) << row.versions.front();
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(CommunicatorTest, BothGenerationsAreListedUnderOneName)
{
    Install({"4.04", "4.5"});
    Profile40("Home", kPrefs);
    Profile45("Work", kPrefs);
    CMailAppList list;
    list.CreateClients();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(0)->GetName(), "Netscape Communicator");
    EXPECT_EQ(list.GetAt(1)->GetName(), "Netscape Communicator");
    EXPECT_EQ(list.FindByName("Netscape Communicator"), list.GetAt(1));
    EXPECT_EQ(Users(*list.GetAt(0)), std::vector<std::string>{"Home|joe|pop.example.com|Joe Smith"});
    EXPECT_EQ(Users(*list.GetAt(1)), std::vector<std::string>{"Work|joe|pop.example.com|Joe Smith"});
    EXPECT_EQ(list.GetAt(0)->GetArguments(), "-mail");
}

TEST_F(CommunicatorTest, ProfilesWithoutPreferencesAreStillListed)
{
    Install({"4.04", "4.5"});
    Profile40("Home", kPrefs);
    Profile40("Empty", "");
    Profile45("Odd", kPrefs, "popstate.dat"); // no mail/popstate.dat in its path: no file
    CCommunicatorClient communicator40;
    ASSERT_TRUE(communicator40.Detect());
    EXPECT_EQ(Users(communicator40), (std::vector<std::string>{"Empty|||", "Home|joe|pop.example.com|Joe Smith"}));
    CCommunicatorServersClient communicator45;
    ASSERT_TRUE(communicator45.Detect());
    EXPECT_EQ(Users(communicator45), std::vector<std::string>{"Odd|||"});
}

TEST_F(CommunicatorTest, LocalHostServerShowsTheSavedServer)
{
    Install({"4.04"});
    Profile40("Home", "user_pref(\"network.hosts.pop_server\", \"localhost\");\nuser_pref(\"mail.pop_name\", \"joe\");\n");
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\Netscape Communicator\\Users\\Home]\n"
                   "\"POP Host\"=\"pop.example.com\"\n");
    CCommunicatorClient communicator;
    ASSERT_TRUE(communicator.Detect());
    EXPECT_EQ(Users(communicator), std::vector<std::string>{"Home|joe|pop.example.com|"});
}

TEST_F(CommunicatorTest, RegistryFailuresWhileReadingUsers)
{
    Install({"4.04", "4.5"});
    ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator\\Users\\Home]\n");
    {
        CCommunicatorClient communicator; // no DirRoot: silently not detected
        EXPECT_FALSE(communicator.Detect());
        EXPECT_TRUE(Warnings().empty());
    }
    ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator\\Users\\Home]\n\"DirRoot\"=dword:00000001\n"
                   "[HKEY_CURRENT_USER\\SOFTWARE\\Netscape\\Netscape Navigator\\biff\\Users\\Home]\n\"defaultServer\"=dword:00000001\n");
    CCommunicatorClient communicator40; // listed although its users could not be read
    EXPECT_TRUE(communicator40.Detect());
    EXPECT_EQ(communicator40.GetUserCount(), 1u);
    EXPECT_EQ(Warnings().size(), 1u);
    CCommunicatorServersClient communicator45;
    EXPECT_FALSE(communicator45.Detect());
    EXPECT_EQ(Warnings().size(), 2u);

    // Before its program is known, a failure does not list it.
    ImportRegistry("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe]\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe]\n@=dword:00000001\n");
    CCommunicatorClient withoutProgram;
    EXPECT_FALSE(withoutProgram.Detect());
    EXPECT_EQ(Warnings().size(), 3u);
}

TEST_F(CommunicatorTest, ArgumentsNameTheChosenProfile)
{
    Install({"4.04"});
    Profile40("Home", kPrefs);
    Profile40("My \"Own\"", kPrefs);
    CCommunicatorClient communicator;
    ASSERT_TRUE(communicator.Detect());
    communicator.SelectUser("Home");
    communicator.UpdateArguments();
    EXPECT_EQ(communicator.GetArguments(), "-P\"Home\" -mail");
    communicator.SelectUser("none");
    communicator.UpdateArguments();
    EXPECT_EQ(communicator.GetArguments(), " -mail");
    // A quote in the profile name would add arguments of its own: the profile is not passed.
    communicator.SelectUser("My \"Own\"");
    ASSERT_NE(communicator.GetChosenUser(), nullptr);
    communicator.UpdateArguments();
    EXPECT_EQ(communicator.GetArguments(), " -mail");
}

} // namespace
