// The E-mail Accounts tab on the test's registry store: the list, Add, Edit and Delete through
// the dialog (each written at once), check marks kept until Apply, and the wizard's import of
// the mail programs' accounts.

#include "console/CCheckListBoxEx.h"
#include "console/accounts/CAccountDlg.h"
#include "console/accounts/CEmailOptionsTab.h"
#include "console/accounts/CMailSettingsPage.h"
#include "console/accounts/tests/AccountTestSupport.h"
#include "console/mailclients/CMailAppList.h"
#include "console/sheet/SheetPages.h"
#include "console/tests/ConsoleTestSupport.h"
#include "mailstore/SecureLogOn.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace qv::console;
using namespace qv::console::test;

namespace {

const std::string kPop3 = std::string(kServersKey) + "\\POP3";

class EmailOptionsTabTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services");
        SetWizardMode(false);
        AddService("Kestrel", "www.kestrelmail.example");
        AddService("POP3");
        AddAccount("POP3", "mail.example.org", "alice", "Secret-1", true);
        AddAccount("POP3", "mail.example.org", "bob", "pw2", false, 3, 5);
        AddAccount("Kestrel", "www.kestrelmail.example", "dave", "d", true);
    }

    std::unique_ptr<CEmailOptionsTab> OpenTab()
    {
        auto tab = std::make_unique<CEmailOptionsTab>();
        tab->resize(500, 300);
        tab->show();
        tab->OnSetActive();
        return tab;
    }

    static QStringList Items(CEmailOptionsTab* tab)
    {
        QStringList items;
        for (int i = 0; i < tab->List()->count(); ++i)
            items << tab->List()->item(i)->text();
        return items;
    }

    static void FillAndOk(QDialog* d, const char* server, const char* account, const char* password)
    {
        if (server)
            d->findChild<QLineEdit*>("1096")->setText(server);
        if (account)
            d->findChild<QLineEdit*>("1097")->setText(account);
        d->findChild<QLineEdit*>("1076")->setText(password);
        d->findChild<QLineEdit*>("1077")->setText(password);
        d->findChild<QPushButton*>("1")->click();
    }

    MessageBoxScript boxes;
};

TEST_F(EmailOptionsTabTest, ListsEveryAccountWithItsEnabledFlag)
{
    auto tab = OpenTab();
    EXPECT_EQ(Items(tab.get()),
              (QStringList{"dave on www.kestrelmail.example", "alice on mail.example.org",
                           "bob on mail.example.org (switched off after 5 failed checks)"}));
    EXPECT_EQ(tab->List()->GetCheck(0), 1);
    EXPECT_EQ(tab->List()->GetCheck(2), 0);
    EXPECT_EQ(tab->List()->currentRow(), 0);
    EXPECT_TRUE(tab->findChild<QPushButton*>("12")->isEnabled());
    EXPECT_TRUE(tab->findChild<QWidget*>("1342")->isVisible()); // the note, outside the wizard
    EXPECT_FALSE(tab->IsApplyEnabled());
}

// An account the relay switched off after its failures says so, with a note on what that means
// and how to switch it on; ticking it switches it on at Apply, with its count of failures started
// again (else its next failed check would switch it off again at once). An account merely
// unticked by the user is not "switched off".
TEST_F(EmailOptionsTabTest, ASwitchedOffAccountSaysSoAndTickingSwitchesItOn)
{
    AddAccount("POP3", "mail.example.org", "erin", "e", false);
    auto tab = OpenTab();
    const auto* note = tab->findChild<QLabel*>("SwitchedOffNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "An account that is \"switched off\" failed that many checks in a row: Quorvex no longer "
                            "checks it, and its mail stays on the server. To switch it on, tick it and press Apply, "
                            "mend it with Edit Server (the right password, OK), or run the Connection Test, which "
                            "switches on an account that passes.");
    const QStringList items = Items(tab.get());
    EXPECT_TRUE(items.contains("erin on mail.example.org")) << items.join('|').toStdString();
    const int bob = static_cast<int>(items.indexOf("bob on mail.example.org (switched off after 5 failed checks)"));
    ASSERT_GE(bob, 0) << items.join('|').toStdString();

    const QRect r = tab->List()->visualItemRect(tab->List()->item(bob));
    auto clickCheck = [&] {
        QTest::mouseClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    };
    clickCheck();
    EXPECT_EQ(tab->List()->GetCheck(bob), 1);
    EXPECT_EQ(tab->List()->item(bob)->text(), "bob on mail.example.org");
    EXPECT_FALSE(note->isVisible());
    // Unticked again before Apply it is off as the relay left it, and says so again.
    clickCheck();
    EXPECT_EQ(tab->List()->item(bob)->text(), "bob on mail.example.org (switched off after 5 failed checks)");
    EXPECT_TRUE(note->isVisible());
    clickCheck();
    ASSERT_TRUE(tab->OnApply());
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "bob"), ExpectedBytes("pw2", true, 0, 0));
    // The lines still find their accounts: Edit opens bob's.
    std::string edited;
    OnNextDialog([&](QDialog* d) {
        edited = d->findChild<QLineEdit*>("1097")->text().toStdString();
        d->reject();
    });
    tab->OnEdit();
    EXPECT_EQ(edited, "bob");
}

