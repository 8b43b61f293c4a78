// The installed relay against a mail server that misbehaves in every way at once, round after
// round, each round's faults drawn from a seed: IDs reused and shared, DELEs that never happen or
// that happen although the connection dropped, repeated listing lines, missing commands,
// connections cut and the relay killed (SIGKILL) at any command, killed at any moment, another
// mail program that takes a message or empties the mailbox between sessions, a message too large
// to store in the middle of a batch (the relay logs on again), messages the server marks once
// they were sent (Status: RO), a server that drips its bytes (against a short time limit), lines
// after the greeting, LeaveOnServer on, a database another connection holds locked, a disk that
// fills, and the data source pointed at the other mail store for one start with kills around it
// (after a pull killed once its journal holds stored messages; after the mail program's deletions
// at QUIT, the relay killed before it committed them, while the other store holds mail waiting
// under the same row IDs). After each round the mail is checked from both ends: every message the server ever
// held is still on it, was taken by the other program, or was stored exactly once, the mail
// program (poplib) gets it exactly once and as it was sent, and the server got no DELE for a
// message that was not stored (none at all with LeaveOnServer). A last check without faults then
// has stored every message left on the server that can be told apart from the others.
//
// Duplicates may remain only where the server gives no way at all to tell two messages apart: a
// server with neither UIDL nor TOP is known by message numbers alone, so every message it lists
// is new at every pull (stored again when it stayed listed: its DELE faked, the relay killed
// before QUIT, LeaveOnServer on). Messages listed under the ID of another listed message (a
// shared ID; with no UIDL, identical headers) stay on the server while that one is listed. With
// LeaveOnServer on, the relay takes the server's IDs for unique once the header of one sample
// shows the message stored under its ID (see PopUidTracker); where no header can show it (TOP
// refused, or every message with the same header) new mail under an ID of an earlier round (the
// rounds' servers reuse IDs) stays on the server unfetched.
//
// The relay is installed once per store (SQLite, and PostgreSQL as the README sets it up), with the
// other store at hand as the README's other data source; each round has a server of its own (its
// messages carry the round's seed), whose IDs are those of the rounds before. A start on the other
// store must offer all of the mail waiting there and carry out nothing of what the killed run left
// for its own store, which the next start on that store carries out.
//
//   QV_CHAOS_SEED=N      runs the rounds from seed N (a failing round prints its seed, and the
//                        first seed and round count that replay the run up to it)
//   QV_CHAOS_ROUNDS=N    runs N rounds on each store (default 6 on SQLite, 3 on PostgreSQL)
//
// A second test draws the store replaced in its place between the kills (PlaceRound below): moved
// aside with a new one made there for a start and put back, an older copy put back for a start,
// a new database for good under its name, or the same store reached by another name.
//
// The mail waiting in the other store is made there by hand, under the row IDs of the messages the
// mail program deleted here (its IDs would run alike); its files are the test's own.

#include "HostTestSupport.h"
#include "PrintedJobs.h"
#include "RelayFixture.h"
#include "StorePlace.h"
#include "StoreRows.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "platform/inet/tests/TestHttpServer.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
    // message it lists is new at every pull, so one stored and still listed (its DELE faked, the
    // relay killed before QUIT, LeaveOnServer on) is stored again.
    bool numberMode = false;
    // Without UIDL every message has the same header: the relay tells them apart by header only,
    // one at a time, and the others wait on the server while it is listed.
    bool sameHeaders = false;
    bool leaveOnServer = false;
    // A header (TOP n 0) shows which message is listed under an ID.
    bool headersTell = false;
    bool postgres = false;
    bool dripping = false;     // the first session drips: the pull's time limit is short
    bool fullDisk = false;     // the Messages file system is made small for the round
    int lockMs = 0;            // a second connection holds the database locked this long
    int killAfterMs = -1;      // the test kills the relay this long after asking for mail
    // ... or, from then on, at the first sight of a flush between its renames and its commit (a
    // message file under its final name that no row names), of a parse not yet committed (a
    // part file that no row names), or of the journal of a pull naming a stored message (a row
    // names its file); the database locked makes the first two last, a slow server the third.
    enum class KillAt { Moment, Flush, Parse, Journal } killAt = KillAt::Moment;
    // One start on the other store: after the first transaction (killed in the middle of its
    // pull), or after the mail program's deletions at QUIT (the relay killed before it committed
    // them). That start ends with a kill or a close.
    enum class Change { None, AfterPull, AfterQuit } change = Change::None;
    bool killOnTheOtherStore = false;

    Round(unsigned long s, bool smallDiskPossible, bool onPostgres, bool otherStore)
        : seed(s), postgres(onPostgres)
    {
        std::mt19937 random(static_cast<std::mt19937::result_type>(s));
        auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
        auto between = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        mode = "tag=r" + std::to_string(s) + ",chaos=" + std::to_string(s) + ",faults=" + std::to_string(between(0, 5));
        for (const char* flag : {"numberids", "fakedele", "repeat", "sharedid", "notop", "nolist", "dropcommit", "status"})
            if (chance(30))
                mode += std::string(",") + flag;
        if (chance(15))
            mode += ",nouidl";
        if (chance(15))
            mode += ",sameheader";
        if (chance(15))
            mode += ",greetlines";
        if (chance(30))
            mode += ",thief=" + std::to_string(between(1, 3));
        numberMode = mode.find(",nouidl") != std::string::npos && mode.find(",notop") != std::string::npos;
        sameHeaders = mode.find(",nouidl") != std::string::npos && mode.find(",sameheader") != std::string::npos;
        leaveOnServer = chance(30);
        headersTell = mode.find(",notop") == std::string::npos && mode.find(",sameheader") == std::string::npos;
        dripping = chance(10);
        if (dripping)
            mode += ",drip=1";
        fullDisk = smallDiskPossible && chance(20);
        const int count = fullDisk ? between(4, 6) : between(2, 8);
        mode += ",count=" + std::to_string(count);
        mode += ",refill=" + std::to_string(between(0, 2));
        if (!fullDisk && chance(20))
            mode += ",big=" + std::to_string(between(1, count));
        if (fullDisk)
            mode += ",size=3000000";
        else if (chance(30))
            mode += ",size=" + std::to_string(between(1, 400) * 1000);
        if (chance(20))
            mode += ",pace=0.3";
        // The database is locked, and a flush or a parse caught, only on SQLite.
        if (!postgres && chance(35))
            lockMs = between(500, 4000);
        if (chance(35)) {
            killAfterMs = between(0, 500);
            killAt = postgres ? KillAt::Moment : static_cast<KillAt>(between(0, 2));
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
        // Drawn last, so that a seed draws the faults above as before.
        if (otherStore) {
            const int draw = between(0, 99);
            change = draw < 20 ? Change::AfterPull : draw < 40 ? Change::AfterQuit : Change::None;
            killOnTheOtherStore = chance(50);
        }
        if (change == Change::AfterPull) {
            // Each message flushed while the server keeps the next one back.
            killAfterMs = 0;
            killAt = KillAt::Journal;
            if (mode.find(",pace=") == std::string::npos)
                mode += ",pace=0.3";
        }
    }
};

