// The installed relay against a mail server that misbehaves in every way at once, round after
// round, each round's faults drawn from a seed: IDs reused and shared, DELEs that never happen,
// repeated listing lines, missing commands, connections cut and the relay killed (SIGKILL) at any
// command, killed at any moment, a database another connection holds locked, and a disk that
// fills. After each round the mail is checked from both ends: every message the server ever held
// is still on it or was stored exactly once, the mail program (poplib) gets it exactly once and
// as it was sent, and the server got no DELE for a message that was not stored.
//
// The relay is installed once; each round has a server of its own (its messages carry the round's
// seed), whose IDs are those of the rounds before.
//
//   QV_CHAOS_SEED=N      runs the rounds from seed N (a failing round prints its seed, and the
//                        first seed and round count that replay the run up to it)
//   QV_CHAOS_ROUNDS=N    runs N rounds (default 6)

#include "HostTestSupport.h"
#include "RelayFixture.h"
#include "StoreRows.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "platform/inet/tests/TestHttpServer.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace mainroad {
namespace {

using namespace std::chrono_literals;

// The mail server's address (port 110; the relay's accounts have no port of their own).
constexpr const char* kServerAddress = "127.0.0.5";
constexpr const char* kDone = "---- Pop transaction and mail processing complete";
constexpr const char* kParsing = "\tParsing Messages...";

unsigned long EnvironmentNumber(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

std::string WithoutCr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// A stored message file (the text as it came over the wire: lines starting with a dot have
// another in front, and the end line) as the text that was sent, with LF line ends.
std::string SentText(std::string stored)
{
    if (stored.ends_with("\r\n.\r\n"))
        stored.resize(stored.size() - 3);
    std::string text = stored.starts_with(".") ? stored.substr(1) : stored;
    for (std::size_t at = text.find("\r\n."); at != std::string::npos; at = text.find("\r\n.", at + 2))
        text.erase(at + 2, 1);
    return WithoutCr(text);
}

// What one round does, drawn from its seed.
struct Round {
    unsigned long seed = 0;
    std::string mode;          // the server's
    // A server with neither UIDL nor TOP: the relay knows its messages by number only, and every
    // message it lists is new at every pull, so one stored and still listed (its DELE faked, or
    // the relay killed before QUIT) is stored again.
    bool numberMode = false;
    bool fullDisk = false;     // the Messages file system is made small for the round
    int lockMs = 0;            // a second connection holds the database locked this long
    int killAfterMs = -1;      // the test kills the relay this long after asking for mail
    // ... or, from then on, at the first sight of a flush between its renames and its commit (a
    // message file under its final name that no row names) or of a parse not yet committed (a
    // part file that no row names); the database locked makes both last.
    enum class KillAt { Moment, Flush, Parse } killAt = KillAt::Moment;

    explicit Round(unsigned long s, bool smallDiskPossible)
        : seed(s)
    {
        std::mt19937 random(static_cast<std::mt19937::result_type>(s));
        auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
        auto between = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        mode = "tag=r" + std::to_string(s) + ",chaos=" + std::to_string(s) + ",faults=" + std::to_string(between(0, 5));
        for (const char* flag : {"numberids", "fakedele", "repeat", "sharedid", "notop", "nolist"})
            if (chance(30))
                mode += std::string(",") + flag;
        if (chance(15))
            mode += ",nouidl";
        if (chance(15))
            mode += ",sameheader";
        numberMode = mode.find(",nouidl") != std::string::npos && mode.find(",notop") != std::string::npos;
        fullDisk = smallDiskPossible && chance(20);
        mode += ",count=" + std::to_string(fullDisk ? between(4, 6) : between(2, 8));
        mode += ",refill=" + std::to_string(between(0, 2));
        if (fullDisk)
            mode += ",size=3000000";
        else if (chance(30))
            mode += ",size=" + std::to_string(between(1, 400) * 1000);
        if (chance(20))
            mode += ",pace=0.3";
        if (chance(35))
            lockMs = between(500, 4000);
        if (chance(35)) {
            killAfterMs = between(0, 500);
            killAt = static_cast<KillAt>(between(0, 2));
            if (killAt == KillAt::Flush) {
                killAfterMs = 0;
                lockMs = std::max(lockMs, 3000);
            } else if (killAt == KillAt::Parse) {
                // Part files show a parse until the database, locked once the parse has begun,
                // lets its rows be written.
                killAfterMs = 0;
                lockMs = 1500;
                if (mode.find(",size=") == std::string::npos)
                    mode += ",size=" + std::to_string(between(1000, 3000) * 1000);
            }
        }
    }
};

std::ostream& operator<<(std::ostream& out, const Round& round)
{
    std::string kill = "killed after " + std::to_string(round.killAfterMs) + " ms";
    if (round.killAfterMs < 0)
        kill = "not killed by the test";
    else if (round.killAt != Round::KillAt::Moment)
        kill = round.killAt == Round::KillAt::Flush ? "killed in a flush" : "killed in a parse";
    return out << "seed " << round.seed << " (QV_CHAOS_SEED=" << round.seed << " QV_CHAOS_ROUNDS=1): mode "
               << round.mode << (round.fullDisk ? ", small disk" : "") << ", database locked " << round.lockMs
               << " ms, " << kill;
}

// A program's output.
std::string Output(const std::vector<std::string>& argv)
{
    std::string output;
    qv::test::RunProgram(argv, {}, &output);
    return output;
}

class RelayChaosTest : public RelayFixture {
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        InstallRelay(qv::test::Backend::Sqlite, kServerAddress, "mallory", "secret");
        ASSERT_FALSE(HasFatalFailure());
        // The relay waits two seconds for a locked database, not thirty: a lock outlasts it.
        const std::string odbcIni = std::getenv("ODBCINI");
        std::string section = DataSourceSection(odbcIni, "Quorvex");
        const std::size_t timeout = section.find("Timeout=30000");
        ASSERT_NE(timeout, std::string::npos) << section;
        section.replace(timeout, 13, "Timeout=2000");
        ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", section));
        m_database = m_install.Path("quorvex.db");
        ASSERT_TRUE(std::ifstream(m_database).good()) << m_database;
        // The Messages folder on a file system of its own, made small in the rounds of a full
        // disk (when one can be mounted here: as root).
        const std::string messages = m_install.Path("Messages");
        if (mount("quorvex-chaos", messages.c_str(), "tmpfs", 0, "size=256m,mode=0700") == 0) {
            m_mounted = messages;
            mkdir((messages + "/Incoming").c_str(), 0700);
            mkdir((messages + "/Body").c_str(), 0700);
        } else {
            std::printf("No small disk (tmpfs cannot be mounted here: %s)\n", std::strerror(errno));
        }
    }

    void TearDown() override
    {
        RelayFixture::TearDown();
        if (!m_mounted.empty())
            umount2(m_mounted.c_str(), MNT_DETACH);
    }

    // Makes the Messages file system megabytes large, or room (free) for megabytes beside what it
    // holds.
    void Resize(unsigned long megabytes, bool free)
    {
        if (free) {
            struct statvfs info {};
            ASSERT_EQ(statvfs(m_mounted.c_str(), &info), 0);
            megabytes += ((info.f_blocks - info.f_bfree) * info.f_frsize >> 20) + 1;
        }
        std::string output;
        const std::string size = std::to_string(megabytes) + "m";
        ASSERT_EQ(qv::test::RunProgram({"mount", "-o", "remount,size=" + size, m_mounted}, {}, &output), 0)
            << output << Output({"df", m_mounted}) << Output({"grep", "quorvex-chaos", "/proc/mounts"});
    }

    // Starts the relay (its process ID where the server's kills find it).
    void Start(const std::string& pidFile)
    {
        ++m_starts;
        StartRelay();
        ASSERT_FALSE(HasFatalFailure());
        std::ofstream(pidFile, std::ios::trunc) << m_relay->Pid() << "\n";
    }

    // Asks for mail and waits until the transaction ends (true) or the relay was killed (false).
    bool CheckMail()
    {
        const std::size_t before = m_install.LogLinesWith(kDone).size();
        if (m_install.Qvctl("checkmail") != 0) {
            // Killed already (by the server or the test), or a fault of the test.
            EXPECT_NE(m_relay->WaitExit(10s), -1) << "qvctl checkmail failed while the relay runs";
            return false;
        }
        for (auto end = std::chrono::steady_clock::now() + 180s; std::chrono::steady_clock::now() < end;) {
            if (m_install.LogLinesWith(kDone).size() > before)
                return true;
            if (m_relay->WaitExit(100ms) != -1)
                return false;
        }
        ADD_FAILURE() << "the transaction did not end: " << m_install.LogText();
        return false;
    }

    void RunRound(const Round& round);

    std::string m_database;
    std::string m_mounted;
    int m_starts = 0; // in this round
};

// The names of a folder's files that no row names: in Incoming (where a message has its final name
// once its batch is renamed, its ".part" name before), or in Body (the part files of parses).
std::set<std::string> Unnamed(const std::string& folder, const char* query, const char* suffixSkipped)
{
    std::set<std::string> files;
    for (const std::string& name : qv::test::FilesIn(folder))
        if (!*suffixSkipped || !name.ends_with(suffixSkipped))
            files.insert(name);
    if (files.empty())
        return files;
    CDBConnection connection;
    CDBStatement rows(&connection);
    if (!rows.Execute(query))
        return {};
    while (rows.Fetch()) {
        std::string path;
        rows.GetText(1, &path);
        files.erase(path.substr(path.find_last_of('/') + 1));
    }
    return files;
}

// Holds the database locked (a write transaction of its own) for milliseconds.
void LockDatabase(const std::string& database, int milliseconds)
{
    const std::string script = "import sqlite3, sys, time\n"
                               "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
                               "c.execute('BEGIN IMMEDIATE')\n"
                               "time.sleep(float(sys.argv[2]))\n"
                               "c.execute('COMMIT')\n";
    std::string output;
    EXPECT_EQ(qv::test::RunProgram({"python3", "-c", script, database, std::to_string(milliseconds / 1000.0)}, {},
                                   &output),
              0)
        << output;
}

void RelayChaosTest::RunRound(const Round& round)
{
    const std::string folder = qv::test::MakeTempDir("chaos");
    const std::string commands = folder + "/commands.txt";
    qv::test::TestHttpServer server("popfetch/tests/hostile_pop3_server.py",
                                    {round.mode, commands, std::string(kServerAddress) + ":110"});
    ASSERT_NE(server.Port(), 0) << "the hostile server did not start";
    // The log of this round alone, and the account enabled again as its user does once the disk
    // has room again or the server works (four failed pulls in a row disable it). The relay has
    // been closed.
    std::ofstream(m_install.Path("Quorvex log.txt"), std::ios::trunc).flush();
    std::string why;
    ASSERT_TRUE(m_install.AddAccount(kServerAddress, "mallory", "secret", &why)) << why;
    m_starts = 0;
    if (round.fullDisk) {
        ASSERT_NO_FATAL_FAILURE(Resize(30, true));
    }

    // The faulty transactions: the server's faults, and the test's lock and kill in the first.
    ASSERT_NO_FATAL_FAILURE(Start(commands + ".pid"));
    {
        std::thread lock;
        std::atomic<bool> ended{false};
        if (round.lockMs > 0) {
            // For a kill in a parse, once the parse step has begun (a lock held over the pull's
            // flush would fail it, and nothing would be parsed).
            const std::size_t parses = m_install.LogLinesWith(kParsing).size();
            lock = std::thread([this, &round, &ended, parses] {
                while (round.killAt == Round::KillAt::Parse && !ended &&
                       m_install.LogLinesWith(kParsing).size() <= parses)
                    std::this_thread::sleep_for(5ms);
                if (!ended)
                    LockDatabase(m_database, round.lockMs);
            });
        }
        std::thread kill;
        if (round.killAfterMs >= 0) {
            kill = std::thread([this, &round, &ended] {
                std::this_thread::sleep_for(std::chrono::milliseconds(round.killAfterMs));
                const std::string incoming = m_install.Path("Messages/Incoming");
                const std::string body = m_install.Path("Messages/Body");
                while (!ended) {
                    if (round.killAt == Round::KillAt::Moment ||
                        (round.killAt == Round::KillAt::Flush &&
                         !Unnamed(incoming, "select data from Message", ".part").empty()) ||
                        (round.killAt == Round::KillAt::Parse &&
                         !Unnamed(body, "select data from EMailContent", "").empty())) {
                        std::printf("  killed\n");
                        m_relay->Signal(SIGKILL);
                        break;
                    }
                    std::this_thread::sleep_for(5ms);
                }
            });
        }
        (void)CheckMail();
        ended = true;
        if (kill.joinable())
            kill.join();
        if (lock.joinable())
            lock.join();
    }
    // Then transactions until one ends with the relay alive (the server's faults are few).
    bool done = false;
    for (int attempt = 0; attempt < 8 && !done; ++attempt) {
        if (m_relay->WaitExit(0ms) != -1) {
            ASSERT_NO_FATAL_FAILURE(Start(commands + ".pid"));
        }
        done = CheckMail();
    }
    ASSERT_TRUE(done) << "no transaction came to its end";

    // What the server held and holds, and the text of each message.
    std::istringstream box(qv::test::ReadFile(commands + ".box"));
    std::string word;
    int held = 0;
    box >> word >> held;
    ASSERT_EQ(word, "held");
    std::set<int> left;
    box >> word;
    for (int k; box >> k;)
        left.insert(k);
    std::map<std::string, int> numberOf;
    for (int k = 1; k <= held; ++k)
        numberOf[WithoutCr(qv::test::ReadFile(commands + "." + std::to_string(k)))] = k;

    // The store's end: the rows of this round's messages, each message once, every one parsed.
    std::map<int, int> rowsOf;
    const std::string tag = " r" + std::to_string(round.seed) + ".";
    int rows = 0;
    for (const MessageRow& row : MessageRows()) {
        const std::string text = SentText(qv::test::ReadFile(row.path));
        if (text.find(tag) == std::string::npos)
            continue;
        ++rows;
        EXPECT_EQ(row.state, 4) << row.path;
        const auto found = numberOf.find(text);
        EXPECT_NE(found, numberOf.end()) << "stored as no message was sent: " << row.path;
        if (found != numberOf.end())
            ++rowsOf[found->second];
    }

    // The mail program's end: every message served once, as it was sent.
    ASSERT_TRUE(WaitForCount(m_local, rows, 30)) << PoplibCount(m_local) << " served, " << rows << " stored";
    why.clear();
    const std::vector<std::string> served = PoplibRetrieveAll(m_local, true, &why);
    ASSERT_EQ(served.size(), static_cast<std::size_t>(rows)) << why;
    std::map<int, int> servedOf;
    for (const std::string& text : served) {
        const auto found = numberOf.find(text);
        EXPECT_NE(found, numberOf.end()) << "served as no message was sent:\n" << text;
        if (found != numberOf.end())
            ++servedOf[found->second];
    }
    for (int k = 1; k <= held; ++k) {
        const bool onServer = left.count(k) != 0;
        if (!round.numberMode) {
            EXPECT_LE(rowsOf[k], 1) << "message " << k << " stored more than once";
        }
        EXPECT_EQ(servedOf[k], rowsOf[k]) << "message " << k << " served as often as stored";
        if (!onServer) {
            EXPECT_GE(rowsOf[k], 1) << "message " << k << " is gone from the server and was not stored";
        }
    }

    EXPECT_EQ(CloseRelay(), 0);
    if (round.fullDisk) {
        ASSERT_NO_FATAL_FAILURE(Resize(256, false));
    }

    // The server's end: no DELE of a message that was not stored.
    std::istringstream log(qv::test::ReadFile(commands));
    int deletes = 0, faults = 0;
    for (std::string line; std::getline(log, line);) {
        const std::size_t number = line.rfind(" #");
        faults += line.find(" fault ") != std::string::npos ? 1 : 0;
        if (line.starts_with("mallory DELE ") && number != std::string::npos) {
            ++deletes;
            const int k = std::atoi(line.c_str() + number + 2);
            EXPECT_GE(rowsOf[k], 1) << "DELE of message " << k << ", which was not stored: " << line;
        }
    }
    std::printf("  held %d, left on the server %zu, stored %d, DELEs %d, server faults %d, relay started %d times, "
                "%zu Errors and %zu Warnings logged\n",
                held, left.size(), rows, deletes, faults, m_starts, m_install.LogLinesWith(" Error ").size(),
                m_install.LogLinesWith(" Warning ").size());
    for (const std::string& line : m_install.LogLinesWith(" Error "))
        std::printf("    %s\n", line.c_str());
}

TEST_F(RelayChaosTest, EveryMessageIsOnTheServerOrStoredAndServedOnceWhateverGoesWrong)
{
    const unsigned long first = EnvironmentNumber("QV_CHAOS_SEED", std::random_device()());
    const unsigned long rounds = EnvironmentNumber("QV_CHAOS_ROUNDS", 6);
    for (unsigned long r = 0; r < rounds; ++r) {
        const Round round(first + r, !m_mounted.empty());
        SCOPED_TRACE(testing::PrintToString(round));
        std::printf("Round %lu: %s\n", r + 1, testing::PrintToString(round).c_str());
        std::fflush(stdout);
        RunRound(round);
        if (HasFailure()) {
            // The round alone, or with the rounds before it that left the installation as it was.
            ADD_FAILURE() << "failed: " << round << "; the run up to it: QV_CHAOS_SEED=" << first
                          << " QV_CHAOS_ROUNDS=" << r + 1 << "\nthe relay's log of the round:\n" << m_install.LogText();
            break;
        }
    }
}

} // namespace
} // namespace mainroad
