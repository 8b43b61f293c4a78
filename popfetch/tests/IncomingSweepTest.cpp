// The start-up clean-up of "Incoming": what a run on this store left when it crashed (files
// without rows, temporary names) goes, every stored message's file stays, so does a file that
// nothing shows this store's runs left, and the journal of unique IDs is resolved against the rows.

#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/StoreIdentity.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/IncomingSweep.h"
#include "popfetch/UidStateFile.h"

#include "mailstore/CMessageFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class IncomingSweepTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        m_incoming = CMessageFolders().GetIncomingFolder(); // of the test's installation
        m_messages = CMessageFolders().GetMessagesFolder();
        fs::create_directories(m_incoming);
    }

    void File(const std::string& name, bool withRow)
    {
        qv::test::WriteFile(m_incoming + "/" + name, "Subject: x\r\n\r\nbody\r\n.\r\n");
        CMsg row;
        if (withRow) {
            ASSERT_TRUE(row.DBCreate(1, eTypeFetched, (m_incoming + "/" + name).c_str(), 0, eStateNew, nullptr));
        }
    }

    std::vector<std::string> Left() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_incoming))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    qv::test::TestDatabase m_db;
    std::string m_incoming;
    std::string m_messages;
};

TEST_F(IncomingSweepTest, FilesWithoutRowsGoAndTheJournalCountsOnlyStoredMessages)
{
    File("1001", true);
    File("1002", false);      // renamed, but its row was never committed
    File("1003.part", false); // still arriving
    File("~DB12.txt", true);  // another writer's name, stored
    fs::create_directories(m_incoming + "/folder");
    CDBConnection connection;
    ASSERT_EQ(UidJournal().Append(StoreIdentity(connection), "pop.example.com", "ann", {{"1001", "uid-1"}, {"1002", "uid-2"}}),
              ERROR_SUCCESS);

    // The first start with the record: before it, nothing shows which store's run left 1002.
    qv::pop::IncomingSweep sweep = qv::pop::SweepIncoming(connection, m_incoming, m_messages);
    ASSERT_TRUE(sweep.rowsRead);
    EXPECT_EQ(sweep.removed, std::vector<std::string>{"1003.part"});
    EXPECT_EQ(sweep.kept, std::vector<std::string>{"1002"});
    EXPECT_EQ(sweep.recordError, "");
    EXPECT_EQ(Left(), (std::vector<std::string>{"1001", "1002", "folder", "~DB12.txt"}));

    EXPECT_EQ(sweep.journalError, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(sweep.journal.added, 1u);
    EXPECT_FALSE(UidJournal().Exists());
    UidStateFile state;
    ASSERT_TRUE(state.Load("pop.example.com", "ann"));
    EXPECT_TRUE(state.Set().Contains("uid-1"));
    EXPECT_FALSE(state.Set().Contains("uid-2"));

    // A run on this store since: the file it left goes, and so does a file whose row went; the
    // file that was there before stays.
    File("1004", false);
    ASSERT_EQ(connection.DBExecute("DELETE FROM Message WHERE data LIKE '%/1001'"), 1);
    sweep = qv::pop::SweepIncoming(connection, m_incoming, m_messages);
    std::vector<std::string> removed = sweep.removed;
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"1001", "1004"}));
    EXPECT_EQ(sweep.kept, std::vector<std::string>{"1002"});
    EXPECT_EQ(Left(), (std::vector<std::string>{"1002", "folder", "~DB12.txt"}));
}

