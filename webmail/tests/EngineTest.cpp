// The mail-check engine: the worker stopping at a check point, a cancel before the check, status
// texts and error codes, and storing messages.

#include "webmail/WebMailEngine.h"

#include "mailstore/CDBEnvironment.h"
#include "mailstore/DatabaseSettings.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "popfetch/tests/TestSettings.h"
#include "webmail/MessageFileBuilder.h"
#include "webmail/tests/TestEngine.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using qv::test::EngineTest;
using qv::test::TestEngine;

TEST_F(EngineTest, AWorkerStoppedAtACheckPointReleasesWhatItHolds)
{
    bool passed = false;
    m_engine.flow = [&](TestEngine& engine) -> unsigned {
        struct Message final : MessageFileBuilder {
            int AttachmentCount() override { return 0; }
            BOOL HasContent() override { return TRUE; }
            BOOL DownloadAttachment(int, WebClient&, const Url&) override { return FALSE; }
        } message;
        message.HeaderText().AssignText("Subject: half written\r\n");
        if (!message.WriteHeaderBlock())
            return 1;
        while (!engine.IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.ExitIfCancelled();
        passed = true;
        return 1;
    };
    EXPECT_TRUE(CheckAndCancel(std::chrono::milliseconds(100)));
    EXPECT_FALSE(passed);
    EXPECT_EQ(m_engine.Error(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_TRUE(qv::test::IncomingFiles().empty());
}

TEST_F(EngineTest, ACancelBeforeTheCheckEndsItWithoutAWorker)
{
    m_engine.flow = [](TestEngine&) -> unsigned { return 0; };
    m_engine.Cancel();
    EXPECT_FALSE(m_engine.CheckMail());
    EXPECT_EQ(m_engine.Error(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_FALSE(m_engine.started);
    EXPECT_TRUE(m_engine.CheckMail()); // the flag was cleared
    EXPECT_TRUE(m_engine.started);
    EXPECT_EQ(m_engine.Error(), 0u);
}

TEST_F(EngineTest, AFailedWorkerAlwaysLeavesAnErrorCode)
{
    m_engine.flow = [](TestEngine&) -> unsigned { return 1; };
    EXPECT_FALSE(m_engine.CheckMail());
    EXPECT_EQ(m_engine.Error(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
    m_engine.flow = [](TestEngine& engine) -> unsigned {
        engine.SetError(ERROR_INTERNET_LOGIN_FAILURE);
        return 1;
    };
    EXPECT_FALSE(m_engine.CheckMail());
    EXPECT_EQ(m_engine.Error(), static_cast<DWORD>(ERROR_INTERNET_LOGIN_FAILURE));
}

TEST_F(EngineTest, ShowsStatusAndErrorsAndLogsThemWithoutASink)
{
    m_engine.Status("Checking mail", FALSE);
    m_engine.ReportError("Login failed!");
    m_engine.ReportMessageProgress(2, 5);
    m_engine.Status("", FALSE);
    EXPECT_EQ(m_host.Statuses(), (std::vector<std::string>{"Checking mail", "Error! Login failed!", "Getting message 2 of 5."}));
    m_engine.SetStatusSink(nullptr);
    m_engine.Status("Only in the log", FALSE);
    EXPECT_EQ(m_host.Statuses().size(), 3u);
    std::string log = qv::test::ReadFile(ComponentLog::Path());
    EXPECT_NE(log.find("Only in the log"), std::string::npos);
    EXPECT_NE(log.find("Error! Login failed!"), std::string::npos);
    EXPECT_NE(log.find("Kestrel Pull"), std::string::npos);
}

TEST(EngineStoreTest, StoresEachMessageAsANewRowOnOneDatabaseStart)
{
    qv::test::TestDatabase db;
    QV_START_TEST_DATABASE(db);
    int before = CDBEnvironment::GetRefCount();
    std::string first = qv::test::MakeTempDir("m") + "/a.txt", second = qv::test::MakeTempDir("m") + "/b.txt";
    qv::test::WriteFile(first, "Subject: a\r\n\r\nx\r\n.\r\n");
    qv::test::WriteFile(second, "Subject: b\r\n\r\ny\r\n.\r\n");
    {
        TestEngine engine;
        ASSERT_TRUE(engine.SetAccount("mail.example.com", "alice", "pw", 7));
        ASSERT_TRUE(engine.StoreMessage(first.c_str()));
        ASSERT_TRUE(engine.StoreMessage(second.c_str()));
        EXPECT_EQ(CDBEnvironment::GetRefCount(), before + 1);
        EXPECT_EQ(qv::test::StoredPaths(7), (std::vector<std::string>{first, second}));
    }
    EXPECT_EQ(CDBEnvironment::GetRefCount(), before);
}

TEST(EngineStoreTest, AMessageTheDatabaseRefusesIsNotLeftBehind)
{
    qv::test::UseNewInstallFolder();
    // A data source that no odbc.ini defines: the driver manager keeps what it found of a name
    // for the life of the process, "Quorvex" included once another test used it.
    qv::test::SetProductString(qv::db::kDataSourceValue, "Quorvex Nowhere");
    std::string path = qv::test::MakeTempDir("m") + "/a.txt";
    qv::test::WriteFile(path, "Subject: a\r\n\r\nx\r\n.\r\n");
    TestEngine engine;
    ASSERT_TRUE(engine.SetAccount("mail.example.com", "alice", "pw", 7));
    EXPECT_FALSE(engine.StoreMessage(path.c_str()));
    EXPECT_NE(engine.Error(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
