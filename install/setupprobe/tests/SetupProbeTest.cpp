// SetupProbe's exports, each test with a driver list of its own (ODBCSYSINI).
#include "install/setupprobe/SetupProbe.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A driver list with these sections, which the driver manager reads afresh. The installer library
// takes the folder ODBCSYSINI names once in a process and keeps what it read of the list for a
// while: every test writes its list into the one folder and makes the library forget the last.
void UseDriverList(const std::string& text)
{
    const std::string folder = qv::test::TestDir() + "/odbcsys";
    std::filesystem::create_directories(folder);
    qv::test::WriteFile(folder + "/odbcinst.ini", text);
    qv::test::WriteFile(folder + "/odbc.ini", "");
    setenv("ODBCSYSINI", folder.c_str(), 1);
    qv::test::ForgetOdbcSettings();
}

} // namespace

TEST(SetupProbe, VerifyOdbcFindsTheRegisteredSqliteDriver)
{
    UseDriverList("[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n\n[SQLite3]\nDescription=SQLite3 ODBC Driver\n"
                  "Driver=libsqlite3odbc.so\n");
    EXPECT_EQ(VerifyODBC(), 1);
}

TEST(SetupProbe, VerifyOdbcWithoutTheDriverAnswersZero)
{
    UseDriverList("[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n\n[SQLite]\nDriver=libsqliteodbc.so\n");
    EXPECT_EQ(VerifyODBC(), 0);
}

TEST(SetupProbe, VerifyOdbcWithNoDriversAtAllAnswersZero)
{
    UseDriverList("");
    EXPECT_EQ(VerifyODBC(), 0);
}

TEST(SetupProbe, BannerShowsItsBoxAndAnswersZero)
{
    std::string shown;
    qv::resources::SetMessageBoxLogger(
        [&](const std::string& caption, const std::string& text) { shown = caption + ": " + text; });
    EXPECT_EQ(Banner(), 0);
    qv::resources::SetMessageBoxLogger({}); // it refers to this test's variable
    EXPECT_EQ(shown, "SetupProbe Message: Message from Banner");
}
