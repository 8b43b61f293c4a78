// The host program Quorvex itself, with the stand-in components: one relay per user, requests
// from another process (qvctl), start-ups that fail or are cancelled, and the close on a
// termination signal.

#include "HostTestSupport.h"
#include "ChildProcess.h"
#include "DesktopPeers.h"
#include "StandIns.h"

#include "platform/testsupport/TestSupport.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace hosttest {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kCloseOrder = {"PopProxy Shutdown", "PrintWorker Shutdown", "MessageDriver Shutdown",
                                              "RuleEngine Shutdown", "Console Shutdown", "Database Shutdown"};

class HostProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_START_TEST_DATABASE(m_db);
        m_install = qv::test::UseNewInstallFolder();
        RegisterStandIns();
        AddAccount("mail.example", "alice", "secret");
    }
    void TearDown() override { m_db.Stop(); }

    static std::string Quorvex() { return qv::test::BinDir() + "/Quorvex"; }
    static int Qvctl(const std::string& command) { return qv::test::RunProgram({qv::test::BinDir() + "/qvctl", command}); }
    // Waits until the relay's components are up (the console is the last to start).
    static bool WaitUntilRunning() { return WaitForJournal("Console Startup") && WaitForRelay(); }
    static bool WaitForRelay()
    {
        for (int i = 0; i < 500; ++i) {
            if (Qvctl("running") == 0)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The components' shutdowns (a fetch plug-in's own belongs to its transaction).
    static std::vector<std::string> Shutdowns()
    {
        std::vector<std::string> lines = Filter(" Shutdown");
        std::erase(lines, "Fetch Shutdown");
        return lines;
    }
    static std::vector<std::string> Filter(const std::string& suffix)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Journal())
            if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                lines.push_back(line);
        return lines;
    }

    qv::test::TestDatabase m_db{qv::test::Backend::Sqlite};
    std::string m_install;
};

TEST_F(HostProgramTest, SecondStartEndsAtOnceAndRequestsReachTheRunningRelay)
{
    ChildProcess relay(Quorvex());
    ASSERT_TRUE(relay.Started());
    ASSERT_TRUE(WaitUntilRunning());

    std::string said;
    EXPECT_EQ(qv::test::RunProgram({Quorvex()}, {}, &said), 0);
    EXPECT_NE(said.find("Quorvex already runs for this user"), std::string::npos) << said;
    EXPECT_EQ(JournalStartingWith("Database Startup").size(), 1u) << "one relay";

    EXPECT_EQ(Qvctl("checkmail"), 0);
    EXPECT_TRUE(WaitForJournal("Fetch GetMessages mail.example alice"));
    EXPECT_TRUE(WaitForJournal("Console ShowStatus 0"));

    EXPECT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
    EXPECT_EQ(Shutdowns(), kCloseOrder);
    EXPECT_TRUE(LogLinesWith(m_install, "Please confirm").empty()) << "the close did not ask";
    EXPECT_EQ(Qvctl("running"), 1);
    EXPECT_EQ(Qvctl("close"), 1);
}