TEST_F(EmailOptionsTabTest, AddWritesTheNewAccountAtOnce)
{
    auto tab = OpenTab();
    OnNextDialog([](QDialog* d) { FillAndOk(d, "pop.example.net", "carol", "C-pw"); });
    tab->OnAdd();
    EXPECT_EQ(RawAccount("POP3", "pop.example.net", "carol"), ExpectedBytes("C-pw", true));
    EXPECT_EQ(tab->List()->currentItem()->text(), "carol on pop.example.net");
    EXPECT_FALSE(tab->IsApplyEnabled()) << "stored already: nothing is left to apply";
    // Everything else is still there.
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "bob"), ExpectedBytes("pw2", false, 3, 5));

    OnNextDialog([](QDialog* d) { d->reject(); });
    tab->OnAdd();
    EXPECT_EQ(tab->List()->count(), 4);
}

// An edited account starts afresh: moved to its new server key, its failures forgotten. One that
// the relay switched off is switched on, as the dialog tells the user (the next check tries it);
// one that the user unticked stays unticked.
TEST_F(EmailOptionsTabTest, EditingMovesTheAccountRestartsItsFailuresAndSwitchesItOn)
{
    AddAccount("POP3", "mail.example.org", "erin", "e", false);
    auto tab = OpenTab();
    tab->List()->setCurrentRow(static_cast<int>(Items(tab.get()).indexOf("bob on mail.example.org (switched off after 5 "
                                                                         "failed checks)")));
    QString note;
    OnNextDialog([&note](QDialog* d) {
        const auto* label = d->findChild<QLabel*>("SwitchedOffNote");
        note = label && label->isVisible() ? label->text() : QString();
        FillAndOk(d, "pop.moved.example", nullptr, "pw3");
    });
    tab->OnEdit();
    EXPECT_EQ(note, "Quorvex switched this account off after 5 failed checks in a row and no longer checks it. Mend "
                    "what failed (the password, say) and press OK: the account is switched on again and tried at the "
                    "next check.");
    EXPECT_TRUE(RawAccount("POP3", "mail.example.org", "bob").empty());
    EXPECT_EQ(RawAccount("POP3", "pop.moved.example", "bob"), ExpectedBytes("pw3", true));
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", true));
    EXPECT_EQ(tab->List()->currentItem()->text(), "bob on pop.moved.example");
    EXPECT_EQ(tab->List()->GetCheck(tab->List()->currentRow()), 1);
    EXPECT_FALSE(tab->findChild<QLabel*>("SwitchedOffNote")->isVisible());

    tab->List()->setCurrentRow(static_cast<int>(Items(tab.get()).indexOf("erin on mail.example.org")));
    OnNextDialog([&note](QDialog* d) {
        const auto* label = d->findChild<QLabel*>("SwitchedOffNote");
        note = label && label->isVisible() ? label->text() : QString();
        FillAndOk(d, nullptr, nullptr, "e2");
    });
    tab->OnEdit();
    EXPECT_TRUE(note.isEmpty());
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "erin"), ExpectedBytes("e2", false));
}

