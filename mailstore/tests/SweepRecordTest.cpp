// The start-up sweep of a message folder: a file that no row of the store names goes only when
// a run on that store provably left it, and the record of each start keeps what proves it.

#include "mailstore/SweepRecord.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class SweepRecordTest : public testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // A new folder and no record.
    void Fresh()
    {
        const std::string messages = qv::test::MakeTempDir("messages");
        m_folder = messages + "/Incoming";
        m_record = messages + "/IncomingFiles.dat";
        fs::create_directories(m_folder);
    }

    void Put(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
            qv::test::WriteFile(m_folder + "/" + name, "Subject: x\r\n\r\n.\r\n");
    }

    FolderSweep Sweep(const std::string& store, const std::set<std::string>& named, long long starts = 0) const
    {
        const FolderSweepRules rules{[](std::string_view name) { return !name.starts_with("other"); },
                                     [](std::string_view name) { return name.ends_with(".part"); }};
        return SweepFolder(m_folder, m_record, store, starts, named, rules);
    }

    std::string m_folder;
    std::string m_record;
};

TEST_F(SweepRecordTest, OnlyWhatARunOnThisStoreLeftGoes)
{
    struct Case {
        const char* label;
        std::optional<std::string> record; // the record before the sweep (none: an older installation)
        std::vector<std::string> files;
        std::set<std::string> named; // by the store's rows
        std::string store;
        std::vector<std::string> removed;
        std::vector<std::string> kept;
        long long starts = 0; // the store's count of starts (0: not counted)
    };
    const std::vector<Case> cases = {
        {"an installation without a record: only a message still arriving goes", std::nullopt,
         {"m1", "m2", "m3.part", "other"}, {"m1"}, "A", {"m3.part"}, {"m2"}},
        {"written by the run of this store that started last", "*A\r\n+m1\r\n",
         {"m1", "m2"}, {"m1"}, "A", {"m2"}, {}},
        {"in the folder when this store started last: another store's mail", "*A\r\n+m1\r\n-t1\r\n",
         {"m1", "t1"}, {"m1"}, "A", {}, {"t1"}},
        {"another store started last: nothing since is this store's", "*B\r\n+t1\r\n-m1\r\n",
         {"m1", "t1", "x"}, {"m1"}, "A", {}, {"t1", "x"}},
        {"named by this store when it last started, its row gone since", "*B\r\n-m1\r\n*A\r\n+m1\r\n",
         {"m1"}, {}, "A", {"m1"}, {}},
        {"named by this store and by another", "*B\r\n+m1\r\n*A\r\n+m1\r\n",
         {"m1"}, {}, "A", {}, {"m1"}},
        {"a store that cannot be told proves nothing", "*A\r\n", {"m2"}, {}, "", {}, {"m2"}},
        // A backup of store A put back: its rows name neither the mail A stored since (m1) nor
        // what A's last run wrote (m2).
        {"an older copy of the store that started last: its count is not past the record's",
         "*A\r\n#7\r\n+m1\r\n", {"m1", "m2", "m3.part"}, {}, "A", {"m3.part"}, {"m1", "m2"}, 7},
        {"the store itself, counted on", "*A\r\n#7\r\n+m1\r\n", {"m1", "m2"}, {}, "A", {"m1", "m2"}, {}, 8},
        {"an older copy of a store that another store's start followed", "*B\r\n-m1\r\n*A\r\n#7\r\n+m1\r\n",
         {"m1"}, {}, "A", {}, {"m1"}, 3},
        {"a store not counted against a record that counted it", "*A\r\n#7\r\n", {"m2"}, {}, "A", {}, {"m2"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh();
        if (c.record)
            qv::test::WriteFile(m_record, *c.record);
        Put(c.files);
        const FolderSweep sweep = Sweep(c.store, c.named, c.starts);
        EXPECT_EQ(Sorted(sweep.removed), c.removed);
        EXPECT_EQ(Sorted(sweep.kept), c.kept);
        EXPECT_EQ(sweep.recordError, "");
        for (const std::string& name : c.files) {
            const bool removed = std::count(c.removed.begin(), c.removed.end(), name) != 0;
            EXPECT_EQ(fs::exists(m_folder + "/" + name), !removed) << name;
        }
    }
}

TEST_F(SweepRecordTest, EachStartIsRecordedWithWhatOtherStoresNamed)
{
    qv::test::WriteFile(m_record, "*B\r\n+t1\r\n+t2\r\n-m1\r\n*C\r\n+c1\r\n");
    Put({"m1", "m2", "t1", "other"}); // t2 and c1 are gone
    const FolderSweep sweep = Sweep("A", {"m1", "m2"});
    EXPECT_TRUE(sweep.kept.size() == 1 && sweep.kept[0] == "t1");
    EXPECT_EQ(qv::test::ReadFile(m_record), "*A\r\n+m1\r\n+m2\r\n-t1\r\n*B\r\n+t1\r\n");

    // The store the relay cannot tell leaves no record: its run's files must not pass for A's.
    EXPECT_EQ(Sweep("", {}).recordError, "");
    EXPECT_FALSE(fs::exists(m_record));
}

// The counts of other stores stay even when none of their files is left: a backup of such a
// store put back later is still told from it.
TEST_F(SweepRecordTest, CountsOfOtherStoresOutliveTheirFiles)
{
    qv::test::WriteFile(m_record, "*B\r\n#12\r\n+t1\r\n*C\r\n+c1\r\n");
    EXPECT_TRUE(Sweep("A", {}, 3).kept.empty());
    EXPECT_EQ(qv::test::ReadFile(m_record), "*A\r\n#3\r\n*B\r\n#12\r\n");
    SweepRecord record(m_record);
    ASSERT_TRUE(record.Load());
    EXPECT_TRUE(record.Behind("B", 12));
    EXPECT_FALSE(record.Behind("B", 13));
    EXPECT_FALSE(record.Behind("C", 1));
}

// A store from before IDs gets one at its first start, and the record of the identity an earlier
// relay gave it (where it was) is its own: what that relay's run left goes, the mail of another
// store at the same place in an earlier form stays another store's.
TEST_F(SweepRecordTest, TheRecordOfAnEarlierIdentityBecomesTheStoresOwn)
{
    qv::test::WriteFile(m_record, "*SQLite  /inst/quorvex.db \r\n+m1\r\n-t1\r\n-p1\r\n*PostgreSQL 127.0.0.1 q q 5432\r\n+p1\r\n");
    Put({"m1", "m2", "t1", "p1"});
    SweepRecord record(m_record);
    ASSERT_TRUE(record.Load());
    EXPECT_EQ(record.Adopt({"SQLite  /inst/quorvex.db "}, "0f1e2d"), "");
    const FolderSweep sweep = Sweep("0f1e2d", {}, 1);
    EXPECT_EQ(Sorted(sweep.removed), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(Sorted(sweep.kept), (std::vector<std::string>{"p1", "t1"}));
}

// What a user who changes the store sees: mail waiting in the first store, one start on a second, and back.
TEST_F(SweepRecordTest, MailWaitingInAnotherStoreOutlivesStartsOnThisOne)
{
    Put({"a1", "a2", "a3"});
    EXPECT_TRUE(Sweep("SQLite", {"a1", "a2", "a3"}).kept.empty());
    EXPECT_EQ(Sorted(Sweep("PostgreSQL", {}).kept), (std::vector<std::string>{"a1", "a2", "a3"}));
    Put({"p1", "p2.part"}); // the run on the second store ended abruptly
    FolderSweep second = Sweep("PostgreSQL", {});
    EXPECT_EQ(Sorted(second.removed), (std::vector<std::string>{"p1", "p2.part"}));
    EXPECT_EQ(Sorted(Sweep("SQLite", {"a1", "a2", "a3"}).removed), std::vector<std::string>{});
    for (const char* name : {"a1", "a2", "a3"})
        EXPECT_TRUE(fs::exists(m_folder + "/" + name)) << name;
}

// A start whose listing of the folder failed knows none of its files: recorded as a start that
// saw none, it would prove every file there removable at the next start on that store, another
// store's waiting mail among them.
TEST_F(SweepRecordTest, AFolderThatCannotBeListedLeavesNoRecord)
{
    Put({"b1"});
    EXPECT_TRUE(Sweep("B", {"b1"}).kept.empty());
    const std::string aside = m_folder + ".aside";
    fs::rename(m_folder, aside);
    fs::create_symlink(m_folder, m_folder); // opendir fails (ELOOP)
    const FolderSweep failed = Sweep("A", {});
    EXPECT_NE(failed.listError, "");
    EXPECT_EQ(failed.recordError, "");
    EXPECT_TRUE(failed.removed.empty());
    EXPECT_FALSE(fs::exists(m_record));
    fs::remove(m_folder);
    fs::rename(aside, m_folder);

    const FolderSweep next = Sweep("A", {});
    EXPECT_TRUE(next.removed.empty());
    EXPECT_EQ(next.kept, std::vector<std::string>{"b1"});
    EXPECT_TRUE(fs::exists(m_folder + "/b1"));

    // A folder that is not there yet holds no files: the start is recorded.
    fs::remove_all(m_folder);
    const FolderSweep none = Sweep("A", {});
    EXPECT_EQ(none.listError, "");
    EXPECT_EQ(qv::test::ReadFile(m_record), "*A\r\n");
}

TEST_F(SweepRecordTest, ARecordThatCannotBeReadOrWrittenProvesNothing)
{
    fs::create_directories(m_record); // neither a file to read nor one to replace
    Put({"m1"});
    const FolderSweep sweep = Sweep("A", {});
    EXPECT_TRUE(sweep.removed.empty());
    EXPECT_EQ(sweep.kept, std::vector<std::string>{"m1"});
    EXPECT_NE(sweep.recordError, "");
    EXPECT_TRUE(fs::exists(m_folder + "/m1"));
}

} // namespace