TEST_F(HostProgramTest, QvctlSaysWhatItDoesAndWhetherTheRelayRuns)
{
    std::string said;
    for (const char* help : {"--help", "-h", "help"}) {
        said.clear();
        EXPECT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/qvctl", help}, {}, &said), 0) << help;
        for (const char* command : {"checkmail --wait", "close", "running", "Exit status"})
            EXPECT_NE(said.find(command), std::string::npos) << help << ": " << command << "\n" << said;
    }
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"checkmial"}, {}, {"close", "--wait"}, {"checkmail", "--now"}, {"checkmail", "--wait", "x"}}) {
        std::vector<std::string> argv = {qv::test::BinDir() + "/qvctl"};
        argv.insert(argv.end(), wrong.begin(), wrong.end());
        said.clear();
        EXPECT_EQ(qv::test::RunProgram(argv, {}, &said), 2);
        EXPECT_NE(said.find("qvctl --help"), std::string::npos) << said;
    }
    // Where it looked, and what chose that folder.
    const std::string xdg = qv::test::MakeTempDir("xdg");
    struct Row {
        std::vector<std::string> env;
        std::string folder, why;
    };
    std::vector<Row> rows = {
        {{}, std::getenv("QUORVEX_RUNTIME_DIR"), "the runtime folder that QUORVEX_RUNTIME_DIR names"},
        {{"QUORVEX_RUNTIME_DIR=", "XDG_RUNTIME_DIR=" + xdg}, xdg + "/quorvex",
         "the runtime folder in XDG_RUNTIME_DIR (QUORVEX_RUNTIME_DIR is not set)"}};
    if (geteuid() == 0)
        rows.push_back({{"QUORVEX_RUNTIME_DIR=", "XDG_RUNTIME_DIR="}, "/run/quorvex",
                        "the runtime folder of user 0 when neither QUORVEX_RUNTIME_DIR nor XDG_RUNTIME_DIR is set"});
    for (const Row& row : rows) {
        said.clear();
        EXPECT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/qvctl", "running"}, row.env, &said), 1);
        EXPECT_EQ(said, "qvctl: Quorvex is not running\nqvctl: looked for it in " + row.folder + ", " + row.why +
                            "; a relay started by another user or with other values of these is not seen\n");
    }
    said.clear();
    EXPECT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/qvctl", "checkmail", "--wait"}, {}, &said), 1);

    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitUntilRunning());
    said.clear();
    EXPECT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/qvctl", "running"}, {}, &said), 0);
    EXPECT_EQ(said, "qvctl: Quorvex is running\n");
    EXPECT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
}

// "checkmail --wait" returns once the check it asked for has ended, with 3 when an account failed;
// plain "checkmail" returns at once.
TEST_F(HostProgramTest, CheckmailWaitEndsWithTheCheckAndTellsWhetherItFailed)
{
    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitUntilRunning());
    const std::string qvctl = qv::test::BinDir() + "/qvctl";
    EXPECT_EQ(qv::test::RunProgram({qvctl, "checkmail", "--wait"}), 0);
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), 1u);
    EXPECT_EQ(JournalStartingWith("PrintWorker Run").size(), 1u) << "the whole check ran before qvctl returned";

    SetControl("Fetch", "GetMessages", 0x80070525u); // the log-on is refused
    std::string said;
    EXPECT_EQ(qv::test::RunProgram({qvctl, "checkmail", "--wait"}, {}, &said), 3);
    EXPECT_NE(said.find("qvctl: the mail check did not get all mail: account \"alice\" on mail.example: the server "
                        "refused the user name\nqvctl: the log says more: " +
                        m_install + "/Quorvex log.txt\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), 2u);

    // A check under way is waited for, and then a check of the request's own is made.
    SetControl("Fetch", "GetMessages", 0);
    SetControl("Fetch", "Block", 2);
    EXPECT_EQ(Qvctl("checkmail"), 0);
    ASSERT_TRUE(WaitForJournal("Fetch blocking"));
    std::thread release([] {
        std::this_thread::sleep_for(500ms);
        SetControl("Fetch", "Block", 0);
        SetControl("Fetch", "Release", 1);
    });
    EXPECT_EQ(qv::test::RunProgram({qvctl, "checkmail", "--wait"}), 0);
    release.join();
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages mail.example alice").size(), 4u);

    EXPECT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
}

// A relay closed while "checkmail --wait" waits for its check: qvctl says so with a status of its
// own, not the one of a relay that does not run (1) nor the one of a failed account (3).
TEST_F(HostProgramTest, ACloseDuringCheckmailWaitEndsItWithTheStatusOfARelayThatEnded)
{
    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitUntilRunning());
    SetControl("Fetch", "Block", 1); // until the close cancels the pull
    int status = -1;
    std::string said;
    std::thread waiting([&status, &said] {
        status = qv::test::RunProgram({qv::test::BinDir() + "/qvctl", "checkmail", "--wait"}, {}, &said);
    });
    EXPECT_TRUE(WaitForJournal("Fetch blocking"));
    EXPECT_EQ(Qvctl("close"), 0);
    waiting.join();
    EXPECT_EQ(status, 4) << said;
    EXPECT_NE(said.find("before the check"), std::string::npos) << said;
    EXPECT_NE(said.find(m_install + "/Quorvex log.txt"), std::string::npos) << said;
    EXPECT_EQ(relay.WaitExit(30s), 0);
}

