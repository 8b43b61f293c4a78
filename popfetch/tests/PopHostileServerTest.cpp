// The POP3 client against hostile_pop3_server.py, a server that misbehaves on purpose: endless
// messages (and one that lies about its size), DELEs it accepts and never carries out, a UIDL
// listing that repeats lines, IDs it reuses, an impossible message count, a pace that a relay
// killed again and again must keep up with, and a disk that fills. Whatever it does, nothing is
// deleted on it that was not stored, nothing is stored twice, nothing partial or without bound is
// stored, and the next account is still fetched.

#include "mailstore/tests/TestDatabase.h"
#include "platform/inet/tests/TestHttpServer.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/PopChannel.h"
#include "popfetch/PopFetcherModule.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "popfetch/tests/TestSettings.h"

#include "mailstore/CMessageFolders.h"
#include "popfetch/NewMessageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include <sys/mount.h>

namespace {

using qv::test::DepotPtr;
using qv::test::Sorted;
using qv::test::StoredContents;
using qv::test::StoredPaths;

constexpr long kMallory = 7; // the hostile account's user id in the store
constexpr long kAlice = 8;
// The size limit of the tests (MessageSizeLimit, in KB): far above the test messages.
constexpr DWORD kLimitKb = 256;

// A message as the server sends it after "+OK" of RETR, end line included.
std::string Wire(const std::string& user, int n)
{
    return "From: sender@example.com\r\nTo: " + user + "@example.com\r\nSubject: note " + std::to_string(n) +
           "\r\nMessage-ID: <" + user + "-" + std::to_string(n) + "@example.com>\r\n\r\nMessage " +
           std::to_string(n) + " for " + user + ".\r\n..a stuffed line\r\n.\r\n";
}

std::vector<std::string> Wires(const std::string& user, std::initializer_list<int> numbers)
{
    std::vector<std::string> wires;
    for (int n : numbers)
        wires.push_back(Wire(user, n));
    return Sorted(wires);
}

class PopHostileServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        SetDword("MessageSizeLimit", kLimitKb);
        SetDword("LogSizeLimit", 4096); // the whole test's lines stay in the log
        m_commandLog = qv::test::MakeTempDir("hostile") + "/commands.txt";
        m_logStart = qv::test::ModuleLogSize();
    }
    static void SetDword(const char* name, DWORD value)
    {
        qv::test::SetProductValue(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
    }
    void TearDown() override { qv::pop::SetHost(nullptr); }

    // Starts the server in mode; false (the test fails) when it does not start.
    bool Start(const std::string& mode)
    {
        m_server = std::make_unique<qv::test::TestHttpServer>("popfetch/tests/hostile_pop3_server.py",
                                                              std::vector<std::string>{mode, m_commandLog});
        return m_server->Port() != 0;
    }

    qv::test::PullResult PullAs(const std::string& user, long userId)
    {
        DepotPtr depot = qv::test::MakeDepot(m_server->Port(), 5000);
        return qv::test::Pull(depot.get(), "127.0.0.1", user, "secret", userId);
    }

    // How often the user sent verb ("RETR", "DELE") for the k-th message the mailbox was filled
    // with, whatever its number was at the time.
    long Count(const std::string& user, const std::string& verb, int k) const
    {
        std::istringstream in(qv::test::ReadFile(m_commandLog));
        const std::string start = user + " " + verb + " ";
        const std::string end = " #" + std::to_string(k);
        long count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.starts_with(start) && line.ends_with(end) ? 1 : 0;
        return count;
    }

    // What this test logged.
    std::string Log() const { return qv::test::ModuleLogSince(m_logStart); }
    static std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // Every file in "Incoming" is a stored message's: no part of one, nothing under a temporary name.
    static void ExpectOnlyStoredFiles()
    {
        std::vector<std::string> stored;
        for (long user : {kMallory, kAlice})
            for (const std::string& path : StoredPaths(user))
                stored.push_back(path);
        EXPECT_EQ(Sorted(qv::test::IncomingFiles()), Sorted(stored));
    }

    // The hostile account's pull did not stop the next account's.
    void ExpectNextAccountFetched()
    {
        const qv::test::PullResult next = PullAs("alice", kAlice);
        EXPECT_EQ(next.hr, S_OK);
        EXPECT_EQ(Sorted(StoredContents(kAlice)), Wires("alice", {1, 2, 3}));
        ExpectOnlyStoredFiles();
    }

    qv::test::TestDatabase m_db;
    std::string m_commandLog;
    std::size_t m_logStart = 0;
    std::unique_ptr<qv::test::TestHttpServer> m_server;
};

