#include "console/accounts/CEmailOptionsTab.h"

#include "console/CCheckListBoxEx.h"
#include "console/ConsoleStrings.h"
#include "console/RunWizardFlag.h"
#include "console/SaveFailure.h"
#include "console/SystemErrorText.h"
#include "console/accounts/AccountStrings.h"
#include "console/accounts/CAccountDlg.h"
#include "console/accounts/MailProgramImport.h"
#include "console/mailclients/CMailAppList.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "console/sheet/SheetHelp.h"
#include "mailstore/SecureLogOn.h"
#include "platform/resources/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include <strings.h>

namespace qv::console {

namespace {

constexpr int kReminderDelayMs = 1000;

CEmailOptionsTab::MailAppSource& MailAppSourceHook()
{
    static CEmailOptionsTab::MailAppSource source;
    return source;
}

std::unique_ptr<CMailAppList> DetectMailPrograms()
{
    if (MailAppSourceHook())
        return MailAppSourceHook()();
    auto list = std::make_unique<CMailAppList>();
    list->CreateClients();
    list->LoadPasswords();
    return list;
}

QString ItemText(const CAccountEntry& account)
{
    std::string text = FormatAccountText("%s on %s", account.record.GetName(), account.serverName);
    if (account.IsSwitchedOff())
        text += " (switched off after " + std::to_string(account.record.GetFailureCount()) + " failed checks)";
    return QString::fromStdString(text);
}

// The same account: account name, password and server name (ignoring case).
bool SameAccount(const CAccountEntry& a, const CAccountEntry& b)
{
    return strcasecmp(a.record.GetName(), b.record.GetName()) == 0 &&
           strcasecmp(a.record.GetPassword(), b.record.GetPassword()) == 0 &&
           strcasecmp(a.serverName.c_str(), b.serverName.c_str()) == 0;
}

// Sets the busy flag for the time of one button's work.
class BusyScope {
public:
    explicit BusyScope(bool* flag) : m_flag(flag) { *m_flag = true; }
    ~BusyScope() { *m_flag = false; }

private:
    bool* m_flag;
};

// The check list, with double-clicks to the right of the check area reported to the tab.
class AccountList : public CCheckListBoxEx {
public:
    AccountList(QWidget* parent, std::function<void(const QPoint&)> onDoubleClick)
        : CCheckListBoxEx(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        CCheckListBoxEx::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
            m_onDoubleClick(event->position().toPoint());
    }

private:
    std::function<void(const QPoint&)> m_onDoubleClick;
};

QPushButton* MakeButton(QWidget* parent, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    return button;
}

} // namespace

CEmailOptionsTab::CEmailOptionsTab(QWidget* parent)
    : CSheetPage(kTemplate, QStringLiteral("E-mail Accounts"), kHelpContext, parent)
{
    BuildControls();
}

CEmailOptionsTab::~CEmailOptionsTab() = default;

void CEmailOptionsTab::SetMailAppSourceForTesting(MailAppSource source)
{
    MailAppSourceHook() = std::move(source);
}

void CEmailOptionsTab::BuildControls()
{
    auto* prompt = new QLabel(QStringLiteral("Select which E-mail messages you wish to retrieve:"), this);
    m_list = new AccountList(this, [this](const QPoint& pos) { OnDoubleClick(pos); });
    m_list->setObjectName(QString::number(kList));
    m_list->SetCheckStyle(CCheckListBoxEx::kAutoCheckBox);
    m_list->OnCheckChanged([this](int item) { OnCheckChanged(item); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });

    QPushButton* add = MakeButton(this, kAdd, "Add &Server...");
    m_edit = MakeButton(this, kEdit, "&Edit Server...");
    m_delete = MakeButton(this, kDelete, "&Delete Server");
    m_test = MakeButton(this, kTest, "&Test Server");
    connect(add, &QPushButton::clicked, this, &CEmailOptionsTab::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CEmailOptionsTab::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CEmailOptionsTab::OnDelete);
    connect(m_test, &QPushButton::clicked, this, &CEmailOptionsTab::OnTest);

    m_note = new QLabel(QStringLiteral("Note:  Additions, edits and deletions will take effect immediately - You do not "
                                       "need to press Apply."),
                        this);
    m_note->setObjectName(QString::number(kNote));
    m_note->setWordWrap(true);
    m_switchedOffNote = new QLabel(this);
    m_switchedOffNote->setObjectName(QStringLiteral("SwitchedOffNote"));
    m_switchedOffNote->setWordWrap(true);
    m_switchedOffNote->hide();

    auto* buttons = new QWidget(this);
    auto* column = new QVBoxLayout(buttons);
    for (QPushButton* button : {add, m_edit, m_delete, m_test})
        column->addWidget(button);
    column->addStretch();
    buttons->layout()->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {add, m_edit, m_delete, m_test})
        button->setParent(buttons);

    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(row, 1);
    layout->addWidget(m_switchedOffNote);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_note, 1);
    bottom->addStretch(); // the picture stays at the left where the note is hidden (the wizard)
    AddCornerPicture(bottom, this);
    layout->addLayout(bottom);

    m_reminder = new QTimer(this);
    m_reminder->setSingleShot(true);
    connect(m_reminder, &QTimer::timeout, this, &CEmailOptionsTab::ShowPasswordReminder);

    m_helpAreas = new CHelpAreas(this);
    m_helpAreas->Add(m_list, 6400);
    m_helpAreas->Add(buttons, 6610);
    m_helpAreas->Add(m_note, 6500);
    m_helpAreas->Add(this, 6600);
    UpdateButtons();
}

