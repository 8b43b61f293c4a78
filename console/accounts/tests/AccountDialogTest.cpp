// The "Edit Account" dialog in both forms: when OK is possible, what OK checks (passwords,
// wrong service, an account that exists already) and what it hands back.

#include "console/accounts/CAccountDlg.h"
#include "console/accounts/CServiceMap.h"
#include "console/accounts/tests/AccountTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace qv::console;
using namespace qv::console::test;

namespace {

class AccountDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services");
        AddService("Kestrel", "www.kestrelmail.example");
        AddService("POP3");
        AddAccount("POP3", "mail.example.org", "alice", "Secret-1", true);
        AddAccount("Kestrel", "www.kestrelmail.example", "dave", "d", true);
        store.Load();
    }

    template <typename Dialog>
    std::unique_ptr<Dialog> Open()
    {
        auto dialog = std::make_unique<Dialog>(&copy, &store);
        dialog->show();
        return dialog;
    }
    static QLineEdit* Edit(QDialog* d, int id) { return d->findChild<QLineEdit*>(QString::number(id)); }
    static QPushButton* Ok(QDialog* d) { return d->findChild<QPushButton*>("1"); }
    static void Fill(QDialog* d, const char* server, const char* account, const char* password, const char* confirm)
    {
        Edit(d, CAccountDlg::kServer)->setText(QString::fromLatin1(server));
        Edit(d, CAccountDlg::kAccount)->setText(QString::fromLatin1(account));
        Edit(d, CAccountDlg::kPassword)->setText(QString::fromLatin1(password));
        Edit(d, CAccountDlg::kConfirm)->setText(QString::fromLatin1(confirm));
    }

    CServiceMap store;
    AccountCopy copy;
    MessageBoxScript boxes;
};

