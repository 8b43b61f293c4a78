// SetupProbe's exports. Each test runs in a process of its own, so the driver manager reads the
// driver list that the test points ODBCSYSINI at.
#include "install/setupprobe/SetupProbe.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A driver list of the test's own with these sections.
void UseDriverList(const std::string& text)
{
    const std::string folder = qv::test::MakeTempDir("odbcsys");
    qv::test::WriteFile(folder + "/odbcinst.ini", text);
    qv::test::WriteFile(folder + "/odbc.ini", "");
    setenv("ODBCSYSINI", folder.c_str(), 1);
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
    EXPECT_EQ(shown, "SetupProbe Message: Message from Banner");
}