void CEmailOptionsTab::showEvent(QShowEvent* event)
{
    Initialise();
    CSheetPage::showEvent(event);
}

bool CEmailOptionsTab::OnSetActive()
{
    Initialise();
    UpdateApplyState();
    return true;
}

void CEmailOptionsTab::Initialise()
{
    if (m_initialised)
        return;
    m_store.Load();
    m_wizard = IsRunWizardSet();
    if (m_wizard) {
        m_note->hide();
        ImportMailProgramUsers();
    }
    FillList();
    if (m_wizard && AnyAccountWithoutPassword())
        m_reminder->start(kReminderDelayMs);
    m_initialised = true;
    UpdateApplyState();
}

void CEmailOptionsTab::ImportMailProgramUsers()
{
    const int pop3 = m_store.Pop3Index();
    if (pop3 < 0 || !m_store.Services()[static_cast<std::size_t>(pop3)].accounts.empty())
        return;
    std::unique_ptr<CMailAppList> programs = DetectMailPrograms();
    LONG rc = ERROR_SUCCESS;
    if (programs)
        ImportPopAccounts(*programs, &m_store, &rc);
    if (rc != ERROR_SUCCESS)
        ReportSaveFailure("The imported e-mail accounts", ErrorText(rc));
}

bool CEmailOptionsTab::AnyAccountWithoutPassword() const
{
    for (const CServiceEntry& service : m_store.Services()) {
        for (const CAccountEntry& account : service.accounts) {
            if (*account.record.GetPassword() == '\0')
                return true;
        }
    }
    return false;
}

void CEmailOptionsTab::ShowPasswordReminder()
{
    m_reminder->stop();
    const std::string text = FormatAccountText(LoadAccountString(kStrEnterPasswords).c_str(), LoadConsoleString(kStrProductName));
    Answer(text, LoadAccountString(kStrWizardMessageCaption), MB_OK);
}

