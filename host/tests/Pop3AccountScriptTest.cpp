// scripts/pop3-account.sh, the README's way to store a POP3 account: what it prints, imported
// with qvregedit, is the account the relay reads; input that would store another account than
// the one asked for is refused and nothing is printed.

#include "RelayInstall.h"

#include "mailstore/CAccountRecord.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace mainroad {
namespace {

int RunScript(const std::string& server, const std::string& user, const std::string& input, std::string* output)
{
    return RunWithInput({"sh", qv::test::SourceDir() + "/scripts/pop3-account.sh", server, user}, input, output);
}

TEST(Pop3AccountScript, TheImportedAccountIsTheOneTheRelayReads)
{
    const struct {
        const char* label;
        std::string user;
        std::string input;
        std::string password;
    } cases[] = {
        {"blanks and a byte above 127", "alice", "wonder land \xe9t\xe9\n", "wonder land \xe9t\xe9"},
        {"quote and backslash in the name", "al\"i\\ce", "pw\n", "pw"},
        {"a last line without a line break", "bob", "no-newline", "no-newline"},
    };
    for (const auto& c : cases) {
        std::string reg;
        ASSERT_EQ(RunScript("pop.example.com", c.user, c.input, &reg), 0) << c.label << ": " << reg;
        EXPECT_EQ(reg.find(c.password), std::string::npos) << c.label << ": the password is printed as text";
        std::string output;
        ASSERT_EQ(RunWithInput({qv::test::BinDir() + "/qvregedit", "import", "-"}, reg, &output), 0)
            << c.label << ": " << output;

        HKEY server = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services\\Servers\\POP3\\pop.example.com",
                                0, KEY_QUERY_VALUE, &server),
                  ERROR_SUCCESS)
            << c.label;
        CAccountRecord account;
        EXPECT_TRUE(account.Read(server, c.user.c_str())) << c.label;
        RegCloseKey(server);
        EXPECT_EQ(std::string(account.GetPassword()), c.password) << c.label;
        EXPECT_TRUE(account.IsEnabled()) << c.label;
        EXPECT_EQ(account.GetFailureStatus(), 0) << c.label;
    }
}

TEST(Pop3AccountScript, RefusesWhatWouldStoreAnotherAccount)
{
    const struct {
        const char* label;
        std::string server;
        std::string user;
        std::string input;
        int status;
    } cases[] = {
        {"no password at all", "pop.example.com", "alice", "", 1},
        {"a line break in the user name", "pop.example.com", "alice\n[HKEY_CLASSES_ROOT\\CLSID]", "pw\n", 2},
        {"a line break in the server name", "pop.example.com\nx", "alice", "pw\n", 2},
        {"a bracket in the server name", "pop]example", "alice", "pw\n", 2},
        {"an empty user name", "pop.example.com", "", "pw\n", 2},
        {"a password longer than 255 bytes", "pop.example.com", "alice", std::string(256, 'p') + "\n", 1},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunScript(c.server, c.user, c.input, &output), c.status) << c.label;
        EXPECT_EQ(output.find("REGEDIT4"), std::string::npos) << c.label << ": " << output;
    }
}

} // namespace
} // namespace mainroad
