// The component manager over the stand-in components: start-up order, failed and cancelled
// start-ups, the shutdown order, the fan-outs, and a close that never waits without limit.

#include "HostFixture.h"

#include "host/HostStrings.h"

#include <chrono>
#include <thread>

namespace hosttest {
namespace {

const std::vector<std::string> kStartOrder = {"Database", "RuleEngine", "MessageDriver",
                                              "PrintWorker", "PopProxy", "Console"};
const std::vector<std::string> kCloseOrder = {"PopProxy", "PrintWorker", "MessageDriver",
                                              "RuleEngine", "Console", "Database"};

// The journal's events of one kind ("Startup", "Shutdown", ...), as the stand-ins' names in order.
std::vector<std::string> Events(const std::string& event)
{
    std::vector<std::string> names;
    for (const std::string& line : Journal()) {
        auto space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == event)
            names.push_back(line.substr(0, space));
    }
    return names;
}

std::vector<std::string> Filter(const std::vector<std::string>& order, const std::vector<std::string>& keep)
{
    std::vector<std::string> kept;
    for (const std::string& name : order)
        if (std::find(keep.begin(), keep.end(), name) != keep.end())
            kept.push_back(name);
    return kept;
}

class ComponentManagerTest : public HostFixture {};

TEST_F(ComponentManagerTest, StartsInOrderAndClosesInTheCloseOrder)
{
    StartHost();
    EXPECT_EQ(Events("Startup"), kStartOrder);
    EXPECT_NE(m_manager->GetPullSchedule(), nullptr);
    EXPECT_NE(m_manager->GetDeleteSchedule(), nullptr);
    ASSERT_TRUE(m_manager->ShutdownComponents());
    EXPECT_EQ(Events("Shutdown"), kCloseOrder);
    EXPECT_EQ(Events("Released"), kCloseOrder);
    EXPECT_EQ(m_manager->GetPullSchedule(), nullptr) << "the schedules go first";
    m_manager.reset();
    EXPECT_EQ(LogLinesWith(m_install, "Pendrix shutting down components.").size(), 1u);
}

TEST_F(ComponentManagerTest, AFailingStartupShutsDownWhatWasStartedInTheCloseOrder)
{
    for (std::size_t failing = 0; failing < kStartOrder.size(); ++failing) {
        SCOPED_TRACE(kStartOrder[failing]);
        ClearJournal();
        for (const std::string& name : kStartOrder)
            SetControl(name.c_str(), "Startup", name == kStartOrder[failing] ? 0x80004005u : 0u);
        MakeManager();
        EXPECT_FALSE(m_manager->LoadComponents());
        EXPECT_TRUE(m_manager->GetAskBeforeClosing()) << "a failure is no cancel";
        const std::vector<std::string> started(kStartOrder.begin(), kStartOrder.begin() + failing + 1);
        EXPECT_EQ(Events("Startup"), started);
        ASSERT_TRUE(m_manager->ShutdownComponents());
        // The failing component was created too: it is shut down and released with the others.
        EXPECT_EQ(Events("Shutdown"), Filter(kCloseOrder, started));
        EXPECT_EQ(Events("Released"), Filter(kCloseOrder, started));
        m_manager.reset();
    }
    EXPECT_EQ(LogLinesWith(m_install, "Startup call failed for CLSID").size(), kStartOrder.size());
}

TEST_F(ComponentManagerTest, CheckingMailFromTheSetupWizardChecks)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Console", "CheckMailInStartup", 1);
    StartHost();
    const std::vector<std::string> journal = Journal();
    const auto pulled = std::find(journal.begin(), journal.end(), "Fetch GetMessages mail.example alice");
    ASSERT_NE(pulled, journal.end()) << "the check ran while the console started";
    EXPECT_LT(pulled - journal.begin(), std::find(journal.begin(), journal.end(), "Console Startup ends") - journal.begin());
    EXPECT_EQ(JournalStartingWith("MessageDriver Run").size(), 1u);
    EXPECT_EQ(JournalStartingWith("Console ShowStatus").size(), 2u) << "reported to the console";
}

TEST_F(ComponentManagerTest, ConsoleCancellingTheWizardClearsTheQuestionAndClosesEverything)
{
    SetControl("Console", "Startup", ERROR_CANCELLED);
    MakeManager();
    EXPECT_FALSE(m_manager->LoadComponents());
    EXPECT_FALSE(m_manager->GetAskBeforeClosing());
    EXPECT_EQ(Events("Startup"), kStartOrder);
    ASSERT_TRUE(m_manager->ShutdownComponents());
    EXPECT_EQ(Events("Shutdown"), kCloseOrder);
    EXPECT_TRUE(LogLinesWith(m_install, "Quorvex COM Error").empty()) << "a cancel shows no box";
}

