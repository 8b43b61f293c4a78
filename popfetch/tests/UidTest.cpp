// The unique-ID set, "UidList.dat" and the trackers of a pull.

#include "platform/testsupport/TestSupport.h"
#include "popfetch/PopUidTracker.h"
#include "popfetch/UidJournal.h"
#include "popfetch/UidStateFile.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = UidStateFile::kHeader;

// A fresh installation folder for the test; answers its "Messages" folder.
std::string UseFreshInstallation()
{
    std::string install = qv::test::MakeTempDir("install");
    qv::test::SetProductString("Install Directory", install);
    return install + "/Messages";
}

std::string UidFile(const std::string& messages)
{
    return messages + "/UidList.dat";
}

// One pull's server list: IDs given numbers 1, 2, ... in this order.
template <class Tracker>
void List(Tracker& tracker, std::initializer_list<const char*> ids)
{
    UidSet::Value n = 0;
    for (const char* id : ids)
        EXPECT_TRUE(tracker.Add(id, ++n)) << id;
}

template <class Tracker>
std::vector<std::string> NewIds(Tracker& tracker)
{
    std::vector<std::string> ids;
    for (const UidSet::Entry* e = tracker.FirstNew(); e; e = tracker.NextNew())
        ids.push_back(e->id);
    return ids;
}

using Ids = std::vector<std::string>;
using Numbers = std::vector<UidSet::Value>;

} // namespace

// ---- UidSet --------------------------------------------------------------------------------

TEST(UidSet, SortedByUnsignedBytesWithoutEmptyRepeatedOrMultiLineIds)
{
    UidSet set;
    EXPECT_TRUE(set.Insert("b", 2));
    EXPECT_TRUE(set.Insert("\xe9t\xe9", 3)); // above every ASCII byte
    EXPECT_TRUE(set.Insert("a", 1));
    EXPECT_TRUE(set.Insert("B", 4));
    EXPECT_FALSE(set.Insert("a", 9));
    EXPECT_FALSE(set.Insert("", 5));
    EXPECT_FALSE(set.Insert("x\r\n*other user", 6));
    Ids order;
    for (const UidSet::Entry* e = set.First(); e; e = set.Next())
        order.push_back(e->id);
    EXPECT_EQ(order, (Ids{"B", "a", "b", "\xe9t\xe9"}));
    EXPECT_EQ(set.ValueOf("a"), 1u);
    EXPECT_EQ(set.Find("b"), 2);
    EXPECT_EQ(set.Find("c"), -1);
    EXPECT_TRUE(set.Remove("b"));
    EXPECT_FALSE(set.Remove("b"));
    EXPECT_EQ(set.Count(), 3u);
}

TEST(UidSet, AssignFromTheSameAccountOnly)
{
    UidSet stored, server;
    stored.SetNames("pop.example.com", "Ann");
    server.SetNames("POP.example.com", "ann");
    ASSERT_TRUE(stored.Insert("old", 0));
    ASSERT_TRUE(stored.Insert("kept", 7));
    ASSERT_TRUE(server.Insert("kept", 1));
    ASSERT_TRUE(server.Insert("new", 2));
    stored.ClearModified();
    ASSERT_TRUE(stored.AssignFrom(server));
    EXPECT_TRUE(stored.IsModified());
    EXPECT_EQ(stored.Count(), 2u);
    EXPECT_EQ(stored.ValueOf("kept"), 7u); // present in both: keeps its own value
    EXPECT_EQ(stored.ValueOf("new"), 2u);

    UidSet other;
    other.SetNames("pop.example.com", "bob");
    EXPECT_FALSE(stored.AssignFrom(other));
    EXPECT_EQ(stored.Count(), 2u);
}

// ---- UidStateFile --------------------------------------------------------------------------

