// The POP3 client against the scripted peer: what a pull stores and deletes, the servers
// Dovecot is not (no UIDL, no TOP, IDs missing or repeated, replies in pieces), and every way a
// pull can fail or be cancelled, always without a message stored twice or lost.

#include "mailstore/CDBConnection.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "popfetch/tests/ScriptedPopPeer.h"
#include "popfetch/tests/TestSettings.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CMsg.h"
#include "mailstore/StoreIdentity.h"
#include "popfetch/PopChannel.h"
#include "popfetch/MessageIdentity.h"
#include "popfetch/PopFetcherModule.h"
#include "popfetch/UidJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using qv::test::DepotPtr;
using qv::test::MakeDepot;
using qv::test::Pull;
using qv::test::Sorted;
using qv::test::PullResult;
using qv::test::ScriptedPopPeer;
using qv::test::StoredContents;
using qv::test::StoredPaths;

namespace {

const std::string kPlain = "From: ann@example.com\r\nTo: bob@example.com\r\nSubject: one\r\n"
                           "Message-ID: <one@example.com>\r\n\r\nHello Bob.\r\n.\r\n";
const std::string kDotted = "From: ann@example.com\r\nSubject: two\r\nMessage-ID: <two@example.com>\r\n\r\n"
                            "..a line that starts with a dot\r\n...\r\nlast line\r\n.\r\n";
const std::string kNoMessageId = "From: carl@example.com\r\nSubject: three\r\n\r\nNo Message-ID here.\r\n.\r\n";
const std::string kRepeatedId = "From: dora@example.com\r\nSubject: four\r\nMessage-ID: <one@example.com>\r\n\r\n"
                                "Another message with the first one's ID.\r\n.\r\n";

const std::string kServer = "127.0.0.1";
const std::string kPassword = "secret";

HRESULT Win32(DWORD error)
{
    return HRESULT_FROM_WIN32(static_cast<LONG>(error));
}

long CountOf(const std::vector<std::string>& commands, const std::string& command)
{
    return std::count(commands.begin(), commands.end(), command);
}

class PopClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        qv::test::SetLeaveOnServer(false);
    }
    // A host given to Startup stays the module's until the next Startup: not past its test.
    void TearDown() override { qv::pop::SetHost(nullptr); }

    // A peer with the messages, each with its ID ("" for none).
    static std::unique_ptr<ScriptedPopPeer> Peer(const std::vector<std::pair<std::string, std::string>>& messages,
                                                 ScriptedPopPeer::Options options = {})
    {
        auto peer = std::make_unique<ScriptedPopPeer>(options);
        for (const auto& [wire, uid] : messages)
            peer->AddMessage(wire, uid);
        return peer;
    }

    PullResult PullFrom(const ScriptedPopPeer& peer, const std::string& user = "alice", long userId = 1,
                        DWORD timeoutMs = PopSessionOptions::kDefaultTimeoutMs)
    {
        DepotPtr depot = MakeDepot(peer.Port(), timeoutMs);
        return Pull(depot.get(), kServer, user, kPassword, userId);
    }

    // Starts a pull of alice's mail on another thread and waits until the peer holds it in the
    // middle of a RETR (options.stallInRetr). False when it never gets there.
    static bool PullUntilStalled(const ScriptedPopPeer& peer, CPollPopDepot* depot, std::future<PullResult>* pull)
    {
        *pull = std::async(std::launch::async, [depot] { return Pull(depot, kServer, "alice", kPassword, 1); });
        for (int i = 0; i < 500 && !peer.Stalled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return peer.Stalled();
    }

    qv::test::TestDatabase m_db;
};

} // namespace

TEST_F(PopClientTest, PullStoresEachMessageAsSentWhateverTheReplySegments)
{
    for (std::size_t piece : {0, 1, 7}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const long userId = static_cast<long>(piece) + 10;
        const std::string user = "alice" + std::to_string(piece);
        ScriptedPopPeer::Options options;
        options.piece = piece;
        auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}}, options);

        PullResult first = PullFrom(*peer, user, userId);
        EXPECT_EQ(first.hr, S_OK);
        EXPECT_EQ(first.newMail, 1);
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(Sorted(StoredContents(userId)), Sorted({kPlain, kDotted}));
        EXPECT_TRUE(peer->Remaining().empty());
        const auto commands = peer->Commands();
        EXPECT_EQ(CountOf(commands, "DELE 1") + CountOf(commands, "DELE 2"), 2);
        EXPECT_FALSE(peer->Received("RSET"));
        EXPECT_EQ(commands.back(), "QUIT");

        peer->AddMessage(kNoMessageId, "uid-3");
        PullResult second = PullFrom(*peer, user, userId);
        EXPECT_EQ(second.hr, S_OK);
        EXPECT_EQ(Sorted(StoredContents(userId)), Sorted({kPlain, kDotted, kNoMessageId}));
    }
    EXPECT_EQ(qv::test::IncomingFiles().size(), 9u); // every file under a name of its own
}