std::ostream& operator<<(std::ostream& out, const Round& round)
{
    std::string kill = "killed after " + std::to_string(round.killAfterMs) + " ms";
    if (round.killAfterMs < 0)
        kill = "not killed by the test";
    else if (round.killAt == Round::KillAt::Flush)
        kill = "killed in a flush";
    else if (round.killAt == Round::KillAt::Parse)
        kill = "killed in a parse";
    else if (round.killAt == Round::KillAt::Journal)
        kill = "killed with stored messages in the journal";
    std::string change;
    if (round.change != Round::Change::None)
        change = std::string(", then a start on the other store ") +
                 (round.change == Round::Change::AfterPull ? "after that kill" : "after deletions at QUIT and a kill") +
                 (round.killOnTheOtherStore ? ", killed there" : ", closed there");
    return out << "seed " << round.seed << " (QV_CHAOS_SEED=" << round.seed << " QV_CHAOS_ROUNDS=1): "
               << (round.postgres ? "PostgreSQL" : "SQLite") << ", mode " << round.mode
               << (round.leaveOnServer ? ", LeaveOnServer" : "") << (round.fullDisk ? ", small disk" : "")
               << ", database locked " << round.lockMs << " ms, " << kill << change;
}

// A program's output.
std::string Output(const std::vector<std::string>& argv)
{
    std::string output;
    qv::test::RunProgram(argv, {}, &output);
    return output;
}

// The mail server's address is fixed (port 110 of kServerAddress), and a relay asks whatever
// server holds it: one test at a time on this machine has it, from whichever build tree it runs,
// for the whole of the test.
class ServerAddressLock {
public:
    ServerAddressLock() : m_fd(open("/tmp/quorvex-hostile-pop3-127.0.0.5.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            (void)flock(m_fd, LOCK_EX);
    }
    ~ServerAddressLock()
    {
        if (m_fd >= 0)
            close(m_fd); // releases the lock
    }
    ServerAddressLock(const ServerAddressLock&) = delete;
    ServerAddressLock& operator=(const ServerAddressLock&) = delete;

private:
    int m_fd;
};

class RelayChaosTest : public RelayFixture, public testing::WithParamInterface<qv::test::Backend> {
protected:
    ServerAddressLock m_serverAddressLock; // taken before SetUp, held until the test is gone

