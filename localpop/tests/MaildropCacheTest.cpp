// The maildrop cache on a real mail-store database (SQLite through ODBC): which messages it
// offers, which it retires, and the delayed commit of the messages deleted at QUIT. The
// 30-second idle commit itself is shown by the server's integration test; here Commit is called
// directly.

#include "localpop/DeletedJournal.h"
#include "localpop/MaildropCache.h"
#include "localpop/MaildropReadRequests.h"
#include "localpop/MaildropSnapshot.h"
#include "localpop/PopProxyLog.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "localpop/tests/TestHost.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/CNamedLogFile.h"
#include "mailstore/StoreIdentity.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using qv::popdepot::MaildropCache;
using qv::popdepot::MaildropList;
using qv::popdepot::MaildropSnapshot;

long AddMessage(const std::string& path, eMessageState state = eStateProcessed, long user = 1)
{
    CMsg row;
    EXPECT_EQ(row.DBCreate(user, eTypeFetched, path.c_str(), 0, state, nullptr), 1);
    return row.GetID();
}

eMessageState StateOf(long id)
{
    CMsg row(id);
    return row.DBGetState(nullptr);
}

std::vector<long> IdsOf(const std::shared_ptr<const MaildropList>& list)
{
    std::vector<long> ids;
    for (std::size_t i = 0; i < list->Count(); ++i)
        ids.push_back(list->MessageId(i));
    return ids;
}

// A connection that logs on, deletes message n and says QUIT.
void DeleteAtQuit(MaildropCache& cache, int n)
{
    MaildropSnapshot snapshot(cache);
    snapshot.Take();
    ASSERT_EQ(snapshot.Mark(n), 0);
    snapshot.CommitMarks();
}

class MaildropCacheTest : public ::testing::Test {
protected:
    void SetUp() override { QV_START_TEST_DATABASE(db); }

    std::string File(const std::string& name, const std::string& bytes = "Subject: x\r\n\r\nbody\r\n.\r\n")
    {
        return qv::test::WriteMessageFile(name, bytes);
    }

    // The file that keeps the deleted list across a crash.
    std::string JournalPath() const { return qv::popdepot::DeletedJournal().Path(); }
    // Its line that names this test's store.
    std::string StoreLine() const
    {
        CDBConnection connection;
        return std::string(1, '@').append(StoreIdentity(connection)).append("\r\n");
    }

    qv::test::TestDatabase db;
    qv::test::TestHost host;
};

TEST_F(MaildropCacheTest, OffersTheUsersReadyMessagesInRowOrder)
{
    long a = AddMessage(File("a", "Subject: a\r\n\r\n.\r\n"));
    AddMessage(File("parsed"), eStateParsed);
    AddMessage(File("other user"), eStateProcessed, 2);
    std::string pathB = File("b");
    long b = AddMessage(pathB);
    host.CountUnread();
    MaildropCache cache(&host);
    cache.Reload();

    std::shared_ptr<const MaildropList> list = cache.TakeList();
    ASSERT_EQ(IdsOf(list), (std::vector<long>{a, b}));
    EXPECT_EQ(list->Size(0), 14); // what RETR sends, without the end line
    EXPECT_EQ(list->UniqueId(0), "a-" + std::to_string(a));
    EXPECT_EQ(list->Path(1), pathB);
}

TEST_F(MaildropCacheTest, RetiresOnlyMissingOrEmptyFiles)
{
    long missing = AddMessage(qv::test::TestDir() + "/no such file");
    long empty = AddMessage(File("empty", ""));
    long noPath = AddMessage("");
    // A file that cannot be opened now (here: a link that leads to itself) is not gone.
    std::string held = qv::test::TestDir() + "/held";
    ASSERT_EQ(symlink(held.c_str(), held.c_str()), 0);
    long unreadable = AddMessage(held);
    long good = AddMessage(File("good"));
    host.CountUnread();
    MaildropCache cache(&host);
    cache.Reload();

    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{good}));
    EXPECT_EQ(StateOf(missing), eStateRetired);
    EXPECT_EQ(StateOf(empty), eStateRetired);
    EXPECT_EQ(StateOf(noPath), eStateRetired);
    EXPECT_EQ(StateOf(unreadable), eStateProcessed);

    // Once the file can be read, the next reload offers it.
    std::remove(held.c_str());
    qv::test::WriteFile(held, "Subject: back\r\n\r\n.\r\n");
    cache.Reload();
    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{unreadable, good}));
}