TEST_F(PopClientTest, ServerWithoutUidlIsKnownByMessageIdOrHeader)
{
    qv::test::SetLeaveOnServer(true);
    ScriptedPopPeer::Options options;
    options.uidl = false;
    auto peer = Peer({{kPlain, ""}, {kNoMessageId, ""}, {kRepeatedId, ""}, {kDotted, ""}}, options);

    PullResult first = PullFrom(*peer);
    EXPECT_EQ(first.hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kNoMessageId, kRepeatedId, kDotted}));
    EXPECT_EQ(peer->Remaining().size(), 4u);
    EXPECT_TRUE(peer->Received("TOP"));

    const std::size_t before = peer->Commands().size();
    PullResult second = PullFrom(*peer);
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.newMail, 0);
    EXPECT_EQ(StoredPaths(1).size(), 4u);
    const auto commands = peer->Commands();
    EXPECT_TRUE(std::none_of(commands.begin() + long(before), commands.end(),
                             [](const std::string& c) { return c.starts_with("RETR"); }));
}

TEST_F(PopClientTest, AListedMessageWithoutIdIsKnownByItsHeaderAndARepeatedIdIsFetchedOnce)
{
    qv::test::SetLeaveOnServer(false);
    auto peer = Peer({{kPlain, "A"}, {kDotted, ""}, {kNoMessageId, "A"}});
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kDotted}));
    // The message whose ID another one has stays on the server: neither stored nor deleted.
    EXPECT_EQ(peer->Remaining(), std::vector<std::string>{kNoMessageId});
    EXPECT_EQ(CountOf(peer->Commands(), "DELE 3"), 0);
    EXPECT_NE(qv::test::ReadFile(qv::test::ModuleLogPath()).find("unique ID of another message also for message 3"),
              std::string::npos);
}

TEST_F(PopClientTest, ServerWithNeitherUidlNorTopIsFetchedByNumber)
{
    ScriptedPopPeer::Options options;
    options.uidl = false;
    options.top = false;
    qv::test::SetLeaveOnServer(true);
    auto peer = Peer({{kPlain, ""}, {kDotted, ""}}, options);
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(StoredPaths(1).size(), 4u); // nothing tells the messages apart: fetched again
    EXPECT_EQ(peer->Remaining().size(), 2u);

    qv::test::SetLeaveOnServer(false);
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(StoredPaths(1).size(), 6u);
    EXPECT_TRUE(peer->Remaining().empty());
}

TEST_F(PopClientTest, EmptyMailboxIsNothingToFetch)
{
    auto peer = Peer({});
    PullResult result = PullFrom(*peer);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_FALSE(peer->Received("RETR"));
    EXPECT_TRUE(StoredPaths(1).empty());
}

TEST_F(PopClientTest, TurningLeaveOnServerOffDeletesWithoutFetchingAgain)
{
    qv::test::SetLeaveOnServer(true);
    auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}});
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(peer->Remaining().size(), 2u);

    qv::test::SetLeaveOnServer(false);
    const std::size_t before = peer->Commands().size();
    PullResult result = PullFrom(*peer);
    EXPECT_EQ(result.hr, S_OK);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_EQ(StoredPaths(1).size(), 2u);
    EXPECT_TRUE(peer->Remaining().empty());
    const std::vector<std::string> all = peer->Commands();
    const std::vector<std::string> second(all.begin() + long(before), all.end());
    EXPECT_EQ(CountOf(second, "DELE 1") + CountOf(second, "DELE 2"), 2);
    EXPECT_EQ(CountOf(second, "RETR 1") + CountOf(second, "RETR 2"), 0);
}

TEST_F(PopClientTest, ConnectionClosedMidMessageLeavesNoFileAndNothingIsFetchedTwice)
{
    ScriptedPopPeer::Options options;
    options.dropInRetr = 2;
    auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}}, options);

    PullResult first = PullFrom(*peer);
    EXPECT_EQ(first.hr, Win32(WSAECONNRESET));
    EXPECT_EQ(first.status, ServerStatusNetworkError);
    EXPECT_EQ(first.newMail, 1); // message 1 is stored
    EXPECT_EQ(StoredContents(1), std::vector<std::string>{kPlain});
    EXPECT_EQ(qv::test::IncomingFiles().size(), 1u); // no part of message 2
    EXPECT_EQ(peer->Remaining().size(), 2u);         // no QUIT: the DELE did not take effect

    PullResult second = PullFrom(*peer);
    EXPECT_EQ(second.hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kDotted}));
    EXPECT_EQ(CountOf(peer->Commands(), "RETR 1"), 1);
    EXPECT_TRUE(peer->Remaining().empty());
}