// A name as long as a mail server takes wraps in the list (it has no blank to wrap at), so that
// two that differ only near their end can be told apart; each line's tooltip is the whole line.
TEST_F(EmailOptionsTabTest, LongNamesWrapAndEachLineHasItsWholeTextAsTooltip)
{
    const std::string name = std::string(200, 'x') + "firstname.lastname@example-company.com";
    AddAccount("POP3", "mail.example.org", name + "1", "p", true);
    AddAccount("POP3", "mail.example.org", name + "2", "p", true);
    auto tab = OpenTab();
    for (const char* end : {"1", "2"}) {
        const QString text = QString::fromStdString(name + end + " on mail.example.org");
        const int row = static_cast<int>(Items(tab.get()).indexOf(text));
        ASSERT_GE(row, 0) << end;
        EXPECT_EQ(tab->List()->item(row)->toolTip(), text);
        // The whole text fits in the item's rectangle, over several lines.
        const QRect r = tab->List()->visualItemRect(tab->List()->item(row));
        EXPECT_GE(r.height(), 3 * tab->List()->visualItemRect(tab->List()->item(0)).height()) << end;
    }
}

// An account saved from the account dialog forgets that its server carried the log-on over TLS,
// so that a user whose provider dropped TLS gets going again; a dialog that was cancelled, a
// check mark and the other accounts keep it.
TEST_F(EmailOptionsTabTest, SavingAnAccountFromTheDialogForgetsThatItsServerDidTls)
{
    for (const char* user : {"alice", "bob"})
        ASSERT_TRUE(qv::RememberSecureLogOn("mail.example.org", user));
    ASSERT_TRUE(qv::RememberSecureLogOn("pop.example.net", "carol"));
    auto tab = OpenTab();
    tab->List()->setCurrentRow(1); // alice
    OnNextDialog([](QDialog* d) { d->reject(); });
    tab->OnEdit();
    EXPECT_TRUE(qv::HasLoggedOnSecurely("mail.example.org", "alice"));

    const QRect r = tab->List()->visualItemRect(tab->List()->item(1));
    QTest::mouseClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    ASSERT_TRUE(tab->OnApply());
    EXPECT_TRUE(qv::HasLoggedOnSecurely("mail.example.org", "alice"));

    // The same password typed again: the account is saved as it was.
    OnNextDialog([](QDialog* d) {
        d->findChild<QLineEdit*>("1076")->clear();
        FillAndOk(d, nullptr, nullptr, "Secret-1");
    });
    tab->OnEdit();
    EXPECT_FALSE(qv::HasLoggedOnSecurely("mail.example.org", "alice"));
    EXPECT_TRUE(qv::HasLoggedOnSecurely("mail.example.org", "bob"));

    OnNextDialog([](QDialog* d) { FillAndOk(d, "pop.example.net", "carol", "C-pw"); });
    tab->OnAdd();
    EXPECT_FALSE(qv::HasLoggedOnSecurely("pop.example.net", "carol"));
}

TEST_F(EmailOptionsTabTest, DoubleClickRightOfTheCheckBoxEdits)
{
    auto tab = OpenTab();
    bool opened = false;
    OnNextDialog([&opened](QDialog* d) {
        opened = true;
        d->reject();
    });
    const QRect r = tab->List()->visualItemRect(tab->List()->item(1));
    QTest::mouseDClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 80, r.center().y()));
    EXPECT_TRUE(opened);
}

TEST_F(EmailOptionsTabTest, DeleteAsksFirst)
{
    auto tab = OpenTab();
    tab->List()->setCurrentRow(1);
    boxes.Answer(IDNO);
    tab->OnDelete();
    EXPECT_FALSE(RawAccount("POP3", "mail.example.org", "alice").empty());
    EXPECT_TRUE(boxes.ShownContaining("Confirm Delete|Are you sure you want to delete this server?"));

    boxes.Answer(IDYES);
    tab->OnDelete();
    EXPECT_TRUE(RawAccount("POP3", "mail.example.org", "alice").empty());
    EXPECT_EQ(Items(tab.get()), (QStringList{"dave on www.kestrelmail.example",
                                             "bob on mail.example.org (switched off after 5 failed checks)"}));
    EXPECT_EQ(tab->List()->currentRow(), 1);

    boxes.Answer(IDYES);
    tab->OnDelete(); // the last item: the new last one is selected
    EXPECT_EQ(tab->List()->currentRow(), 0);
}