TEST_F(MaildropCacheTest, DeletedMessagesLeaveAtOnceAndAreRetiredAtTheCommit)
{
    long a = AddMessage(File("a"));
    long b = AddMessage(File("b"));
    host.CountUnread();
    MaildropCache cache(&host);
    cache.Reload();

    MaildropSnapshot first(cache);
    MaildropSnapshot second(cache);
    first.Take();
    second.Take();
    ASSERT_EQ(first.Mark(1), 0);
    first.CommitMarks();

    // Gone for the next log-on at once, still in the other connection's snapshot, and still
    // ready in the database until the commit.
    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{b}));
    qv::popdepot::MessageWireStream message;
    EXPECT_TRUE(second.OpenMessage(1, &message));
    EXPECT_EQ(StateOf(a), eStateProcessed);
    cache.Reload();
    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{b}));

    int counts = host.CountUnreadCalls();
    cache.Commit();
    EXPECT_EQ(StateOf(a), eStateRetired);
    EXPECT_EQ(StateOf(b), eStateProcessed);
    EXPECT_EQ(cache.DeletedCount(), 0u);
    EXPECT_GT(host.CountUnreadCalls(), counts);
    EXPECT_EQ(host.GetUnreadCount(), 1);
}

TEST_F(MaildropCacheTest, SnapshotDroppedWithoutCommitChangesNothing)
{
    long a = AddMessage(File("a"));
    host.CountUnread();
    MaildropCache cache(&host);
    cache.Reload();
    {
        MaildropSnapshot snapshot(cache);
        snapshot.Take();
        ASSERT_EQ(snapshot.Mark(1), 0);
    }
    cache.Commit();
    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{a}));
    EXPECT_EQ(StateOf(a), eStateProcessed);
}

TEST_F(MaildropCacheTest, FailedCommitKeepsTheMessageDeletedAndRetries)
{
    long a = AddMessage(File("a"));
    long b = AddMessage(File("b"));
    host.CountUnread();
    MaildropCache cache(&host);
    cache.Reload();
    ASSERT_NO_FATAL_FAILURE(DeleteAtQuit(cache, 1));

    CDBConnection connection;
    ASSERT_EQ(connection.DBExecute("CREATE TRIGGER hold_ready BEFORE UPDATE OF state ON Message "
                                   "WHEN NEW.state = 5 BEGIN SELECT RAISE(ABORT, 'held'); END"),
              1);
    cache.Commit();
    EXPECT_EQ(StateOf(a), eStateProcessed);
    EXPECT_EQ(cache.DeletedCount(), 1u);
    // Still ready in the database, yet never offered again.
    cache.Reload();
    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{b}));

    // Also kept for a restart.
    EXPECT_EQ(qv::test::ReadFile(JournalPath()), StoreLine() + std::to_string(a) + " 1\r\n");

    ASSERT_EQ(connection.DBExecute("DROP TRIGGER hold_ready"), 1);
    cache.Commit();
    EXPECT_EQ(StateOf(a), eStateRetired);
    EXPECT_EQ(cache.DeletedCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
}

// A mail program that deletes thousands of messages has them retired many to a commit; one
// that cannot be retired (here: a trigger holds it) spoils none of the others.
TEST_F(MaildropCacheTest, ManyDeletionsAreRetiredTogetherAndOneThatFailsKeepsOnlyItself)
{
    constexpr int kMessages = 600;
    const std::string path = File("shared");
    std::vector<long> ids;
    {
        CDBConnection connection;
        ASSERT_EQ(connection.DBBeginTransaction(), 1);
        for (int i = 0; i < kMessages; ++i) {
            CMsg row;
            ASSERT_EQ(row.DBCreate(1, eTypeFetched, path.c_str(), 0, eStateProcessed, &connection), 1);
            ids.push_back(row.GetID());
        }
        ASSERT_EQ(connection.DBCommitTransaction(), 1);
    }
    host.CountUnread();
    MaildropCache cache(&host);
    cache.Reload();
    {
        MaildropSnapshot snapshot(cache);
        snapshot.Take();
        for (int n = 1; n <= kMessages; ++n)
            ASSERT_EQ(snapshot.Mark(n), 0);
        snapshot.CommitMarks();
    }
    const long held = ids[kMessages / 3];
    CDBConnection connection;
    ASSERT_EQ(connection.DBExecute(("CREATE TRIGGER hold_one BEFORE UPDATE OF state ON Message WHEN NEW.ID = " +
                                    std::to_string(held) + " BEGIN SELECT RAISE(ABORT, 'held'); END")
                                       .c_str()),
              1);
    cache.Commit();
    for (long id : ids)
        ASSERT_EQ(StateOf(id), id == held ? eStateProcessed : eStateRetired) << id;
    EXPECT_EQ(cache.DeletedCount(), 1u);
    EXPECT_EQ(qv::test::ReadFile(JournalPath()), StoreLine() + std::to_string(held) + " 1\r\n");

    ASSERT_EQ(connection.DBExecute("DROP TRIGGER hold_one"), 1);
    cache.Commit();
    EXPECT_EQ(StateOf(held), eStateRetired);
    EXPECT_EQ(cache.DeletedCount(), 0u);
}