TEST(UidStateFile, NewFileGetsItsHeaderAndSectionsAreAppended)
{
    const std::string messages = UseFreshInstallation();
    UidStateFile file;
    ASSERT_TRUE(file.Load("pop.example.com", "ann"));
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), kHeader); // made with its header at once
    ASSERT_TRUE(file.Set().Insert("id2", 0));
    ASSERT_TRUE(file.Set().Insert("id1", 0));
    ASSERT_TRUE(file.Save());
    UidStateFile bob;
    ASSERT_TRUE(bob.Load("pop.example.com", "bob"));
    ASSERT_TRUE(bob.Set().Insert("b1", 0));
    ASSERT_TRUE(bob.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)),
              std::string(kHeader) + "*pop.example.com ann\r\nd id1\r\nd id2\r\n*pop.example.com bob\r\nd b1\r\n");
}

TEST(UidStateFile, RewritingOneSectionKeepsEveryOtherByte)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    const std::string before = std::string(kHeader) + "*a.example first\r\nd 1\r\nd 2\r\n\r\n";
    const std::string mine = "*b.example second\r\nd x\r\nnot d but kept as an id\r\n";
    // Other sections as someone may have left them: LF lines, odd lines, no final line break.
    const std::string after = "*c.example third\nd y\n# a note\r\n*d.example x\r\nd z";
    qv::test::WriteFile(UidFile(messages), before + mine + after);

    UidStateFile file;
    ASSERT_TRUE(file.Load("b.example", "second"));
    EXPECT_EQ(file.Set().Count(), 2u);
    EXPECT_TRUE(file.Set().Contains("t d but kept as an id"));
    ASSERT_TRUE(file.Set().Insert("w", 0));
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)),
              before + "*b.example second\r\nd t d but kept as an id\r\nd w\r\nd x\r\n" + after);

    // Emptied, the section goes; everything else stays.
    file.Set().Clear();
    file.Set().MarkModified();
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), before + after);

    // A new section after a last line without its line break starts on a line of its own.
    UidStateFile added;
    ASSERT_TRUE(added.Load("e.example", "fifth"));
    ASSERT_TRUE(added.Set().Insert("v", 0));
    ASSERT_TRUE(added.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), before + after + "\r\n*e.example fifth\r\nd v\r\n");
}

TEST(UidStateFile, LongIdsAndNamesRoundTrip)
{
    UseFreshInstallation();
    const std::string server = std::string(300, 's') + ".example.com";
    const std::string user = "user with blanks " + std::string(400, 'u');
    const std::string longId = std::string(1000, 'i') + "-end";
    {
        UidStateFile file;
        ASSERT_TRUE(file.Load(server, user));
        ASSERT_TRUE(file.Set().Insert(longId, 0));
        ASSERT_TRUE(file.Set().Insert(std::string(255, 'j'), 0));
        ASSERT_TRUE(file.Save());
    }
    UidStateFile again;
    ASSERT_TRUE(again.Load(server, user));
    EXPECT_EQ(again.Set().Count(), 2u);
    EXPECT_TRUE(again.Set().Contains(longId));
    EXPECT_TRUE(again.Set().Contains(std::string(255, 'j')));
}

TEST(UidStateFile, SectionsAreFoundOnlyByTheirExactStartLine)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    const std::string others = std::string(kHeader) + "*Pop.Example ann\r\nd 1\r\n" +
                               "*pop.example annie\r\nd 2\r\nd 3*pop.example ann\r\nd 4\r\n";
    qv::test::WriteFile(UidFile(messages), others);
    UidStateFile file;
    ASSERT_TRUE(file.Load("pop.example", "ann"));
    EXPECT_EQ(file.Set().Count(), 0u);
    ASSERT_TRUE(file.Set().Insert("n", 0));
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), others + "*pop.example ann\r\nd n\r\n");
}

