// The unique-ID set, "UidList.dat" and the trackers of a pull.

#include "platform/testsupport/TestSupport.h"
#include "popfetch/PopUidTracker.h"
#include "popfetch/UidJournal.h"
#include "popfetch/UidStateFile.h"
#include "popfetch/tests/HeapPeak.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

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
void List(Tracker& tracker, const std::vector<std::string>& ids)
{
    UidSet::Value n = 0;
    for (const std::string& id : ids)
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
    for (const bool take : {false, true}) {
        UidSet stored, server;
        stored.SetNames("pop.example.com", "Ann");
        server.SetNames("POP.example.com", "ann");
        ASSERT_TRUE(stored.Insert("old", 0));
        ASSERT_TRUE(stored.Insert("kept", 7));
        ASSERT_TRUE(server.Insert("kept", 1));
        ASSERT_TRUE(server.Insert("new", 2));
        stored.ClearModified();
        ASSERT_TRUE(take ? stored.AssignFrom(std::move(server)) : stored.AssignFrom(server)) << take;
        EXPECT_TRUE(stored.IsModified());
        EXPECT_EQ(stored.Count(), 2u);
        EXPECT_EQ(stored.ValueOf("kept"), 7u); // present in both: keeps its own value
        EXPECT_EQ(stored.ValueOf("new"), 2u);

        UidSet same;
        same.SetNames("pop.example.com", "ann");
        ASSERT_TRUE(same.Insert("kept", 0));
        ASSERT_TRUE(same.Insert("new", 0));
        stored.ClearModified();
        ASSERT_TRUE(take ? stored.AssignFrom(std::move(same)) : stored.AssignFrom(same));
        EXPECT_FALSE(stored.IsModified()) << "the same IDs";

        UidSet other;
        other.SetNames("pop.example.com", "bob");
        EXPECT_FALSE(take ? stored.AssignFrom(std::move(other)) : stored.AssignFrom(other));
        EXPECT_EQ(stored.Count(), 2u);
    }
}

// A server lists its IDs in the order of its message numbers, which may be any order of the IDs:
// the set must stay sorted, findable and walkable across the blocks it keeps its entries in,
// however it is filled and emptied.
TEST(UidSet, AnyOrderOfInsertionsAndRemovalsKeepsOneSortedSet)
{
    const std::size_t count = 5 * UidSet::kBlock + 17;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back("uid-" + std::to_string(i * 7919 % 100003));
    std::vector<std::string> descending = ids;
    std::sort(descending.rbegin(), descending.rend());
    std::vector<std::string> shuffled = ids;
    std::mt19937 random(63);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const auto& order : {ids, descending, shuffled}) {
        UidSet set;
        std::map<std::string, UidSet::Value> expected;
        for (const std::string& id : order) {
            ASSERT_TRUE(set.Insert(id, expected.size() + 1));
            expected.emplace(id, expected.size() + 1);
        }
        EXPECT_FALSE(set.Insert(order[count / 2], 99)); // once only, keeping its value
        // Every other one goes, and with them whole blocks.
        for (std::size_t i = 0; i < order.size(); i += 2) {
            ASSERT_TRUE(set.Remove(order[i]));
            expected.erase(order[i]);
        }
        EXPECT_FALSE(set.Remove(order[0]));
        ASSERT_EQ(set.Count(), expected.size());
        long index = 0;
        const UidSet::Entry* walked = set.First();
        for (const UidSet::Entry& e : set.Entries()) {
            const auto& [id, value] = *expected.find(e.id);
            EXPECT_EQ(e.value, value);
            EXPECT_EQ(set.Find(id), index++);
            EXPECT_EQ(set.ValueOf(id), value);
            ASSERT_EQ(walked, &e);
            walked = set.Next();
        }
        EXPECT_EQ(walked, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(index), expected.size());
        EXPECT_FALSE(set.Contains(order[0]));
        EXPECT_EQ(set.Find(order[0]), -1);
    }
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