TEST_F(AccountDialogTest, OkNeedsAllFourTextsAndPasswordsAreHidden)
{
    auto dialog = Open<CAddAccountDlg>();
    EXPECT_EQ(dialog->windowTitle(), "Add New Account");
    EXPECT_EQ(Edit(dialog.get(), CAccountDlg::kPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(dialog.get(), CAccountDlg::kConfirm)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Ok(dialog.get())->isEnabled());
    Fill(dialog.get(), "pop.example.net", "   ", "pw", "pw");
    EXPECT_FALSE(Ok(dialog.get())->isEnabled()); // a name of blanks is no name
    Edit(dialog.get(), CAccountDlg::kAccount)->setText("bob");
    EXPECT_TRUE(Ok(dialog.get())->isEnabled());
    Edit(dialog.get(), CAccountDlg::kConfirm)->clear();
    EXPECT_FALSE(Ok(dialog.get())->isEnabled());
    Edit(dialog.get(), CAccountDlg::kConfirm)->setText(" ");
    EXPECT_TRUE(Ok(dialog.get())->isEnabled()); // a blank is password text
}

TEST_F(AccountDialogTest, PasswordsAreTakenExactlyAsTypedAndNamesAreTrimmed)
{
    auto dialog = Open<CAddAccountDlg>();
    for (const char* confirmation : {" pass ", "Pass", " Pass"}) {
        Fill(dialog.get(), " pop.example.net ", "  bob ", " Pass ", confirmation);
        Ok(dialog.get())->click();
        EXPECT_TRUE(dialog->isVisible()) << confirmation;
        EXPECT_TRUE(copy.entry.serverName.empty()) << confirmation; // nothing handed back yet
    }
    EXPECT_EQ(boxes.Shown().size(), 3u);
    EXPECT_TRUE(boxes.ShownContaining("entries do not match"));

    Edit(dialog.get(), CAccountDlg::kConfirm)->setText(" Pass ");
    Ok(dialog.get())->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(copy.entry.serverName, "pop.example.net");
    EXPECT_STREQ(copy.entry.record.GetName(), "bob");
    EXPECT_STREQ(copy.entry.record.GetPassword(), " Pass ");
    EXPECT_EQ(copy.serviceName, "POP3");
}

// The server name names a registry key: a "\\" would make it a path of keys, under which the
// account could not be found again. A server the user types is a host: what cannot be one is
// refused at once with the reason, and what can is taken; an international name in the ASCII
// form that the name service looks up.
TEST_F(AccountDialogTest, AServerNameThatCannotNameAHostIsRefusedWithTheReason)
{
    const struct {
        const char* server;
        const char* why;              // none: taken
        const char* stored = nullptr; // what is taken, where it is not what was typed
    } cases[] = {
        {"mail\\example.org", "a server name cannot contain \"\\\" or control characters."},
        {"mail\texample.org", "a server name cannot contain \"\\\" or control characters."},
        {"pop example com", "a server name cannot contain blanks."},
        {"pop.example.com:995", "a server name cannot contain \":\"."},
        {"mail/example.org", "a server name cannot contain \"/\"."},
        {"pop..example.com", "a server name cannot begin with a dot or have two dots in a row."},
        {".example.com", "a server name cannot begin with a dot or have two dots in a row."},
        {"-pop.example.com", "a part of a server name between two dots cannot begin or end with \"-\"."},
        {"pop-.example.com", "a part of a server name between two dots cannot begin or end with \"-\"."},
        {"pop.m\u00fcller-.de", "a part of a server name between two dots cannot begin or end with \"-\"."},
        {"a123456789012345678901234567890123456789012345678901234567890123.example",
         "a part of a server name between two dots has at most 63 characters."},
        {"pop.b\u00fccherstrassenm\u00fcller\u00f6sterreichgr\u00fcsse\u00e4\u00f6\u00fc\u00e9\u00e8\u00ea\u00e0\u00e1\u00e2\u00ed\u00f3\u00fa"
         "\u00e4\u00f6\u00fc\u00e9\u00e8\u00ea\u00e0\u00e1\u00e2\u00ed\u00f3\u00fa.de",
         "its part \"b\u00fccherstrassenm\u00fcller\u00f6sterreichgr\u00fcsse\u00e4\u00f6\u00fc\u00e9\u00e8\u00ea\u00e0\u00e1\u00e2\u00ed"
         "\u00f3\u00fa\u00e4\u00f6\u00fc\u00e9\u00e8\u00ea\u00e0\u00e1\u00e2\u00ed\u00f3\u00fa\" cannot be written in the ASCII form that "
         "names servers (IDNA, \"xn--\"): it holds a character that no host name can, or it would take more than "
         "63 characters in that form."},
        {"pop.example.com", nullptr},
        {"pop.example.com.", nullptr},
        {"Mail-1_internal.xn--bcher-kva.example", nullptr},
        {"192.0.2.10", nullptr},
        {"localhost", nullptr},
        {"pop.m\u00fcller.de", nullptr, "pop.xn--mller-kva.de"},
        {"mail.B\u00fccher.example", nullptr, "mail.xn--bcher-kva.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        copy = AccountCopy{};
        MessageBoxScript script;
        auto dialog = Open<CAddAccountDlg>();
        Edit(dialog.get(), CAccountDlg::kServer)->setText(QString::fromUtf8(c.server));
        Edit(dialog.get(), CAccountDlg::kAccount)->setText("erin");
        Edit(dialog.get(), CAccountDlg::kPassword)->setText("pw");
        Edit(dialog.get(), CAccountDlg::kConfirm)->setText("pw");
        Ok(dialog.get())->click();
        if (!c.why) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(copy.entry.serverName, c.stored ? c.stored : c.server);
            EXPECT_TRUE(script.Shown().empty());
            continue;
        }
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0], "Quorvex|\"" + std::string(c.server) + "\" is not a server name: " + c.why +
                                         " Please type it again.");
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog.get(), CAccountDlg::kServer));
        EXPECT_TRUE(copy.entry.serverName.empty());
    }
}

TEST_F(AccountDialogTest, AServerOfAWebMailServiceRaisesTheWrongServiceQuestion)
{
    struct Case {
        const char* server;
        int answer;
        bool accepted;
        const char* service;
        const char* serverAfter;
    } cases[] = {
        {"www.kestrelmail.example", IDYES, true, "Kestrel", "www.kestrelmail.example"},
        {"KESTRELMAIL.example", IDYES, true, "Kestrel", "www.kestrelmail.example"}, // without "www."
        {"kestrelmail.example", IDNO, true, "POP3", "kestrelmail.example"},
        {"kestrelmail.example", IDCANCEL, false, "POP3", ""}, // the dialog stays
        {"mail.kestrelmail.example", IDYES, true, "POP3", "mail.kestrelmail.example"}, // no question
    };
    for (const Case& c : cases) {
        copy = AccountCopy{};
        MessageBoxScript script;
        script.Answer(c.answer);
        auto dialog = Open<CAddAccountDlg>();
        Fill(dialog.get(), c.server, "erin", "pw", "pw");
        Ok(dialog.get())->click();
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted) << c.server;
        EXPECT_EQ(copy.serviceName, c.service) << c.server;
        EXPECT_EQ(copy.entry.serverName, c.serverAfter) << c.server;
        const bool asked = script.ShownContaining("Wrong Service Warning|The server, " + std::string(c.server) +
                                                  ", should belong to the Kestrel service instead of POP3.");
        EXPECT_EQ(asked, std::string(c.server) != "mail.kestrelmail.example") << c.server;
    }
}

