#pragma once
// CEmailOptionsTab: the "E-mail Accounts" tab of the configuration sheet, also shown inside the
// set-up wizard's step 3. It lists every account of the store with a check mark for its enabled
// flag. Add, Edit and Delete write the whole store at once and reload it; check marks stay in
// memory until Apply (or Next in the wizard). In the wizard the tab first imports the POP3
// accounts of the user's mail programs.
//
// Controls carry their numbers as object names: the check list "1019", the buttons "10" (Add),
// "12" (Edit), "11" (Delete), "13" (Test), the note "1342".
//
// An account that the relay switched off after its failed checks (unticked, its record failed)
// says so in its line, and a note under the list ("SwitchedOffNote") says what that means and how
// to switch it on; ticking it switches it on (at Apply, or Next in the wizard).
//
// The tab tells the configuration sheet whether Apply is enabled (CBaseSetupSheet::SetModified).

#include "console/accounts/CServiceMap.h"
#include "console/sheet/CSheetPage.h"

#include <functional>
#include <memory>

class CCheckListBoxEx;
class QLabel;
class QPushButton;
class QTimer;

namespace qv::console {

class CMailAppList;
class CHelpAreas;

class CEmailOptionsTab : public CSheetPage {
public:
    enum Control { kList = 1019, kAdd = 10, kEdit = 12, kDelete = 11, kTest = 13, kNote = 1342 };
    static constexpr int kTemplate = 1;
    static constexpr int kHelpContext = 12000;
    // The check box takes this many pixels at the left of each item.
    static constexpr int kCheckAreaWidth = 41;

    explicit CEmailOptionsTab(QWidget* parent = nullptr);
    ~CEmailOptionsTab() override;

    // Opens the tab once: loads the store, imports in wizard mode, fills the list.
    void Initialise();
    bool OnSetActive() override;
    bool OnApply() override;

    // Saves and updates the Apply state when the store has changes (the connection test does
    // this before it runs, so that it tests the accounts as shown). False when the accounts could
    // not be saved (the user has been told).
    bool SaveIfChanged();
    // Reads the accounts again where nothing waits for Apply (the connection test may have
    // switched one on), keeping the selection.
    void ReloadIfUnchanged();
    // Saves the store as the wizard's Next does; false when it could not (the user has been told).
    bool SaveStore();

    CServiceMap& Store() { return m_store; }
    CCheckListBoxEx* List() const { return m_list; }
    bool IsWizardMode() const { return m_wizard; }
    bool IsInitialised() const { return m_initialised; }
    // Check marks not yet applied (what a dialog changed is stored at once).
    bool IsApplyEnabled() const { return m_applyEnabled; }

    // The mail programs whose users the wizard imports; tests hand in their own list.
    using MailAppSource = std::function<std::unique_ptr<CMailAppList>()>;
    static void SetMailAppSourceForTesting(MailAppSource source);

    // The buttons' work, as a click runs it.
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnTest();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ImportMailProgramUsers();
    // Fills the list; selects the item of the account like `select` (else the first).
    void FillList(const CAccountEntry* select = nullptr);
    void FillListSelectingRow(int row);
    void UpdateButtons();
    void UpdateSwitchedOffNote();
    void SetItemText(int item, const QString& text);
    void UpdateApplyState();
    // The selected account and its service; false when none.
    bool SelectedAccount(std::size_t* service, std::size_t* account) const;
    bool RemoveSelected();
    // Saves the store; a failure is reported to the user (and the log) and gives false.
    bool SaveOrReport();
    void OnCheckChanged(int item);
    void OnDoubleClick(const QPoint& pos);
    // The wizard reminds the user of passwords only where an account has none.
    bool AnyAccountWithoutPassword() const;
    void ShowPasswordReminder();
    int Answer(const std::string& text, const std::string& caption, unsigned type);

    CServiceMap m_store;
    bool m_wizard = false;
    bool m_initialised = false;
    bool m_busy = false;
    bool m_applyEnabled = false;
    CCheckListBoxEx* m_list = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_switchedOffNote = nullptr;
    QTimer* m_reminder = nullptr;
    CHelpAreas* m_helpAreas = nullptr;
};

} // namespace qv::console