TEST_F(PopHostileServerTest, EndlessMessagesAreNotStoredAndStayOnTheServer)
{
    qv::test::SetLeaveOnServer(false);
    ASSERT_TRUE(Start("endless"));
    for (int pull = 1; pull <= 2; ++pull) {
        SCOPED_TRACE("pull " + std::to_string(pull));
        const qv::test::PullResult result = PullAs("mallory", kMallory);
        EXPECT_EQ(result.hr, S_OK);
        // 1 and 4 stored once; 2 (called small, then endless) and 3 (10 GB) not at all.
        EXPECT_EQ(Sorted(StoredContents(kMallory)), Wires("mallory", {1, 4}));
        ExpectOnlyStoredFiles();
    }
    EXPECT_EQ(Count("mallory", "RETR", 1), 1);
    EXPECT_EQ(Count("mallory", "RETR", 3), 0) << "LIST said 10 GB: never asked for";
    EXPECT_EQ(Count("mallory", "RETR", 2), 2) << "once per pull, cut off at the limit";
    EXPECT_EQ(Count("mallory", "DELE", 2) + Count("mallory", "DELE", 3), 0);
    // Each logged once per pull, with its number and size (in the second pull, once 1 and 4 are
    // gone, they are messages 1 and 2).
    const std::string log = Log();
    const std::string cutOff = " (more than " + std::to_string(kLimitKb * 1024) + " bytes) stays on the server";
    EXPECT_EQ(Occurrences(log, "Message 2" + cutOff), 1u) << log;
    EXPECT_EQ(Occurrences(log, "Message 1" + cutOff), 1u) << log;
    EXPECT_EQ(Occurrences(log, "Message 3 (10737418240 bytes) stays on the server"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "Message 2 (10737418240 bytes) stays on the server"), 1u) << log;
    ExpectNextAccountFetched();
}

// Servers that list a message under an ID the relay stored before: the relay deletes it only when
// it is the message stored, else fetches it as the new mail it is. Each case counts, for every
// message k the mailbox held, the RETRs and DELEs it got, and the messages stored.
struct ReusedIdCase {
    const char* name;
    const char* mode;
    int pulls;
    int messages;     // the mailbox held messages 1 to this over the pulls
    bool sameHeader;  // their texts (StatusWire, else Wire)
    long retrieved;   // RETRs of each message
    long deleted;     // DELEs of each message
    int hugeHeader = 0; // the message whose header no TOP reply may hold (mode "hugeheader")
};

// A message of the mode "sameheader".
std::string StatusWire(int k)
{
    char body[32];
    std::snprintf(body, sizeof body, "Status report %04d.", k);
    return "From: robot@example.com\r\nTo: mallory@example.com\r\nSubject: status\r\n\r\n" + std::string(body) +
           "\r\n.\r\n";
}

void PrintTo(const ReusedIdCase& c, std::ostream* out)
{
    *out << c.name;
}

class PopReusedIdTest : public PopHostileServerTest, public testing::WithParamInterface<ReusedIdCase> {};

TEST_P(PopReusedIdTest, NothingIsDeletedUnreadAndNothingStoredTwice)
{
    const ReusedIdCase& c = GetParam();
    qv::test::SetLeaveOnServer(false);
    SetDword("MessageSizeLimit", 16 * 1024);
    ASSERT_TRUE(Start(c.mode));
    for (int pull = 1; pull <= c.pulls; ++pull) {
        SCOPED_TRACE("pull " + std::to_string(pull));
        EXPECT_EQ(PullAs("mallory", kMallory).hr, S_OK) << Log();
    }
    std::vector<std::string> expected;
    for (int k = 1; k <= c.messages; ++k) {
        expected.push_back(c.sameHeader ? StatusWire(k) : Wire("mallory", k));
        if (k == c.hugeHeader)
            expected.back().insert(0, "X-Filler: " + std::string(5000000, 'f') + "\r\n");
        EXPECT_EQ(Count("mallory", "RETR", k), c.retrieved) << k;
        EXPECT_EQ(Count("mallory", "DELE", k), c.deleted) << k;
    }
    EXPECT_EQ(Sorted(StoredContents(kMallory)), Sorted(expected));
    ExpectNextAccountFetched();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PopReusedIdTest,
    testing::Values(
        // IDs that are message numbers, the mailbox emptied and filled again between pulls.
        ReusedIdCase{"NumbersAsIdsReusedOnceTheMailboxEmptied", "numberids,refill=2", 3, 12, false, 1, 1},
        // The same without LIST, and a new message whose header is too long for TOP: it is
        // compared whole.
        ReusedIdCase{"AReusedIdWhoseHeaderIsTooLongToShow", "numberids,nolist,refill=1,hugeheader=5", 2, 8, false, 1, 1, 5},
        // The second message has the first one's ID: it stays on the server at first, then is
        // listed alone under an ID stored before.
        ReusedIdCase{"TwoMessagesUnderOneId", "sharedid", 2, 4, false, 1, 1},
        // No UIDL and no Message-ID: the TOP walk's header digest is the same for every message,
        // and so is the size; only the text tells them apart.
        ReusedIdCase{"TopWalkDigestsThatCollide", "nouidl,sameheader,count=1,refill=2", 3, 3, true, 1, 1},
        // IDs reused for messages whose headers (without Message-ID) and sizes are those of the
        // messages stored under them: only the text tells them apart.
        ReusedIdCase{"ReusedIdsOfMessagesWhoseHeadersCollide", "numberids,sameheader,refill=1", 2, 8, true, 1, 1},
        // DELE accepted and never carried out: the header (TOP) shows the message is the one
        // stored, or, without TOP, the message itself does once it came again.
        ReusedIdCase{"DeletesThatNeverHappen", "fakedele", 3, 4, false, 1, 3},
        ReusedIdCase{"DeletesThatNeverHappenWithoutTop", "fakedele,notop", 3, 4, false, 3, 3}),
    [](const testing::TestParamInfo<ReusedIdCase>& info) { return std::string(info.param.name); });

