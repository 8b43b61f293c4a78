// CreateGreetingMessage on a real SQLite mail store: the message row in state 4, and no row and
// no file when anything fails.

#include "GreetingTestSupport.h"

#include "host/CreateGreetingMessage.h"
#include "mailstore/CMsg.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Keeps the driver manager's installer library mapped, so the leak checker can name its own
// allocations (see ServiceObjectDatabaseTest.cpp).
const bool kInstallerLibraryPinned = [] { return dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE) != nullptr; }();

const char* const kGreeting = "<html>\n<body>\n<p>From: Quorvex &lt;welcome@zantor.example&gt;</p>\n"
                              "<p>Subject: Welcome</p>\n</body>\n</html>\n";

class GreetingStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::SetUserInfo({{"User", "Ann Example"}, {"Email", "ann@example.org"}});
    }

    std::string m_install;
};

} // namespace

TEST_F(GreetingStore, StoresTheMessageReadyForTheMailProgram)
{
    qv::test::TestDatabase db;
    QV_START_TEST_DATABASE(db);
    m_install = qv::test::UseNewInstallFolder(); // the database's start names a folder of its own
    ASSERT_EQ(qv::greeting::CreateGreetingMessageFrom(qv::test::WriteGreeting("greeting.htm", kGreeting), nullptr),
              TRUE);

    CMsg query;
    long count = 0;
    const long* ids = query.DBGetIDArray(eStateProcessed, 1, &count, nullptr);
    ASSERT_EQ(count, 1);
    CMsg row(ids[0]);
    EXPECT_EQ(row.DBGetType(nullptr), eTypeFetched);
    EXPECT_EQ(row.DBGetUserID(nullptr), 1);
    std::string path = row.DBGetDataCStr(nullptr);
    EXPECT_EQ(path, m_install + "/Messages/Incoming/" + qv::test::FilesIn(m_install + "/Messages/Incoming").at(0));
    EXPECT_TRUE(qv::test::ReadFile(path).ends_with("--\r\n.\r\n"));
    EXPECT_EQ(query.DBGetMsgCount(nullptr), 1);
}

TEST_F(GreetingStore, NothingIsKeptWhenTheComposeOrTheRowFails)
{
    qv::test::TestDatabase db;
    QV_START_TEST_DATABASE(db);
    m_install = qv::test::UseNewInstallFolder(); // the database's start names a folder of its own
    std::string why;
    const std::string missing = qv::test::TestDir() + "/missing.htm";
    EXPECT_EQ(qv::greeting::CreateGreetingMessageFrom(missing, nullptr, &why), FALSE);
    EXPECT_EQ(why, "its page " + missing + " is missing, empty or cannot be read");
    CMsg query;
    EXPECT_EQ(query.DBGetMsgCount(nullptr), 0);

    // Without the UserInfo values of the install step there is nobody to address it to.
    qv::test::SetUserInfo({{"User", "Ann Example"}});
    EXPECT_EQ(qv::greeting::CreateGreetingMessageFrom(qv::test::WriteGreeting("greeting.htm", kGreeting), nullptr, &why),
              FALSE);
    EXPECT_EQ(why, "the UserInfo values \"User\" and \"Email\" (written by the install step) are not both set");
    qv::test::SetUserInfo({{"User", "Ann Example"}, {"Email", "ann@example.org"}});

    // The row cannot be stored: the message file goes too, so no file waits for a row forever.
    db.Stop();
    EXPECT_EQ(qv::greeting::CreateGreetingMessageFrom(qv::test::WriteGreeting("greeting.htm", kGreeting), nullptr, &why),
              FALSE);
    EXPECT_EQ(why, "its row could not be stored in the mail store");
    EXPECT_TRUE(qv::test::FilesIn(m_install + "/Messages/Incoming").empty());
}

TEST(GreetingPath, IsBesideTheRunningProgram)
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    std::string program(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(qv::greeting::DefaultGreetingPath(), program.substr(0, program.rfind('/')) + "/greeting.htm");
}
