// The Navigator 3 adapter: the version test, Netscape's App Paths entry and the per-user
// settings under HKEY_USERS.

#include "console/mailclients/CNetscapeClients.h"
#include "console/mailclients/NetscapeVersions.h"
#include "console/mailclients/tests/MailFixture.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

constexpr const char* kAppPath = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.exe]\n";

std::string NavigatorUser(const std::string& user)
{
    const std::string key = "[HKEY_USERS\\" + user + "\\Software\\Netscape\\Netscape Navigator";
    return key + "\\Mail]\n\"POP Name\"=\"" + user + "-pop\"\n" + key + "\\User]\n\"User_Name\"=\"Name " + user + "\"\n" + key +
           "\\Services]\n\"POP_Server\"=\"pop.example.com\"\n";
}

TEST(NetscapeVersions, NamesOfEachGeneration)
{
    struct Row {
        const char* name;
        bool navigator3, communicator40, communicator45;
    } rows[] = {
        {"3.01", true, false, false}, {"3.0", true, false, false},   {"3.1", false, false, false},
        {"4.04", false, true, false}, {"4.05 (en)", false, true, false}, {"4.5", false, false, true},
        {"4.7", false, false, true},  {"4.4", false, false, false},  {"4", false, false, false},
        {"4.", false, false, false},  {"4,5", false, false, false},  {"", false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsNavigator3Version(row.name), row.navigator3) << row.name;
        EXPECT_EQ(IsCommunicator40Version(row.name), row.communicator40) << row.name;
        EXPECT_EQ(IsCommunicator45Version(row.name), row.communicator45) << row.name;
    }
}

class NavigatorTest : public MailClientTest {};

TEST_F(NavigatorTest, GoldInstallationWithOneMailUser)
{
    const std::string program = MakeFile("netscape");
    ImportRegistry(std::string(kAppPath) + "@=" + RegQuote("\"" + program + "/\"") + "\n" +
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator Gold\\3.01]\n" + NavigatorUser("S-1-5-21") +
                   "[HKEY_USERS\\S-1-5-22\\Software\\Netscape\\Netscape Navigator\\User]\n\"User_Name\"=\"no mail\"\n");
    CNetscapeClient navigator;
    ASSERT_TRUE(navigator.Detect());
    EXPECT_EQ(Users(navigator), std::vector<std::string>{"S-1-5-21|S-1-5-21-pop|pop.example.com|Name S-1-5-21"});
    EXPECT_EQ(navigator.GetName(), "Netscape Mail");
    EXPECT_EQ(navigator.GetProgram(), program); // quotes and the trailing separator dropped
    EXPECT_EQ(navigator.GetArguments(), "-mail");
    navigator.SetChosenUser(navigator.GetUser(0));
    navigator.UpdateArguments();
    EXPECT_EQ(navigator.GetArguments(), "-mail");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(NavigatorTest, NotDetected)
{
    const std::string program = MakeFile("netscape");
    ImportRegistry(std::string(kAppPath) + "@=" + RegQuote(program) + "\n" + NavigatorUser("S-1-5-21") +
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator\\4.04]\n");
    {
        CNetscapeClient navigator; // only Communicator's version
        EXPECT_FALSE(navigator.Detect());
    }
    ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator\\3.0]\n"
                   "[HKEY_USERS\\S-1-5-21\\Software\\Netscape\\Netscape Navigator\\Services]\n\"POP_Server\"=-\n");
    {
        CNetscapeClient navigator; // a mail user without "POP_Server"
        EXPECT_FALSE(navigator.Detect());
    }
    ImportRegistry(std::string(kAppPath) + "@=\"/nonexistent/netscape\"\n");
    CNetscapeClient navigator;
    EXPECT_FALSE(navigator.Detect());
    EXPECT_TRUE(Warnings().empty());
}

} // namespace