    void SetUp() override
    {
        PrepareEnvironment();
        if (GetParam() == qv::test::Backend::Sqlite) {
            // The other store: a PostgreSQL database of its own, reached through the relay's data
            // source only (the test's connections go to the SQLite store).
            m_otherPostgres = std::make_unique<qv::test::TestDatabase>(qv::test::Backend::Postgres);
            if (m_otherPostgres->Start()) {
                m_otherSource = DataSourceSection(m_otherPostgres->OdbcIniPath(), "Quorvex");
                m_otherPostgres->ReleaseEnvironment();
            } else {
                std::printf("No store switches (%s)\n", m_otherPostgres->Error().c_str());
                m_otherPostgres.reset();
            }
        }
        InstallRelay(GetParam(), kServerAddress, "mallory", "secret");
        ASSERT_FALSE(HasFatalFailure());
        const std::string odbcIni = std::getenv("ODBCINI");
        if (GetParam() == qv::test::Backend::Postgres) {
            // The other store: the SQLite one the install step makes for a data source that names
            // that driver (the README's way back).
            const std::string postgres = DataSourceSection(odbcIni, "Quorvex");
            ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", "[Quorvex]\nDriver=SQLite3\n"));
            std::string why;
            ASSERT_TRUE(m_install.Install(&why)) << why;
            m_otherSource = DataSourceSection(odbcIni, "Quorvex");
            ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", postgres));
        }
        // A message of 4.5 MB (mode "big") is too large to store; the others are not.
        std::string why;
        ASSERT_TRUE(m_install.Import("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n"
                                     "\"MessageSizeLimit\"=dword:00001000\n",
                                     &why))
            << why;
        if (GetParam() == qv::test::Backend::Sqlite) {
            // The relay waits two seconds for a locked database, not thirty: a lock outlasts it.
            const std::string odbcIni = std::getenv("ODBCINI");
            std::string section = DataSourceSection(odbcIni, "Quorvex");
            const std::size_t timeout = section.find("Timeout=30000");
            ASSERT_NE(timeout, std::string::npos) << section;
            section.replace(timeout, 13, "Timeout=2000");
            ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", section));
            m_database = m_install.Path("quorvex.db");
            ASSERT_TRUE(std::ifstream(m_database).good()) << m_database;
        }
        m_homeSource = DataSourceSection(odbcIni, "Quorvex");
        m_otherFiles = qv::test::MakeTempDir("other-store");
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
        if (m_otherPostgres) {
            // Dropped through the data sources of its own odbc.ini.
            setenv("ODBCINI", m_otherPostgres->OdbcIniPath().c_str(), 1);
            qv::test::ForgetOdbcSettings();
            m_otherPostgres.reset();
        }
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
    // Runs a statement on the other store with its own client (psql, or Python's sqlite3).
    void OnOtherStore(const std::string& sql);
    // Makes the other store hold a message waiting for the mail program under each of these row
    // IDs that it does not hold yet.
    void AddWaitingInOtherStore(const std::vector<long>& ids);
    // One start on the other store, ended as the round says, and the data source back on this one.
    void VisitOtherStore(const Round& round, const std::string& pidFile);
    // After the mail program's deletions at QUIT: the kill, the start on the other store, and the
    // start back on this one, which must not offer the deleted messages again.
    void ChangeStoreAfterQuit(const Round& round, const std::string& pidFile);
    // A round of the stores replaced in their place (PlaceRound).
    void RunPlaceRound(const struct PlaceRound& round);
    // One start on what the store's place holds now, ended as the round says.
    void VisitPlace(const struct PlaceRound& round, const std::string& pidFile);
    // Waits until the mail program is offered every ready message of the store.
    void WaitUntilReadyOffered();
    // Ends a round's report line: how often the relay started and what it logged, each Error on a
    // line of its own.
    void PrintRelayRecord() const;

    std::string m_database;
    std::string m_mounted;
    int m_starts = 0; // in this round
    // The other store, and this one (the sections of the data source "Quorvex").
    std::unique_ptr<qv::test::TestDatabase> m_otherPostgres;
    std::string m_otherSource;
    std::string m_homeSource;
    std::string m_otherFiles;        // the files of the mail waiting there
    std::set<long> m_otherWaiting;   // its row IDs
    std::vector<std::string> m_goneStores; // the suffixes of stores moved aside for good (PlaceRound)
};

// The names of the files that the rows of a query name; false when it fails.
bool NamedByRows(const char* query, std::set<std::string>* names)
{
    CDBConnection connection;
    CDBStatement rows(&connection);
    if (!rows.Execute(query))
        return false;
    while (rows.Fetch()) {
        std::string path;
        rows.GetText(1, &path);
        names->insert(path.substr(path.find_last_of('/') + 1));
    }
    return true;
}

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
    std::set<std::string> named;
    if (!NamedByRows(query, &named))
        return {};
    for (const std::string& name : named)
        files.erase(name);
    return files;
}

// Whether the fetcher's journal names a message file that a row names: a pull that has stored
// messages whose IDs only the journal holds.
bool JournalHoldsStored(const std::string& journal)
{
    std::ifstream in(journal);
    std::set<std::string> files;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("p ") && line.find(' ', 2) != std::string::npos)
            files.insert(line.substr(2, line.find(' ', 2) - 2));
    std::set<std::string> named;
    if (files.empty() || !NamedByRows("select data from Message", &named))
        return false;
    return std::any_of(files.begin(), files.end(), [&named](const std::string& name) { return named.count(name) != 0; });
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

void RelayChaosTest::OnOtherStore(const std::string& sql)
{
    std::string output;
    const std::string database = SectionSetting(m_otherSource, "Database");
    if (m_otherPostgres) {
        EXPECT_EQ(qv::test::RunProgram({"psql", "-h", SectionSetting(m_otherSource, "Servername"), "-p",
                                        SectionSetting(m_otherSource, "Port"), "-U", "quorvex", "-d", database, "-v",
                                        "ON_ERROR_STOP=1", "-c", sql},
                                       {}, &output),
                  0)
            << sql << "\n" << output;
        return;
    }
    const std::string script = "import sqlite3, sys\n"
                               "c = sqlite3.connect(sys.argv[1], timeout=30)\n"
                               "c.execute(sys.argv[2])\n"
                               "c.commit()\n";
    EXPECT_EQ(qv::test::RunProgram({"python3", "-c", script, database, sql}, {}, &output), 0) << sql << "\n" << output;
}

void RelayChaosTest::AddWaitingInOtherStore(const std::vector<long>& ids)
{
    for (long id : ids) {
        if (!m_otherWaiting.insert(id).second)
            continue;
        const std::string path = m_otherFiles + "/" + std::to_string(id);
        qv::test::WriteFile(path, "Subject: waiting in the other store under ID " + std::to_string(id) +
                                      "\r\n\r\nIt waits there.\r\n.\r\n");
        // The user and the state of a message ready for the mail program (CUtility::kUserID, 4).
        OnOtherStore(std::string("INSERT INTO Message (ID, userID, type, data, MessageDateTime, state) ") +
                     (m_otherPostgres ? "OVERRIDING SYSTEM VALUE " : "") + "VALUES (" + std::to_string(id) +
                     ", 1, 1, '" + path + "', 0, 4)");
    }
}

void RelayChaosTest::VisitOtherStore(const Round& round, const std::string& pidFile)
{
    const std::string odbcIni = std::getenv("ODBCINI");
    ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", m_otherSource));
    const std::size_t loaded = m_install.LogLinesWith("SetupConsole Loaded").size();
    ASSERT_NO_FATAL_FAILURE(Start(pidFile));
    EXPECT_TRUE(m_install.WaitForLog("SetupConsole Loaded", loaded + 1, 60s)) << m_install.LogText();
    // Everything waiting there, whatever this store's run left in the journals.
    const int waiting = static_cast<int>(m_otherWaiting.size());
    EXPECT_TRUE(WaitForCount(m_local, waiting, 30))
        << "the other store offers " << PoplibCount(m_local) << " of the " << waiting << " messages waiting there";
    std::printf("  on the other store: %zu lines of kept journal entries logged\n",
                m_install.LogLinesWith("deleted at QUIT in").size() + m_install.LogLinesWith("in the journal UidList.jnl").size());
    if (round.killOnTheOtherStore) {
        m_relay->Signal(SIGKILL);
        EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    } else {
        EXPECT_EQ(CloseRelay(), 0);
    }
    ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", m_homeSource));
}

void RelayChaosTest::ChangeStoreAfterQuit(const Round& round, const std::string& pidFile)
{
    // Retired only once the mail program has been gone for 30 seconds: the kill comes first.
    std::vector<long> deleted;
    for (const MessageRow& row : MessageRows())
        if (row.state == 4)
            deleted.push_back(row.id);
    std::printf("  killed after the mail program deleted %zu messages\n", deleted.size());
    m_relay->Signal(SIGKILL);
    EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    ASSERT_NO_FATAL_FAILURE(AddWaitingInOtherStore(deleted));
    ASSERT_NO_FATAL_FAILURE(VisitOtherStore(round, pidFile));
    // Back here the deletions are carried out: none of those messages is offered again.
    ASSERT_NO_FATAL_FAILURE(Start(pidFile));
    EXPECT_TRUE(WaitForCount(m_local, 0, 30)) << PoplibCount(m_local) << " messages deleted at QUIT offered again";
    EXPECT_EQ(CloseRelay(), 0);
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
    // LeaveOnServer, and a time limit short enough for a server that drips (none: the default).
    ASSERT_TRUE(m_install.Import(std::string("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n") +
                                     "\"LeaveOnServer\"=hex:0" + (round.leaveOnServer ? "1" : "0") +
                                     "\n\"PullTimeLimit\"=dword:0000000" + (round.dripping ? "5" : "0") + "\n",
                                 &why))
        << why;
    m_starts = 0;
    // The served mail stays in the store until the DeleteEmail schedule removes it, long after
    // the round: each round gets room of its own, a small one in a round of a full disk.
    if (!m_mounted.empty()) {
        ASSERT_NO_FATAL_FAILURE(Resize(round.fullDisk ? 30 : 256, true));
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
                         !Unnamed(body, "select data from EMailContent", "").empty()) ||
                        (round.killAt == Round::KillAt::Journal &&
                         JournalHoldsStored(m_install.Path("Messages/UidList.jnl")))) {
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
    if (round.change == Round::Change::AfterPull) {
        if (m_relay->WaitExit(0ms) == -1) {
            EXPECT_EQ(CloseRelay(), 0);
        }
        ASSERT_NO_FATAL_FAILURE(VisitOtherStore(round, commands + ".pid"));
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
    if (round.fullDisk) {
        // Mail held back for want of room fails no check of the account.
        EXPECT_TRUE(m_install.LogLinesWith("failed: the disk is full").empty()) << m_install.LogText();
        ASSERT_NO_FATAL_FAILURE(Resize(256, true));
    }

    // A last check without faults (those of the server are few): the account switched on again
    // (four failed pulls switch it off), then checks until one ends without an error.
    EXPECT_EQ(CloseRelay(), 0);
    ASSERT_TRUE(m_install.AddAccount(kServerAddress, "mallory", "secret", &why)) << why;
    bool clean = false;
    for (int attempt = 0; attempt < 6 && !clean; ++attempt) {
        if (!m_relay || m_relay->WaitExit(0ms) != -1) {
            ASSERT_NO_FATAL_FAILURE(Start(commands + ".pid"));
        }
        clean = qv::test::RunProgram({m_install.Path("qvctl"), "checkmail", "--wait"}) == 0;
    }
    EXPECT_TRUE(clean) << "no check without an error";

    // What the server held and holds, and the text of each message (as sent, or as the server
    // marked it once it was sent).
    std::map<std::string, std::set<int>> lines;
    {
        std::istringstream box(qv::test::ReadFile(commands + ".box"));
        for (std::string line; std::getline(box, line);) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            for (int k; words >> k;)
                lines[word].insert(k);
        }
    }
    ASSERT_EQ(lines["held"].size(), 1u);
    const int held = *lines["held"].begin();
    const std::set<int>& left = lines["left"];
    const std::set<int>& taken = lines["taken"];
    const std::set<int>& shared = lines["shared"];
    const std::size_t big = round.mode.find(",big=");
    const int bigOne = big == std::string::npos ? 0 : std::atoi(round.mode.c_str() + big + 5);
    std::map<std::string, int> numberOf;
    for (int k = 1; k <= held; ++k) {
        const std::string text = WithoutCr(qv::test::ReadFile(commands + "." + std::to_string(k)));
        numberOf[text] = k;
        numberOf["Status: RO\n" + text] = k;
    }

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
        if (!onServer && taken.count(k) == 0) {
            EXPECT_GE(rowsOf[k], 1) << "message " << k << " is gone from the server and was not stored";
        }
        if (clean && onServer && k != bigOne && shared.count(k) == 0 && !round.sameHeaders &&
            (!round.leaveOnServer || round.headersTell)) {
            EXPECT_GE(rowsOf[k], 1) << "message " << k << " is on the server and was never stored";
        }
    }