TEST_F(PopClientTest, RefusedCommandsFailThePullAndNothingIsStoredTwice)
{
    struct Row {
        const char* refuse;
        DWORD error;
        int status;
        std::size_t storedByFirstPull;
    };
    const Row rows[] = {
        {"USER", ERROR_NO_SUCH_USER, ServerStatusLogonRefused, 0},
        {"PASS", ERROR_INVALID_PASSWORD, ServerStatusLogonRefused, 0},
        {"STAT", qv::pop::kErrorServerRefused, ServerStatusOther, 0},
        {"RETR", qv::pop::kErrorServerRefused, ServerStatusOther, 0},
        {"DELE", qv::pop::kErrorServerRefused, ServerStatusOther, 2}, // DELE follows the batch's store
        {"QUIT", qv::pop::kErrorServerRefused, ServerStatusOther, 2},
    };
    long userId = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refuse);
        const std::string user = std::string("user-") + row.refuse;
        ScriptedPopPeer::Options options;
        options.refuse = row.refuse;
        auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}}, options);

        PullResult first = PullFrom(*peer, user, ++userId);
        EXPECT_EQ(first.hr, Win32(row.error));
        EXPECT_EQ(first.status, row.status);
        EXPECT_EQ(StoredPaths(userId).size(), row.storedByFirstPull);
        EXPECT_FALSE(peer->Received("RSET"));

        peer->SetRefuse("");
        EXPECT_EQ(PullFrom(*peer, user, userId).hr, S_OK);
        EXPECT_EQ(Sorted(StoredContents(userId)), Sorted({kPlain, kDotted}));
        EXPECT_TRUE(peer->Remaining().empty());
    }
}

TEST_F(PopClientTest, DatabaseFailureFailsThePullAndKeepsTheMessageOnTheServer)
{
    {
        CDBConnection connection;
        ASSERT_EQ(connection.DBExecute("ALTER TABLE Message RENAME TO MessageGone"), 1);
    }
    auto peer = Peer({{kPlain, "uid-1"}});
    PullResult result = PullFrom(*peer);
    EXPECT_EQ(result.hr, Win32(ERROR_CANTWRITE));
    EXPECT_EQ(result.status, ServerStatusOther);
    EXPECT_EQ(result.newMail, 0);
    EXPECT_TRUE(qv::test::IncomingFiles().empty());
    EXPECT_FALSE(peer->Received("DELE"));
    EXPECT_EQ(peer->Remaining().size(), 1u);
}

TEST_F(PopClientTest, CancelFromAnotherThreadEndsAWaitingRetrWithinASecond)
{
    ScriptedPopPeer::Options options;
    options.stallInRetr = 2;
    auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}}, options);
    DepotPtr depot = MakeDepot(peer->Port());
    std::future<PullResult> pull;
    ASSERT_TRUE(PullUntilStalled(*peer, depot.get(), &pull));

    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_EQ(depot->CancelOperation(), S_OK);
    ASSERT_EQ(pull.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
    PullResult result = pull.get();
    EXPECT_EQ(result.hr, Win32(ERROR_CANCELLED));
    EXPECT_EQ(result.status, ServerStatusCancelled);
    EXPECT_EQ(result.newMail, 1);
    EXPECT_EQ(StoredContents(1), std::vector<std::string>{kPlain});
    EXPECT_EQ(qv::test::IncomingFiles().size(), 1u);

    // The stored message's ID was kept: the next pull deletes it without fetching it again.
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kDotted}));
    EXPECT_TRUE(peer->Remaining().empty());
}