// The file is read and written a block at a time: lines that run across blocks, a line longer
// than a block and an account in the middle of a file of many blocks come out as they would
// from a small file.
TEST(UidStateFile, AFileOfManyBlocksKeepsEveryOtherByte)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    std::string before(kHeader);
    std::string after;
    for (int account = 0; account < 40; ++account) {
        std::string& part = account < 20 ? before : after;
        part += "*pop" + std::to_string(account) + ".example user\r\n";
        for (int i = 0; i < 200; ++i)
            part += "d " + std::string(static_cast<std::size_t>(37 + i * 13 % 50), static_cast<char>('a' + account % 26)) +
                    std::to_string(i) + "\r\n";
    }
    after += std::string(70000, 'x') + "\r\nd the last line, without its line break";
    const std::string identity = "m 1 2 0000000000000003 0000000000000004 1\r\n";
    qv::test::WriteFile(UidFile(messages), before + "*mine.example ann\r\nd 1\r\n* mine.example ann\r\n" + identity + after);

    UidStateFile file;
    ASSERT_TRUE(file.Load("mine.example", "ann"));
    ASSERT_EQ(file.Set().Count(), 1u);
    EXPECT_EQ(file.IdentitiesOf("1"), (UidStateFile::Identities{{1, 2, 3, 4}}));
    std::string mine = "*mine.example ann\r\nd 1\r\n";
    for (int i = 0; i < 3000; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "n%05d", i);
        ASSERT_TRUE(file.Set().Insert(id, 0));
        mine += std::string("d ") + id + "\r\n";
    }
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), before + mine + "* mine.example ann\r\n" + identity + after);
    UidStateFile again;
    ASSERT_TRUE(again.Load("mine.example", "ann"));
    EXPECT_EQ(again.Set().Count(), 3001u);
    UidStateFile other;
    ASSERT_TRUE(other.Load("pop39.example", "user"));
    EXPECT_EQ(other.Set().Count(), 202u); // its 200 IDs, the long line and the last line
}

// The state file of a big mailbox holds a line per message; a pull reads and rewrites it at
// its end, when it holds the listing of the whole mailbox already: the file is streamed, never
// held whole beside it.
TEST(UidStateFile, ALargeFileIsLoadedAndSavedWithoutACopyInMemory)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    std::string others(kHeader);
    others += "*big.example user\r\n";
    while (others.size() < (8u << 20))
        others += "d " + std::to_string(others.size()) + "-a-unique-id-of-some-length\r\n";
    qv::test::WriteFile(UidFile(messages), others);

    const qv::test::HeapPeak peak;
    UidStateFile file;
    ASSERT_TRUE(file.Load("small.example", "ann"));
    ASSERT_TRUE(file.Set().Insert("1", 0));
    ASSERT_TRUE(file.Save());
    EXPECT_LT(peak.Bytes(), 1u << 20);
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), others + "*small.example ann\r\nd 1\r\n");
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

// What identifies the stored messages goes in a section of its own right after the account's
// IDs, which a reader that knows only the "d" lines takes for another account's and keeps.
TEST(UidStateFile, IdentitiesFollowTheIdsAndOutliveAnInstallationThatDoesNotKnowThem)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    const qv::msg::MessageIdentity one{1234, 1300, 0x0123456789abcdef, 0xfedcba9876543210};
    const qv::msg::MessageIdentity two{0, 9, 1, 2};
    const std::string oneText = "1234 1300 0123456789abcdef fedcba9876543210";
    // An older installation dropped m2 and appended an account after the identities.
    const std::string other = "*t v\r\nd q\r\n";
    qv::test::WriteFile(UidFile(messages), std::string(kHeader) + "*s u\r\nd m1\r\nd m3\r\n* s u\r\nm " + oneText +
                                               " m1\r\nm 0 9 0000000000000001 0000000000000002 m2\r\nm 7 broken m3\r\n" +
                                               other);
    UidStateFile file;
    ASSERT_TRUE(file.Load("s", "u"));
    EXPECT_EQ(file.IdentitiesOf("m1"), UidStateFile::Identities{one});
    EXPECT_TRUE(file.IdentitiesOf("m2").empty()) << "no longer stored";
    EXPECT_TRUE(file.IdentitiesOf("m3").empty());
    file.AddIdentity("m3", two);
    file.AddIdentity("m3", two);
    file.AddIdentity("id with blanks", one);
    ASSERT_TRUE(file.Set().Insert("id with blanks", 0));
    ASSERT_TRUE(file.Save());
    const std::string saved = std::string(kHeader) + "*s u\r\nd id with blanks\r\nd m1\r\nd m3\r\n* s u\r\nm " + oneText +
                              " id with blanks\r\nm " + oneText + " m1\r\nm 0 9 0000000000000001 0000000000000002 m3\r\n";
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), saved + other);

    // Moved after the IDs wherever it was; gone with the last ID.
    qv::test::WriteFile(UidFile(messages), std::string(kHeader) + "* s u\r\nm " + oneText + " m1\r\n" + other +
                                               "*s u\r\nd m1\r\n");
    ASSERT_TRUE(file.Load("s", "u"));
    ASSERT_TRUE(file.Set().Insert("m0", 0));
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)),
              std::string(kHeader) + other + "*s u\r\nd m0\r\nd m1\r\n* s u\r\nm " + oneText + " m1\r\n");
    file.Set().Clear();
    file.Set().MarkModified();
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) + other);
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