TEST_F(EmailOptionsTabTest, CheckMarksWaitForApplyAndCancelLeavesTheRegistry)
{
    auto tab = OpenTab();
    const std::string before = ServersText();
    const QRect r = tab->List()->visualItemRect(tab->List()->item(1));
    QTest::mouseClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    EXPECT_EQ(tab->List()->GetCheck(1), 0);
    EXPECT_TRUE(tab->IsApplyEnabled());
    EXPECT_EQ(ServersText(), before);
    tab->OnCancel();
    tab.reset();
    EXPECT_EQ(ServersText(), before);

    tab = OpenTab();
    QTest::mouseClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    ASSERT_TRUE(tab->OnApply());
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", false));
    EXPECT_FALSE(tab->IsApplyEnabled());
}

// While the tab is open the relay and the connection test write accounts too: the relay counts
// alice's failures, the connection test resets bob's. Add, Edit, Delete and Apply write only the
// account the user changed, in place, and leave theirs as they wrote them.
TEST_F(EmailOptionsTabTest, OnlyWhatTheUserChangedIsWrittenOverWhatOthersWroteMeanwhile)
{
    auto tab = OpenTab();
    AddAccount("POP3", "mail.example.org", "alice", "Secret-1", true, 2, 4); // the relay
    AddAccount("POP3", "mail.example.org", "bob", "pw2", false);             // the connection test
    const auto alice = ExpectedBytes("Secret-1", true, 2, 4);
    const auto bob = ExpectedBytes("pw2", false);

    OnNextDialog([](QDialog* d) { FillAndOk(d, "pop.example.net", "carol", "C-pw"); });
    tab->OnAdd();
    EXPECT_EQ(RawAccount("POP3", "pop.example.net", "carol"), ExpectedBytes("C-pw", true));
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), alice);
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "bob"), bob);

    AddAccount("POP3", "mail.example.org", "alice", "Secret-1", true, 2, 5); // the relay again
    tab->List()->setCurrentRow(3); // carol
    boxes.Answer(IDYES);
    tab->OnDelete();
    EXPECT_TRUE(RawAccount("POP3", "pop.example.net", "carol").empty());
    EXPECT_FALSE(KeyExists(kPop3 + "\\pop.example.net")); // its server key went with it
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", true, 2, 5));

    AddAccount("POP3", "mail.example.org", "alice", "Secret-1", true, 2, 6);
    const QRect r = tab->List()->visualItemRect(tab->List()->item(1));
    QTest::mouseClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    ASSERT_TRUE(tab->OnApply());
    // Alice switched off by the user, her failures as the relay counted them.
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", false, 2, 6));
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "bob"), bob);
    EXPECT_EQ(RawAccount("Kestrel", "www.kestrelmail.example", "dave"), ExpectedBytes("d", true));
}

TEST_F(EmailOptionsTabTest, AFailedSaveIsReportedAndApplyKeepsTheChange)
{
    auto tab = OpenTab();
    {
        UnwritableStore refusing;
        OnNextDialog([](QDialog* d) { FillAndOk(d, "pop.example.net", "carol", "C-pw"); });
        tab->OnAdd();
        EXPECT_TRUE(boxes.ShownContaining("The e-mail accounts could not be saved."));
        EXPECT_EQ(tab->List()->count(), 3); // what the registry holds

        const QRect r = tab->List()->visualItemRect(tab->List()->item(1));
        QTest::mouseClick(tab->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
        EXPECT_FALSE(tab->OnApply());
        EXPECT_EQ(boxes.Shown().size(), 2u);
        EXPECT_TRUE(tab->IsApplyEnabled());
        EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", true));
    }
    EXPECT_TRUE(tab->OnApply()); // the store takes it now
    EXPECT_FALSE(tab->IsApplyEnabled());
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "alice"), ExpectedBytes("Secret-1", false));
}

TEST_F(EmailOptionsTabTest, TestServerPointsToTheTestTab)
{
    auto tab = OpenTab();
    EXPECT_TRUE(tab->findChild<QPushButton*>("13")->isEnabled());
    tab->OnTest();
    EXPECT_TRUE(boxes.ShownContaining("Warning|Not implemented yet (use the test tab)"));

    // With no account to test, the button is off, as Edit and Delete are.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kPop3 + "\\mail.example.org").c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kServersKey) + "\\Kestrel\\www.kestrelmail.example").c_str());
    tab = OpenTab();
    ASSERT_EQ(tab->List()->count(), 0);
    for (const char* button : {"12", "11", "13"})
        EXPECT_FALSE(tab->findChild<QPushButton*>(button)->isEnabled()) << button;
}

