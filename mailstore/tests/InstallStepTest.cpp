// scripts/install.d/database.sh: makes the installed database and its data source, keeps the
// data and the other data sources when it runs again.
#include "TestDatabase.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

class InstallStep : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qv::test::UseTestOdbcDrivers());
        m_install = qv::test::MakeTempDir("install");
        m_ini = qv::test::MakeTempDir("odbc") + "/odbc.ini";
        setenv("ODBCINI", m_ini.c_str(), 1);
        qv::test::ForgetOdbcSettings();
    }

    void RunStep()
    {
        std::string output;
        int rc = qv::test::RunProgram({"/bin/sh", qv::test::SourceDir() + "/scripts/install.d/database.sh"},
                                      {"QV_INSTALL_DIR=" + m_install, "ODBCINI=" + m_ini}, &output);
        ASSERT_EQ(rc, 0) << output;
    }

    // Stores a message through the data source and returns how many there are.
    long StoreAndCount(bool store)
    {
        EXPECT_TRUE(CDBEnvironment::DBStartup("Quorvex", "username", "Brevicolum"));
        long count = -1;
        {
            CDBConnection connection;
            EXPECT_TRUE(connection.IsConnected());
            CMsg msg;
            if (store) {
                EXPECT_TRUE(msg.DBCreate(1, eTypeFetched, "/m/1", 0, eStateNew, &connection));
            }
            count = msg.DBGetMsgCount(&connection);
        }
        CDBEnvironment::DBShutdown();
        return count;
    }

    std::string m_install;
    std::string m_ini;
};

TEST_F(InstallStep, MakesTheDatabaseAndItsDataSourceAndKeepsBothOnTheNextRun)
{
    qv::test::WriteFile(m_ini, "; the user's own sources\n[Other]\nDriver=SQLite3\nDatabase=/x/y.db\n\n"
                               "[quorvex]\nDriver=SQLite3\nDatabase=/old/quorvex.db\n[Last]\nDriver=SQLite3\n");
    RunStep();
    ASSERT_FALSE(HasFatalFailure());
    struct stat info{};
    ASSERT_EQ(stat((m_install + "/quorvex.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u); // the mail store is the owner's alone
    EXPECT_EQ(qv::test::ReadFile(m_install + "/schema/sqlite.sql"),
              qv::test::ReadFile(qv::test::SourceDir() + "/mailstore/schema/sqlite.sql"));
    EXPECT_EQ(StoreAndCount(true), 1);
    // The new store holds an ID of its own, which the next run keeps with the store.
    auto storeId = [this] {
        std::string id;
        qv::test::RunProgram({"sqlite3", m_install + "/quorvex.db", "SELECT ID FROM StoreIdentity"}, {}, &id);
        return id;
    };
    const std::string id = storeId();
    EXPECT_EQ(id.size(), 33u) << id; // 32 hexadecimal digits and the line's end

    RunStep();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(StoreAndCount(false), 1);
    EXPECT_EQ(storeId(), id);
    EXPECT_EQ(qv::test::ReadFile(m_ini), "; the user's own sources\n[Other]\nDriver=SQLite3\nDatabase=/x/y.db\n\n"
                                         "[Last]\nDriver=SQLite3\n\n"
                                         "[Quorvex]\nDescription=Quorvex mail store\nDriver=SQLite3\nDatabase=" +
                                             m_install + "/quorvex.db\nFKSupport=1\nTimeout=30000\nNoCreat=1\n");
}

// The installed store keeps a write-ahead log; its commits are synced unless a connection
// defers that for work it can do again (the parser's).
TEST_F(InstallStep, TheStoreSyncsEveryCommitUnlessAConnectionDefersIt)
{
    RunStep();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(CDBEnvironment::DBStartup("Quorvex", "username", "Brevicolum"));
    {
        auto pragma = [](CDBConnection* connection, const char* sql) {
            CDBStatement query(connection);
            std::string value;
            EXPECT_TRUE(query.Execute(sql) && query.Fetch() && query.GetText(1, &value)) << sql;
            return value;
        };
        CDBConnection durable;
        ASSERT_TRUE(durable.IsConnected());
        EXPECT_EQ(pragma(&durable, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(pragma(&durable, "PRAGMA synchronous"), "2");
        CDBConnection deferred;
        ASSERT_TRUE(deferred.DBDeferCommitSync());
        EXPECT_EQ(pragma(&deferred, "PRAGMA synchronous"), "1");
        EXPECT_EQ(pragma(&durable, "PRAGMA synchronous"), "2") << "the setting is the connection's own";
    }
    CDBEnvironment::DBShutdown();
}

TEST_F(InstallStep, KeepsTheUsersOwnMailStoreOnAnotherDriver)
{
    const std::string own = "[Quorvex]\nDriver=PostgreSQL Unicode\nServername=db.example.com\nDatabase=quorvex\n";
    qv::test::WriteFile(m_ini, own);
    RunStep();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(qv::test::ReadFile(m_ini), own);
}

TEST_F(InstallStep, TheDataSourceNeverMakesAnEmptyDatabase)
{
    RunStep();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(std::remove((m_install + "/quorvex.db").c_str()), 0);
    ASSERT_TRUE(CDBEnvironment::DBStartup("Quorvex", "username", "Brevicolum"));
    {
        CDBConnection connection;
        EXPECT_FALSE(connection.IsConnected());
    }
    CDBEnvironment::DBShutdown();
    struct stat info{};
    EXPECT_NE(stat((m_install + "/quorvex.db").c_str(), &info), 0);
}

} // namespace