// Both forms refuse a second account of the same name on the same server of a service; the edited
// account itself is no second one.
TEST_F(AccountDialogTest, AnAccountTheServiceHoldsAlreadyIsRefused)
{
    AddAccount("POP3", "pop.other.example", "bob", "b", true);
    store.Load();
    auto add = Open<CAddAccountDlg>();
    Fill(add.get(), "MAIL.example.org", "ALICE", "x", "x");
    Ok(add.get())->click();
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(boxes.ShownContaining("The account ALICE on server MAIL.example.org already exists!. Please try again."));

    copy.entry = store.FindService("POP3")->accounts[0]; // alice on mail.example.org
    copy.serviceName = "POP3";
    auto edit = Open<CAccountDlg>();
    Edit(edit.get(), CAccountDlg::kPassword)->setText("New-2");
    Edit(edit.get(), CAccountDlg::kConfirm)->setText("New-2");
    Ok(edit.get())->click();
    EXPECT_EQ(edit->result(), QDialog::Accepted); // alice herself
    EXPECT_STREQ(copy.entry.record.GetPassword(), "New-2");
    EXPECT_TRUE(copy.entry.record.IsEnabled()); // the enabled flag stays as it was

    copy.entry = store.FindService("POP3")->accounts[0];
    auto clash = Open<CAccountDlg>();
    Edit(clash.get(), CAccountDlg::kServer)->setText("pop.other.example");
    Edit(clash.get(), CAccountDlg::kAccount)->setText("Bob");
    Ok(clash.get())->click();
    EXPECT_TRUE(clash->isVisible()); // bob's account would be overwritten
    EXPECT_TRUE(boxes.ShownContaining("The account Bob on server pop.other.example already exists!."));
    EXPECT_STREQ(copy.entry.record.GetName(), "alice");
}

TEST_F(AccountDialogTest, EditFormFixesTheServiceAndAWebMailServer)
{
    copy.entry = store.FindService("Kestrel")->accounts[0];
    copy.serviceName = "Kestrel";
    auto dialog = Open<CAccountDlg>();
    auto* services = dialog->findChild<QListWidget*>("1339");
    EXPECT_FALSE(services->isEnabled());
    EXPECT_EQ(services->currentItem()->text(), "Kestrel");
    EXPECT_FALSE(Edit(dialog.get(), CAccountDlg::kServer)->isEnabled());
    EXPECT_EQ(Edit(dialog.get(), CAccountDlg::kConfirm)->text(), "d");

    // Unchanged: OK closes as cancelled and hands nothing back.
    Ok(dialog.get())->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AccountDialogTest, ChoosingAServiceInTheAddFormTakesItsUrl)
{
    auto dialog = Open<CAddAccountDlg>();
    auto* services = dialog->findChild<QListWidget*>("1339");
    EXPECT_TRUE(services->isEnabled());
    EXPECT_EQ(services->currentItem()->text(), "POP3"); // no account has the copy's server
    EXPECT_TRUE(Edit(dialog.get(), CAccountDlg::kServer)->isEnabled());
    services->setCurrentRow(0);
    EXPECT_EQ(Edit(dialog.get(), CAccountDlg::kServer)->text(), "www.kestrelmail.example");
    EXPECT_FALSE(Edit(dialog.get(), CAccountDlg::kServer)->isEnabled());
    services->setCurrentRow(1);
    EXPECT_TRUE(Edit(dialog.get(), CAccountDlg::kServer)->text().isEmpty());
    EXPECT_TRUE(Edit(dialog.get(), CAccountDlg::kServer)->isEnabled());
}