TEST_F(HostProgramTest, ARelayOfAUserWithoutAnInstallationSaysWhereItLooked)
{
    const std::string store = qv::test::MakeTempDir("elsewhere") + "/registry.reg";
    std::string said;
    EXPECT_EQ(qv::test::RunProgram({Quorvex()}, {"QUORVEX_REGISTRY=" + store}, &said), 1);
    EXPECT_NE(said.find("Quorvex is not installed for this user: the registry store " + store), std::string::npos)
        << said;
    EXPECT_TRUE(Journal().empty()) << "nothing was started";
}

// The relay is reached (by qvctl, and by a second start that must end) only through its runtime
// folder. One that another user made first (in a folder open to all that QUORVEX_RUNTIME_DIR names, say),
// or a symbolic link, is never used: a relay there would run unreachable, and a second one could
// start beside it. It does not start, says why, and writes nothing there.
TEST_F(HostProgramTest, ARelayWhoseRuntimeFolderIsNotItsOwnDoesNotStart)
{
    const std::string base = qv::test::MakeTempDir("runtime");
    std::filesystem::create_directory(base + "/target");
    std::filesystem::permissions(base + "/target", std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(base + "/target", base + "/link");
    struct Case {
        const char* name;
        const char* reason;
        const char* watched; // the folder that must stay empty
    };
    std::vector<Case> cases = {{"link", "it is a symbolic link", "target"}};
    if (geteuid() == 0) {
        const std::string foreign = base + "/foreign";
        std::filesystem::create_directory(foreign);
        std::filesystem::permissions(foreign, std::filesystem::perms::all);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        cases.push_back({"foreign", "it belongs to user 65534", "foreign"});
    }
    const std::string qvctl = qv::test::BinDir() + "/qvctl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "/" + c.name;
        const std::vector<std::string> env = {"QUORVEX_RUNTIME_DIR=" + folder};
        const std::string told = "Quorvex cannot start: its runtime folder " + folder + " cannot be used (" + c.reason;
        {
            ChildProcess relay(Quorvex(), env);
            ASSERT_EQ(relay.WaitExit(30s), 1);
        }
        EXPECT_TRUE(Journal().empty()) << "nothing was started";
        EXPECT_EQ(LogLinesWith(m_install, told).size(), 1u);
        EXPECT_TRUE(std::filesystem::is_empty(base + "/" + c.watched));
        std::string said;
        EXPECT_EQ(qv::test::RunProgram({Quorvex()}, env, &said), 1);
        EXPECT_NE(said.find(told), std::string::npos) << said;
        said.clear();
        EXPECT_EQ(qv::test::RunProgram({qvctl, "running"}, env, &said), 1);
        EXPECT_NE(said.find("the runtime folder " + folder + " cannot be used (" + c.reason), std::string::npos)
            << said;
        EXPECT_TRUE(std::filesystem::is_empty(base + "/" + c.watched));
    }
}