void CEmailOptionsTab::FillList(const CAccountEntry* select)
{
    m_list->clear();
    int selected = -1;
    for (const CServiceEntry& service : m_store.Services()) {
        for (std::size_t i = 0; i < service.accounts.size(); ++i) {
            const CAccountEntry& account = service.accounts[i];
            const QString text = ItemText(account);
            const int item = m_list->AddString(text, i);
            m_list->SetCheck(item, account.record.IsEnabled() ? 1 : 0);
            m_list->item(item)->setToolTip(text);
            if (select && selected < 0 && SameAccount(account, *select))
                selected = item;
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(selected >= 0 ? selected : 0);
    UpdateButtons();
    UpdateSwitchedOffNote();
}

void CEmailOptionsTab::SetItemText(int item, const QString& text)
{
    // The list wraps a long name; the tooltip shows the whole line wherever it is pointed at.
    m_list->item(item)->setText(text);
    m_list->item(item)->setToolTip(text);
}

void CEmailOptionsTab::UpdateSwitchedOffNote()
{
    bool any = false;
    for (const CServiceEntry& service : m_store.Services())
        any = any || std::any_of(service.accounts.begin(), service.accounts.end(),
                                 [](const CAccountEntry& account) { return account.IsSwitchedOff(); });
    const char* store = m_wizard ? "Next" : "Apply";
    m_switchedOffNote->setText(
        QStringLiteral("An account that is \"switched off\" failed that many checks in a row: Quorvex no longer "
                       "checks it, and its mail stays on the server. To switch it on, tick it and press %1, mend it "
                       "with Edit Server (the right password, OK), or run the Connection Test, which switches on an "
                       "account that passes.")
            .arg(QLatin1String(store)));
    m_switchedOffNote->setVisible(any);
}

void CEmailOptionsTab::FillListSelectingRow(int row)
{
    FillList();
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    UpdateButtons();
}

void CEmailOptionsTab::UpdateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
    m_test->setEnabled(selected);
}

void CEmailOptionsTab::UpdateApplyState()
{
    if (!m_initialised)
        return;
    // What a dialog changed is stored already: only check marks wait for Apply.
    const bool modified = m_store.HasChanges();
    m_applyEnabled = modified;
    if (auto* sheet = dynamic_cast<CBaseSetupSheet*>(Frame()))
        sheet->SetModified(this, modified);
}

bool CEmailOptionsTab::SelectedAccount(std::size_t* service, std::size_t* account) const
{
    const int row = m_list->currentRow();
    if (row < 0)
        return false;
    const QString text = m_list->item(row)->text();
    const std::size_t position = m_list->GetItemData(row);
    const auto& services = m_store.Services();
    for (std::size_t s = 0; s < services.size(); ++s) {
        if (position < services[s].accounts.size() && ItemText(services[s].accounts[position]) == text) {
            *service = s;
            *account = position;
            return true;
        }
    }
    return false;
}

bool CEmailOptionsTab::RemoveSelected()
{
    std::size_t service = 0, account = 0;
    if (!SelectedAccount(&service, &account))
        return false;
    auto& accounts = m_store.Services()[service].accounts;
    accounts.erase(accounts.begin() + static_cast<std::ptrdiff_t>(account));
    return true;
}

namespace {

// An account saved from the account dialog starts afresh, also in what the relay remembers of
// its server having carried the log-on over TLS: a user whose provider dropped TLS gets going
// again this way (see mailstore/SecureLogOn.h).
void ForgetSecureLogOn(const CAccountEntry& account)
{
    (void)qv::ForgetSecureLogOn(account.serverName.c_str(), account.record.GetName());
}

} // namespace

void CEmailOptionsTab::OnAdd()
{
    BusyScope busy(&m_busy);
    AccountCopy copy;
    copy.entry.record.SetEnabled(1);
    CAddAccountDlg dialog(&copy, &m_store, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CAccountEntry added(copy.entry.serverName, copy.entry.record.GetName(), copy.entry.record.GetPassword(),
                              copy.entry.record.IsEnabled());
    if (m_store.Append(copy.serviceName, added) && SaveOrReport())
        ForgetSecureLogOn(added);
    m_store.Reload();
    FillList(&added);
    UpdateApplyState();
}

void CEmailOptionsTab::OnEdit()
{
    BusyScope busy(&m_busy);
    std::size_t service = 0, account = 0;
    if (!SelectedAccount(&service, &account))
        return;
    AccountCopy copy;
    copy.entry = m_store.Services()[service].accounts[account];
    copy.serviceName = m_store.Services()[service].name;
    CAccountDlg dialog(&copy, &m_store, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CAccountEntry before = m_store.Services()[service].accounts[account];
    if (!RemoveSelected())
        return;
    // A new account: an edited account's failure status and count start again at 0. One the
    // relay switched off is switched on: the user mended what failed (the dialog says so), and
    // the next check tries it. One the user unticked stays unticked.
    const CAccountEntry edited(copy.entry.serverName, copy.entry.record.GetName(), copy.entry.record.GetPassword(),
                               copy.entry.record.IsEnabled() || before.IsSwitchedOff());
    m_store.Append(copy.serviceName, edited);
    if (SaveOrReport()) {
        ForgetSecureLogOn(before);
        ForgetSecureLogOn(edited);
    }
    m_store.Reload();
    FillList(&edited);
    UpdateApplyState();
}

void CEmailOptionsTab::OnDelete()
{
    BusyScope busy(&m_busy);
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    if (Answer(LoadAccountString(kStrConfirmDeleteServer), LoadAccountString(kStrConfirmDeleteCaption),
               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (RemoveSelected())
        SaveOrReport();
    m_store.Reload();
    FillListSelectingRow(row);
}

void CEmailOptionsTab::OnTest()
{
    if (m_list->currentRow() >= 0)
        Answer(kTextNotImplemented, kTextWarningCaption, MB_OK);
}

void CEmailOptionsTab::OnDoubleClick(const QPoint& pos)
{
    if (pos.x() > kCheckAreaWidth && m_list->itemAt(pos))
        OnEdit();
}

void CEmailOptionsTab::OnCheckChanged(int item)
{
    std::size_t service = 0, account = 0;
    if (item != m_list->currentRow())
        m_list->setCurrentRow(item);
    if (!SelectedAccount(&service, &account))
        return;
    CAccountEntry& entry = m_store.Services()[service].accounts[account];
    entry.record.SetEnabled(m_list->GetCheck(item) ? 1 : 0);
    // A switched-off account that is ticked is off no longer (and unticked again, off again).
    SetItemText(item, ItemText(entry));
    UpdateSwitchedOffNote();
    UpdateApplyState();
}

bool CEmailOptionsTab::OnApply()
{
    if (!m_initialised)
        return true;
    if (!m_wizard) {
        // What could not be written stays changed: the sheet stays open, and Apply tries again.
        if (!SaveOrReport()) {
            UpdateApplyState();
            return false;
        }
    }
    UpdateApplyState();
    return true;
}

bool CEmailOptionsTab::SaveIfChanged()
{
    if (!m_initialised || !m_store.HasChanges())
        return true;
    const bool saved = SaveOrReport();
    UpdateApplyState();
    return saved;
}

void CEmailOptionsTab::ReloadIfUnchanged()
{
    if (!m_initialised || m_store.HasChanges())
        return;
    std::size_t service = 0, account = 0;
    std::optional<CAccountEntry> selected;
    if (SelectedAccount(&service, &account))
        selected = m_store.Services()[service].accounts[account];
    m_store.Reload();
    FillList(selected ? &*selected : nullptr);
}

bool CEmailOptionsTab::SaveStore()
{
    return !m_initialised || SaveOrReport();
}

bool CEmailOptionsTab::SaveOrReport()
{
    const LONG rc = m_store.Save();
    if (rc == ERROR_SUCCESS)
        return true;
    ReportSaveFailure("The e-mail accounts", ErrorText(rc));
    return false;
}

int CEmailOptionsTab::Answer(const std::string& text, const std::string& caption, unsigned type)
{
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
}

} // namespace qv::console
