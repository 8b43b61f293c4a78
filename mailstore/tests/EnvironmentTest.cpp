// CDBEnvironment and the database settings: starts counted, shutdowns never below zero, the
// settings' defaults, and connections that fail without giving the password away.
#include "LogTestHelpers.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/DatabaseSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(Environment, StartsAreCountedAndTheLastShutdownFreesTheEnvironment)
{
    logtest::MakeInstallFolder();
    ASSERT_EQ(CDBEnvironment::GetRefCount(), 0);
    ASSERT_TRUE(CDBEnvironment::DBStartup("First", "user1", "pw1"));
    void* env = CDBEnvironment::GetEnv();
    ASSERT_NE(env, nullptr);
    ASSERT_TRUE(CDBEnvironment::DBStartup("Second", "user2", "pw2"));
    EXPECT_EQ(CDBEnvironment::GetEnv(), env);
    EXPECT_STREQ(*CDBEnvironment::GetDatasourceName(), "First"); // later starts only count

    EXPECT_TRUE(CDBEnvironment::DBShutdown());
    EXPECT_EQ(CDBEnvironment::GetEnv(), env);
    EXPECT_TRUE(CDBEnvironment::DBShutdown());
    EXPECT_EQ(CDBEnvironment::GetEnv(), nullptr);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);

    // A shutdown too many changes nothing: the next start is a first start again.
    EXPECT_EQ(CDBEnvironment::DBShutdown(), 0);
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 0);
    ASSERT_TRUE(CDBEnvironment::DBStartup("Third", "user3", "pw3"));
    EXPECT_EQ(CDBEnvironment::GetRefCount(), 1);
    EXPECT_STREQ(*CDBEnvironment::GetDatasourceName(), "Third");
    EXPECT_TRUE(CDBEnvironment::DBShutdown());
}

TEST(Environment, SettingsHaveTheInstalledDefaults)
{
    qv::db::DatabaseSettings settings = qv::db::ReadDatabaseSettings();
    EXPECT_EQ(settings.dataSource, "Quorvex");
    EXPECT_EQ(settings.user, "username");
    EXPECT_EQ(settings.password, "Brevicolum");

    logtest::SetString(qv::db::kDataSourceValue, "Other");
    logtest::SetString(qv::db::kUserValue, "");
    logtest::SetString(qv::db::kPasswordValue, "");
    settings = qv::db::ReadDatabaseSettings();
    EXPECT_EQ(settings.dataSource, "Other");
    EXPECT_EQ(settings.user, "username"); // a user needs a name
    EXPECT_EQ(settings.password, "");     // a password may be empty
    logtest::SetDword(qv::db::kDataSourceValue, 5);
    EXPECT_EQ(qv::db::ReadDatabaseSettings().dataSource, "Quorvex");
}

TEST(Environment, AFailedConnectionLogsWhyButNeverThePassword)
{
    std::string log = logtest::MakeInstallFolder() + "/Quorvex log.txt";
    logtest::SetString(qv::db::kDataSourceValue, "NoSuchSource");
    logtest::SetString(qv::db::kUserValue, "mailer");
    logtest::SetString(qv::db::kPasswordValue, "S3cret-Pw");
    ASSERT_TRUE(CDBEnvironment::DBStartupFromSettings());
    {
        CDBConnection connection;
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(connection.DBExecute("SELECT 1"), 0);
    }
    CDBEnvironment::DBShutdown();
    auto lines = logtest::ReadLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Cannot connect to the data source \"NoSuchSource\" as \"mailer\""), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("No database connection"), std::string::npos) << lines[1];
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;
}

TEST(Environment, ConnectionsNeedAStartedEnvironment)
{
    std::string log = logtest::MakeInstallFolder() + "/Quorvex log.txt";
    CDBConnection connection;
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.GetDBC(), nullptr);
    EXPECT_EQ(connection.DBGetRowCount("Message"), 0);
    auto lines = logtest::ReadLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("the database environment has not been started"), std::string::npos) << lines[0];
}

} // namespace