using qv::msg::MessageIdentity;
using Verdict = PopUidTracker::Verdict;

// An identity of message k as the tests record it: listed size 100 + k, digests from k.
MessageIdentity Identity(int k)
{
    return {static_cast<std::uint64_t>(100 + k), static_cast<std::uint64_t>(105 + k),
            static_cast<std::uint64_t>(0x1000 + k), static_cast<std::uint64_t>(0x2000 + k)};
}

// Stores each new listed message n of the tracker with the identity of message k = n.
void StoreNew(PopUidTracker& tracker)
{
    std::vector<UidSet::Value> numbers;
    for (UidSet::Value n = tracker.FirstNumber(); n; n = tracker.NextNumber())
        numbers.push_back(n);
    for (UidSet::Value n : numbers)
        tracker.MarkStored(n, Identity(static_cast<int>(n)));
}

// Stores messages m1..m3 of server s with LeaveOnServer set, as a first good pull does.
void FirstPullLeavingMail()
{
    qv::test::SetLeaveOnServer(true);
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    List(tracker, {"m1", "m2", "m3"});
    StoreNew(tracker);
    ASSERT_TRUE(tracker.Save());
}

std::vector<UidSet::Value> FetchOrder(PopUidTracker& tracker)
{
    std::vector<UidSet::Value> numbers;
    for (UidSet::Value n = tracker.FirstNumber(); n; n = tracker.NextNumber())
        numbers.push_back(n);
    return numbers;
}

// No listed sizes.
std::uint64_t NoSize(UidSet::Value)
{
    return 0;
}

// Judges the listed messages whose IDs were stored before, the checks by header answered with
// the headers of messages headers[n] (0: a header no stored message has).
void JudgeByHeaders(PopUidTracker& tracker, const std::map<UidSet::Value, int>& headers)
{
    for (const auto& [n, verdict] : tracker.Judge(NoSize)) {
        ASSERT_EQ(verdict, Verdict::CheckHeader) << n;
        auto k = headers.find(n);
        tracker.JudgeHeader(n, k == headers.end() ? 0xbad : Identity(k->second).header, 0);
    }
}

} // namespace

TEST(PopUidTracker, TurningLeaveOnServerOffDeletesStoredMailWhoseHeaderAgreesWithoutFetchingIt)
{
    const std::string messages = UseFreshInstallation();
    FirstPullLeavingMail();
    qv::test::SetLeaveOnServer(false);
    {
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, {"m1", "m2", "m3", "m4"});
        EXPECT_TRUE(tracker.StoredOnServer().empty()) << "nothing is deleted before it is judged";
        JudgeByHeaders(tracker, {{1, 1}, {2, 2}}); // m3 is another message now
        EXPECT_EQ(tracker.Count(), 2);
        EXPECT_EQ(FetchOrder(tracker), (Numbers{3, 4}));
        EXPECT_EQ(tracker.StoredOnServer(), (Numbers{1, 2}));
        StoreNew(tracker);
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
        JudgeByHeaders(tracker, {{1, 1}, {2, 2}});
        if (pull == 1) {
            EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2}));
            StoreNew(tracker);
        } else {
            EXPECT_EQ(FetchOrder(tracker), Numbers{});
            EXPECT_EQ(tracker.StoredOnServer(), (Numbers{1, 2}));
        }
        tracker.MarkDeleted(1);
        tracker.MarkDeleted(2);
        ASSERT_TRUE(tracker.Save());
    }
}

