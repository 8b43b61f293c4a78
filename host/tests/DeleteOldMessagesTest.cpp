// The deletion of delivered messages over a SQLite mail store: which messages go, with which
// rows and files, and when.

#include "HostTestSupport.h"

#include "host/CDeleteMailSchedule.h"
#include "host/CUtility.h"
#include "host/FileAge.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CEMailContent.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/CMsg.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kDay = 86400;

class DeleteOldMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        m_install = qv::test::UseNewInstallFolder();
        qv::test::SetMachineBinary("Software\\Zantor\\Quorvex", "VerboseLog", std::string(1, '\1'));
        fs::create_directories(m_install + "/Messages/Incoming");
        fs::create_directories(m_install + "/Messages/Body");
        m_utility = CUtility::CreateProcessUtility();
        m_conn = std::make_unique<CDBConnection>();
        s_offset = 0;
    }
    void TearDown() override
    {
        m_conn.reset();
        CUtility::DestroyProcessUtility();
        m_db.Stop();
    }

    // The schedule's clock: the real time plus an offset.
    static std::int64_t Clock() { return static_cast<std::int64_t>(std::time(nullptr)) + s_offset.load(); }

    std::unique_ptr<CDeleteMailSchedule> Schedule(int delayDays)
    {
        auto schedule = std::make_unique<CDeleteMailSchedule>(m_utility, Clock);
        schedule->SetDeleteDelay(delayDays);
        schedule->SetMessagePause(0);
        return schedule;
    }

    struct Stored {
        long id;
        std::string file;
        std::vector<std::string> parts;
    };

    // A message in state with its file (unless withFile is false) and one header with two parts,
    // each with its decoded file.
    Stored AddMessage(long state, const std::string& name, bool withFile = true)
    {
        Stored stored;
        stored.file = m_install + "/Messages/Incoming/" + name;
        if (withFile)
            qv::test::WriteFile(stored.file, "Subject: " + name + "\r\n\r\nbody\r\n");
        CMsg message;
        EXPECT_TRUE(message.DBCreate(1, eTypeFetched, stored.file.c_str(), 0, static_cast<eMessageState>(state),
                                     m_conn.get()));
        stored.id = message.GetID();
        CEMailHeader header(stored.id);
        EXPECT_TRUE(header.DBCreate(m_conn.get()));
        for (int i = 0; i < 2; ++i) {
            std::string part = m_install + "/Messages/Body/~DB" + name + std::to_string(i) + ".txt";
            qv::test::WriteFile(part, "part");
            CEMailContent content(header.GetID(), 0);
            content.SetData(part.c_str());
            EXPECT_TRUE(content.DBCreate(m_conn.get()));
            stored.parts.push_back(part);
        }
        return stored;
    }

    bool RowExists(long id) { return CMsg(id, 1).DBGetState(m_conn.get()) != 0; }
    long Rows(const char* table)
    {
        return m_conn->DBGetRowCount(table);
    }
    std::string Log() { return qv::test::ReadFile(m_install + "/Quorvex log.txt"); }

    qv::test::TestDatabase m_db{qv::test::Backend::Sqlite};
    std::string m_install;
    CUtility* m_utility = nullptr;
    std::unique_ptr<CDBConnection> m_conn;
    static inline std::atomic<std::int64_t> s_offset{0};
};

TEST_F(DeleteOldMessagesTest, DeletesDeliveredMessagesOnlyAfterTheDelay)
{
    Stored delivered = AddMessage(5, "delivered");
    Stored unread = AddMessage(4, "unread");
    auto schedule = Schedule(5);

    s_offset = 3 * kDay; // created "3 days ago"
    schedule->DeleteOldMessages();
    EXPECT_TRUE(RowExists(delivered.id));
    EXPECT_TRUE(fs::exists(delivered.file));
    EXPECT_NE(Log().find("DeleteOldMessages: message not expired, continuing"), std::string::npos);

    s_offset = 6 * kDay;
    schedule->DeleteOldMessages();
    EXPECT_FALSE(RowExists(delivered.id));
    EXPECT_FALSE(fs::exists(delivered.file));
    for (const std::string& part : delivered.parts)
        EXPECT_FALSE(fs::exists(part)) << part;
    EXPECT_NE(Log().find("DeleteOldMessages: message expired"), std::string::npos);

    // A message not yet delivered is not touched, however old.
    EXPECT_TRUE(RowExists(unread.id));
    EXPECT_TRUE(fs::exists(unread.file));
    for (const std::string& part : unread.parts)
        EXPECT_TRUE(fs::exists(part));
    EXPECT_EQ(Rows("EMailHeader"), 1);
    EXPECT_EQ(Rows("EMailContent"), 2);
}