TEST_F(PopClientTest, AServerThatKeepsTheFetcherWaitingHasTheMessagesBeforeStoredMeanwhile)
{
    ScriptedPopPeer::Options options;
    options.stallInRetr = 2;
    auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}}, options);
    DepotPtr depot = MakeDepot(peer->Port());
    std::future<PullResult> pull;
    ASSERT_TRUE(PullUntilStalled(*peer, depot.get(), &pull));

    // While message 2 is on its way, message 1 is stored: file, row and the journal of its ID. A
    // relay killed now has recorded it, so its next pull deletes it instead of storing it twice.
    ASSERT_TRUE(qv::test::WaitFor([] { return StoredPaths(1).size() == 1; }));
    EXPECT_EQ(StoredContents(1), std::vector<std::string>{kPlain});
    const std::string journal = qv::test::ReadFile(UidJournal().Path());
    EXPECT_NE(journal.find(" uid-1\r\n"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("uid-2"), std::string::npos) << journal;
    EXPECT_EQ(depot->CancelOperation(), S_OK);
    EXPECT_EQ(pull.get().hr, Win32(ERROR_CANCELLED));
    EXPECT_FALSE(UidJournal().Exists()); // the pull's end wrote the IDs into UidList.dat
    EXPECT_NE(qv::test::UidListText().find("uid-1"), std::string::npos);
}

TEST_F(PopClientTest, AJournalLeftByACrashCountsOnlyTheIdsWhoseRowsExist)
{
    // A crash after the batch of uid-1 was committed and another batch (uid-2) was journalled
    // but not committed: uid-2's file never got its row.
    const std::string incoming = CMessageFolders().GetIncomingFolder();
    std::filesystem::create_directories(incoming);
    qv::test::WriteFile(incoming + "/1001", kPlain);
    CMsg row;
    ASSERT_TRUE(row.DBCreate(1, eTypeFetched, (incoming + "/1001").c_str(), 0, eStateNew, nullptr));
    qv::msg::WireDigest plain, dotted;
    plain.Put(kPlain);
    dotted.Put(kDotted);
    CDBConnection connection;
    const std::string store = StoreIdentity(connection);
    ASSERT_NE(store, "");
    ASSERT_EQ(UidJournal().Append(store, kServer, "alice",
                                  {{"1001", "uid-1", plain.Result(0)}, {"1002", "uid-2", dotted.Result(0)}}),
              ERROR_SUCCESS);
    // And a pull into another store that ended the same way, whose file had the same name: its
    // row is not one of this store's.
    const std::string other = "@" + store + "x\r\n*" + kServer + " alice\r\np 1001 uid-3\r\n";
    qv::test::WriteFile(UidJournal().Path(), qv::test::ReadFile(UidJournal().Path()) + other);

    qv::test::SetLeaveOnServer(false);
    auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}});
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kDotted}));
    EXPECT_EQ(CountOf(peer->Commands(), "RETR 1"), 0) << "its header shows it is the one stored";
    EXPECT_EQ(CountOf(peer->Commands(), "TOP 1 0"), 1);
    EXPECT_EQ(CountOf(peer->Commands(), "RETR 2"), 1);
    EXPECT_TRUE(peer->Remaining().empty());
    EXPECT_EQ(qv::test::ReadFile(UidJournal().Path()), other);
    EXPECT_EQ(qv::test::UidListText().find("uid-3"), std::string::npos);
}