// What the sizes LIST gives and the identities recorded decide before the server is asked.
TEST(PopUidTracker, AStoredIdIsTheStoredMessageOnlyWhenItsIdentityCanAgree)
{
    struct Row {
        const char* label;
        bool leaveOnServer;
        bool recorded;        // an identity was recorded for m1 (not by an older installation)
        std::uint64_t header; // the header digest recorded
        std::uint64_t listed; // the size LIST gives now (0: none)
        bool fromHeader;      // the ID is taken from the header
        bool fetched;         // m1 counts as new at once
        std::vector<std::pair<UidSet::Value, Verdict>> checks;
    };
    const std::uint64_t size = Identity(1).listedSize;
    const Row rows[] = {
        {"older installation, mail left on the server", true, false, 1, size, false, false, {}},
        {"older installation, mail deleted", false, false, 1, size, false, true, {}},
        // Servers add fields to the header of a message they sent, and its size grows: the header
        // tells.
        {"another size, mail left", true, true, 1, size + 1, false, false, {{1, Verdict::CheckHeader}}},
        {"another size, mail deleted", false, true, 1, size + 1, false, false, {{1, Verdict::CheckHeader}}},
        {"another size, no header known", false, true, 0, size + 1, false, false, {{1, Verdict::CheckText}}},
        // The only message left: it is the sample that shows whether the server reuses IDs.
        {"same size, mail left", true, true, 1, size, false, false, {{1, Verdict::CheckHeader}}},
        {"same size, mail deleted", false, true, 1, size, false, false, {{1, Verdict::CheckHeader}}},
        {"no size, mail deleted", false, true, 1, 0, false, false, {{1, Verdict::CheckHeader}}},
        {"ID from the header", false, true, 1, size, true, false, {{1, Verdict::CheckText}}},
        {"header not known", false, true, 0, size, false, false, {{1, Verdict::CheckText}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string messages = UseFreshInstallation();
        {
            UidStateFile state;
            ASSERT_TRUE(state.Load("s", "u"));
            ASSERT_TRUE(state.Set().Insert("m1", 0));
            MessageIdentity identity = Identity(1);
            identity.header = row.header;
            if (row.recorded)
                state.AddIdentity("m1", identity);
            ASSERT_TRUE(state.Save());
        }
        qv::test::SetLeaveOnServer(row.leaveOnServer);
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        EXPECT_TRUE(row.fromHeader ? tracker.AddFromHeader("m1", 1) : tracker.Add("m1", 1));
        EXPECT_EQ(tracker.Judge([&row](UidSet::Value) { return row.listed; }), row.checks);
        EXPECT_EQ(FetchOrder(tracker), row.fetched ? Numbers{1} : Numbers{});
        EXPECT_TRUE(tracker.StoredOnServer().empty());
    }
}

// Message numbers as IDs: the mailbox emptied, and new mail came under the same IDs.
TEST(PopUidTracker, NewMailUnderStoredIdsIsFetchedAndOnlyItsIdentityIsKept)
{
    const std::string messages = UseFreshInstallation();
    qv::test::SetLeaveOnServer(false);
    for (int pull = 1; pull <= 2; ++pull) {
        SCOPED_TRACE(pull);
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, {"1", "2"});
        // Message 1 shows a header no stored message has; message 2 is compared when it came.
        std::vector<std::pair<UidSet::Value, Verdict>> checks = tracker.Judge(NoSize);
        if (pull == 2) {
            ASSERT_EQ(checks.size(), 2u);
            tracker.JudgeHeader(1, 0xbad, 0);
            tracker.CompareOnArrival(2);
        }
        EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2}));
        EXPECT_TRUE(tracker.StoredOnServer().empty());
        MessageIdentity second = Identity(2 * pull);
        EXPECT_FALSE(tracker.MatchesStored(2, second));
        tracker.MarkStored(1, Identity(2 * pull - 1));
        tracker.MarkStored(2, second);
        tracker.MarkDeleted(1);
        tracker.MarkDeleted(2);
        ASSERT_TRUE(tracker.Save());
    }
    UidStateFile state;
    ASSERT_TRUE(state.Load("s", "u"));
    EXPECT_EQ(state.IdentitiesOf("1"), UidStateFile::Identities{Identity(3)});
    EXPECT_EQ(state.IdentitiesOf("2"), UidStateFile::Identities{Identity(4)});
}