TEST(UidStateFile, AFileThatCannotBeReadFailsTheLoad)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(UidFile(messages)); // a folder where the file should be
    UidStateFile file;
    SetLastError(0);
    EXPECT_FALSE(file.Load("pop.example", "ann"));
    EXPECT_NE(GetLastError(), 0u);
}

TEST(UidStateFile, NamesWithLineBreaksAreRefused)
{
    UseFreshInstallation();
    UidStateFile file;
    EXPECT_FALSE(file.Load("pop.example", "ann\r\n*pop.example bob"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(file.Load("", "ann"));
}

TEST(UidStateFile, SaveReplacesTheFileInOneStep)
{
    const std::string messages = UseFreshInstallation();
    UidStateFile file;
    ASSERT_TRUE(file.Load("pop.example", "ann"));
    struct stat old {};
    ASSERT_EQ(stat(UidFile(messages).c_str(), &old), 0);
    ASSERT_TRUE(file.Set().Insert("1", 0));
    ASSERT_TRUE(file.Save());
    struct stat now {};
    ASSERT_EQ(stat(UidFile(messages).c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino); // a new file renamed into place, not the old one rewritten
    EXPECT_EQ(now.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(messages))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, Ids{"UidList.dat"}); // no work file left behind
}

// ---- UidTracker (the web-mail fetchers') ---------------------------------------------------

TEST(UidTracker, LeaveOnServerOffFetchesEverythingAndDropsTheSection)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    qv::test::WriteFile(UidFile(messages), std::string(kHeader) + "*s u\r\nd a\r\n*t u\r\nd q\r\n");
    qv::test::SetLeaveOnServer(false);
    UidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    List(tracker, {"a", "b"});
    EXPECT_EQ(tracker.Count(), 2);
    EXPECT_EQ(NewIds(tracker), (Ids{"a", "b"}));
    ASSERT_TRUE(tracker.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) + "*t u\r\nd q\r\n");
}

TEST(UidTracker, LeaveOnServerKeepsExactlyTheServersIds)
{
    const std::string messages = UseFreshInstallation();
    qv::test::SetLeaveOnServer(true);
    {
        UidTracker first;
        ASSERT_TRUE(first.Open("s", "u"));
        List(first, {"m3", "m1", "m2"});
        EXPECT_EQ(first.Count(), 3);
        ASSERT_TRUE(first.Save());
    }
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) + "*s u\r\nd m1\r\nd m2\r\nd m3\r\n");
    {
        // m2 was deleted on the server by another program; m4 arrived.
        UidTracker second;
        ASSERT_TRUE(second.Open("s", "u"));
        List(second, {"m1", "m3", "m4"});
        EXPECT_EQ(second.Count(), 1);
        EXPECT_EQ(NewIds(second), Ids{"m4"});
        ASSERT_TRUE(second.Save());
    }
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) + "*s u\r\nd m1\r\nd m3\r\nd m4\r\n");
}

TEST(UidTracker, StoredIdsThatCannotBeReadFailTheOpen)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(UidFile(messages));
    qv::test::SetLeaveOnServer(true);
    PopUidTracker tracker;
    SetLastError(0);
    EXPECT_FALSE(tracker.Open("s", "u"));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(tracker.HasServerList());
    EXPECT_FALSE(tracker.Add("a", 1));
    EXPECT_FALSE(tracker.Save());
}

// ---- PopUidTracker -------------------------------------------------------------------------

namespace {

// Stores messages m1..m3 of server s with LeaveOnServer set, as a first good pull does.
void FirstPullLeavingMail()
{
    qv::test::SetLeaveOnServer(true);
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    List(tracker, {"m1", "m2", "m3"});
    for (UidSet::Value n = tracker.FirstNumber(); n; n = tracker.NextNumber())
        tracker.MarkStored(n);
    ASSERT_TRUE(tracker.Save());
}

std::vector<UidSet::Value> FetchOrder(PopUidTracker& tracker)
{
    std::vector<UidSet::Value> numbers;
    for (UidSet::Value n = tracker.FirstNumber(); n; n = tracker.NextNumber())
        numbers.push_back(n);
    return numbers;
}

} // namespace

