#pragma once
// The "Edit Account" dialog in its two forms. Both work on a working copy (an account and its
// service's name) and the account store:
//   CAccountDlg     edits an account; its service is fixed, and the server name of a web-mail
//                   service (one with a URL) is that URL and cannot be edited;
//   CAddAccountDlg  "Add New Account": the service can be chosen.
// Both refuse an account that the service already holds (same account name and server; for the
// edit form another than the one edited), and a server name that cannot name a registry key or,
// where the user types it, a host, saying why.
// Controls carry their numbers as object names ("1339" the services, "1096" the server, "1097"
// the account name, "1076" the password, "1077" its confirmation, "1" OK, "2" Cancel, "1297"
// Help). The names taken from the edits are trimmed of blanks at both ends; the password is taken
// exactly as typed. The account name and the password may be as long as a POP3 command carries
// (kMaxLogOnBytes). The password edits never show the password in clear. For a Plover account a
// note ("PloverKeepsMailNote") tells how the service keeps mail when "Leave a copy of messages on
// server" is set. For an account the relay switched off after its failed checks, the edit form
// says that OK switches it on again ("SwitchedOffNote").

#include "console/accounts/CAccountEntry.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv::console {

class CServiceMap;

class CAccountDlg : public QDialog {
public:
    enum Control { kServices = 1339, kServer = 1096, kAccount = 1097, kPassword = 1076, kConfirm = 1077, kHelp = 1297 };
    static constexpr int kServerLimit = 200;
    // The longest account name and password, in bytes (UTF-8): what a POP3 command line carries
    // as the argument of "USER " or "PASS " (255 bytes with the command and CR LF, RFC 2449).
    // The edits take any length and OK refuses a longer entry, naming it: nothing is cut.
    static constexpr int kMaxLogOnBytes = 255 - 5 - 2;
    // The longest part of a host name between two dots (RFC 1035).
    static constexpr int kMaxHostLabel = 63;
    static constexpr int kHelpContext = 12000;

    CAccountDlg(AccountCopy* copy, CServiceMap* store, QWidget* parent = nullptr);
    ~CAccountDlg() override;

    // The OK steps; the dialog closes only when they all pass.
    void accept() override;

    // Why server cannot be the account's server, as a sentence; empty when it can, and *stored
    // (when given) gets the name to store. Every server name names the account's registry key:
    // no "\" (which would make it a path of keys) and no control character. A server the user
    // types (a service without a URL) is also a host name or an address: letters, digits, "-",
    // "_" and "." only, no empty part between dots (a single dot at the end is allowed), no part
    // that begins or ends with "-", at most 63 characters between two dots. An international
    // name (letters beyond ASCII, as in "pop.m\u00fcller.de") is stored in its ASCII form (IDNA,
    // "pop.xn--mller-kva.de"), which the name service looks up.
    static std::string ServerNameProblem(const std::string& server, bool hostName, std::string* stored = nullptr);

protected:
    // Sets up the controls from the working copy (call once, from the most derived form).
    void Initialise();
    virtual bool IsAddForm() const { return false; }
    // The service the list has selected; -1 for none.
    int SelectedService() const;
    QLineEdit* ServerEdit() const { return m_server; }

private:
    void BuildControls();
    void FillServices();
    int InitialService() const;
    void OnServiceSelected();
    void OnEdited();
    void UpdateOk();
    void UpdateKeepNote();
    // False: the user cancelled at the wrong-service question.
    bool CheckWrongService(const std::string& server);
    // Another account of the service has the same account name and server (the edited account
    // itself does not count).
    bool AlreadyExists(const AccountCopy& copy) const;
    std::string Trimmed(const QLineEdit* edit) const;
    // False, after telling the user and focusing the edit, when text is longer than a mail server
    // takes (kMaxLogOnBytes).
    bool FitsOrTell(QLineEdit* edit, const std::string& text, const char* label);

    AccountCopy* m_copy;
    CServiceMap* m_store;
    QListWidget* m_services = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_keepNote = nullptr;
    QLabel* m_switchedOffNote = nullptr;
    // The account as the dialog was opened with it (empty for a new one).
    std::string m_originalService, m_originalServer, m_originalName;
    bool m_changed = false;
    bool m_initialising = true;
};

class CAddAccountDlg : public CAccountDlg {
public:
    CAddAccountDlg(AccountCopy* copy, CServiceMap* store, QWidget* parent = nullptr);

protected:
    bool IsAddForm() const override { return true; }
};

} // namespace qv::console