TEST_F(ComponentManagerTest, AnUnregisteredDatabaseIsReportedWithBothIdentifiers)
{
    UnregisterClass(CLSID_Database);
    MakeManager();
    EXPECT_FALSE(m_manager->LoadComponents());
    EXPECT_TRUE(Events("Startup").empty());
    EXPECT_EQ(LogLinesWith(m_install, "CoCreateInstance failed for CLSID C7EEF504-FC3A-42BA-8845-E86DE507F9A6, "
                                      "IID AE6B4721-4445-428F-ACEF-9CFB483FEC7A")
                  .size(),
              1u);
    EXPECT_TRUE(m_manager->ShutdownComponents());
}

TEST_F(ComponentManagerTest, FanOutsReachTheStepComponentsOnly)
{
    StartHost();
    ClearJournal();
    m_manager->CancelAll();
    EXPECT_EQ(Events("CancelOperation"),
              (std::vector<std::string>{"PrintWorker", "MessageDriver", "RuleEngine", "Database"}));
    EXPECT_TRUE(m_manager->GetPullSchedule()->IsCancelRequested());
}

TEST_F(ComponentManagerTest, ServiceObjectReachesTheManagerWhileItExists)
{
    int running = -1;
    EXPECT_EQ(m_utility->IsTransactionRunning(&running), E_UNEXPECTED);
    StartHost();
    EXPECT_EQ(m_utility->IsTransactionRunning(&running), S_OK);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(m_utility->GetPullSchedule(), m_manager->GetPullSchedule());
    EXPECT_EQ(m_utility->SetStatus("hello"), S_OK);
    EXPECT_TRUE(WaitForJournal("Console SetStatus hello", 1000));
    StopHost();
    EXPECT_EQ(m_utility->IsTransactionRunning(&running), E_UNEXPECTED);
    EXPECT_EQ(m_utility->GetPullSchedule(), nullptr);
}

TEST_F(ComponentManagerTest, CloseCancelsAPullBlockedInTheFetcherFirst)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Block", 1); // ends only when cancelled
    StartHost();
    m_utility->CheckMailNow();
    ASSERT_TRUE(WaitForJournal("Fetch blocking"));
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_manager->ShutdownComponents());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The plug-in was cancelled and released before any component was shut down.
    std::vector<std::string> lines = Journal();
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("Fetch CancelOperation"), at("Fetch Released"));
    EXPECT_LT(at("Fetch Released"), at("PopProxy Shutdown"));
    EXPECT_TRUE(JournalStartingWith("MessageDriver Run").empty()) << "no step runs after the cancel";
    EXPECT_EQ(Events("Shutdown").back(), "Database");
}

TEST_F(ComponentManagerTest, CloseDoesNotWaitWithoutLimitForAPullThatIgnoresTheCancel)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Block", 2); // ignores cancels until released
    MakeManager(1500);
    ASSERT_TRUE(m_manager->LoadComponents());
    m_utility->CheckMailNow();
    ASSERT_TRUE(WaitForJournal("Fetch blocking"));
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_manager->ShutdownComponents());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    EXPECT_TRUE(JournalStartingWith("PopProxy Shutdown").empty()) << "components in use stay up";
    EXPECT_EQ(LogLinesWith(m_install, "Timeout waiting for background transaction to complete").size(), 1u);

    // Once the pull ends, the close can finish.
    SetControl("Fetch", "Release", 1);
    ASSERT_TRUE(WaitForJournal("Fetch Released"));
    EXPECT_TRUE(m_manager->ShutdownComponents());
    EXPECT_EQ(Events("Shutdown").back(), "Database");
    m_manager.reset();
}

TEST_F(ComponentManagerTest, CheckMailNowRunsOneTransactionAtATime)
{
    AddAccount("mail.example", "alice", "secret");
    SetControl("Fetch", "Block", 2);
    StartHost();
    m_utility->CheckMailNow();
    ASSERT_TRUE(WaitForJournal("Fetch blocking"));
    int running = 0;
    ASSERT_EQ(m_utility->IsTransactionRunning(&running), S_OK);
    EXPECT_EQ(running, 1);
    m_utility->CheckMailNow(); // ignored: one runs
    SetControl("Fetch", "Release", 1);
    ASSERT_TRUE(WaitForJournal("Console ShowStatus 0"));
    for (int i = 0; i < 100 && m_manager->GetPullSchedule()->IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(JournalStartingWith("Fetch GetMessages").size(), 1u);
    ASSERT_EQ(m_utility->IsTransactionRunning(&running), S_OK);
    EXPECT_EQ(running, 0);
}

} // namespace
} // namespace hosttest