TEST(PopUidTracker, AMessageComparedWhenItCameIsNotStoredTwiceAndAnIdListedTwiceKeepsWhatItHad)
{
    UseFreshInstallation();
    qv::test::SetLeaveOnServer(false);
    {
        UidStateFile state;
        ASSERT_TRUE(state.Load("s", "u"));
        ASSERT_TRUE(state.Set().Insert("m1", 0));
        ASSERT_TRUE(state.Set().Insert("m2", 0));
        state.AddIdentity("m1", Identity(1));
        state.AddIdentity("m2", Identity(2));
        ASSERT_TRUE(state.Save());
    }
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    EXPECT_TRUE(tracker.AddFromHeader("m1", 1));
    EXPECT_TRUE(tracker.Add("m2", 2));
    tracker.MarkShared("m2"); // the server lists m2 also for another message
    for (const auto& [n, verdict] : tracker.Judge(NoSize))
        n == 1 ? tracker.CompareOnArrival(n) : tracker.JudgeHeader(n, 0xbad, 0);
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2}));
    EXPECT_TRUE(tracker.MatchesStored(1, Identity(1)));
    EXPECT_EQ(FetchOrder(tracker), Numbers{2});
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{1});
    tracker.MarkSkipped(2); // too large this time
    ASSERT_TRUE(tracker.Save());

    UidStateFile state;
    ASSERT_TRUE(state.Load("s", "u"));
    EXPECT_EQ(state.IdentitiesOf("m1"), UidStateFile::Identities{Identity(1)});
    // m2 may still be on the server; listed for two messages, it keeps a marker that has it checked.
    EXPECT_EQ(state.IdentitiesOf("m2"), (UidStateFile::Identities{Identity(2), MessageIdentity()}));
}