    if (round.change == Round::Change::AfterQuit) {
        ASSERT_NO_FATAL_FAILURE(ChangeStoreAfterQuit(round, commands + ".pid"));
    } else {
        EXPECT_EQ(CloseRelay(), 0);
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
    if (round.leaveOnServer) {
        EXPECT_EQ(deletes, 0) << "DELEs with LeaveOnServer on";
    }
    std::printf("  held %d, left on the server %zu, stored %d, DELEs %d, server faults %d, ", held, left.size(), rows,
                deletes, faults);
    PrintRelayRecord();
}

TEST_P(RelayChaosTest, EveryMessageIsOnTheServerOrStoredAndServedOnceWhateverGoesWrong)
{
    const bool postgres = GetParam() == qv::test::Backend::Postgres;
    const unsigned long first = EnvironmentNumber("QV_CHAOS_SEED", std::random_device()());
    const unsigned long rounds = EnvironmentNumber("QV_CHAOS_ROUNDS", postgres ? 3 : 6);
    for (unsigned long r = 0; r < rounds; ++r) {
        const Round round(first + r, !m_mounted.empty(), postgres, !m_otherSource.empty());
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

// A round of the stores replaced in their place, drawn from its seed: the round's mail fetched
// from a server with at most one fault (a connection cut, or the relay killed, at a drawn
// command), the mail program's deletions at QUIT (the relay then killed before it commits them,
// or closed), then one of the changes below, and a start on the store's place (which the change
// may have given another name), where a last check without faults fetches what is left. Then
// every message of the round is served exactly once, as it was sent, by the store it was stored
// in, unless the mail program deleted it; none is offered again.
struct PlaceRound {
    enum class Change {
        MovedAsideAndBack, // moved aside, a new store made in its place for a start, put back
        OlderCopy,         // a copy from before the round put in its place for a start, then back
        NewUnderOldName,   // moved aside for good: a new store under its name holds the mail from now on
        OtherName,         // the next start reaches the same store by another name
    };
    unsigned long seed = 0;
    Change change = Change::MovedAsideAndBack;
    std::string mode;                 // the server's
    bool killAfterQuit = false;       // the relay killed before it commits the deletions
    bool killInThePlace = false;      // the start on what replaced the store ends with a kill
    std::mt19937 random;              // the mail program's deletions

    explicit PlaceRound(unsigned long s)
        : seed(s), random(static_cast<std::mt19937::result_type>(s))
    {
        auto between = [this](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        change = static_cast<Change>(between(0, 3));
        mode = "tag=p" + std::to_string(s) + ",chaos=" + std::to_string(s) + ",faults=1,count=" +
               std::to_string(between(3, 7));
        // A new store under the old name gets mail of its own.
        if (change == Change::NewUnderOldName)
            mode += ",refill=1";
        killAfterQuit = between(0, 1) == 1;
        killInThePlace = between(0, 1) == 1;
    }
};

std::ostream& operator<<(std::ostream& out, const PlaceRound& round)
{
    static const char* const changes[] = {"moved aside, a new store for a start, put back",
                                          "an older copy put back for a start", "a new store for good under its name",
                                          "the same store by another name"};
    return out << "seed " << round.seed << " (QV_CHAOS_SEED=" << round.seed << " QV_CHAOS_ROUNDS=1): mode "
               << round.mode << ", " << (round.killAfterQuit ? "killed" : "closed") << " after deletions at QUIT, "
               << changes[static_cast<int>(round.change)] << (round.killInThePlace ? ", killed there" : "");
}

void RelayChaosTest::WaitUntilReadyOffered()
{
    // The local server reads the store's ready messages every few seconds, and retires what a
    // journal of deletions at QUIT names after it has stopped offering it: the rows are read
    // again at each look, or a look between the two would wait for messages rightly withheld.
    int ready = 0;
    int offered = -1;
    std::string rows;
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(500ms)) {
        ready = 0;
        rows.clear();
        for (const MessageRow& row : MessageRows()) {
            ready += row.state == 4 ? 1 : 0;
            rows += "\n  " + std::to_string(row.id) + " state " + std::to_string(row.state) + " " + row.path;
        }
        offered = PoplibCount(m_local);
        if (offered == ready)
            return;
    }
    FAIL() << offered << " offered, " << ready << " ready of the rows:" << rows;
}

void RelayChaosTest::PrintRelayRecord() const
{
    const std::vector<std::string> errors = m_install.LogLinesWith(" Error ");
    std::printf("relay started %d times, %zu Errors and %zu Warnings logged\n", m_starts, errors.size(),
                m_install.LogLinesWith(" Warning ").size());
    for (const std::string& line : errors)
        std::printf("    %s\n", line.c_str());
}

void RelayChaosTest::VisitPlace(const PlaceRound& round, const std::string& pidFile)
{
    const std::size_t loaded = m_install.LogLinesWith("SetupConsole Loaded").size();
    ASSERT_NO_FATAL_FAILURE(Start(pidFile));
    EXPECT_TRUE(m_install.WaitForLog("SetupConsole Loaded", loaded + 1, 60s)) << m_install.LogText();
    // The first pass of the local server has carried out what the journal holds for that store.
    EXPECT_GE(PoplibCount(m_local), 0);
    // Neither a new store nor a copy from before the round knows the files of the round's mail.
    EXPECT_TRUE(m_install.LogLinesWith("from Messages/Incoming: no message row names it").empty())
        << m_install.LogText();
    if (round.killInThePlace) {
        m_relay->Signal(SIGKILL);
        EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    } else {
        EXPECT_EQ(CloseRelay(), 0);
    }
}

void RelayChaosTest::RunPlaceRound(const PlaceRound& constRound)
{
    PlaceRound round = constRound;
    const std::string folder = qv::test::MakeTempDir("place");
    const std::string commands = folder + "/commands.txt";
    const std::string pidFile = commands + ".pid";
    qv::test::TestHttpServer server("popfetch/tests/hostile_pop3_server.py",
                                    {round.mode, commands, std::string(kServerAddress) + ":110"});
    ASSERT_NE(server.Port(), 0) << "the hostile server did not start";
    std::ofstream(m_install.Path("Quorvex log.txt"), std::ios::trunc).flush();
    std::string why;
    ASSERT_TRUE(m_install.AddAccount(kServerAddress, "mallory", "secret", &why)) << why;
    ASSERT_TRUE(m_install.Import("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n"
                                 "\"LeaveOnServer\"=hex:00\n\"PullTimeLimit\"=dword:00000000\n",
                                 &why))
        << why;
    m_starts = 0;
    if (!m_mounted.empty()) {
        ASSERT_NO_FATAL_FAILURE(Resize(256, true));
    }
    const std::string odbcIni = std::getenv("ODBCINI");
    ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", m_homeSource));
    StorePlace place(m_homeSource, m_install);
    if (round.change == PlaceRound::Change::OlderCopy) {
        ASSERT_NO_FATAL_FAILURE(place.Backup());
    }

    // The round's mail, through the server's fault.
    bool done = false;
    for (int attempt = 0; attempt < 8 && !done; ++attempt) {
        if (!m_relay || m_relay->WaitExit(0ms) != -1) {
            ASSERT_NO_FATAL_FAILURE(Start(pidFile));
        }
        done = CheckMail();
    }
    ASSERT_TRUE(done) << "no transaction came to its end";
    const std::string tag = " p" + std::to_string(round.seed) + ".";
    auto ofRound = [&tag](const std::string& text) { return text.find(tag) != std::string::npos; };
    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyOffered());
    const std::vector<std::string> offered = PoplibRetrieveAll(m_local, false, &why);
    ASSERT_TRUE(why.empty()) << why;
    std::vector<int> numbers;
    std::vector<std::string> waiting, deleted; // of the round's mail
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (!ofRound(offered[i]))
            continue;
        waiting.push_back(offered[i]);
        if (round.random() % 2 == 0) {
            numbers.push_back(static_cast<int>(i + 1));
            deleted.push_back(offered[i]);
        }
    }
    std::vector<std::string> waitingFiles;
    for (const MessageRow& row : MessageRows())
        if (row.state == 4)
            waitingFiles.push_back(row.path);
    if (!numbers.empty()) {
        ASSERT_TRUE(PoplibDelete(m_local, numbers));
    }
    if (round.killAfterQuit) {
        m_relay->Signal(SIGKILL);
        EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    } else {
        EXPECT_EQ(CloseRelay(), 0);
    }
    std::printf("  %zu messages waiting, %zu deleted at QUIT\n", waiting.size(), deleted.size());

    // The change, and a start on what is in the store's place then.
    const std::string gone = "_gone" + std::to_string(round.seed);
    switch (round.change) {
    case PlaceRound::Change::MovedAsideAndBack:
        ASSERT_NO_FATAL_FAILURE(place.MoveAside("_aside"));
        ASSERT_NO_FATAL_FAILURE(place.MakeNew());
        ASSERT_NO_FATAL_FAILURE(VisitPlace(round, pidFile));
        ASSERT_NO_FATAL_FAILURE(place.PutBack("_aside"));
        break;
    case PlaceRound::Change::OlderCopy:
        ASSERT_NO_FATAL_FAILURE(place.RestoreBackup());
        ASSERT_NO_FATAL_FAILURE(VisitPlace(round, pidFile));
        ASSERT_NO_FATAL_FAILURE(place.PutBack("_aside"));
        break;
    case PlaceRound::Change::NewUnderOldName:
        ASSERT_NO_FATAL_FAILURE(place.MoveAside(gone));
        ASSERT_NO_FATAL_FAILURE(place.MakeNew());
        m_goneStores.push_back(gone);
        break;
    case PlaceRound::Change::OtherName:
        ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", place.OtherName()));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(Start(pidFile));
    bool clean = false;
    for (int attempt = 0; attempt < 6 && !clean; ++attempt) {
        if (m_relay->WaitExit(0ms) != -1) {
            ASSERT_NO_FATAL_FAILURE(Start(pidFile));
        }
        clean = qv::test::RunProgram({m_install.Path("qvctl"), "checkmail", "--wait"}) == 0;
    }
    EXPECT_TRUE(clean) << "no check without an error";

    // What the round's server ever held, and what must be served now: all of it but what the
    // mail program deleted, or (a new store for good) what is left of it on the server.
    std::istringstream box(qv::test::ReadFile(commands + ".box"));
    int held = 0;
    for (std::string line; std::getline(box, line);)
        if (line.starts_with("held "))
            held = std::atoi(line.c_str() + 5);
    std::vector<std::string> expected;
    for (int k = 1; k <= held; ++k)
        expected.push_back(WithoutCr(qv::test::ReadFile(commands + "." + std::to_string(k))));
    for (const std::string& text :
         round.change == PlaceRound::Change::NewUnderOldName ? waiting : deleted) {
        const auto at = std::find(expected.begin(), expected.end(), text);
        EXPECT_NE(at, expected.end()) << "served as no message was sent:\n" << text;
        if (at != expected.end())
            expected.erase(at);
    }
    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyOffered());
    why.clear();
    std::vector<std::string> served = PoplibRetrieveAll(m_local, true, &why);
    std::erase_if(served, [&ofRound](const std::string& text) { return !ofRound(text); });
    EXPECT_EQ(Sorted(served), Sorted(expected)) << why;
    EXPECT_EQ(CloseRelay(), 0);
    if (round.change == PlaceRound::Change::OtherName) {
        ASSERT_TRUE(UseDataSource(odbcIni, "Quorvex", m_homeSource));
    }
    // The files of the mail that waits in the store moved aside for good stay with it.
    if (round.change == PlaceRound::Change::NewUnderOldName) {
        for (const std::string& path : waitingFiles)
            EXPECT_TRUE(std::filesystem::exists(path)) << path << " of the store moved aside is gone";
    }
    std::printf("  held %d, served %zu, ", held, served.size());
    PrintRelayRecord();
}

TEST_P(RelayChaosTest, NoMessageIsLostWhenTheStoreIsReplacedInItsPlace)
{
    const bool postgres = GetParam() == qv::test::Backend::Postgres;
    const unsigned long first = EnvironmentNumber("QV_CHAOS_SEED", std::random_device()());
    const unsigned long rounds = EnvironmentNumber("QV_CHAOS_ROUNDS", postgres ? 4 : 6);
    unsigned long passed = 0;
    for (unsigned long r = 0; r < rounds; ++r) {
        const PlaceRound round(first + r);
        SCOPED_TRACE(testing::PrintToString(round));
        std::printf("Round %lu: %s\n", r + 1, testing::PrintToString(round).c_str());
        std::fflush(stdout);
        RunPlaceRound(round);
        if (HasFailure()) {
            ADD_FAILURE() << "failed: " << round << "; the run up to it: QV_CHAOS_SEED=" << first
                          << " QV_CHAOS_ROUNDS=" << r + 1 << "\nthe relay's log of the round:\n" << m_install.LogText();
            break;
        }
        ++passed;
    }
    std::printf("%lu of %lu rounds passed\n", passed, rounds);
    StorePlace(m_homeSource, m_install).DropLeftovers(m_goneStores);
}

INSTANTIATE_TEST_SUITE_P(Stores, RelayChaosTest, testing::Values(qv::test::Backend::Sqlite, qv::test::Backend::Postgres),
                         [](const testing::TestParamInfo<qv::test::Backend>& info) {
                             return std::string(qv::test::BackendName(info.param));
                         });


// ---- A print step cut short ----
//
// Rounds of their own, drawn from the same seeds: every message printed (print choice 1), the relay
// killed while it prints, then 1 to 2.5 s after each of up to five starts began finishing that
// work ("Finishing the processing of N message(s)"). A kill reprints at most the message it found
// in hand, so no message prints more than twice; a message during whose print the relay ended
// twice in a row is set aside, named in an Error, and every other one prints; and the mail
// program gets every message once, printed or not. The print jobs are counted on the test
// printer by the text of the message they print.

struct PrintRound {
    unsigned long seed = 0;
    int count = 0;         // messages on the server
    int size = 0;          // bytes of each (0: a line or two), a page of print per 4 KB or so
    int killAtMessage = 0; // the first kill: once the print step has begun this message
    int killDelayMs = 0;   // ... and this long after
    std::vector<int> finishingKillsMs; // a start killed this long after its finishing began, each