TEST_F(PopClientTest, ConnectionFailuresNameTheServerAndTheReason)
{
    struct Row {
        const char* label;
        int stallInRetr;
        int dropInRetr;
        bool noServer;
        DWORD error;
        const char* reason;
    };
    const Row rows[] = {
        {"silent", 1, 0, false, WSAETIMEDOUT, "failed while it sent a message (\"RETR 1\"): no answer within 1 seconds (time-out)."},
        {"closed", 0, 1, false, WSAECONNRESET, "failed while it sent a message (\"RETR 1\"): the server closed the connection."},
        {"refused", 0, 0, true, WSAECONNREFUSED, "failed while connecting: the connection was refused."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScriptedPopPeer::Options options;
        options.stallInRetr = row.stallInRetr;
        options.dropInRetr = row.dropInRetr;
        auto peer = Peer({{kPlain, "uid-1"}}, options);
        const WORD port = row.noServer ? [] { ScriptedPopPeer gone({}); return gone.Port(); }() : peer->Port();
        const std::size_t logStart = qv::test::ModuleLogSize();
        DepotPtr depot = MakeDepot(port, 300);
        PullResult result = Pull(depot.get(), kServer, "alice", kPassword, 1);
        EXPECT_EQ(result.hr, Win32(row.error));
        EXPECT_EQ(result.status, ServerStatusNetworkError);
        EXPECT_TRUE(qv::test::IncomingFiles().empty());
        const std::string log = qv::test::ModuleLogSince(logStart);
        EXPECT_NE(log.find("Error      PopFetcher\tThe connection to the mail server 127.0.0.1 " + std::string(row.reason)),
                  std::string::npos)
            << log;
    }
}

TEST_F(PopClientTest, RefusedGreetingAndOverlongRepliesFail)
{
    for (const std::string& greeting : {std::string("-ERR too busy"), "+OK " + std::string(5000, 'x')}) {
        SCOPED_TRACE(greeting.substr(0, 20));
        ScriptedPopPeer::Options options;
        options.greeting = greeting;
        auto peer = Peer({{kPlain, "uid-1"}}, options);
        PullResult result = PullFrom(*peer);
        EXPECT_EQ(result.hr, Win32(qv::pop::kErrorServerRefused));
        EXPECT_EQ(result.status, ServerStatusOther);
        EXPECT_FALSE(peer->Received("USER"));
    }

    // A header (TOP n 0) beyond its limit: the pull ends instead of reading on without end.
    ScriptedPopPeer::Options options;
    options.uidl = false;
    const std::string hugeHeader = "X-Filler: " + std::string(qv::pop::kMaxHeaderBytes, 'f') + "\r\n";
    auto peer = Peer({{hugeHeader + kPlain, ""}}, options);
    PullResult result = PullFrom(*peer);
    EXPECT_EQ(result.hr, Win32(qv::pop::kErrorServerRefused));
    EXPECT_FALSE(peer->Received("RETR"));
    EXPECT_TRUE(StoredPaths(1).empty());
}

TEST_F(PopClientTest, UnreadableUidFileFailsThePullInsteadOfFetching)
{
    std::filesystem::create_directories(CMessageFolders().GetMessagesFolder() + "/UidList.dat");
    auto peer = Peer({{kPlain, "uid-1"}});
    PullResult result = PullFrom(*peer);
    EXPECT_TRUE(FAILED(result.hr));
    EXPECT_NE(result.status, ServerStatusNoError);
    EXPECT_FALSE(peer->Received("RETR"));
    EXPECT_TRUE(peer->Received("QUIT"));
    EXPECT_EQ(peer->Remaining().size(), 1u);
}

TEST_F(PopClientTest, MissingOrMultiLineArgumentsAreRefusedBeforeConnecting)
{
    struct Row {
        const char* server;
        const char* user;
        const char* password;
        DWORD error;
        int status;
    };
    const Row rows[] = {
        {"", "alice", "pw", WSAHOST_NOT_FOUND, ServerStatusUnreachable},
        {nullptr, "alice", "pw", WSAHOST_NOT_FOUND, ServerStatusUnreachable},
        {"127.0.0.1", "", "pw", ERROR_NO_SUCH_USER, ServerStatusLogonRefused},
        {"127.0.0.1", "alice", "", ERROR_INVALID_PASSWORD, ServerStatusLogonRefused},
        {"127.0.0.1", "alice\r\nDELE 1", "pw", ERROR_NO_SUCH_USER, ServerStatusLogonRefused},
        {"127.0.0.1", "alice", "pw\r\nDELE 1", ERROR_INVALID_PASSWORD, ServerStatusLogonRefused},
    };
    auto peer = Peer({{kPlain, "uid-1"}});
    DepotPtr depot = MakeDepot(peer->Port());
    for (const Row& row : rows) {
        int newMail = -1, status = -1;
        EXPECT_EQ(depot->GetMessages(row.server, row.user, row.password, &newMail, 1), Win32(row.error));
        EXPECT_EQ(newMail, 0);
        EXPECT_EQ(depot->GetStatus(&status), S_OK);
        EXPECT_EQ(status, row.status);
    }
    EXPECT_TRUE(peer->Commands().empty());
    EXPECT_EQ(depot->GetStatus(nullptr), E_INVALIDARG);
}

TEST_F(PopClientTest, PasswordNeverReachesTheLogAndStatusTextsShowTheProgress)
{
    qv::test::RecordingHost host;
    auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}});
    DepotPtr depot = MakeDepot(peer->Port());
    EXPECT_EQ(depot->Startup(&host), 0);
    EXPECT_EQ(Pull(depot.get(), kServer, "alice", kPassword, 1).hr, S_OK);
    EXPECT_EQ(host.Statuses(), (std::vector<std::string>{"Logging onto POP3 server", "Getting message 1 of 2.",
                                                    "Getting message 2 of 2.", "Logging off."}));
    EXPECT_EQ(Pull(depot.get(), kServer, "alice", "wrong-" + kPassword, 1).status, ServerStatusLogonRefused);

    const std::string log = qv::test::ReadFile(qv::test::ModuleLogPath());
    EXPECT_NE(log.find("Sending: PASS ********"), std::string::npos);
    EXPECT_NE(log.find("Sending: USER alice"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the password is in the log";
}

TEST_F(PopClientTest, ConnectionTestReportsTheStageReached)
{
    struct Row {
        const char* refuse;
        int stage;
        int result;
    };
    const Row rows[] = {
        {"", TestStageDone, 1},
        {"USER", TestStageConnected, 0},
        {"PASS", TestStageUserAccepted, 0},
        {"STAT", TestStageLoggedOn, 0},
        {"QUIT", TestStageDone, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.refuse);
        ScriptedPopPeer::Options options;
        options.refuse = row.refuse;
        auto peer = Peer({{kPlain, "uid-1"}}, options);
        DepotPtr depot = MakeDepot(peer->Port());
        ConnectionTest info{kServer.c_str(), "alice", kPassword.c_str(), -1, -1};
        EXPECT_EQ(depot->TestConnection(&info), S_OK);
        EXPECT_EQ(info.stage, row.stage);
        EXPECT_EQ(info.result, row.result);
        EXPECT_FALSE(peer->Received("RETR"));
    }

    const WORD closedPort = [] {
        ScriptedPopPeer gone({});
        return gone.Port();
    }();
    DepotPtr depot = MakeDepot(closedPort);
    ConnectionTest info{kServer.c_str(), "alice", kPassword.c_str(), -1, -1};
    const std::size_t logStart = qv::test::ModuleLogSize();
    EXPECT_EQ(depot->TestConnection(&info), S_OK);
    EXPECT_EQ(info.stage, TestStageNotConnected);
    EXPECT_EQ(info.result, 0);
    // The log names the server the test could not reach.
    const std::string log = qv::test::ModuleLogSince(logStart);
    EXPECT_NE(log.find("The connection to the mail server 127.0.0.1 failed while connecting"), std::string::npos)
        << log;
}

TEST(PopChannel, LoggedTextIsCleanedCutAndMasked)
{
    using qv::pop::PopChannel;
    EXPECT_EQ(PopChannel::LoggableText("+OK ready\x01\x7f", ""), "+OK ready??");
    EXPECT_EQ(PopChannel::LoggableText("-ERR bad password hunter2 for you", "hunter2"),
              "-ERR bad password ******** for you");
    EXPECT_EQ(PopChannel::LoggableText(std::string(300, 'a'), "").size(), 170u);
    EXPECT_EQ(PopChannel::LoggableText("pwpw", "pw"), "****************");
}

TEST_F(PopClientTest, ServerNameIsPinnedInTheHostsFileAndADottedAddressIsNot)
{
    auto peer = Peer({{kPlain, "uid-1"}});
    DepotPtr depot = MakeDepot(peer->Port());
    EXPECT_EQ(Pull(depot.get(), kServer, "alice", kPassword, 1).hr, S_OK);
    EXPECT_FALSE(std::filesystem::exists(HostsPinner::ConfiguredPath()));

    peer->AddMessage(kDotted, "uid-2");
    EXPECT_EQ(Pull(depot.get(), "localhost", "alice", kPassword, 1).hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kDotted}));
    const std::string hosts = qv::test::ReadFile(HostsPinner::ConfiguredPath());
    EXPECT_NE(hosts.find("127.0.0.1 localhost"), std::string::npos) << hosts;
}

