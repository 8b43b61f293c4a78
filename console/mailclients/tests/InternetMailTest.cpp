// The Internet Mail and News adapter: per-user mail configurations under HKEY_USERS.

#include "console/CRegistryException.h"
#include "console/mailclients/CInternetMailClient.h"
#include "console/mailclients/tests/MailFixture.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

constexpr const char* kMail = "\\Software\\Microsoft\\Internet Mail and News\\Mail";

class InternetMailTest : public MailClientTest {
protected:
    // Registers the program's command line: the program file followed by switches.
    std::string Install(const std::string& switches = "")
    {
        const std::string program = MakeFile("imn");
        ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\mail\\Internet Mail and News\\shell\\open\\command]\n@=" +
                       RegQuote(program + switches) + "\n");
        return program;
    }
    // A user's mail configuration (server "" leaves "Default POP3 Server" out).
    static std::string User(const std::string& user, const std::string& server, const std::string& account)
    {
        std::string text = "[HKEY_USERS\\" + user + kMail + "]\n\"Sender Name\"=\"Name " + user + "\"\n";
        if (!server.empty())
            text += "\"Default POP3 Server\"=\"" + server + "\"\n";
        return text + "[HKEY_USERS\\" + user + kMail + "\\POP3\\" + server + "]\n\"Account\"=\"" + account + "\"\n";
    }
};

TEST_F(InternetMailTest, OnlyUsersWithAMailConfiguration)
{
    const std::string program = Install(" /mail /quiet");
    ImportRegistry("[HKEY_USERS\\.DEFAULT\\Software]\n" + User("S-1-5-21", "pop.example.com", "joe") +
                   "[HKEY_USERS\\S-1-5-22\\Software\\Microsoft\\Internet Mail and News]\n");
    CInternetMailClient mail;
    ASSERT_TRUE(mail.Detect());
    EXPECT_EQ(Users(mail), std::vector<std::string>{"S-1-5-21|joe|pop.example.com|Name S-1-5-21"});
    EXPECT_EQ(mail.GetName(), "Internet Mail");
    EXPECT_EQ(mail.GetProgram(), program);
    EXPECT_EQ(mail.GetArguments(), "/mail /quiet");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(InternetMailTest, AccountIsReadUnderTheSavedServer)
{
    Install();
    ImportRegistry(User("S-1-5-21", "localhost", "wrong") + "[HKEY_USERS\\S-1-5-21" + kMail +
                   "\\POP3\\pop.example.com]\n\"Account\"=\"joe\"\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\Internet Mail\\Users\\S-1-5-21]\n"
                   "\"POP Host\"=\"pop.example.com\"\n");
    CInternetMailClient mail;
    ASSERT_TRUE(mail.Detect());
    EXPECT_EQ(Users(mail), std::vector<std::string>{"S-1-5-21|joe|pop.example.com|Name S-1-5-21"});
    EXPECT_EQ(mail.GetArguments(), "");
}

TEST_F(InternetMailTest, NotDetected)
{
    {
        CInternetMailClient mail; // no command registered
        EXPECT_FALSE(mail.Detect());
    }
    ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\mail\\Internet Mail and News\\shell\\open\\command]\n"
                   "@=\"/nonexistent/imn /mail\"\n" + User("S-1-5-21", "pop.example.com", "joe"));
    {
        CInternetMailClient mail; // the program file is missing
        EXPECT_FALSE(mail.Detect());
    }
    Install();
    ImportRegistry("[HKEY_USERS\\S-1-5-21" + std::string(kMail) + "]\n\"Sender Name\"=-\n");
    CInternetMailClient mail; // a user without "Sender Name" makes the whole program undetected
    EXPECT_FALSE(mail.Detect());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(InternetMailTest, UnreadableUserIsReportedOnceAndTheOthersAreChecked)
{
    Install();
    ImportRegistry("[HKEY_USERS\\A" + std::string(kMail) + "]\n\"Default POP3 Server\"=dword:00000005\n" +
                   "[HKEY_USERS\\B\\Software]\n" + User("C", "pop.example.com", "carl") + "[HKEY_USERS\\D\\Software]\n");
    CInternetMailClient mail;
    try {
        mail.LoadUsers();
        ADD_FAILURE() << "A's unreadable server ends LoadUsers";
    } catch (const CRegistryException& error) {
        EXPECT_EQ(error.GetCode(), 2); // A has no "Sender Name"
    }
    EXPECT_EQ(mail.GetUserCount(), 2u);
    EXPECT_EQ(mail.GetUser(0)->ProfileKey(), "A");
    EXPECT_EQ(mail.GetUser(1)->ProfileKey(), "C");
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Default POP3 Server"), std::string::npos);
}

} // namespace
