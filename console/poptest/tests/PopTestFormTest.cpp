// The connection test's page and tab with the real POP3 plug-in object against the scripted
// POP3 peer: the lights, the message at the end and the page the frame moves to, the accounts
// each form tests, a failed account that tests well again, Cancel Test, and an Internet that
// cannot be reached.

#include "console/CCheckListBoxEx.h"
#include "console/ConsoleIcons.h"
#include "console/accounts/CEmailOptionsTab.h"
#include "console/accounts/tests/AccountTestSupport.h"
#include "console/poptest/CPopTestPage.h"
#include "console/poptest/CPopTestTab.h"
#include "console/poptest/CStatusLight.h"
#include "console/poptest/tests/PopTestSupport.h"
#include "console/sheet/SheetPages.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/tests/ScriptedPopPeer.h"
#include "popfetch/tests/TestSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qv::console;
using namespace qv::console::test;
using qv::test::ScriptedPopPeer;

namespace {

constexpr const char* kServer = "127.0.0.1";

std::vector<UINT> Lights(const CPopTestForm& form)
{
    std::vector<UINT> icons;
    for (int id : {CPopTestForm::kLightInternet, CPopTestForm::kLightServer, CPopTestForm::kLightLogon,
                   CPopTestForm::kLightDone})
        icons.push_back(form.Light(id)->Icon());
    return icons;
}

constexpr UINT N = kIconLightNotYet, P = kIconLightPassed, F = kIconLightFailed;

// A listening socket on the loopback that never accepts: a connection to it gets no greeting.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 4);
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    unsigned short Port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned short m_port = 0;
};

// A loopback port where nothing listens.
unsigned short ClosedPort()
{
    SilentServer gone;
    return gone.Port(); // closed when it goes
}

class PopTestFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services");
        SetWizardMode(false);
        qv::test::SetProductString("HostsFile", qv::test::TestDir() + "/hosts");
        RegisterPop3Service(kTestDepotClass);
        CPopTestForm::SetInternetCheckForTesting([this] { return internet.load(); });
        m_registration = std::make_unique<UtilityRegistration>(&utility);
    }
    void TearDown() override
    {
        m_registration.reset();
        CPopTestForm::SetInternetCheckForTesting({});
    }

    std::unique_ptr<CPopTestPage> MakePage()
    {
        auto page = std::make_unique<CPopTestPage>();
        page->SetFrame(&frame);
        page->OnSetActive();
        return page;
    }

    // The sheet's E-mail Accounts tab, shown, as the Connection Test tab finds it.
    CEmailOptionsTab* OpenAccountsTab()
    {
        m_accounts = MakeEmailOptionsTab();
        auto* tab = dynamic_cast<CEmailOptionsTab*>(m_accounts.get());
        tab->resize(400, 300);
        tab->show();
        tab->OnSetActive();
        return tab;
    }

    ScriptedPopPeer peer{ScriptedPopPeer::Options{}}; // alice / secret
    FakeUtility utility;
    RecordingFrame frame;
    MessageBoxScript boxes;
    std::atomic<DWORD> internet{ERROR_SUCCESS};

private:
    std::unique_ptr<UtilityRegistration> m_registration;
    std::unique_ptr<CSheetPage> m_accounts;
};

TEST_F(PopTestFormTest, AGoodAccountPassesEveryLightAndAFailedOneIsResetAndSwitchedOn)
{
    AddAccount("POP3", kServer, "alice", "secret", false, 3, 5); // switched off for its failures
    DepotClass depot(kTestDepotClass, peer.Port());
    auto page = MakePage();
    ASSERT_TRUE(RunTest(*page));
    EXPECT_EQ(Lights(*page), (std::vector<UINT>{P, P, P, P}));
    EXPECT_TRUE(peer.Received("QUIT"));
    // The message says which account was tested, and that it is switched on again.
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{
                                 "Connection Test|The connection test has completed successfully.\nIt is now safe to "
                                 "continue on to the next page.\n\nTested: alice on 127.0.0.1.\n\nalice on 127.0.0.1 was "
                                 "switched off after its failed checks. It passed, so it is switched on again: its mail "
                                 "is fetched from the next check on."}));
    EXPECT_TRUE(frame.pages.empty());
    // Only that account's record is rewritten, with its failure cleared and switched on again.
    EXPECT_EQ(RawAccount("POP3", kServer, "alice"), ExpectedBytes("secret", true, 0, 0));
    EXPECT_TRUE(page->findChild<QLabel*>("1232")->text().isEmpty());
    EXPECT_EQ(page->LastTest().password, std::string()); // the copy of the secret is gone
}