namespace {

// A message of about kb kilobytes with a header of its own.
std::string Large(int kb)
{
    std::string wire = "From: ed@example.com\r\nSubject: large\r\nMessage-ID: <large@example.com>\r\n\r\n";
    for (int i = 0; i < kb * 16; ++i)
        wire += std::string(62, 'L') + "\r\n";
    return wire + ".\r\n";
}

// A depot whose pull makes each message durable (and deletes it) before it fetches the next.
DepotPtr StoringEachAtOnce(WORD port, DWORD timeoutMs = 5000)
{
    PopSessionOptions options;
    options.port = port;
    options.timeoutMs = timeoutMs;
    options.batchMessages = 1;
    return DepotPtr(new CPollPopDepot(options));
}

} // namespace

// The third of four messages turns out too large while it arrives: the pull logs on again. The
// server carried out the DELEs of the connection given up, so every number after them names
// another message now: only what the new session finds the relay holds is deleted.
TEST_F(PopClientTest, ALogOnAgainDeletesOnlyWhatThatSessionFindsTheRelayHolds)
{
    struct Row {
        const char* label;
        bool uidl;
        bool top;
    };
    const Row rows[] = {{"IDs that are message numbers", true, true}, {"message numbers only", false, false}};
    qv::test::SetProductDword("MessageSizeLimit", 4);
    long userId = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ScriptedPopPeer::Options options;
        options.uidl = row.uidl;
        options.numberIds = true;
        options.top = row.top;
        options.commitOnDrop = true;
        const std::string large = Large(8);
        auto peer = Peer({{kPlain, ""}, {kDotted, ""}, {large, ""}, {kNoMessageId, ""}}, options);
        DepotPtr depot = StoringEachAtOnce(peer->Port());
        EXPECT_EQ(Pull(depot.get(), kServer, row.uidl ? "ivan" : "nina", kPassword, ++userId).hr, S_OK);
        EXPECT_EQ(peer->Remaining(), std::vector<std::string>{large});
        EXPECT_EQ(Sorted(StoredContents(userId)), Sorted({kPlain, kDotted, kNoMessageId}));
    }
}