TEST_F(HostProgramTest, TwoStartsAtNearlyTheSameMomentGiveOneRelay)
{
    ChildProcess first(Quorvex());
    ChildProcess second(Quorvex());
    ASSERT_TRUE(first.Started() && second.Started());
    // One of them gives up at once; the other runs the relay.
    int firstExit = -1;
    int secondExit = -1;
    for (auto deadline = std::chrono::steady_clock::now() + 15s;
         firstExit == -1 && secondExit == -1 && std::chrono::steady_clock::now() < deadline;) {
        firstExit = first.WaitExit(0ms);
        secondExit = second.WaitExit(0ms);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE((firstExit == 0) != (secondExit == 0)) << firstExit << " " << secondExit;
    ChildProcess& relay = firstExit == 0 ? second : first;
    ASSERT_TRUE(WaitUntilRunning());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(relay.WaitExit(0ms), -1) << "the relay runs on";
    EXPECT_EQ(JournalStartingWith("Database Startup").size(), 1u);
    EXPECT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
}

TEST_F(HostProgramTest, AFailingStartupEndsWithAnErrorAfterShuttingDownWhatStarted)
{
    SetControl("RuleEngine", "Startup", 0x80004005u);
    std::string said;
    EXPECT_EQ(qv::test::RunProgram({Quorvex()}, {}, &said), 1);
    // Where it was started, the relay says why it could not start.
    EXPECT_NE(said.find("Quorvex COM Error"), std::string::npos) << said;
    EXPECT_NE(said.find("Initialization failed. Exiting."), std::string::npos) << said;
    EXPECT_EQ(Filter(" Startup"), (std::vector<std::string>{"Database Startup", "RuleEngine Startup"}));
    EXPECT_EQ(Shutdowns(), (std::vector<std::string>{"RuleEngine Shutdown", "Database Shutdown"}));
    EXPECT_EQ(LogLinesWith(m_install, "Initialization failed. Exiting.").size(), 1u);
    EXPECT_EQ(LogLinesWith(m_install, "Quorvex COM Error").size(), 1u) << "the box nobody sees is logged";
}

TEST_F(HostProgramTest, ADamagedRegistryStoreIsNamedInTheLogWithItsLine)
{
    // Without a readable store there is no "Install Directory": the log goes beside the program,
    // so the relay runs from a copy of the programs of its own.
    const std::string programs = m_install + "/programs";
    std::filesystem::create_directories(programs);
    for (const auto& entry : std::filesystem::directory_iterator(qv::test::BinDir()))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), programs / entry.path().filename());
    const std::string store = qv::registry::StorePath();
    const std::string text = qv::test::ReadFile(store);
    ASSERT_FALSE(text.empty());
    const long line = std::count(text.begin(), text.end(), '\n') + 1;
    qv::test::WriteFile(store, text + "\"Cut\"=hex:0\n");

    ChildProcess relay(programs + "/Quorvex");
    EXPECT_EQ(relay.WaitExit(30s), 1);
    const std::vector<std::string> said = LogLinesWith(programs, "The registry store cannot be used: ");
    ASSERT_EQ(said.size(), 1u) << qv::test::ReadFile(programs + "/Quorvex log.txt");
    EXPECT_NE(said[0].find(store + ":" + std::to_string(line) + ": "), std::string::npos) << said[0];
}

TEST_F(HostProgramTest, CancelledSetupWizardEndsWithItsOwnStatusAfterShuttingEverythingDown)
{
    SetControl("Console", "Startup", ERROR_CANCELLED);
    ChildProcess relay(Quorvex());
    EXPECT_EQ(relay.WaitExit(30s), 4) << "a script tells a cancelled set-up from a relay that ran";
    EXPECT_EQ(Shutdowns(), kCloseOrder);
    EXPECT_EQ(LogLinesWith(m_install, "User cancelled. Exiting.").size(), 1u);
    EXPECT_TRUE(LogLinesWith(m_install, "Please confirm").empty());
}

TEST_F(HostProgramTest, AnInterruptedUpgradeIsAskedAboutBeforeAnythingStarts)
{
    qv::test::SetMachineDword("Software\\Zantor\\Quorvex\\Upgrade", "SetupCancelled", 1);
    ChildProcess relay(Quorvex());
    EXPECT_EQ(relay.WaitExit(30s), 2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(LogLinesWith(m_install, "The Quorvex upgrade was not completely installed.").size(), 1u);
}

TEST_F(HostProgramTest, TerminationSignalClosesWithoutAsking)
{
    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitUntilRunning());
    relay.Signal(SIGTERM);
    EXPECT_EQ(relay.WaitExit(30s), 0);
    EXPECT_EQ(Shutdowns(), kCloseOrder);
    EXPECT_TRUE(LogLinesWith(m_install, "Please confirm").empty());
}

TEST_F(HostProgramTest, SchedulesAreArmedAfterTheStartupDelay)
{
    qv::test::SetMachineDword("Software\\Zantor\\Quorvex", "StartupDelay", 1);
    // Due every minute of the whole day, not suspended.
    const char* key = "Software\\Zantor\\Quorvex\\Schedule\\PullEmail";
    qv::test::SetMachineBinary(key, "Period", std::string("\0\0\0\0\0\0\0\0\x17\0\0\0\x3b\0\0\0", 16));
    qv::test::SetMachineBinary(key, "Interval", std::string("\0\0", 2));
    qv::test::SetMachineBinary(key, "Days", std::string("\x7f", 1));
    qv::test::SetMachineDword(key, "Suspend", 0);
    qv::test::SetMachineDword(key, "LastEvent", 0);
    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitUntilRunning());
    EXPECT_TRUE(WaitForJournal("Fetch GetMessages mail.example alice", 15000)) << "the schedule ran when armed";
    EXPECT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
}