TEST(PopUidTracker, AListingNamesEachNumberOnceAndANewSessionJudgesWhatThePullStoredAnew)
{
    UseFreshInstallation();
    qv::test::SetLeaveOnServer(false);
    PopUidTracker tracker;
    ASSERT_TRUE(tracker.Open("s", "u"));
    EXPECT_TRUE(tracker.Add("m1", 1));
    EXPECT_FALSE(tracker.Add("m1-again", 1)); // a second ID for message 1
    EXPECT_TRUE(tracker.Add("m2", 2));
    EXPECT_TRUE(tracker.Add("m3", 3));
    EXPECT_TRUE(tracker.Add("m4", 4));
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2, 3, 4}));
    tracker.MarkStored(1, Identity(1));
    tracker.MarkStored(3, Identity(3));
    tracker.MarkDeleted(1);
    tracker.MarkSkipped(2); // too large
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{3});

    // Logged on again: the server carried out the DELE of message 1, and message 3 is number 2
    // now. Nothing the first session stored is deleted before a check of this session finds it.
    tracker.NewSession();
    List(tracker, {"m2", "m3", "m4"});
    EXPECT_TRUE(tracker.StoredOnServer().empty());
    EXPECT_EQ(tracker.Judge(NoSize), (std::vector<std::pair<UidSet::Value, Verdict>>{{2, Verdict::CheckHeader}}));
    tracker.JudgeHeader(2, Identity(3).header, 0);
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{2});
    EXPECT_EQ(FetchOrder(tracker), Numbers{3}) << "m2 stays skipped";

    // Logged on again after another program emptied the mailbox and new mail came under the
    // same IDs: judged new, fetched, never deleted unread.
    tracker.NewSession();
    List(tracker, {"m3", "m4"});
    EXPECT_EQ(tracker.Judge(NoSize), (std::vector<std::pair<UidSet::Value, Verdict>>{{1, Verdict::CheckHeader}}));
    tracker.JudgeHeader(1, 0xbad, 0);
    EXPECT_TRUE(tracker.StoredOnServer().empty());
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 2}));

    // IDs that are message numbers: once message 1 has gone, the message stored as 2 is listed as
    // 1, and its header finds it under the ID it was stored with.
    tracker.NewSession();
    List(tracker, {"1", "2"});
    tracker.MarkStored(1, Identity(1));
    tracker.MarkStored(2, Identity(2));
    tracker.NewSession();
    List(tracker, {"1"});
    EXPECT_EQ(tracker.Judge(NoSize), (std::vector<std::pair<UidSet::Value, Verdict>>{{1, Verdict::CheckHeader}}));
    tracker.JudgeHeader(1, Identity(2).header, 0, false, true);
    EXPECT_EQ(FetchOrder(tracker), Numbers{});
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{1});
    // ... and so does its text, where no header can show it (TOP refused).
    tracker.NewSession();
    List(tracker, {"1"});
    (void)tracker.Judge(NoSize);
    tracker.CompareOnArrival(1);
    EXPECT_TRUE(tracker.MatchesStored(1, Identity(2)));
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{1});

    // By number nothing tells: every message is new again, and only what this session stores is
    // deleted.
    tracker.NewSession();
    tracker.EnterNumberMode(3);
    tracker.MarkStored(1);
    tracker.MarkSkipped(2);
    EXPECT_EQ(tracker.StoredOnServer(), Numbers{1});
    tracker.NewSession();
    tracker.EnterNumberMode(3);
    EXPECT_EQ(FetchOrder(tracker), (Numbers{1, 3}));
    EXPECT_TRUE(tracker.StoredOnServer().empty());
}