TEST_F(PopClientTest, LinesAServerSendsAfterItsGreetingArePassedOver)
{
    ScriptedPopPeer::Options options;
    options.greeting = "+OK ready\r\n+OK and more\r\nwelcome to the server";
    auto peer = Peer({{kPlain, "uid-1"}}, options);
    const std::size_t logStart = qv::test::ModuleLogSize();
    EXPECT_EQ(PullFrom(*peer, "alice", 1, 2000).hr, S_OK);
    EXPECT_EQ(StoredContents(1), std::vector<std::string>{kPlain});
    const std::string log = qv::test::ModuleLogSince(logStart);
    EXPECT_NE(log.find("The mail server 127.0.0.1 sent 37 bytes after its greeting before it was asked anything "
                       "(\"+OK and more\"): they are passed over."),
              std::string::npos)
        << log;
}

// A server that sends a byte now and then: the pull ends at its time limit with an Error naming
// the server, and the next pull works.
TEST_F(PopClientTest, ADrippingServerFailsThePullAtItsTimeLimit)
{
    qv::test::SetProductDword("PullTimeLimit", 2);
    ScriptedPopPeer::Options options;
    options.piece = 1;
    options.pauseMs = 300;
    auto dripping = Peer({{kPlain, "uid-1"}}, options);
    const std::size_t logStart = qv::test::ModuleLogSize();
    const auto start = std::chrono::steady_clock::now();
    PullResult result = PullFrom(*dripping);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(result.hr, Win32(WSAETIMEDOUT));
    EXPECT_EQ(result.status, ServerStatusNetworkError);
    const std::string log = qv::test::ModuleLogSince(logStart);
    EXPECT_NE(log.find("Error      PopFetcher\tThe connection to the mail server 127.0.0.1 failed waiting for its "
                       "greeting: the check of the account took longer than its limit of 2 seconds."),
              std::string::npos)
        << log;

    auto working = Peer({{kPlain, "uid-1"}});
    EXPECT_EQ(PullFrom(*working).hr, S_OK);
    EXPECT_EQ(StoredContents(1), std::vector<std::string>{kPlain});
}