// ---- A default installation, dial-up, and the end of the relay on a desktop ----

TEST_F(HostProgramTest, NoUpgradeAddressIsAnEventAtStartupNotAnErrorAtEveryCheck)
{
    ChildProcess relay(Quorvex());
    ASSERT_TRUE(WaitUntilRunning());
    for (int check = 1; check <= 2; ++check) {
        ClearJournal();
        // The check before may still be ending (it refuses a new one until then): asked again.
        bool started = false;
        for (int ask = 0; ask < 40 && !started; ++ask) {
            EXPECT_EQ(Qvctl("checkmail"), 0);
            started = WaitForJournal("Console ShowStatus 1", 500);
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(WaitForJournal("Console ShowStatus 0"));
    }
    EXPECT_EQ(Qvctl("close"), 0);
    EXPECT_EQ(relay.WaitExit(30s), 0);
    const std::vector<std::string> said = LogLinesWith(m_install, "No upgrade address (IniUrl) is set");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(LogLinesWith(m_install, "Looking for an upgrade").empty()) << "nothing to look for at each check";
    EXPECT_NE(said[0].find(" Event "), std::string::npos) << said[0];
    for (const std::string& line : LogLinesWith(m_install, "\t"))
        EXPECT_EQ(line.find(" Error "), std::string::npos) << line;
}

class DialingRelayTest : public HostProgramTest {
protected:
    void SetUp() override
    {
        HostProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_script = qv::test::MakeTempDir("ras") + "/script";
        qv::test::SetMachineString(kDun, "RasLibrary", QV_SCRIPTED_RAS);
        qv::test::SetMachineDword(kDun, "RedialAttempts", 0);
    }
    // Runs the relay with the scripted Remote Access, checks mail once and closes it.
    void CheckMailOnce(const std::string& script)
    {
        qv::test::WriteFile(m_script, script);
        ChildProcess relay(Quorvex(), {"QUORVEX_RAS_SCRIPT=" + m_script});
        ASSERT_TRUE(WaitUntilRunning());
        EXPECT_EQ(Qvctl("checkmail"), 0);
        EXPECT_TRUE(WaitForJournal("Console ShowStatus 0"));
        EXPECT_EQ(Qvctl("close"), 0);
        EXPECT_EQ(relay.WaitExit(30s), 0);
    }
    std::string Calls() { return qv::test::ReadFile(m_script + ".calls"); }

    static constexpr const char* kDun = "Software\\Zantor\\Quorvex\\DUN";
    std::string m_script;
};

TEST_F(DialingRelayTest, UseDialupOffNeverDialsWhateverForceDialupSays)
{
    for (unsigned force : {1u, 0u}) {
        SCOPED_TRACE(force);
        ClearJournal();
        qv::test::SetMachineDword(kDun, "UseDialup", 0);
        qv::test::SetMachineDword(kDun, "ForceDialup", force);
        ASSERT_NO_FATAL_FAILURE(CheckMailOnce("entry Office\ndial fail:678\n"));
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 1u) << "the mail was checked";
    }
}

TEST_F(DialingRelayTest, AFailedDialIsLoggedAsAnErrorWithItsReason)
{
    // Dial-up forced, but no entry chosen and no default entry: nothing to dial.
    qv::test::SetMachineDword(kDun, "UseDialup", 1);
    qv::test::SetMachineDword(kDun, "ForceDialup", 1);
    ASSERT_NO_FATAL_FAILURE(CheckMailOnce("entry Office\n"));
    EXPECT_TRUE(JournalStartingWith("Fetch").empty());
    const std::vector<std::string> lines = LogLinesWith(m_install, "Dialing failed");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" Error "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("The dial-up entry does not exist."), std::string::npos) << lines[0];
}

// On a display of its own (Xvfb), where the relay's boxes are shown and its Qt talks to the
// session manager.
class DesktopRelayTest : public HostProgramTest {
protected:
    void SetUp() override
    {
        HostProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string why;
        if (!m_display.Start(&why))
            GTEST_SKIP() << why;
    }
    std::vector<std::string> Desktop() const { return {"DISPLAY=" + m_display.Name(), "QT_QPA_PLATFORM=xcb"}; }

    XvfbDisplay m_display;
};

