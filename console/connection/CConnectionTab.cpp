#include "console/connection/CConnectionTab.h"

#include "console/SaveFailure.h"
#include "console/connection/ConnectionStrings.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "diallink/CDialupMgr.h"
#include "platform/resources/Resources.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::console {

namespace {

// Overwrites a copy of the password before it goes.
void Wipe(void* data, std::size_t size)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    while (size--)
        *bytes++ = 0;
}

void Wipe(std::string& text)
{
    Wipe(text.data(), text.size());
    text.clear();
}

} // namespace

CConnectionTab::CConnectionTab(QWidget* parent)
    : CSheetPage(kTemplateId, QStringLiteral("Connection"), kHelpContext, parent)
{
    Build();
    m_manager = m_client.GetDialupMgr();
    Initialise();
}

CConnectionTab::~CConnectionTab() = default;

bool CConnectionTab::Installed() const
{
    return m_manager && m_manager->IsInstalled();
}

void CConnectionTab::Initialise()
{
    if (!m_manager) {
        m_useDialup = false;
        ShowState();
        return;
    }
    m_manager->CreateProfileList();
    // With no entry to dial, the network is the way to the mail, whatever "UseDialup" says (a
    // fresh installation has none stored, which reads as dial-up).
    m_useDialup = m_manager->IsInstalled() && m_manager->get_UseDunFlag() && m_manager->get_ProfileCount() > 0;
    if (!m_useDialup)
        EnableDialupBox(false);
    DunInfo info;
    m_manager->get_ChosenProfile(&info);
    m_entryName = info.szEntryName;
    m_passwordEntry = m_entryName;
    const QString password = QString::fromLocal8Bit(info.szPassword);
    Wipe(&info, sizeof info);
    m_password->setText(password);
    m_confirmation->setText(password);
    ShowState();
}

bool CConnectionTab::OnSetActive()
{
    if (!m_activated) {
        ShowState();
        m_activated = true;
    }
    return true;
}

bool CConnectionTab::OnKillActive()
{
    m_useDialup = m_modem->isChecked();
    if (Installed())
        m_entryName = m_entries->currentText().toStdString();
    return true;
}

bool CConnectionTab::OnApply()
{
    if (!ValidateProfile())
        return false;
    m_modified = false;
    return true;
}

void CConnectionTab::ShowState()
{
    RefillEntries();
    const bool dialling = m_manager && m_manager->IsInstalled() != 0;
    m_note->setText(dialling ? QString::fromLatin1(kTextModemNote) : QString::fromLatin1(kTextNoDialupNote));
    if (!m_manager) {
        m_modem->setEnabled(false);
        m_lan->setChecked(true);
        m_modem->setChecked(false);
        return;
    }
    m_modem->setEnabled(dialling);
    m_lan->setChecked(!m_useDialup);
    m_modem->setChecked(m_useDialup);
    for (QWidget* widget : {static_cast<QWidget*>(m_entries), static_cast<QWidget*>(m_password),
                            static_cast<QWidget*>(m_confirmation)})
        widget->setEnabled(m_useDialup);
}

void CConnectionTab::RefillEntries()
{
    m_entries->clear();
    if (!m_manager)
        return;
    m_manager->CreateProfileList();
    std::vector<QString> names;
    for (int i = 0; i < m_manager->get_ProfileCount(); ++i) {
        if (const char* name = m_manager->get_ProfileName(i))
            names.push_back(QString::fromLocal8Bit(name));
    }
    // A sorted list, as the system shows its entries.
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        m_entries->addItem(name);
    if (names.empty()) {
        m_entryName.clear();
        m_entries->setCurrentIndex(-1);
        return;
    }
    const int chosen = m_entries->findText(QString::fromLocal8Bit(m_entryName.c_str()), Qt::MatchExactly |
                                                                                         Qt::MatchCaseSensitive);
    if (chosen >= 0) {
        m_entries->setCurrentIndex(chosen);
        return;
    }
    m_entryName = m_entries->itemText(0).toLocal8Bit().toStdString();
    m_entries->setCurrentIndex(0);
    if (m_passwordEntry != m_entryName) {
        // The password shown belonged to the entry that is gone: the new one needs its own, and
        // applying asks for it.
        m_password->clear();
        m_confirmation->clear();
        m_passwordEntry = m_entryName;
        m_entryReplaced = true;
    }
}

