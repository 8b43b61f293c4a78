#pragma once
// CConnectionTab: the "Connection" tab: whether this machine reaches the Internet through a LAN
// or through a modem and a Dial-Up Networking entry with its password. The choice belongs to
// the dial-up manager (its DUN key); the tab reads it once when it is made and writes it only
// when applied (or left with Next in the wizard), after checking the entry and the password.
//
// The password is a secret: both edits hide it, it is never logged, and copies of it are wiped
// once they have been handed on.

#include "console/CServiceClient.h"
#include "console/sheet/CSheetPage.h"

#include <string>

class CDialupMgr;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv::console {

class CConnectionTab : public CSheetPage {
public:
    static constexpr int kTemplateId = 217;
    static constexpr int kHelpContext = 11000;
    // The longest text either password edit takes.
    static constexpr int kMaxPassword = 255;
    // The note below the choices where Quorvex can dial, and where it cannot.
    static constexpr const char* kTextModemNote =
        "If you are connected to a LAN that does not have Internet access, choose \"I get my E-mail using a modem "
        "connection\".";
    static constexpr const char* kTextNoDialupNote =
        "The modem connection cannot be chosen: Quorvex dials through NetworkManager, and its command nmcli is not "
        "installed on this machine. Quorvex connects through the network (LAN).";

    // Edits the host's dial-up manager (none when the host's service object cannot be reached).
    explicit CConnectionTab(QWidget* parent = nullptr);
    ~CConnectionTab() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

    // Checks the entry and the password (when the page was changed and the modem is chosen)
    // and stores the choice; false, after telling the user, when the page must stay.
    bool ValidateProfile();

    bool IsModified() const { return m_modified; }
    bool UseDialup() const { return m_useDialup; }
    const std::string& ChosenEntry() const { return m_entryName; }
    QRadioButton* LanButton() const { return m_lan; }
    QRadioButton* ModemButton() const { return m_modem; }
    QComboBox* EntryList() const { return m_entries; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmationEdit() const { return m_confirmation; }
    QGroupBox* DialupBox() const { return m_box; }
    // The note below the choices: when to choose the modem, or why it cannot be chosen here.
    QLabel* Note() const { return m_note; }
    // What the user does with the entry list: opening it refills it; choosing an entry.
    void EntryListOpened();
    void EntryChosen(int index);

private:
    class EntryCombo;

    void Build();
    void Initialise();
    void ShowState();
    void RefillEntries();
    void EnableDialupBox(bool on);
    void ModemClicked();
    void LanClicked();
    bool ValidatePassword();
    bool Installed() const;
    // Marks the page changed (from the first activation on).
    void MarkModified();
    void SetModified();
    void Refuse(UINT captionId, UINT textId, QWidget* focus);

    CServiceClient m_client;
    CDialupMgr* m_manager = nullptr; // the host's; not owned
    bool m_useDialup = false;
    std::string m_entryName;
    std::string m_passwordEntry;  // the entry whose password the edits hold
    bool m_entryReplaced = false; // the stored entry was gone: applying asks for the new one's password
    bool m_activated = false;
    bool m_modified = false;

    QRadioButton* m_lan = nullptr;
    QRadioButton* m_modem = nullptr;
    QGroupBox* m_box = nullptr;
    QComboBox* m_entries = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLabel* m_confirmationLabel = nullptr;
};

} // namespace qv::console
