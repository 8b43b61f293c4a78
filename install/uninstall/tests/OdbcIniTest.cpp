// Removing the data source "Quorvex" from an odbc.ini.
#include "install/uninstall/OdbcIniFile.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qv::uninstall::WithoutDataSource;

namespace {

// The section as scripts/install.d/database.sh writes it.
constexpr const char* kOurs = "[Quorvex]\nDescription=Quorvex mail store\nDriver=SQLite3\nDatabase=/q/quorvex.db\n"
                              "FKSupport=1\nTimeout=30000\nNoCreat=1\n";

} // namespace

TEST(OdbcIni, TheDataSourceGoesAndEveryOtherByteStays)
{
    const std::string ours = kOurs;
    const struct {
        const char* label;
        std::string before;
        std::string after;
        bool removed;
    } cases[] = {
        {"alone in the file", ours, "", true},
        {"after another section, as the install step appends it", "[A]\nX=1\n\n" + ours, "[A]\nX=1\n", true},
        {"between two sections", "[A]\nX=1\n\n" + ours + "\n; note\n[B]\nY=2\n", "[A]\nX=1\n\n\n; note\n[B]\nY=2\n",
         true},
        {"CR LF lines", "[A]\r\nX=1\r\n\r\n[Quorvex]\r\nDriver=SQLite3\r\n", "[A]\r\nX=1\r\n", true},
        {"name in another case, blanks around it", "[A]\nX=1\n  [ quorVEX ]  \nDriver=SQLite3\n", "[A]\nX=1\n", true},
        {"no last line break", "[A]\nX=1\n\n[Quorvex]\nDriver=SQLite3", "[A]\nX=1\n", true},
        {"its line in the list of data sources",
         "[ODBC Data Sources]\nA = SQLite3\nQuorvex = SQLite3\nQuorvexOld=SQLite3\n\n[A]\nX=1\n\n" + ours,
         "[ODBC Data Sources]\nA = SQLite3\nQuorvexOld=SQLite3\n\n[A]\nX=1\n", true},
        {"a similar name is another data source", "[QuorvexOld]\nDriver=SQLite3\n", "[QuorvexOld]\nDriver=SQLite3\n",
         false},
        {"a value named Quorvex elsewhere stays", "[A]\nQuorvex=1\n", "[A]\nQuorvex=1\n", false},
        {"empty file", "", "", false},
    };
    for (const auto& c : cases) {
        bool removed = !c.removed;
        EXPECT_EQ(WithoutDataSource(c.before, "Quorvex", &removed), c.after) << c.label;
        EXPECT_EQ(removed, c.removed) << c.label;
    }
}

TEST(OdbcIni, TheFileKeepsItsModeAndGoesWhenNothingIsLeft)
{
    const std::string path = qv::test::TestDir() + "/odbc.ini";
    qv::test::WriteFile(path, std::string("[A]\nX=1\n\n") + kOurs);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(qv::uninstall::RemoveDataSource(path, "Quorvex"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(qv::test::ReadFile(path), "[A]\nX=1\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));

    qv::test::WriteFile(path, kOurs);
    EXPECT_EQ(qv::uninstall::RemoveDataSource(path, "Quorvex"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(fs::exists(path));
    // No file at all is nothing to do.
    EXPECT_EQ(qv::uninstall::RemoveDataSource(path, "Quorvex"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(fs::exists(path));
}

TEST(OdbcIni, TheFileIsTheOneTheInstallStepWrote)
{
    setenv("ODBCINI", "/etc/quorvex/odbc.ini", 1);
    EXPECT_EQ(qv::uninstall::OdbcIniPath(), "/etc/quorvex/odbc.ini");
    unsetenv("ODBCINI");
    // Not $HOME: the home folder of the account database, where unixODBC reads it.
    setenv("HOME", "/home/mail", 1);
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(qv::uninstall::OdbcIniPath(), std::string(account->pw_dir) + "/.odbc.ini");
}