// A mail program whose users a test gives.
class ListedProgram : public CMailClient {
public:
    explicit ListedProgram(const std::vector<std::array<const char*, 3>>& users)
    {
        SetName("Listed Mail");
        for (const auto& [server, account, password] : users) {
            CMailUserRecord user;
            user.Set(CMailUserRecord::kPopServer, server);
            user.Set(CMailUserRecord::kAccountName, account);
            user.Set(CMailUserRecord::kPassword, password);
            AddUser(user);
        }
    }
    bool Detect() override { return true; }
    bool FindProgram() override { return true; }
    bool ApplyChoice() override { return true; }
    bool LoadUsers() override { return true; }
    bool RestorePopHost(const char*, const char*) override { return true; }
};

void UsePrograms(std::vector<std::array<const char*, 3>> users)
{
    CEmailOptionsTab::SetMailAppSourceForTesting([users] {
        auto list = std::make_unique<CMailAppList>();
        list->AddClient(std::make_unique<ListedProgram>(users));
        return list;
    });
}

class WizardImportTest : public EmailOptionsTabTest {
protected:
    void SetUp() override
    {
        EmailOptionsTabTest::SetUp();
        SetWizardMode(true);
    }
    void TearDown() override { CEmailOptionsTab::SetMailAppSourceForTesting({}); }
};

TEST_F(WizardImportTest, ImportsTheProgramsPopAccountsIntoAnEmptyPop3Service)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kPop3 + "\\mail.example.org").c_str());
    UsePrograms({{"pop.example.net", "erin", "E-pw"},
                 {"", "nobody", "x"},                  // no server
                 {"pop.example.net", "", "x"},         // no account name
                 {"POP.EXAMPLE.NET", "ERIN", "other"}, // the same account again
                 {"mail.example.com", "frank", ""}});
    CMailSettingsPage page;
    page.show();
    page.OnSetActive();
    EXPECT_EQ(RawAccount("POP3", "pop.example.net", "erin"), ExpectedBytes("E-pw", true));
    EXPECT_EQ(RawAccount("POP3", "mail.example.com", "frank"), ExpectedBytes("", true));
    EXPECT_EQ(page.Tab()->List()->count(), 3);
    EXPECT_FALSE(page.Tab()->findChild<QWidget*>("1342")->isVisible());

    // A second later the user is reminded to enter the passwords (frank has none).
    ProcessEventsFor(3000, [this] { return !boxes.Shown().empty(); });
    EXPECT_TRUE(boxes.ShownContaining("Quorvex Setup|Please edit each account, entering in the corresponding "
                                      "password.  Quorvex does not read your passwords from your e-mail "
                                      "applications' settings."));
}

// Accounts stored with their passwords (as scripts/pop3-account.sh stores them): no reminder.
TEST_F(WizardImportTest, NoReminderWhenEveryAccountHasItsPassword)
{
    UsePrograms({});
    CMailSettingsPage page;
    page.show();
    page.OnSetActive();
    EXPECT_EQ(page.Tab()->List()->count(), 3);
    ProcessEventsFor(2000);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WizardImportTest, ImportsNothingWhenPop3HoldsAnAccount)
{
    UsePrograms({{"pop.example.net", "erin", "E-pw"}});
    CMailSettingsPage page;
    page.OnSetActive();
    EXPECT_TRUE(RawAccount("POP3", "pop.example.net", "erin").empty());
    EXPECT_EQ(page.Tab()->List()->count(), 3);
}

TEST_F(WizardImportTest, NextSavesTheCheckMarks)
{
    UsePrograms({});
    auto page = MakeMailSettingsPage();
    auto* settings = dynamic_cast<CMailSettingsPage*>(page.get());
    ASSERT_NE(settings, nullptr);
    settings->resize(600, 400);
    settings->show();
    settings->OnSetActive();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    const QRect r = settings->Tab()->List()->visualItemRect(settings->Tab()->List()->item(2));
    QTest::mouseClick(settings->Tab()->List()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.top() + 3));
    ASSERT_TRUE(settings->OnWizardNext());
    // bob, switched off, is switched on with his count of failures started again.
    EXPECT_EQ(RawAccount("POP3", "mail.example.org", "bob"), ExpectedBytes("pw2", true, 0, 0));
}

} // namespace