// A journal written before journals named their store (StoreJournal.h) is resolved only when the
// record shows that the relay last started on this store, where the run that wrote it began;
// otherwise it waits, named after the store the record shows, or under a name of no store when
// none does (and then no later start, whose store the record shows by then, takes it).
TEST_F(IncomingSweepTest, AJournalThatNamesNoStoreCountsForTheStoreTheRelayLastStartedOn)
{
    File("1001", true);
    CDBConnection connection;
    const std::string store = StoreIdentity(connection);
    ASSERT_NE(store, "");
    const std::string lines = "*pop.example.com ann\r\np 1001 uid-1\r\n";
    struct Case {
        const char* label;
        const char* lastStore; // in the record; nullptr: no record, "" : this store
        bool recorded;         // uid-1 went into UidList.dat
        std::string journal;   // left
    };
    const Case cases[] = {
        {"the last start was on this store", "", true, ""},
        {"the last start was on another store", "PostgreSQL other", false, "@PostgreSQL other\r\n" + lines},
        {"nothing shows where the relay last started", nullptr, false, "@\r\n" + lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(UidStateFile().Path());
        fs::remove(m_messages + "/" + qv::pop::kIncomingRecord);
        if (c.lastStore) {
            const std::string last = *c.lastStore ? c.lastStore : store;
            qv::test::WriteFile(m_messages + "/" + qv::pop::kIncomingRecord, std::string(1, '*') + last + "\r\n+1001\r\n");
        }
        qv::test::WriteFile(UidJournal().Path(), lines);
        for (int start = 0; start < 2; ++start) { // the next start, on this store again, does the same
            const qv::pop::IncomingSweep sweep = qv::pop::SweepIncoming(connection, m_incoming, m_messages);
            ASSERT_EQ(sweep.journalError, static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(sweep.journal.kept.size(), c.recorded ? 0u : 1u);
            EXPECT_EQ(UidJournal().Exists() ? qv::test::ReadFile(UidJournal().Path()) : "", c.journal);
            UidStateFile state;
            ASSERT_TRUE(state.Load("pop.example.com", "ann"));
            EXPECT_EQ(state.Set().Contains("uid-1"), c.recorded);
        }
    }
}

// A store from before IDs gets one at its first start, and the journal's lines that an earlier
// relay wrote under the identity it gave the store (where it was) are its own: their IDs count.
// Another store's lines stay.
TEST_F(IncomingSweepTest, TheLinesOfAStoreFromBeforeIdsAreItsOwnAtItsFirstStart)
{
    File("1001", true);
    CDBConnection connection;
    const std::vector<std::string> forms = EarlierStoreForms(connection);
    ASSERT_FALSE(forms.empty());
    ASSERT_TRUE(connection.DBExecute("DROP TABLE StoreIdentity"));
    const std::string other = "@PostgreSQL other\r\n*pop.example.com ann\r\np 1002 uid-2\r\n";
    qv::test::WriteFile(UidJournal().Path(), "@" + forms.back() + "\r\n*pop.example.com ann\r\np 1001 uid-1\r\n" + other);

    const qv::pop::IncomingSweep sweep = qv::pop::SweepIncoming(connection, m_incoming, m_messages);
    EXPECT_EQ(sweep.start.adopted, forms);
    EXPECT_NE(sweep.start.store, "");
    EXPECT_EQ(sweep.start.store, StoreIdentity(connection));
    ASSERT_EQ(sweep.journalError, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(sweep.journal.added, 1u);
    EXPECT_EQ(qv::test::ReadFile(UidJournal().Path()), other);
    UidStateFile state;
    ASSERT_TRUE(state.Load("pop.example.com", "ann"));
    EXPECT_TRUE(state.Set().Contains("uid-1"));
    EXPECT_FALSE(state.Set().Contains("uid-2"));
}

TEST_F(IncomingSweepTest, NothingGoesWhenTheRowsCannotBeRead)
{
    File("1001", true);
    File("1002.part", false);
    CDBConnection connection;
    ASSERT_EQ(connection.DBExecute("ALTER TABLE Message RENAME TO MessageGone"), 1);
    const qv::pop::IncomingSweep sweep =
        qv::pop::SweepIncoming(connection, m_incoming, m_messages);
    EXPECT_FALSE(sweep.rowsRead);
    EXPECT_EQ(Left(), (std::vector<std::string>{"1001", "1002.part"}));
}

// A driver that reads each row as it is fetched can fail after some rows: the rows that were not
// read must not leave their files looking orphaned, nor the journal's IDs unstored.
TEST_F(IncomingSweepTest, NothingGoesWhenAReadFailsAfterSomeRows)
{
    File("1001", true);
    File("1002", true);
    File("1003", true);
    File("1004.part", false);
    ASSERT_TRUE(m_db.FetchRowsOneByOne());
    CDBConnection connection;
    ASSERT_EQ(UidJournal().Append(StoreIdentity(connection), "pop.example.com", "ann", {{"1003", "uid-3"}}), ERROR_SUCCESS);
    ASSERT_TRUE(qv::test::FailReadsAfterRows(connection, "Message", "data", 2));

    const qv::pop::IncomingSweep sweep = qv::pop::SweepIncoming(connection, m_incoming, m_messages);
    EXPECT_FALSE(sweep.rowsRead);
    EXPECT_EQ(Left(), (std::vector<std::string>{"1001", "1002", "1003", "1004.part"}));
    EXPECT_TRUE(UidJournal().Exists());
}

} // namespace