void CConnectionTab::EnableDialupBox(bool on)
{
    m_box->setEnabled(on);
    m_passwordLabel->setEnabled(on);
    m_confirmationLabel->setEnabled(on);
}

void CConnectionTab::ModemClicked()
{
    MarkModified();
    EnableDialupBox(true);
    m_entries->setEnabled(true);
    m_useDialup = true;
    ShowState();
}

void CConnectionTab::LanClicked()
{
    MarkModified();
    EnableDialupBox(false);
    m_entries->setEnabled(false);
    m_useDialup = false;
    ShowState();
}

void CConnectionTab::EntryListOpened()
{
    RefillEntries();
}

void CConnectionTab::EntryChosen(int index)
{
    const std::string name = m_entries->itemText(index).toLocal8Bit().toStdString();
    if (index < 0 || name == m_entryName)
        return;
    MarkModified();
    m_entryName = name;
    // Another entry has another password: the user types it anew.
    m_password->clear();
    m_confirmation->clear();
    m_passwordEntry = name;
}

void CConnectionTab::MarkModified()
{
    if (m_activated)
        SetModified();
}

void CConnectionTab::SetModified()
{
    m_modified = true;
    // The sheet enables its Apply button while a page has changes.
    if (auto* sheet = dynamic_cast<CBaseSetupSheet*>(Frame()))
        sheet->SetModified(this, true);
}

void CConnectionTab::Refuse(UINT captionId, UINT textId, QWidget* focus)
{
    MessageBoxA(nullptr, ConnectionText(textId).toStdString().c_str(),
                ConnectionText(captionId).toStdString().c_str(), MB_OK);
    SetModified();
    focus->setFocus();
}

bool CConnectionTab::ValidateProfile()
{
    if (!m_manager)
        return true;
    // Without Remote Access the network is the only choice; it is stored all the same (below).
    const bool installed = Installed();
    if (installed && (m_modified || m_entryReplaced) && m_useDialup) {
        if (m_entryName.empty()) {
            Refuse(kStrDunErrorCaption, m_entries->count() == 0 ? kStrNoProfiles : kStrNoProfileChosen, m_entries);
            return false;
        }
        if (!ValidatePassword())
            return false;
    }
    // Without an entry to name (or Remote Access to name it), the stored one stays as it is.
    bool stored = true;
    if (installed && !m_entryName.empty()) {
        std::string password = m_password->text().toLocal8Bit().toStdString();
        stored = m_manager->put_ChosenProfile(m_entryName.c_str(), password.c_str()) != 0;
        Wipe(password);
    }
    // The network's choice is stored whenever it is made or is the only one: a missing flag
    // reads as "dial" once Remote Access is installed.
    const int dial = installed && m_useDialup ? 1 : 0;
    stored = stored && m_manager->put_UseDunFlag(dial) != 0 && m_manager->put_ForceDunUsageFlag(dial) != 0;
    if (!stored) {
        ReportSaveFailure("The connection settings", "The registry store refused them.");
        SetModified();
        return false;
    }
    m_entryReplaced = false;
    return true;
}

// The password is taken exactly as typed: blanks are part of it.
bool CConnectionTab::ValidatePassword()
{
    const QString password = m_password->text();
    if (password.isEmpty()) {
        Refuse(kStrPasswordErrorCaption, kStrEnterPassword, m_password);
        return false;
    }
    const QString confirmation = m_confirmation->text();
    if (confirmation.isEmpty()) {
        Refuse(kStrPasswordErrorCaption, kStrConfirmPassword, m_confirmation);
        return false;
    }
    if (password != confirmation) {
        Refuse(kStrPasswordErrorCaption, kStrPasswordMismatch, m_password);
        return false;
    }
    return true;
}

} // namespace qv::console