TEST_F(MaildropCacheTest, QuitDeletionsAreKeptUntilTheCommitAndARestartRetiresThem)
{
    long a = AddMessage(File("a"));
    long b = AddMessage(File("b"));
    host.CountUnread();
    {
        MaildropCache cache(&host);
        cache.Reload();
        ASSERT_NO_FATAL_FAILURE(DeleteAtQuit(cache, 2));
        ASSERT_NO_FATAL_FAILURE(DeleteAtQuit(cache, 1));
        // On disk as soon as QUIT hands them over, long before the commit.
        EXPECT_EQ(qv::test::ReadFile(JournalPath()),
                  StoreLine() + std::to_string(b) + " 1\r\n" + StoreLine() + std::to_string(a) + " 1\r\n");
        cache.Commit();
        EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    }

    // What a crash leaves: the journal, and its messages still ready. With them: a message that
    // was retired before the crash, a row that is gone, and a line the crash cut short.
    long c = AddMessage(File("c"));
    long d = AddMessage(File("d"));
    long e = AddMessage(File("e"));
    CMsg row(c);
    ASSERT_EQ(row.DBUpdateState(eStateRetired, nullptr), 1);
    for (long id : {a, b}) {
        CMsg back(id);
        ASSERT_EQ(back.DBUpdateState(eStateProcessed, nullptr), 1);
    }
    qv::test::WriteFile(JournalPath(), StoreLine() + std::to_string(a) + " 1\r\n" + std::to_string(c) +
                                           " 1\r\n99999 1\r\n" + std::to_string(b) + " 1\r\n" + std::to_string(e) + " 1");
    host.CountUnread();
    MaildropCache restarted(&host);
    ASSERT_TRUE(restarted.WaitFirstPass(std::chrono::seconds(30)));
    EXPECT_EQ(IdsOf(restarted.TakeList()), (std::vector<long>{d, e}));
    EXPECT_EQ(StateOf(a), eStateRetired);
    EXPECT_EQ(StateOf(b), eStateRetired);
    EXPECT_EQ(StateOf(c), eStateRetired);
    EXPECT_EQ(StateOf(e), eStateProcessed);
    EXPECT_EQ(restarted.DeletedCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    EXPECT_EQ(host.GetUnreadCount(), 2);
    // How many a restart retired is said only in a verbose log.
    EXPECT_EQ(qv::test::ReadFile(qv::popdepot::PopProxyLog().GetPath()).find("Retired "), std::string::npos);
}

// The data source named another store when a QUIT deleted messages there, and the relay stopped
// before their commit: here their row IDs name other messages, waiting to be collected. They are
// offered, and the other store's deletions wait in the journal for a start on that store; lines
// that name no store (an older relay's) wait too.
TEST_F(MaildropCacheTest, ARestartRetiresOnlyWhatAQuitDeletedInThisStore)
{
    long a = AddMessage(File("a"));
    long b = AddMessage(File("b"));
    const std::string waiting = std::to_string(b) + " 1\r\n@PostgreSQL other 5433\r\n" + std::to_string(a) + " 1\r\n";
    std::filesystem::create_directories(std::filesystem::path(JournalPath()).parent_path());
    qv::test::WriteFile(JournalPath(), waiting);
    host.CountUnread();
    {
        MaildropCache restarted(&host);
        ASSERT_TRUE(restarted.WaitFirstPass(std::chrono::seconds(30)));
        EXPECT_EQ(IdsOf(restarted.TakeList()), (std::vector<long>{a, b}));
        EXPECT_EQ(StateOf(a), eStateProcessed);
        EXPECT_EQ(StateOf(b), eStateProcessed);
        const std::string log = qv::test::ReadFile(qv::popdepot::PopProxyLog().GetPath());
        EXPECT_NE(log.find("Kept 1 messages deleted at QUIT in PopDeleted.jnl until a start on their mail store (to "
                           "let them go: README, \"Changing the mail store\"): PostgreSQL other 5433"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Kept 1 messages deleted at QUIT in PopDeleted.jnl that name no mail store"),
                  std::string::npos)
            << log;

        // This store's own deletions come and go beside them.
        ASSERT_NO_FATAL_FAILURE(DeleteAtQuit(restarted, 2));
        restarted.Commit();
        EXPECT_EQ(StateOf(b), eStateRetired);
    }
    EXPECT_EQ(qv::test::ReadFile(JournalPath()), "@\r\n" + waiting);
    EXPECT_EQ(StateOf(a), eStateProcessed);
}

// A journal that cannot be read (here a link to itself) is kept as it is, and said: rewritten
// with this run's lines only, it would lose the deletions and other stores' lines it holds.
TEST_F(MaildropCacheTest, AJournalThatCannotBeReadIsKept)
{
    long a = AddMessage(File("a"));
    std::filesystem::create_directories(std::filesystem::path(JournalPath()).parent_path());
    std::filesystem::create_symlink(qv::popdepot::DeletedJournal::kFileName, JournalPath());
    host.CountUnread();
    {
        MaildropCache cache(&host);
        ASSERT_TRUE(cache.WaitFirstPass(std::chrono::seconds(30)));
        EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{a}));
        ASSERT_NO_FATAL_FAILURE(DeleteAtQuit(cache, 1));
        cache.Commit();
        EXPECT_EQ(StateOf(a), eStateRetired);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(JournalPath()));
    const std::string log = qv::test::ReadFile(qv::popdepot::PopProxyLog().GetPath());
    EXPECT_NE(log.find("Cannot read " + JournalPath() + " (error "), std::string::npos) << log;
    EXPECT_NE(log.find("it is kept as it is"), std::string::npos) << log;
}