// An account name and a password may be as long as a POP3 command line carries them (248 bytes
// after "USER " or "PASS ", in UTF-8); a longer one is refused by name, never cut.
TEST_F(AccountDialogTest, LogOnNamesAndPasswordsAreTakenWholeUpToWhatAPop3CommandCarries)
{
    const QString name60 = "firstname.lastname.department@subsidiary.example-company.com";
    const QString longest = QString(CAccountDlg::kMaxLogOnBytes, 'n');
    const QString umlauts = QString(CAccountDlg::kMaxLogOnBytes / 2, QChar(0xFC)); // 248 bytes
    // An ASCII entry is counted in characters, as the user counts; where letters take more than
    // one byte, the message says why fewer fit, and how many of those typed do.
    const struct {
        const char* label;
        QString name, password;
        const char* refused; // the entry named in the message, or none
        const char* why;
    } cases[] = {
        {"60 and 64 characters", name60, QString(64, 'p'), nullptr, nullptr},
        {"the longest", longest, longest, nullptr, nullptr},
        {"two bytes each", umlauts, umlauts, nullptr, nullptr},
        {"a longer name", longest + "n", "pw", "Account Name",
         "a mail server takes at most 248 characters, and it has 249. Please shorten it."},
        {"a longer password", "erin", longest + "pp", "Password",
         "a mail server takes at most 248 characters, and it has 250. Please shorten it."},
        {"a password of 125 umlauts", "erin", umlauts + QChar(0xFC), "Password",
         "a mail server takes at most 248 bytes, and a letter such as \"\u00e9\" takes two of them, one such as "
         "\"\u65e5\" three. Of its 125 characters, the first 124 fit. Please shorten it."},
        {"a name of 90 Japanese letters", QString(90, QChar(0x65E5)), "pw", "Account Name",
         "a mail server takes at most 248 bytes, and a letter such as \"\u00e9\" takes two of them, one such as "
         "\"\u65e5\" three. Of its 90 characters, the first 82 fit. Please shorten it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        copy = AccountCopy{};
        MessageBoxScript script;
        auto dialog = Open<CAddAccountDlg>();
        Edit(dialog.get(), CAccountDlg::kServer)->setText("pop.example.net");
        Edit(dialog.get(), CAccountDlg::kAccount)->setText(c.name);
        Edit(dialog.get(), CAccountDlg::kPassword)->setText(c.password);
        Edit(dialog.get(), CAccountDlg::kConfirm)->setText(c.password);
        for (int id : {CAccountDlg::kAccount, CAccountDlg::kPassword, CAccountDlg::kConfirm})
            EXPECT_EQ(Edit(dialog.get(), id)->text().size(), (id == CAccountDlg::kAccount ? c.name : c.password).size());
        Ok(dialog.get())->click();
        if (!c.refused) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(script.Shown().empty());
            EXPECT_EQ(copy.entry.record.GetName(), c.name.toStdString());
            EXPECT_EQ(copy.entry.record.GetPassword(), c.password.toStdString());
            continue;
        }
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(script.Shown().size(), 1u);
        const int id = std::string(c.refused) == "Password" ? CAccountDlg::kPassword : CAccountDlg::kAccount;
        EXPECT_EQ(script.Shown()[0], "Quorvex|The \"" + std::string(c.refused) + "\" entry is too long: " + c.why);
        EXPECT_EQ(dialog->focusWidget(), Edit(dialog.get(), id));
        EXPECT_TRUE(copy.entry.serverName.empty());
    }
}

TEST_F(AccountDialogTest, APloverAccountTellsHowItsServiceKeepsMail)
{
    AddService("Plover", "www.plovermail.example");
    AddAccount("Plover", "www.plovermail.example", "pat", "p", true);
    store.Load();
    auto add = Open<CAddAccountDlg>();
    auto* note = add->findChild<QLabel*>("PloverKeepsMailNote");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible()); // POP3
    auto* services = add->findChild<QListWidget*>("1339");
    services->setCurrentItem(services->findItems("Plover", Qt::MatchExactly).value(0));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("Leave a copy of messages on server"));
    services->setCurrentItem(services->findItems("Kestrel", Qt::MatchExactly).value(0));
    EXPECT_FALSE(note->isVisible());

    copy.entry = store.FindService("Plover")->accounts[0];
    copy.serviceName = "Plover";
    auto edit = Open<CAccountDlg>();
    EXPECT_TRUE(edit->findChild<QLabel*>("PloverKeepsMailNote")->isVisible());
}

} // namespace