// With LeaveOnServer set, a server's IDs count as unique unless it shows otherwise; new mail under
// a reused ID is found by its header.
TEST(PopUidTracker, LeavingMailTrustsUniqueIdsAfterOneSampleAndChecksReusedOnes)
{
    struct Row {
        const char* label;
        std::vector<std::string> ids; // listed for messages 1, 2, 3 (stored as m1..m3 before)
        bool sampleIsAnother;         // the sample's header is another message's
        bool sharedBefore;            // m2 was listed for two messages at an earlier pull
        Numbers checkedAfterSample;   // checked by header once the sample was judged
    };
    const Row rows[] = {
        {"unique IDs", {"m1", "m2", "m3"}, false, false, {}},
        {"the sample shows reused IDs", {"m1", "m2", "m3"}, true, false, {1, 2}},
        {"an ID listed for two messages before", {"m1", "m2", "m3"}, false, true, {}},
        {"IDs that are message numbers", {"1", "2", "3"}, false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        UseFreshInstallation();
        {
            UidStateFile state;
            ASSERT_TRUE(state.Load("s", "u"));
            for (int k = 1; k <= 3; ++k) {
                ASSERT_TRUE(state.Set().Insert(row.ids[k - 1], 0));
                state.AddIdentity(row.ids[k - 1], Identity(k));
            }
            if (row.sharedBefore)
                state.AddIdentity(row.ids[1], MessageIdentity());
            ASSERT_TRUE(state.Save());
        }
        qv::test::SetLeaveOnServer(true);
        PopUidTracker tracker;
        ASSERT_TRUE(tracker.Open("s", "u"));
        List(tracker, row.ids);
        const auto sizes = [](UidSet::Value n) { return Identity(static_cast<int>(n)).listedSize; };
        std::vector<std::pair<UidSet::Value, Verdict>> first = tracker.Judge(sizes);
        Numbers checked;
        for (const auto& [n, verdict] : first)
            checked.push_back(n);
        if (row.ids[0] == "1") {
            EXPECT_EQ(checked, (Numbers{1, 2, 3})) << "no sample: every one is checked";
            continue;
        }
        if (row.sharedBefore) {
            EXPECT_EQ(checked, (Numbers{2, 3})) << "m2 is checked, m3 is the sample";
            tracker.JudgeHeader(2, Identity(2).header, 0);
        } else {
            EXPECT_EQ(checked, Numbers{3}) << "the sample: the last one";
        }
        tracker.JudgeHeader(3, row.sampleIsAnother ? 0xbad : Identity(3).header, 0);
        checked.clear();
        for (const auto& [n, verdict] : tracker.Judge(sizes))
            checked.push_back(n);
        EXPECT_EQ(checked, row.checkedAfterSample);
        for (UidSet::Value n : checked)
            tracker.JudgeHeader(n, 0xbad, 0);
        EXPECT_TRUE(tracker.Judge(sizes).empty());
        EXPECT_EQ(FetchOrder(tracker), row.sampleIsAnother ? (Numbers{1, 2, 3}) : Numbers{});
    }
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
            tracker.MarkStored(n, Identity(static_cast<int>(n)));
            tracker.MarkDeleted(n);
        }
        ASSERT_TRUE(tracker.SaveUncommitted()); // the connection broke: no QUIT
    }
    // The server never carried out the DELEs: all three are there again.
    PopUidTracker next;
    ASSERT_TRUE(next.Open("s", "u"));
    List(next, {"m1", "m2", "m3"});
    JudgeByHeaders(next, {{1, 1}, {2, 2}});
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
    const qv::msg::MessageIdentity one{10, 20, 0xa, 0xb};
    ASSERT_EQ(journal.Append("A", "s", "u", {{"101", "m1", one}, {"102", "m2", one}}), ERROR_SUCCESS);
    ASSERT_EQ(journal.Append("A", "new.example", "first last", {{"103", "id with blanks"}}), ERROR_SUCCESS);
    // A crash in the middle of an append: a last line without its line break.
    qv::test::WriteFile(journal.Path(), qv::test::ReadFile(journal.Path()) + "@A\r\n*s u\r\np 104 m4\r\ni 104 10 20 000");

    UidJournal::Resolution resolution;
    ASSERT_EQ(journal.Resolve("A", [](std::string_view name) { return name != "102"; }, &resolution), ERROR_SUCCESS);
    EXPECT_EQ(resolution.added, 3u);
    EXPECT_TRUE(resolution.kept.empty());
    EXPECT_FALSE(journal.Exists());
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) +
                                                         "*s u\r\nd m1\r\nd m4\r\nd old\r\n* s u\r\n"
                                                         "m 10 20 000000000000000a 000000000000000b m1\r\n"
                                                         "*t v\r\nd q\r\n"
                                                         "*new.example first last\r\nd id with blanks\r\n");
    // Nothing to resolve: nothing changes.
    ASSERT_EQ(journal.Resolve("A", [](std::string_view) { return true; }, &resolution), ERROR_SUCCESS);
}