TEST(PopUidTracker, TurningLeaveOnServerOffDeletesStoredMailWithoutFetchingIt)
{
    const std::string messages = UseFreshInstallation();
    FirstPullLeavingMail();
    qv::test::SetLeaveOnServer(false);
    {
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, {"m1", "m2", "m3", "m4"});
        EXPECT_EQ(tracker.Count(), 1);
        EXPECT_EQ(FetchOrder(tracker), Numbers{4});
        EXPECT_EQ(tracker.StoredOnServer(), (Numbers{1, 2, 3}));
        tracker.MarkStored(4);
        for (UidSet::Value n : {1, 2, 3, 4})
            tracker.MarkDeleted(n);
        ASSERT_TRUE(tracker.Save());
    }
    // The IDs stay while the server may still list them, and go with the first list without them.
    PopUidTracker next;
    ASSERT_TRUE(next.Open("s", "u"));
    ASSERT_TRUE(next.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), kHeader);
}

TEST(PopUidTracker, AServerThatKeepsWhatItSaidItDeletedHasItDeletedAgainNotStoredAgain)
{
    UseFreshInstallation();
    qv::test::SetLeaveOnServer(false);
    for (int pull = 1; pull <= 3; ++pull) {
        SCOPED_TRACE(pull);
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, {"m1", "m2"}); // DELE was accepted every time, and nothing went
        if (pull == 1) {
            EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2}));
            tracker.MarkStored(1);
            tracker.MarkStored(2);
        } else {
            EXPECT_EQ(FetchOrder(tracker), Numbers{});
            EXPECT_EQ(tracker.StoredOnServer(), (Numbers{1, 2}));
        }
        tracker.MarkDeleted(1);
        tracker.MarkDeleted(2);
        ASSERT_TRUE(tracker.Save());
    }
}

TEST(PopUidTracker, AListingNamesEachNumberOnceAndANewSessionKeepsWhatThePullDid)
{
    UseFreshInstallation();
    qv::test::SetLeaveOnServer(false);
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    EXPECT_TRUE(tracker.Add("m1", 1));
    EXPECT_FALSE(tracker.Add("m1-again", 1)); // a second ID for message 1
    EXPECT_TRUE(tracker.Add("m2", 2));
    EXPECT_TRUE(tracker.Add("m3", 3));
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2, 3}));
    tracker.MarkStored(1);
    tracker.MarkDeleted(1);
    tracker.MarkSkipped(2); // too large

    // Logged on again: nothing was deleted, the list is the same.
    tracker.NewSession();
    List(tracker, {"m1", "m2", "m3"});
    EXPECT_EQ(FetchOrder(tracker), Numbers{3});
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{1}); // the DELE of the first session did not count

    tracker.NewSession();
    tracker.EnterNumberMode(3);
    tracker.MarkStored(1);
    tracker.MarkSkipped(2);
    tracker.NewSession();
    tracker.EnterNumberMode(3);
    EXPECT_EQ(FetchOrder(tracker), Numbers{3});
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{1});
}

TEST(PopUidTracker, ACancelledPullKeepsTheIdsOfWhatItStored)
{
    const std::string messages = UseFreshInstallation();
    qv::test::SetLeaveOnServer(true);
    {
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, {"m1", "m2", "m3"});
        tracker.MarkStored(tracker.FirstNumber());
        tracker.MarkStored(tracker.NextNumber());
        ASSERT_TRUE(tracker.Save()); // cancelled, then QUIT accepted
    }
    PopUidTracker next;
    ASSERT_TRUE(next.Open("s", "u"));
    List(next, {"m1", "m2", "m3"});
    EXPECT_EQ(FetchOrder(next), Numbers{3});
}