// A server that goes silent holds the pull no longer than its time limit, however long the
// socket's own time-out (60 seconds) is: one that never greets, one that stops in the middle of a
// message, one that accepts STLS and never begins the handshake.
TEST_F(PopClientTest, ASilentServerFailsThePullAtItsTimeLimit)
{
    qv::test::SetProductDword("PullTimeLimit", 2);
    struct Row {
        const char* label;
        ScriptedPopPeer::Options options;
        const char* logged; // the Error line, up to its reason
    };
    ScriptedPopPeer::Options silent, stalled, tls;
    silent.silent = true;
    stalled.stallInRetr = 1;
    tls.certificate = "unused.pem"; // offers STLS; the handshake never begins
    tls.stallTls = true;
    const Row rows[] = {
        {"never greets", silent, "The connection to the mail server 127.0.0.1 failed waiting for its greeting"},
        {"stops in a message", stalled,
         "The connection to the mail server 127.0.0.1 failed while it sent a message (\"RETR 1\")"},
        {"stalls the TLS handshake", tls, "The secure connection to the mail server 127.0.0.1 failed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto peer = Peer({{kPlain, "uid-1"}}, row.options);
        const std::size_t logStart = qv::test::ModuleLogSize();
        const auto start = std::chrono::steady_clock::now();
        PullResult result = PullFrom(*peer);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(peer->Stalled());
        EXPECT_EQ(result.hr, Win32(WSAETIMEDOUT));
        const std::string log = qv::test::ModuleLogSince(logStart);
        EXPECT_NE(log.find("Error      PopFetcher\t" + std::string(row.logged) +
                           ": the check of the account took longer than its limit of 2 seconds."),
                  std::string::npos)
            << log;
        EXPECT_TRUE(StoredPaths(1).empty());
    }
}

// A server that marks the mail it sent ("Status: RO") and never got QUIT: the next pull finds
// each message it stored, by its header or, without TOP, by its text, and deletes it.
TEST_F(PopClientTest, MailThatTheServerMarkedAsReadIsTheMailStored)
{
    long userId = 50;
    for (bool top : {true, false}) {
        SCOPED_TRACE(top ? "TOP" : "no TOP");
        ScriptedPopPeer::Options options;
        options.top = top;
        options.statusOnRetrieval = true;
        options.refuse = "QUIT";
        auto peer = Peer({{kPlain, "uid-1"}, {kDotted, "uid-2"}}, options);
        const std::string user = top ? "tina" : "nora";
        EXPECT_EQ(PullFrom(*peer, user, ++userId).hr, Win32(qv::pop::kErrorServerRefused));
        peer->SetRefuse("");
        const std::size_t before = peer->Commands().size();
        EXPECT_EQ(PullFrom(*peer, user, userId).hr, S_OK);
        EXPECT_EQ(Sorted(StoredContents(userId)), Sorted({kPlain, kDotted}));
        EXPECT_TRUE(peer->Remaining().empty());
        const std::vector<std::string> all = peer->Commands();
        const std::vector<std::string> second(all.begin() + long(before), all.end());
        EXPECT_EQ(CountOf(second, "RETR 1") + CountOf(second, "RETR 2"), top ? 0 : 2);
    }
}

// LeaveOnServer set: another program empties the mailbox, and new mail comes under the IDs of
// the mail stored (message numbers). It is found; a server whose IDs are unique costs one TOP.
TEST_F(PopClientTest, LeavingMailOnTheServerNewMailUnderReusedIdsIsFound)
{
    qv::test::SetLeaveOnServer(true);
    const std::string kOther = "From: fay@example.com\r\nSubject: five\r\nMessage-ID: <five@example.com>\r\n\r\n"
                               "Hello.\r\n.\r\n";
    ScriptedPopPeer::Options options;
    options.numberIds = true;
    auto reusing = Peer({{kPlain, ""}, {kDotted, ""}}, options);
    EXPECT_EQ(PullFrom(*reusing).hr, S_OK);
    reusing->TakeAll();
    reusing->AddMessage(kOther, "");
    reusing->AddMessage(kRepeatedId, "");
    EXPECT_EQ(PullFrom(*reusing).hr, S_OK);
    EXPECT_EQ(PullFrom(*reusing).hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted({kPlain, kDotted, kOther, kRepeatedId}));

    std::vector<std::pair<std::string, std::string>> messages;
    for (int k = 1; k <= 300; ++k)
        messages.push_back({"Subject: " + std::to_string(k) + "\r\n\r\nText.\r\n.\r\n", "unique-" + std::to_string(k)});
    auto unique = Peer(messages);
    EXPECT_EQ(PullFrom(*unique, "bob", 2).hr, S_OK);
    const std::size_t before = unique->Commands().size();
    EXPECT_EQ(PullFrom(*unique, "bob", 2).hr, S_OK);
    EXPECT_EQ(StoredPaths(2).size(), 300u);
    const std::vector<std::string> all = unique->Commands();
    const std::vector<std::string> second(all.begin() + long(before), all.end());
    EXPECT_EQ(second, (std::vector<std::string>{"CAPA", "USER bob", "PASS secret", "CAPA", "STAT", "LIST", "UIDL",
                                                "TOP 300 0", "QUIT"}));
}

// A server that pipelines gets the TOPs of the checks of stored messages many at a time.
TEST_F(PopClientTest, ChecksOfStoredMessagesGoOutManyAtATime)
{
    ScriptedPopPeer::Options options;
    options.pipelining = true;
    options.waitInTop = true;
    options.refuse = "QUIT";
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> texts;
    for (int k = 1; k <= 200; ++k) {
        texts.push_back("Subject: " + std::to_string(k) + "\r\nMessage-ID: <" + std::to_string(k) + "@x>\r\n\r\nText.\r\n.\r\n");
        messages.push_back({texts.back(), "uid-" + std::to_string(k)});
    }
    auto peer = Peer(messages, options);
    EXPECT_EQ(PullFrom(*peer).hr, Win32(qv::pop::kErrorServerRefused));
    peer->SetRefuse("");
    EXPECT_EQ(PullFrom(*peer).hr, S_OK);
    EXPECT_EQ(Sorted(StoredContents(1)), Sorted(texts));
    EXPECT_TRUE(peer->Remaining().empty());
    EXPECT_EQ(CountOf(peer->Commands(), "TOP 1 0"), 1);
    EXPECT_EQ(CountOf(peer->Commands(), "RETR 1"), 1);
    EXPECT_TRUE(peer->CommandCameDuringTop());
}