    explicit PrintRound(unsigned long s) : seed(s)
    {
        std::mt19937 random(static_cast<std::mt19937::result_type>(s));
        auto between = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        // Enough to print for several seconds, so that the kills of the starts find it printing.
        count = between(30, 90);
        size = random() % 2 ? between(1, 12) * 1000 : 0;
        killAtMessage = between(1, count / 2);
        killDelayMs = between(0, 400);
        for (int starts = between(1, 5); starts > 0; --starts)
            finishingKillsMs.push_back(between(1000, 2500));
    }
};

std::ostream& operator<<(std::ostream& out, const PrintRound& round)
{
    out << "seed " << round.seed << " (QV_CHAOS_SEED=" << round.seed << " QV_CHAOS_ROUNDS=1): " << round.count
        << " messages of " << (round.size ? std::to_string(round.size) + " bytes" : "a line") << ", killed " << round.killDelayMs << " ms after message " << round.killAtMessage
        << " began to print, then at its next starts " << round.finishingKillsMs.size()
        << " times (ms after the finishing began):";
    for (int ms : round.finishingKillsMs)
        out << " " << ms;
    return out;
}

class RelayPrintChaosTest : public RelayChaosTest {
protected:
    void RunPrintRound(const PrintRound& round);
    // Kills the relay once the log holds more lines with text than before, after delayMs; false
    // when it ended first, or no such line came within the time (it is left running then).
    bool KillAfterLogLine(const char* text, std::size_t before, int delayMs, std::chrono::seconds within);
    // Waits until no message of the round waits for a step; false when some still do.
    bool WaitUntilProcessed(const std::string& tag, std::chrono::seconds within);
};

bool RelayPrintChaosTest::KillAfterLogLine(const char* text, std::size_t before, int delayMs,
                                           std::chrono::seconds within)
{
    for (auto end = std::chrono::steady_clock::now() + within; m_install.LogLinesWith(text).size() <= before;) {
        if (std::chrono::steady_clock::now() > end || m_relay->WaitExit(10ms) != -1)
            return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (m_relay->WaitExit(0ms) != -1)
        return false;
    m_relay->Signal(SIGKILL);
    EXPECT_EQ(m_relay->WaitExit(10s), 128 + SIGKILL);
    std::printf("  killed %d ms after \"%s\"\n", delayMs, text);
    return true;
}

bool RelayPrintChaosTest::WaitUntilProcessed(const std::string& tag, std::chrono::seconds within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    for (;; std::this_thread::sleep_for(200ms)) {
        const std::vector<MessageRow> rows = MessageRows();
        if (std::none_of(rows.begin(), rows.end(), [&tag](const MessageRow& row) {
                return row.state < 4 && qv::test::ReadFile(row.path).find(tag) != std::string::npos;
            }))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
    }
}

void RelayPrintChaosTest::RunPrintRound(const PrintRound& round)
{
    const std::string folder = qv::test::MakeTempDir("print-chaos");
    const std::string commands = folder + "/commands.txt";
    const std::string tag = "p" + std::to_string(round.seed);
    qv::test::TestHttpServer server("popfetch/tests/hostile_pop3_server.py",
                                    {"tag=" + tag + ",count=" + std::to_string(round.count) +
                                         (round.size ? ",size=" + std::to_string(round.size) : ""),
                                     commands,
                                     std::string(kServerAddress) + ":110"});
    ASSERT_NE(server.Port(), 0) << "the hostile server did not start";
    std::ofstream(m_install.Path("Quorvex log.txt"), std::ios::trunc).flush();
    std::string why;
    ASSERT_TRUE(m_install.AddAccount(kServerAddress, "mallory", "secret", &why)) << why;
    ASSERT_TRUE(m_install.Import("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n"
                                 "\"LeaveOnServer\"=hex:00\n\"PullTimeLimit\"=dword:00000000\n\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\RuleEngine]\n\"PrintFlag\"=hex:01\n",
                                 &why))
        << why;
    if (!m_mounted.empty()) {
        ASSERT_NO_FATAL_FAILURE(Resize(256, true));
    }
    const int lastJob = LastJobId();
    const std::string pidFile = commands + ".pid";
    int kills = 0;

    // Killed while it prints.
    constexpr const char* kPrinting = "\tPrinting message ID ";
    ASSERT_NO_FATAL_FAILURE(Start(pidFile));
    ASSERT_EQ(m_install.Qvctl("checkmail"), 0);
    const std::size_t begun = static_cast<std::size_t>(round.killAtMessage - 1);
    kills += KillAfterLogLine(kPrinting, begun, round.killDelayMs, 120s) ? 1 : 0;
    // Then killed as each start finishes that work, while there is work left.
    constexpr const char* kFinishing = "Finishing the processing of ";
    for (int delayMs : round.finishingKillsMs) {
        if (m_relay->WaitExit(0ms) == -1) {
            EXPECT_EQ(CloseRelay(), 0);
        }
        if (WaitUntilProcessed(tag, 0s))
            break;
        const std::size_t finishing = m_install.LogLinesWith(kFinishing).size();
        ASSERT_NO_FATAL_FAILURE(Start(pidFile));
        kills += KillAfterLogLine(kFinishing, finishing, delayMs, 60s) ? 1 : 0;
    }
    if (m_relay->WaitExit(0ms) != -1) {
        ASSERT_NO_FATAL_FAILURE(Start(pidFile));
    }
    EXPECT_TRUE(WaitUntilProcessed(tag, 300s)) << m_install.LogText();
    EXPECT_EQ(qv::test::RunProgram({m_install.Path("qvctl"), "checkmail", "--wait"}), 0) << m_install.LogText();

    // The store: each message once, every one ready for the mail program.
    const std::regex numbered("Message (\\d+) for mallory " + tag + "\\.");
    std::map<long, int> numberOfRow;
    std::map<int, int> rowsOf;
    for (const MessageRow& row : MessageRows()) {
        std::smatch found;
        const std::string text = qv::test::ReadFile(row.path);
        if (!std::regex_search(text, found, numbered))
            continue;
        EXPECT_EQ(row.state, 4) << row.path;
        numberOfRow[row.id] = std::stoi(found[1]);
        ++rowsOf[std::stoi(found[1])];
    }
    // The mail program: every message once, as it was sent but for the "PRN: " of a message chosen
    // for printing (all of them).
    ASSERT_TRUE(WaitForCount(m_local, round.count, 30)) << PoplibCount(m_local) << " served of " << round.count;
    std::map<int, int> servedOf;
    for (const std::string& text : PoplibRetrieveAll(m_local, true, &why)) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, numbered)) << text;
        const int k = std::stoi(found[1]);
        std::string sent = WithoutCr(qv::test::ReadFile(commands + "." + std::to_string(k)));
        sent.replace(sent.find("\nSubject: ") + 10, 0, "PRN: ");
        EXPECT_EQ(text, sent) << "message " << k;
        ++servedOf[k];
    }
    EXPECT_EQ(CloseRelay(), 0);

    // The paper (the printer may have jobs of other tests too: a round's show its tag).
    std::map<int, int> printedOf;
    for (const PrintedJob& job : JobsAfter(lastJob, 120s)) {
        std::smatch found;
        if (job.completed && std::regex_search(job.text, found, numbered))
            ++printedOf[std::stoi(found[1])];
    }
    std::set<int> setAside;
    for (const std::string& line : m_install.LogLinesWith("is not printed: Quorvex ended twice in a row")) {
        EXPECT_NE(line.find(" Error "), std::string::npos) << line;
        const std::size_t at = line.find("\tMessage ");
        ASSERT_NE(at, std::string::npos) << line;
        setAside.insert(numberOfRow[std::atol(line.c_str() + at + 9)]);
    }
    int reprints = 0;
    for (int k = 1; k <= round.count; ++k) {
        EXPECT_EQ(rowsOf[k], 1) << "message " << k << " stored once";
        EXPECT_EQ(servedOf[k], 1) << "message " << k << " served once";
        EXPECT_LE(printedOf[k], 2) << "message " << k << " printed more than twice";
        if (setAside.count(k) == 0) {
            EXPECT_GE(printedOf[k], 1) << "message " << k << " never printed, and not set aside";
        }
        reprints += std::max(printedOf[k] - 1, 0);
    }
    EXPECT_LE(reprints, kills) << "a kill reprints at most the message in hand";
    std::printf("  %d messages, %d kills, %d printed again, %zu set aside\n", round.count, kills, reprints,
                setAside.size());
}