TEST(PopUidTracker, AFailedPullWhoseDeletionsTheServerForgetsFetchesNothingTwice)
{
    UseFreshInstallation();
    qv::test::SetLeaveOnServer(false);
    {
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, {"m1", "m2", "m3"});
        for (UidSet::Value n : {1, 2}) {
            tracker.MarkStored(n);
            tracker.MarkDeleted(n);
        }
        ASSERT_TRUE(tracker.SaveUncommitted()); // the connection broke: no QUIT
    }
    // The server never carried out the DELEs: all three are there again.
    PopUidTracker next;
    ASSERT_TRUE(next.Open("s", "u"));
    List(next, {"m1", "m2", "m3"});
    EXPECT_EQ(FetchOrder(next), Numbers{3});
    EXPECT_EQ(next.StoredOnServer(), (Numbers{1, 2}));
}

TEST(PopUidTracker, RepeatedIdsAndACutListDoNotWipeTheStoredIds)
{
    const std::string messages = UseFreshInstallation();
    FirstPullLeavingMail();
    const std::string saved = qv::test::ReadFile(UidFile(messages));
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    EXPECT_TRUE(tracker.Add("m1", 1));
    EXPECT_FALSE(tracker.Add("m1", 2)); // a repeated Message-ID: refused, the list goes on
    EXPECT_FALSE(tracker.Add("", 3));   // no ID at all
    EXPECT_TRUE(tracker.Add("m4", 4));
    EXPECT_EQ(FetchOrder(tracker), Numbers{4});
    tracker.Reset(); // a walk given up half way
    ASSERT_TRUE(tracker.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), saved);
}

TEST(PopUidTracker, NumberModeFetchesOneToNAndLeavesTheFileAlone)
{
    const std::string messages = UseFreshInstallation();
    FirstPullLeavingMail();
    const std::string saved = qv::test::ReadFile(UidFile(messages));
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    tracker.EnterNumberMode(3);
    EXPECT_EQ(tracker.Count(), 3);
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2, 3}));
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2, 3}));
    ASSERT_TRUE(tracker.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), saved);
}

// ---- UidJournal ----------------------------------------------------------------------------

TEST(UidJournal, ResolveKeepsTheIdsWhoseFilesHaveRowsAndRemovesTheJournal)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    qv::test::WriteFile(UidFile(messages), std::string(kHeader) + "*s u\r\nd old\r\n*t v\r\nd q\r\n");
    UidJournal journal(messages);
    ASSERT_EQ(journal.Append("s", "u", {{"101", "m1"}, {"102", "m2"}}), ERROR_SUCCESS);
    ASSERT_EQ(journal.Append("new.example", "first last", {{"103", "id with blanks"}}), ERROR_SUCCESS);
    // A crash in the middle of an append: a last line without its line break.
    qv::test::WriteFile(journal.Path(), qv::test::ReadFile(journal.Path()) + "*s u\r\np 104 m4");

    std::size_t kept = 0;
    ASSERT_EQ(journal.Resolve([](std::string_view name) { return name != "102"; }, &kept), ERROR_SUCCESS);
    EXPECT_EQ(kept, 2u);
    EXPECT_FALSE(journal.Exists());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) +
                                                         "*s u\r\nd m1\r\nd old\r\n*t v\r\nd q\r\n"
                                                         "*new.example first last\r\nd id with blanks\r\n");
    // Nothing to resolve: nothing changes.
    ASSERT_EQ(journal.Resolve([](std::string_view) { return true; }), ERROR_SUCCESS);
}

TEST(UidJournal, AStateFileThatCannotBeWrittenKeepsTheJournal)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(UidFile(messages)); // a folder in the way
    UidJournal journal(messages);
    ASSERT_EQ(journal.Append("s", "u", {{"101", "m1"}}), ERROR_SUCCESS);
    EXPECT_NE(journal.Resolve([](std::string_view) { return true; }), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(journal.Exists());
}