// STAT 9223372036854775807 with UIDL, TOP and LIST refused: no pull may count to it, nor keep a
// list of that many numbers.
TEST_F(PopHostileServerTest, AnImpossibleMessageCountFailsItsAccountAtOnce)
{
    qv::test::SetLeaveOnServer(false);
    ASSERT_TRUE(Start("hugestat"));
    EXPECT_EQ(PullAs("mallory", kMallory).hr, HRESULT_FROM_WIN32(qv::pop::kErrorServerRefused));
    EXPECT_TRUE(StoredContents(kMallory).empty());
    const std::string commands = qv::test::ReadFile(m_commandLog);
    EXPECT_EQ(commands.find("mallory RETR"), std::string::npos) << commands;
    EXPECT_NE(Log().find("The server's STAT reply gives 9223372036854775807 messages"), std::string::npos) << Log();
    ExpectNextAccountFetched();
}

// A server that sends some 20 messages a second, and a relay that is killed (SIGKILL) each time
// it has asked for 60 of them in one session (the server kills it: pop_pull_runner leaves its
// process ID for the "killon" mode). Each round stores what came a few seconds before its end,
// so the mail all arrives in a few rounds, each message once.
TEST_F(PopHostileServerTest, ARelayKilledAgainAndAgainStillGetsEveryMessageOnce)
{
    qv::test::SetLeaveOnServer(false);
    constexpr int kMessages = 120;
    ASSERT_TRUE(Start("pace=0.05,count=120,killon=RETR:60"));
    const std::vector<std::string> runner = {QV_PULL_RUNNER, std::to_string(m_server->Port()), "mallory", "secret",
                                             std::to_string(kMallory), m_commandLog + ".pid"};
    std::size_t stored = 0;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string output;
        ASSERT_EQ(qv::test::RunProgram(runner, {}, &output), 128 + SIGKILL) << output;
        const std::size_t now = StoredPaths(kMallory).size();
        EXPECT_GT(now, stored) << "the round stored what came seconds before the kill";
        stored = now;
    }
    std::string output;
    EXPECT_EQ(qv::test::RunProgram(runner, {}, &output), 0) << output;
    std::vector<std::string> all;
    for (int k = 1; k <= kMessages; ++k)
        all.push_back(Wire("mallory", k));
    EXPECT_EQ(Sorted(StoredContents(kMallory)), Sorted(all));
    ExpectNextAccountFetched();
}