// The rows of another mail store cannot tell which of the journal's messages were stored: its
// lines wait, whole, for a start on their store, and a journal from before the stores were named
// waits for a name (StoreJournal.h) whatever store the relay uses.
TEST(UidJournal, OnlyTheStoreThatWroteTheLinesResolvesThem)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    UidJournal journal(messages);
    ASSERT_EQ(journal.Append("SQLite a.db", "s", "u", {{"101", "m1"}, {"102", "m2"}}), ERROR_SUCCESS);
    ASSERT_EQ(journal.Append("PostgreSQL b", "s", "u", {{"103", "m3"}}), ERROR_SUCCESS);
    const std::string named = qv::test::ReadFile(journal.Path());
    qv::test::WriteFile(journal.Path(), "*s u\r\np 100 m0\r\n" + named);
    const std::string written = qv::test::ReadFile(journal.Path());
    auto everyRow = [](std::string_view) { return true; };

    UidJournal::Resolution resolution;
    for (const char* store : {"PostgreSQL a.db", "", "SQLite a.db "}) {
        SCOPED_TRACE(store);
        ASSERT_EQ(journal.Resolve(store, everyRow, &resolution), ERROR_SUCCESS);
        EXPECT_EQ(resolution.added, 0u);
    }
    EXPECT_EQ(qv::test::ReadFile(journal.Path()), written);
    EXPECT_FALSE(fs::exists(UidFile(messages)));
    ASSERT_EQ(resolution.kept.size(), 3u);
    EXPECT_EQ(resolution.kept[0].store, "");
    EXPECT_EQ(resolution.kept[1].store, "SQLite a.db");
    EXPECT_EQ(resolution.kept[1].ids, 2u);

    ASSERT_EQ(journal.Resolve("SQLite a.db", everyRow, &resolution), ERROR_SUCCESS);
    EXPECT_EQ(resolution.added, 2u);
    EXPECT_EQ(qv::test::ReadFile(UidFile(messages)), std::string(kHeader) + "*s u\r\nd m1\r\nd m2\r\n");
    EXPECT_EQ(qv::test::ReadFile(journal.Path()), "@\r\n*s u\r\np 100 m0\r\n@PostgreSQL b\r\n*s u\r\np 103 m3\r\n");
    // A pull's end takes its own store's lines only.
    ASSERT_EQ(journal.Remove("PostgreSQL b"), ERROR_SUCCESS);
    EXPECT_EQ(qv::test::ReadFile(journal.Path()), "@\r\n*s u\r\np 100 m0\r\n");
}

// Lines of another store now stay in the journal across crashes: a line that a crash cut short
// must not swallow the "@" line of the next append, whose IDs would then count for that store.
TEST(UidJournal, ALineACrashCutShortSpoilsNoLineAppendedAfterIt)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    UidJournal journal(messages);
    qv::test::WriteFile(journal.Path(), "@A\r\n*s u\r\np 101 m1\r\np 10");
    ASSERT_EQ(journal.Append("B", "s", "u", {{"102", "m2"}}), ERROR_SUCCESS);
    EXPECT_EQ(qv::test::ReadFile(journal.Path()), "@A\r\n*s u\r\np 101 m1\r\n@B\r\n*s u\r\np 102 m2\r\n");
    UidJournal::Resolution resolution;
    ASSERT_EQ(journal.Resolve("B", [](std::string_view) { return true; }, &resolution), ERROR_SUCCESS);
    EXPECT_EQ(resolution.added, 1u);
    ASSERT_EQ(resolution.kept.size(), 1u);
    EXPECT_EQ(resolution.kept[0].ids, 1u);
}

// At the end of a pull the journal holds a line or two for each message the pull stored: it
// goes without being read into memory.
TEST(UidJournal, ThePullsOwnJournalGoesWithoutBeingReadWhole)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(messages);
    UidJournal journal(messages);
    std::vector<UidJournal::Entry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.push_back({std::to_string(100000 + i), "unique-id-" + std::to_string(i), {1, 2, 3, 4}});
    for (int batch = 0; batch < 5; ++batch)
        ASSERT_EQ(journal.Append("SQLite a.db", "s", "u", entries), ERROR_SUCCESS);
    entries.clear();
    ASSERT_GT(fs::file_size(journal.Path()), 6u << 20);

    const qv::test::HeapPeak peak;
    ASSERT_EQ(journal.Remove("SQLite a.db"), ERROR_SUCCESS);
    EXPECT_LT(peak.Bytes(), 1u << 20);
    EXPECT_FALSE(journal.Exists());
}

TEST(UidJournal, AStateFileThatCannotBeWrittenKeepsTheJournal)
{
    const std::string messages = UseFreshInstallation();
    fs::create_directories(UidFile(messages)); // a folder in the way
    UidJournal journal(messages);
    ASSERT_EQ(journal.Append("A", "s", "u", {{"101", "m1"}}), ERROR_SUCCESS);
    UidJournal::Resolution resolution;
    EXPECT_NE(journal.Resolve("A", [](std::string_view) { return true; }, &resolution), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(journal.Exists());
}