TEST_F(MaildropCacheTest, DestructionRetiresTheDeletedList)
{
    long a = AddMessage(File("a"));
    host.CountUnread();
    {
        MaildropCache cache(&host);
        cache.Reload();
        ASSERT_NO_FATAL_FAILURE(DeleteAtQuit(cache, 1));
    }
    EXPECT_EQ(StateOf(a), eStateRetired);
}

TEST_F(MaildropCacheTest, TheCacheThreadFollowsTheHostsCount)
{
    MaildropCache cache(&host);
    ASSERT_TRUE(cache.HasThread());
    long a = AddMessage(File("a"));
    host.CountUnread();
    // The thread looks every 5 seconds; a new message is offered after its next look.
    for (int i = 0; i < 80 && cache.NodeCount() == 0; ++i)
        usleep(100 * 1000);
    EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{a}));

    // A message that is no longer ready leaves the cache.
    CMsg row(a);
    ASSERT_EQ(row.DBUpdateState(eStateRetired, nullptr), 1);
    host.CountUnread();
    for (int i = 0; i < 80 && cache.NodeCount() == 1; ++i)
        usleep(100 * 1000);
    EXPECT_EQ(cache.NodeCount(), 0u);
}

// Asked to read now (at the end of a mail check), the thread reads the ready messages at once,
// whatever the count says, and answers only once they are offered: here the host's count stays
// what the cache holds, one message retired and one new, which the count alone never shows.
TEST_F(MaildropCacheTest, ARequestToReadNowIsAnsweredOnceTheReadyMessagesAreOffered)
{
    qv::popdepot::MaildropReadRequests requests;
    MaildropCache cache(&host, &requests);
    ASSERT_TRUE(cache.HasThread());
    long offered = AddMessage(File("first"));
    ASSERT_TRUE(requests.ReadNow(std::chrono::seconds(30)));
    ASSERT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{offered}));
    host.CountUnread();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        CMsg row(offered);
        ASSERT_EQ(row.DBUpdateState(eStateRetired, nullptr), 1);
        offered = AddMessage(File("next " + std::to_string(round)));
        host.CountUnread();
        ASSERT_TRUE(requests.ReadNow(std::chrono::seconds(30)));
        EXPECT_EQ(IdsOf(cache.TakeList()), (std::vector<long>{offered}));
    }
    // Once the server reads no more, a request is not answered.
    requests.Close();
    EXPECT_FALSE(requests.ReadNow(std::chrono::seconds(30)));
}

} // namespace