TEST_F(DeleteOldMessagesTest, DelayZeroDeletesAtTheNextRun)
{
    Stored delivered = AddMessage(5, "now");
    auto schedule = Schedule(0);
    s_offset = 10;
    schedule->Run();
    EXPECT_FALSE(RowExists(delivered.id));
    EXPECT_FALSE(fs::exists(delivered.file));
}

TEST_F(DeleteOldMessagesTest, AMessageWhoseFileIsGoneLosesItsRowsAndPartFiles)
{
    Stored gone = AddMessage(5, "gone", false);
    auto schedule = Schedule(27);
    schedule->DeleteOldMessages();
    EXPECT_FALSE(RowExists(gone.id));
    for (const std::string& part : gone.parts)
        EXPECT_FALSE(fs::exists(part));
    EXPECT_EQ(Rows("EMailHeader"), 0);
    EXPECT_EQ(Rows("EMailContent"), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("DeleteOldMessages: file missing, deleting DB records"), std::string::npos);
    std::ostringstream line;
    line << "DeleteMessage: deleting message " << gone.id << ", header: ";
    EXPECT_NE(log.find(line.str()), std::string::npos);
}

TEST_F(DeleteOldMessagesTest, APartFileThatCannotBeDeletedKeepsTheRowsUntilItIsGone)
{
    Stored stuck = AddMessage(5, "stuck");
    // A folder in the part file's place: not even root can unlink it.
    fs::remove(stuck.parts[1]);
    fs::create_directories(stuck.parts[1] + "/inside");
    auto schedule = Schedule(0);
    s_offset = 10;
    schedule->DeleteOldMessages();
    EXPECT_TRUE(RowExists(stuck.id)) << "the rows still name the part file";
    EXPECT_EQ(Rows("EMailContent"), 2);
    EXPECT_FALSE(fs::exists(stuck.file));
    EXPECT_FALSE(fs::exists(stuck.parts[0]));
    EXPECT_NE(Log().find("cannot delete " + stuck.parts[1]), std::string::npos);

    // Once it can go, the next run (which finds the message file gone) deletes it and the rows.
    fs::remove_all(stuck.parts[1]);
    qv::test::WriteFile(stuck.parts[1], "part");
    schedule->DeleteOldMessages();
    EXPECT_FALSE(RowExists(stuck.id));
    EXPECT_FALSE(fs::exists(stuck.parts[1]));
    EXPECT_EQ(Rows("EMailHeader"), 0);
    EXPECT_EQ(Rows("EMailContent"), 0);
}

TEST_F(DeleteOldMessagesTest, AStopRequestEndsTheRunAfterTheCurrentMessage)
{
    std::vector<Stored> messages;
    for (int i = 0; i < 10; ++i)
        messages.push_back(AddMessage(5, std::string("m").append(std::to_string(i))));
    auto schedule = Schedule(0);
    schedule->SetMessagePause(200);
    s_offset = 10;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        schedule->Cancel();
    });
    schedule->DeleteOldMessages();
    stopper.join();
    int left = 0;
    for (const Stored& m : messages)
        left += RowExists(m.id) ? 1 : 0;
    EXPECT_GE(left, 6);
    EXPECT_LE(left, 9);
    // The next run starts afresh.
    schedule->SetMessagePause(0);
    schedule->Run();
    for (const Stored& m : messages)
        EXPECT_FALSE(RowExists(m.id));
}

TEST(FileAgeTest, BirthTimeWhereKeptElseModificationTime)
{
    const std::string path = qv::test::MakeTempDir("age") + "/file";
    qv::test::WriteFile(path, "x");
    const std::int64_t now = std::time(nullptr);
    struct timespec times[2] = {{now - 30 * kDay, 0}, {now - 30 * kDay, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct statx info {};
    ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info), 0);
    const bool birthKept = (info.stx_mask & STATX_BTIME) != 0;

    std::int64_t created = 0;
    ASSERT_EQ(qv::host::FileCreationTime(path, &created), qv::host::FileTimeResult::Found);
    if (birthKept)
        EXPECT_NEAR(static_cast<double>(created), static_cast<double>(now), 60.0) << "a new mtime is no new file";
    else
        EXPECT_EQ(created, now - 30 * kDay);
    EXPECT_EQ(qv::host::FileCreationTime(path + ".missing", &created), qv::host::FileTimeResult::Missing);
    EXPECT_EQ(qv::host::FileCreationTime("", &created), qv::host::FileTimeResult::Missing);
}

} // namespace