// A disk that fills: a message is fetched only while there is room to parse it too (its size
// again, beside 16 MB and the parse of the messages fetched before it); the rest stay on the
// server. That is no failure of the account's pull: it answers how many megabytes more must be
// free, and the log says it for each message left.
TEST_F(PopHostileServerTest, AMessageIsFetchedOnlyWhenThereIsRoomToParseItToo)
{
    const std::string install = qv::test::MakeTempDir("small-disk");
    if (mount("quorvex-test", install.c_str(), "tmpfs", 0, "size=48m,mode=0700") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{install};
    qv::test::SetProductString("Install Directory", install);
    qv::test::SetLeaveOnServer(false);
    SetDword("MessageSizeLimit", 64 * 1024); // the disk is the limit, not the setting
    constexpr int kMessages = 6;
    ASSERT_TRUE(Start("count=6,size=6000000"));

    const qv::test::PullResult result = PullAs("mallory", kMallory);
    EXPECT_TRUE(SUCCEEDED(result.hr));
    EXPECT_EQ(result.status, ServerStatusNoError);
    const unsigned megabytes = PullMegabytesShort(result.hr);
    const std::vector<std::string> paths = StoredPaths(kMallory);
    ASSERT_FALSE(paths.empty());
    ASSERT_LT(paths.size(), static_cast<std::size_t>(kMessages));
    std::uint64_t bytes = 0;
    for (const std::string& path : paths)
        bytes += std::filesystem::file_size(path);
    EXPECT_GE(qv::msg::FreeDiskBytes(install), (std::uint64_t{16} << 20) + bytes) << "room left to parse them";
    for (int k = static_cast<int>(paths.size()) + 1; k <= kMessages; ++k) {
        EXPECT_EQ(Count("mallory", "RETR", k), 0) << k;
        EXPECT_EQ(Count("mallory", "DELE", k), 0) << k;
    }
    // Each message left says the rule, whole within the line a log keeps: 16 MB kept free, and
    // twice the message's size beyond that.
    std::smatch size, lack;
    const std::string log = Log();
    ASSERT_TRUE(std::regex_search(
        log, size,
        std::regex("\tMessage \\d+ \\((\\d+) bytes\\) stays on the server, too large to store: the disk has (\\d+) MB "
                   "free; Quorvex keeps 16 MB free and needs twice the message's size beyond that\\.\n")))
        << log;
    // The free space read now differs from what the relay read when it judged the message by the
    // pages of its own small files on the same disk (below): a megabyte either way.
    EXPECT_GE(std::stoull(size[2]) + 1, qv::msg::FreeDiskBytes(install) >> 20) << "what was free then";
    EXPECT_LT(std::stoull(size[2]), 48u);
    // What the messages left lack, said once: the size of one twice, beside 16 MB and what was
    // fetched, less what was free when the message was judged. The free space read here differs
    // from that by the relay's own small files on the same disk, whose pages come and go after
    // the message was judged: the log has grown since, and the unique-ID files have been written
    // (UidList.dat written anew and UidList.jnl removed at QUIT, the journal's lines added at each
    // flush). 64 KB are allowed either way.
    const std::string said = "To have the mail that stays on the server fetched, make at least ";
    EXPECT_EQ(Occurrences(log, said), 1u) << log;
    ASSERT_TRUE(std::regex_search(log, lack,
                                  std::regex(said + "(\\d+) MB \\((\\d+) bytes\\) more free on the disk of " + install +
                                             "/Messages\\.")))
        << log;
    const std::uint64_t lacking = std::stoull(lack[2]);
    EXPECT_EQ(std::stoul(lack[1]), megabytes);
    EXPECT_EQ(megabytes, (lacking + (1u << 20) - 1) >> 20);
    const std::uint64_t needed = (std::uint64_t{16} << 20) + bytes + 2 * std::stoull(size[1]);
    const std::uint64_t free = qv::msg::FreeDiskBytes(install);
    ASSERT_GT(needed, free);
    constexpr std::uint64_t kOwnFiles = 64u << 10;
    EXPECT_LE(lacking, needed - free + kOwnFiles);
    EXPECT_GE(lacking + kOwnFiles, needed - free);
}

TEST_F(PopHostileServerTest, RepeatedListingLinesFetchEachMessageOnce)
{
    qv::test::SetLeaveOnServer(true);
    ASSERT_TRUE(Start("repeat"));
    for (int pull = 1; pull <= 2; ++pull) {
        SCOPED_TRACE("pull " + std::to_string(pull));
        EXPECT_EQ(PullAs("mallory", kMallory).hr, S_OK);
        // Message 3, listed under message 2's ID, stays on the server.
        EXPECT_EQ(Sorted(StoredContents(kMallory)), Wires("mallory", {1, 2, 4}));
    }
    EXPECT_EQ(Count("mallory", "RETR", 1), 1);
    EXPECT_EQ(Count("mallory", "RETR", 2), 1);
    EXPECT_EQ(Count("mallory", "RETR", 3), 0);
    EXPECT_EQ(Count("mallory", "RETR", 4), 1);
    const std::string log = Log();
    EXPECT_NE(log.find("more than once in its UIDL listing (it is fetched once): 1"), std::string::npos) << log;
    EXPECT_NE(log.find("more than once in its UIDL listing (it is fetched once): 2"), std::string::npos) << log;
    EXPECT_NE(log.find("also for message 3 (it stays on the server)"), std::string::npos) << log;
    ExpectNextAccountFetched();
}

} // namespace