TEST_F(PopTestFormTest, AWrongPasswordFailsTheLogOnLightAndMovesToTheAccounts)
{
    AddAccount("POP3", kServer, "alice", "wrong", true, 3, 2);
    DepotClass depot(kTestDepotClass, peer.Port());
    auto page = MakePage();
    ASSERT_TRUE(RunTest(*page));
    EXPECT_EQ(Lights(*page), (std::vector<UINT>{P, P, F, N}));
    // The box names the account that failed.
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"Connection Test Failure|E-mail server log on failed.  Please "
                                                       "check your E-mail Account and Password information.\n\nThe "
                                                       "account tested: alice on 127.0.0.1."}));
    EXPECT_EQ(frame.pages, std::vector<int>{kPageEmailAccounts});
    EXPECT_EQ(page->findChild<QLabel*>("1232")->text(), "alice@127.0.0.1");
    EXPECT_EQ(RawAccount("POP3", kServer, "alice"), ExpectedBytes("wrong", true, 3, 2)); // untouched
}

TEST_F(PopTestFormTest, AServerThatCannotBeReachedFailsTheServerLight)
{
    AddAccount("POP3", kServer, "alice", "secret", true);
    DepotClass depot(kTestDepotClass, ClosedPort());
    auto page = MakePage();
    ASSERT_TRUE(RunTest(*page));
    EXPECT_EQ(Lights(*page), (std::vector<UINT>{P, F, N, N}));
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"Connection Test Failure|Cannot connect to E-mail server: "
                                                       "127.0.0.1\n\nThe account tested: alice on 127.0.0.1."}));
    EXPECT_EQ(frame.pages, std::vector<int>{kPageEmailAccounts});
}

TEST_F(PopTestFormTest, TheFirstFailureEndsTheWalk)
{
    AddAccount("POP3", kServer, "alice", "wrong", true);
    AddAccount("POP3", kServer, "zed", "secret", true);
    DepotClass depot(kTestDepotClass, peer.Port());
    auto page = MakePage();
    ASSERT_TRUE(RunTest(*page));
    int users = 0;
    for (const std::string& command : peer.Commands())
        users += command.rfind("USER", 0) == 0 ? 1 : 0;
    EXPECT_EQ(users, 1);
}

TEST_F(PopTestFormTest, NoInternetFailsTheFirstLightAndMovesToTheConnectionPage)
{
    AddAccount("POP3", kServer, "alice", "secret", true);
    internet = 12163;
    DepotClass depot(kTestDepotClass, peer.Port());
    auto page = MakePage();
    ASSERT_TRUE(RunTest(*page));
    EXPECT_EQ(Lights(*page), (std::vector<UINT>{F, N, N, N}));
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"Connection Test Failure|Cannot connect to the Internet"}));
    EXPECT_EQ(frame.pages, std::vector<int>{kPageConnection});
    EXPECT_TRUE(peer.Commands().empty());
}

// An account whose service cannot be started is not tested, and the end message says so rather
// than nothing at all.
TEST_F(PopTestFormTest, AnAccountWhoseServiceCannotBeStartedIsNamedAsNotTested)
{
    AddAccount("POP3", kServer, "alice", "secret", true);
    auto page = MakePage(); // no class object is served for the registered class
    ASSERT_TRUE(RunTest(*page));
    EXPECT_EQ(Lights(*page), (std::vector<UINT>{P, N, N, N}));
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"Connection Test|No account was tested.\n\nNot tested, as its "
                                                       "mail service cannot be started: alice on 127.0.0.1."}));
    EXPECT_TRUE(frame.pages.empty());
}

// The tab tests the ticked accounts, and every one with "Test all accounts". Its message never
// reports success for an account it did not test: it names the accounts tested and those left
// out, and says of one that passed unticked that it is still not checked.
TEST_F(PopTestFormTest, TheTabTestsEnabledAccountsOrAllWithTheBoxAndSaysWhichItTested)
{
    AddAccount("POP3", "localhost", "alice", "secret", false);
    DepotClass depot(kTestDepotClass, peer.Port());
    utility.pullFailed = 1;
    auto tab = MakePopTestTab(nullptr);
    auto* form = dynamic_cast<CPopTestTab*>(tab.get());
    form->SetFrame(&frame);
    form->OnSetActive();
    auto* testAll = form->findChild<QCheckBox*>("1036");
    auto* testFailed = form->findChild<QCheckBox*>("1034");
    EXPECT_FALSE(testAll->isChecked());
    EXPECT_TRUE(testFailed->isChecked());

    ASSERT_TRUE(RunTest(*form));
    EXPECT_EQ(Lights(*form), (std::vector<UINT>{P, N, N, N}));
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{
                                 "Connection Test|No account was tested.\n\nNot tested, as not ticked on the E-mail "
                                 "Accounts tab: alice on localhost. Tick \"Test all accounts\" to test them too."}));
    EXPECT_TRUE(peer.Commands().empty());

    // With a ticked account that passes: a success for that one only.
    AddAccount("POP3", kServer, "alice", "secret", true);
    ASSERT_TRUE(RunTest(*form));
    EXPECT_EQ(boxes.Shown().back(),
              "Connection Test|The connection test has completed successfully.\n\nTested: alice on 127.0.0.1.\n\nNot "
              "tested, as not ticked on the E-mail Accounts tab: alice on localhost. Tick \"Test all accounts\" to "
              "test them too.");
    EXPECT_EQ(utility.pullFailed.load(), 0);

    testAll->click();
    EXPECT_FALSE(testFailed->isEnabled());
    ASSERT_TRUE(RunTest(*form));
    EXPECT_EQ(Lights(*form), (std::vector<UINT>{P, P, P, P}));
    EXPECT_EQ(boxes.Shown().back(),
              "Connection Test|The connection test has completed successfully.\n\nTested: alice on 127.0.0.1 and "
              "alice on localhost.\n\nalice on localhost passed, but it is not ticked on the E-mail Accounts tab, so "
              "Quorvex does not check it. Tick it there to have its mail fetched.");
    EXPECT_EQ(RawAccount("POP3", "localhost", "alice"), ExpectedBytes("secret", false)); // the user's choice stays
    EXPECT_FALSE(testFailed->isEnabled()); // still: "all" is checked
    EXPECT_TRUE(form->findChild<QPushButton*>("1048")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("1053")->isEnabled());
}