TEST_P(RelayPrintChaosTest, APrintStepCutShortPrintsAgainAtMostTheMessageInHand)
{
    const bool postgres = GetParam() == qv::test::Backend::Postgres;
    const unsigned long first = EnvironmentNumber("QV_CHAOS_SEED", std::random_device()());
    const unsigned long rounds = EnvironmentNumber("QV_CHAOS_ROUNDS", postgres ? 2 : 3);
    for (unsigned long r = 0; r < rounds; ++r) {
        const PrintRound round(first + r);
        SCOPED_TRACE(testing::PrintToString(round));
        std::printf("Print round %lu: %s\n", r + 1, testing::PrintToString(round).c_str());
        std::fflush(stdout);
        RunPrintRound(round);
        if (HasFailure()) {
            ADD_FAILURE() << "failed: " << round << "; the run up to it: QV_CHAOS_SEED=" << first
                          << " QV_CHAOS_ROUNDS=" << r + 1 << "\nthe relay's log of the round:\n" << m_install.LogText();
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RelayPrintChaosTest,
                         testing::Values(qv::test::Backend::Sqlite, qv::test::Backend::Postgres),
                         [](const testing::TestParamInfo<qv::test::Backend>& info) {
                             return std::string(qv::test::BackendName(info.param));
                         });

} // namespace
} // namespace mainroad
