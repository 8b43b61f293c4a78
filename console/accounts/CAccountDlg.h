#pragma once
// The "Edit Account" dialog in its two forms. Both work on a working copy (an account and its
// service's name) and the account store:
//   CAccountDlg     edits an account; its service is fixed, and the server name of a web-mail
//                   service (one with a URL) is that URL and cannot be edited;
//   CAddAccountDlg  "Add New Account": the service can be chosen.
// Both refuse an account that the service already holds (same account name and server; for the
// edit form another than the one edited), and a server name that cannot name a registry key.
// Controls carry their numbers as object names ("1339" the services, "1096" the server, "1097"
// the account name, "1076" the password, "1077" its confirmation, "1" OK, "2" Cancel, "1297"
// Help). The names taken from the edits are trimmed of blanks at both ends; the password is taken
// exactly as typed. The password edits never show the password in clear. For a Plover account a
// note ("PloverKeepsMailNote") tells how the service keeps mail when "Leave a copy of messages on
// server" is set.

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
    static constexpr int kAccountLimit = 50;
    static constexpr int kPasswordLimit = 50;
    static constexpr int kHelpContext = 12000;

    CAccountDlg(AccountCopy* copy, CServiceMap* store, QWidget* parent = nullptr);
    ~CAccountDlg() override;

    // The OK steps; the dialog closes only when they all pass.
    void accept() override;

    // A server name that can name the account's registry key: no "\" (which would make it a
    // path of keys) and no control character.
    static bool IsUsableServerName(const std::string& server);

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
    bool CheckWrongService();
    // Another account of the service has the same account name and server (the edited account
    // itself does not count).
    bool AlreadyExists(const AccountCopy& copy) const;
    std::string Trimmed(const QLineEdit* edit) const;

    AccountCopy* m_copy;
    CServiceMap* m_store;
    QListWidget* m_services = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_keepNote = nullptr;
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
