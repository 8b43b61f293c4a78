// The Eudora adapter: the dominant and listed personalities of Eudora.ini.

#include "console/mailclients/CEudoraClient.h"
#include "console/mailclients/tests/MailFixture.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::console;
using namespace qv::console::test;

namespace {

class EudoraTest : public MailClientTest {
protected:
    // Registers Eudora with its program and a folder holding ini as Eudora.ini.
    std::string Install(const std::string& ini)
    {
        const std::string folder = qv::test::MakeTempDir("eudora");
        qv::test::WriteFile(folder + "/Eudora.exe", "program");
        qv::test::WriteFile(folder + "/Eudora.ini", ini);
        ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe]\n"
                       "@=" + RegQuote(folder + "/Eudora.exe") + "\n\"Path\"=" + RegQuote(folder) + "\n");
        return folder;
    }
};

struct PersonalityRow {
    const char* label;
    const char* settings;
    std::vector<std::string> users;
};

TEST_F(EudoraTest, DominantPersonalityRules)
{
    const PersonalityRow rows[] = {
        {"account and server", "POPAccount=joe@pop.example.com\nRealName=Joe\n", {"<Dominant>|joe|pop.example.com|Joe"}},
        {"PopDepot replaces the server", "POPAccount=joe@pop.example.com\nPopDepot=depot.example.com\n",
         {"<Dominant>|joe|depot.example.com|"}},
        {"empty PopDepot is ignored", "POPAccount=joe@pop.example.com\nPopDepot=\n", {"<Dominant>|joe|pop.example.com|"}},
        {"no @: no server", "POPAccount=joe\n", {}},
        {"empty pieces skipped", "POPAccount=@@joe@@pop.example.com@x\n", {"<Dominant>|joe|pop.example.com|"}},
        {"server only", "POPAccount=@pop.example.com\n", {}},
        {"UsesPOP 0", "POPAccount=joe@pop.example.com\nUsesPOP=0\n", {}},
        {"UsesPOP 1", "POPAccount=joe@pop.example.com\nUsesPOP=1\n", {"<Dominant>|joe|pop.example.com|"}},
    };
    for (const PersonalityRow& row : rows) {
        Install(std::string("[Settings]\n") + row.settings);
        CEudoraClient eudora;
        EXPECT_EQ(eudora.Detect(), !row.users.empty()) << row.label;
        EXPECT_EQ(Users(eudora), row.users) << row.label;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(EudoraTest, ListedPersonalitiesAndTheProgram)
{
    const std::string folder = Install("[Settings]\nPOPAccount=joe@pop.example.com\n"
                                       "[Personalities]\nPersona0=Persona-Work\nPersona1=NoDash\nPersona2=Persona-Off\n"
                                       "Persona3=Persona-Gone\n"
                                       "[Persona-Work]\nPOPAccount=jsmith@mail.work.example\nRealName=J. Smith\n"
                                       "[Persona-Off]\nPOPAccount=off@pop.example.com\nUsesPOP=0\n");
    CEudoraClient eudora;
    ASSERT_TRUE(eudora.Detect());
    EXPECT_EQ(Users(eudora), (std::vector<std::string>{"<Dominant>|joe|pop.example.com|", "Work|jsmith|mail.work.example|J. Smith"}));
    EXPECT_EQ(eudora.GetName(), "Qualcomm Eudora");
    EXPECT_EQ(eudora.GetProgram(), folder + "/Eudora.exe");
    EXPECT_EQ(eudora.GetArguments(), "");
    EXPECT_EQ(eudora.GetSettingsPath(), folder + "/Eudora.ini");
}

TEST_F(EudoraTest, LocalHostServerShowsTheSavedServer)
{
    Install("[Settings]\nPOPAccount=joe@localhost\n[Personalities]\nP=Persona-Work\n[Persona-Work]\nPOPAccount=ann@localhost\n");
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\Qualcomm Eudora\\Users\\<Dominant>]\n"
                   "\"POP Host\"=\"pop.example.com\"\n");
    CEudoraClient eudora;
    ASSERT_TRUE(eudora.Detect());
    // Work has no saved server: it keeps the program's own text.
    EXPECT_EQ(Users(eudora), (std::vector<std::string>{"<Dominant>|joe|pop.example.com|", "Work|ann|localhost|"}));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(EudoraTest, NotDetectedWithoutItsFiles)
{
    {
        CEudoraClient eudora; // nothing registered
        EXPECT_FALSE(eudora.Detect());
    }
    const std::string folder = Install("[Settings]\nPOPAccount=joe@pop.example.com\n");
    std::remove((folder + "/Eudora.ini").c_str());
    {
        CEudoraClient eudora;
        EXPECT_FALSE(eudora.Detect());
    }
    qv::test::WriteFile(folder + "/Eudora.ini", "[Settings]\nPOPAccount=joe@pop.example.com\n");
    std::remove((folder + "/Eudora.exe").c_str());
    {
        CEudoraClient eudora;
        EXPECT_FALSE(eudora.Detect());
    }
    // A "Path" that is not a string is a registry failure: reported, and no settings file.
    ImportRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe]\n"
                   "\"Path\"=dword:00000001\n");
    CEudoraClient eudora;
    EXPECT_EQ(eudora.GetSettingsPath(), "");
    EXPECT_EQ(Warnings().size(), 1u);
}

} // namespace