TEST_F(PopTestFormTest, TheTabSavesTheAccountsTabsCheckMarksFirst)
{
    AddAccount("POP3", kServer, "alice", "secret", false);
    DepotClass depot(kTestDepotClass, peer.Port());
    CEmailOptionsTab* accountsTab = OpenAccountsTab();
    const QRect r = accountsTab->List()->visualItemRect(accountsTab->List()->item(0));
    QTest::mouseClick(accountsTab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    ASSERT_TRUE(accountsTab->Store().HasChanges());

    CPopTestTab tab(accountsTab);
    tab.OnSetActive();
    ASSERT_TRUE(RunTest(tab));
    EXPECT_EQ(RawAccount("POP3", kServer, "alice"), ExpectedBytes("secret", true));
    EXPECT_FALSE(accountsTab->Store().HasChanges());
    EXPECT_EQ(Lights(tab), (std::vector<UINT>{P, P, P, P}));
}

// An account that the tab's test switches on shows so on the E-mail Accounts tab at once:
// ticked, no longer "switched off".
TEST_F(PopTestFormTest, TheAccountsTabShowsAnAccountTheTestSwitchedOn)
{
    AddAccount("POP3", kServer, "alice", "secret", false, 3, 4);
    DepotClass depot(kTestDepotClass, peer.Port());
    CEmailOptionsTab* accountsTab = OpenAccountsTab();
    ASSERT_EQ(accountsTab->List()->item(0)->text(), "alice on 127.0.0.1 (switched off after 4 failed checks)");

    CPopTestTab tab(accountsTab);
    tab.OnSetActive();
    ASSERT_TRUE(RunTest(tab));
    EXPECT_EQ(RawAccount("POP3", kServer, "alice"), ExpectedBytes("secret", true));
    EXPECT_EQ(accountsTab->List()->item(0)->text(), "alice on 127.0.0.1");
    EXPECT_EQ(accountsTab->List()->GetCheck(0), 1);
    EXPECT_FALSE(accountsTab->Store().HasChanges());
    EXPECT_TRUE(boxes.ShownContaining("alice on 127.0.0.1 was switched off after its failed checks. It passed, so it is "
                                      "switched on again"));
}

TEST_F(PopTestFormTest, CancelTestEndsAWaitingTestAtOnceWithoutAMessage)
{
    AddAccount("POP3", kServer, "alice", "secret", true);
    SilentServer silent;
    DepotClass depot(kTestDepotClass, silent.Port());
    auto page = MakePage();
    page->StartTest();
    EXPECT_TRUE(page->IsRunning());
    EXPECT_FALSE(page->OnQueryCancel());
    EXPECT_FALSE(page->findChild<QPushButton*>("1048")->isEnabled());
    EXPECT_EQ(frame.buttons.back(), 0u); // Back and Next wait for the end
    // Wait until the account is under test, then cancel.
    ProcessEventsFor(10000, [&page] { return !page->findChild<QLabel*>("1232")->text().isEmpty(); });
    ProcessEventsFor(200);
    page->findChild<QPushButton*>("1053")->click();
    // Well before the plug-in's own time-out of a minute.
    ProcessEventsFor(20000, [&page] { return !page->IsRunning(); });
    ASSERT_FALSE(page->IsRunning());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(frame.pages.empty());
    EXPECT_EQ(frame.buttons.back(), unsigned{kWizardBack | kWizardNext});
}

TEST_F(PopTestFormTest, DestroyingThePageDuringATestCancelsAndWaits)
{
    AddAccount("POP3", kServer, "alice", "secret", true);
    SilentServer silent;
    DepotClass depot(kTestDepotClass, silent.Port());
    for (int waitMs : {0, 5, 20, 100}) {
        auto page = MakePage();
        page->StartTest();
        ProcessEventsFor(waitMs);
        page.reset(); // returns once the worker has ended, however far it got
    }
    ProcessEventsFor(50);
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