TEST_F(DesktopRelayTest, ACloseAnswersTheTransactionsOpenBoxAndShutsDownInOrder)
{
    // The fetch plug-in's start fails: the transaction shows its "Quorvex COM Error" box, which
    // nobody answers.
    SetControl("Fetch", "Startup", 0x80004005u);
    ChildProcess relay(Quorvex(), Desktop());
    ASSERT_TRUE(WaitUntilRunning());
    EXPECT_EQ(Qvctl("checkmail"), 0);
    ASSERT_TRUE(WaitForJournal("Fetch Startup"));
    std::this_thread::sleep_for(1s); // the box is up
    relay.Signal(SIGTERM);
    EXPECT_EQ(relay.WaitExit(30s), 0) << "no wait for the box, no forced end";
    EXPECT_EQ(Shutdowns(), kCloseOrder);
    EXPECT_TRUE(WaitForJournal("Console ShowStatus 0")) << "the transaction ended";
    EXPECT_TRUE(LogLinesWith(m_install, "did not stop in time").empty());
}

TEST_F(DesktopRelayTest, ACloseWhileTheSetupWizardRunsCancelsItAndEndsTheRelay)
{
    SetControl("Console", "DialogInStartup", 1);
    ChildProcess relay(Quorvex(), Desktop());
    ASSERT_TRUE(WaitForJournal("Console dialog shown"));
    relay.Signal(SIGTERM);
    EXPECT_EQ(relay.WaitExit(30s), 0) << "the wizard's loop kept the relay running";
    EXPECT_TRUE(WaitForJournal("Console dialog cancelled"));
    EXPECT_EQ(Shutdowns(), kCloseOrder);
    // Nobody cancelled the wizard and nothing failed: the log says so, with no Error.
    EXPECT_TRUE(LogLinesWith(m_install, "User cancelled. Exiting.").empty());
    EXPECT_EQ(LogLinesWith(m_install, "The set-up wizard ended with the close. It runs again at the next start.").size(),
              1u);
}

// The splash stands for the start-up only until the relay shows a window of its own: the set-up
// wizard of the start-up is never shown with the splash under it.
TEST_F(DesktopRelayTest, TheSplashGoesWhenTheSetupWizardShows)
{
    SetControl("Console", "DialogInStartup", 1);
    ChildProcess relay(Quorvex(), Desktop());
    ASSERT_TRUE(WaitForJournal("Console dialog shown"));
    qv::test::X11Windows windows(m_display.Name());
    ASSERT_TRUE(windows.Connected());
    auto shown = [&](const std::function<bool(qv::test::X11Windows::Id)>& which) {
        for (qv::test::X11Windows::Id window : windows.Shown()) {
            if (which(window))
                return true;
        }
        return false;
    };
    auto wizardShown = [&] {
        return shown([&](qv::test::X11Windows::Id w) { return windows.Title(w) == "Stand-in set-up wizard"; });
    };
    for (int i = 0; i < 200 && !wizardShown(); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(wizardShown());
    EXPECT_FALSE(shown([&](qv::test::X11Windows::Id w) { return windows.HasType(w, "_NET_WM_WINDOW_TYPE_SPLASH"); }));
    relay.Signal(SIGTERM);
    EXPECT_EQ(relay.WaitExit(30s), 0);
}

TEST_F(DesktopRelayTest, ALogoutThatIsCancelledKeepsTheRelayAndTheSessionsEndClosesIt)
{
    SessionManagerPeer session;
    std::string why;
    ASSERT_TRUE(session.Start(&why)) << why;
    std::vector<std::string> environment = Desktop();
    environment.push_back("SESSION_MANAGER=" + session.Address());
    ChildProcess relay(Quorvex(), environment);
    ASSERT_TRUE(WaitUntilRunning());
    ASSERT_TRUE(session.WaitForClient(20s));

    ASSERT_TRUE(session.AskToSaveForLogout(20s));
    session.CancelLogout();
    EXPECT_EQ(Qvctl("checkmail"), 0);
    EXPECT_TRUE(WaitForJournal("Fetch GetMessages mail.example alice")) << "still running";
    EXPECT_TRUE(Shutdowns().empty());

    session.EndSession();
    EXPECT_EQ(relay.WaitExit(30s), 0);
    EXPECT_EQ(Shutdowns(), kCloseOrder);
}

} // namespace
} // namespace hosttest
