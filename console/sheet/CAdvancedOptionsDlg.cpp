#include "console/sheet/CAdvancedOptionsDlg.h"

#include "console/RegistryAccess.h"
#include "console/RegistryBatch.h"
#include "console/RegistryKey.h"
#include "console/SaveFailure.h"
#include "console/sheet/AutoStartEntry.h"
#include "console/sheet/DwordSetting.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace qv::console {

namespace {

constexpr const char* kSocketPortsKey = "Software\\Zantor\\Quorvex\\Services\\SocketPorts";
constexpr const char* kUpgradeKey = "Software\\Zantor\\Quorvex\\Upgrade";

// Slider scales: the stored value is the position times the scale.
constexpr int kServerTimeoutScale = 30;
constexpr int kLogSizeScale = 20;
constexpr int kLogSizePositions = 10;
constexpr int kAttachmentSizeScale = 1;
constexpr int kStartupDelayScale = 15;

struct PortField {
    const char* valueName;
    const char* defaultText;
    const char* fieldName; // in the message that refuses an entry
};
constexpr PortField kPorts[] = {{"POP3", "110", "The POP3 port"},
                                {"SMTP", "25", "The SMTP port"},
                                {"Http", "80", "The HTTP port"},
                                {"HttpS", "443", "The HTTPS port"}};

bool ReadFlag(const char* subkey, const char* name, bool def)
{
    try {
        BYTE value = 0;
        RegReadBool(HKEY_LOCAL_MACHINE, subkey, name, &value);
        return value != 0;
    } catch (const CRegistryException&) {
        return def;
    }
}

bool Checked(const QCheckBox* box)
{
    return box->checkState() != Qt::Unchecked;
}

void SetPosition(QSlider* slider, DWORD value, int scale)
{
    slider->setValue(static_cast<int>(value) / scale);
}

} // namespace

CAdvancedOptionsDlg::CAdvancedOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Advanced Options");
    BuildLayout();
}

QCheckBox* CAdvancedOptionsDlg::AddCheck(int id, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    return box;
}

QLineEdit* CAdvancedOptionsDlg::AddEdit(int id)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    // Every field here takes a number (days, ports).
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

QSlider* CAdvancedOptionsDlg::AddSlider(int id, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::number(id));
    slider->setRange(1, maximum);
    QObject::connect(slider, &QSlider::valueChanged, this, [this] { UpdateSliderLabels(); });
    return slider;
}

QLabel* CAdvancedOptionsDlg::AddLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::number(id));
    return label;
}

void CAdvancedOptionsDlg::BuildLayout()
{
    m_verbose = AddCheck(1036, "&Verbose Logging");
    m_logSize = AddSlider(1353, kLogSizePositions);
    m_logSizeLabel = AddLabel(1354, "200 kBytes");
    m_splash = AddCheck(1034, "Display Splash Scree&n");
    m_autoStart = AddCheck(1039, "Start &automatically when I log in to the desktop");
    m_startupDelay = AddSlider(1357, 8);
    m_startupDelayLabel = AddLabel(1358, "1 minute, 30 seconds");
    m_leaveOnServer = AddCheck(1037, "&Leave a copy of messages on server");
    m_removeMessages = AddCheck(1038, "&Remove after");
    m_removeDays = AddEdit(1232);
    m_daysLabel = new QLabel("day(s)", this);
    m_serverTimeout = AddSlider(1350, 4);
    m_serverTimeoutLabel = AddLabel(1351, "1 minute, 30 seconds");
    m_attachmentSize = AddSlider(1355, 20);
    m_attachmentSizeLabel = AddLabel(1356, "20 MBytes");
    m_quietUpgrade = AddCheck(1040, "Suppress Web &Upgrade messages");
    m_pop3 = AddEdit(1233);
    m_smtp = AddEdit(1234);
    m_http = AddEdit(1236);
    m_https = AddEdit(1235);
    // Settings that no part of Quorvex reads yet are shown but cannot be changed.
    for (QWidget* w : std::initializer_list<QWidget*>{m_removeMessages, m_removeDays, m_daysLabel, m_serverTimeout,
                                                      m_serverTimeoutLabel, m_attachmentSize,
                                                      m_attachmentSizeLabel, m_quietUpgrade})
        w->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(m_verbose);
    form->addRow("Log Si&ze Limit:", m_logSize);
    form->addRow("", m_logSizeLabel);
    form->addRow(m_splash);
    form->addRow(m_autoStart);
    form->addRow("Startup Dela&y", m_startupDelay);
    form->addRow("", m_startupDelayLabel);
    form->addRow(m_leaveOnServer);
    auto* days = new QHBoxLayout;
    days->addWidget(m_removeDays);
    days->addWidget(m_daysLabel);
    form->addRow(m_removeMessages, days);
    form->addRow("Server &Timeout:", m_serverTimeout);
    form->addRow("", m_serverTimeoutLabel);
    form->addRow("D&ownloaded Attachment Size Limit:", m_attachmentSize);
    form->addRow("", m_attachmentSizeLabel);
    form->addRow(m_quietUpgrade);
    form->addRow("POP&3:", m_pop3);
    form->addRow("&SMTP:", m_smtp);
    form->addRow("&HTTP:", m_http);
    form->addRow("HTT&PS:", m_https);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* defaults = buttons->addButton("&Defaults", QDialogButtonBox::ResetRole);
    defaults->setObjectName("5");
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    // These settings are stored by the dialog's own OK, not by the sheet: the user is told so.
    auto* note = new QLabel("Note:  These settings are stored when you press OK - the Cancel button of the "
                            "configuration sheet does not undo them.",
                            this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void CAdvancedOptionsDlg::Initialise()
{
    ReadFlags();
    ReadPorts();
    ReadNumbers();
    UpdateSliderLabels();
}

void CAdvancedOptionsDlg::ReadFlags()
{
    m_verbose->setChecked(ReadFlag(kProductKey, "VerboseLog", false));
    m_splash->setChecked(ReadFlag(kProductKey, "ShowSplashScreen", true));
    m_leaveOnServer->setChecked(ReadFlag(kProductKey, "LeaveOnServer", false));
    m_removeMessages->setChecked(ReadFlag(kProductKey, "RemoveMessages", false));
    m_quietUpgrade->setChecked(ReadFlag(kUpgradeKey, "QuietUpgrade", true));
    m_autoStart->setChecked(IsAutoStartOn());
}

void CAdvancedOptionsDlg::ReadPorts()
{
    const DWORD defaults[] = {110, 25, 80, 443};
    QLineEdit* edits[] = {m_pop3, m_smtp, m_http, m_https};
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSocketPortsKey, 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS) {
        // Without the key the ports are the defaults, so OK stores a complete set.
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(kPorts[i].defaultText);
        return;
    }
    for (int i = 0; i < 4; ++i)
        ReadDwordSetting(key.Get(), kPorts[i].valueName, defaults[i], edits[i], 1, 65535);
}

void CAdvancedOptionsDlg::ReadNumbers()
{
    DWORD timeout = 30, logSize = 20, attachmentSize = 20, startupDelay = 30;
    m_largerLogSize = 0;
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, key.Out()) == ERROR_SUCCESS) {
        ReadDwordSetting(key.Get(), "RemoveAfterNDays", 5, m_removeDays, 1, 65535);
        timeout = ReadDwordSetting(key.Get(), "ServerTimeout", 30, nullptr, 30, 120);
        logSize = ReadDwordSetting(key.Get(), "LogSizeLimit", 20, nullptr, 20, kLogSizePositions * kLogSizeScale);
        // A longer log history than the slider offers (set with qvregedit): its top position keeps it.
        DWORD stored = 0, type = REG_NONE, size = sizeof stored;
        if (RegQueryValueExA(key.Get(), "LogSizeLimit", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof stored && stored > logSize)
            m_largerLogSize = stored;
        attachmentSize = ReadDwordSetting(key.Get(), "AttachmentSizeLimit", 20, nullptr, 1, 20);
        startupDelay = ReadDwordSetting(key.Get(), "StartupDelay", 30, nullptr, 15, 120);
    } else {
        m_removeDays->setText("5");
    }
    SetPosition(m_serverTimeout, timeout, kServerTimeoutScale);
    SetPosition(m_logSize, logSize, kLogSizeScale);
    SetPosition(m_attachmentSize, attachmentSize, kAttachmentSizeScale);
    SetPosition(m_startupDelay, startupDelay, kStartupDelayScale);
}

QString CAdvancedOptionsDlg::FormatMinutesSeconds(int seconds)
{
    const int minutes = seconds / 60;
    return QString::asprintf("%d minut%s, %d seconds", minutes, minutes == 1 ? "e" : "es", seconds % 60);
}

DWORD CAdvancedOptionsDlg::LogSizeAtPosition() const
{
    if (m_largerLogSize != 0 && m_logSize->value() == kLogSizePositions)
        return m_largerLogSize;
    return static_cast<DWORD>(m_logSize->value() * kLogSizeScale);
}

void CAdvancedOptionsDlg::UpdateSliderLabels()
{
    m_logSizeLabel->setText(QString::asprintf("%u kBytes", static_cast<unsigned>(LogSizeAtPosition())));
    m_attachmentSizeLabel->setText(QString::asprintf("%d MBytes", m_attachmentSize->value()));
    m_serverTimeoutLabel->setText(FormatMinutesSeconds(m_serverTimeout->value() * kServerTimeoutScale));
    m_startupDelayLabel->setText(FormatMinutesSeconds(m_startupDelay->value() * kStartupDelayScale));
}

void CAdvancedOptionsDlg::OnDefaults()
{
    m_verbose->setChecked(false);
    m_leaveOnServer->setChecked(false);
    m_removeMessages->setChecked(false);
    m_splash->setChecked(true);
    QLineEdit* edits[] = {m_pop3, m_smtp, m_http, m_https};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(kPorts[i].defaultText);
    m_removeDays->setText("5");
    m_serverTimeout->setValue(1);
    m_largerLogSize = 0;
    m_logSize->setValue(1);
    m_attachmentSize->setValue(20);
    m_startupDelay->setValue(2);
    UpdateSliderLabels();
}

bool CAdvancedOptionsDlg::TakeEntries(RegistryBatch* batch)
{
    QLineEdit* edits[] = {m_pop3, m_smtp, m_http, m_https};
    std::optional<DWORD> value;
    for (int i = 0; i < 4; ++i) {
        if (!TakeDwordEntry(edits[i], 1, 65535, &value, kPorts[i].fieldName))
            return false;
        if (value)
            batch->SetDword(kSocketPortsKey, kPorts[i].valueName, *value);
    }
    if (!TakeDwordEntry(m_removeDays, 1, 90, &value))
        return false;
    if (value)
        batch->SetDword(kProductKey, "RemoveAfterNDays", *value);
    batch->SetDword(kProductKey, "ServerTimeout", static_cast<DWORD>(m_serverTimeout->value() * kServerTimeoutScale));
    batch->SetDword(kProductKey, "LogSizeLimit", LogSizeAtPosition());
    batch->SetDword(kProductKey, "AttachmentSizeLimit",
                    static_cast<DWORD>(m_attachmentSize->value() * kAttachmentSizeScale));
    batch->SetDword(kProductKey, "StartupDelay", static_cast<DWORD>(m_startupDelay->value() * kStartupDelayScale));
    batch->SetFlag(kProductKey, "VerboseLog", Checked(m_verbose));
    batch->SetFlag(kProductKey, "ShowSplashScreen", Checked(m_splash));
    batch->SetFlag(kProductKey, "LeaveOnServer", Checked(m_leaveOnServer));
    batch->SetFlag(kProductKey, "RemoveMessages", Checked(m_removeMessages));
    batch->SetFlag(kUpgradeKey, "QuietUpgrade", Checked(m_quietUpgrade));
    return true;
}

bool CAdvancedOptionsDlg::Store()
{
    RegistryBatch batch;
    if (!TakeEntries(&batch))
        return false;
    // The autostart entry first: it can be put back when the settings cannot be stored.
    const bool wasOn = IsAutoStartOn();
    const bool on = Checked(m_autoStart);
    std::string why;
    if (on != wasOn && !SetAutoStart(on, &why)) {
        ReportSaveFailure("The automatic start", why);
        return false;
    }
    if (batch.Commit(&why) != ERROR_SUCCESS) {
        std::string ignored;
        if (on != wasOn)
            SetAutoStart(wasOn, &ignored);
        ReportSaveFailure("The advanced options", why);
        return false;
    }
    return true;
}

void CAdvancedOptionsDlg::accept()
{
    if (Store())
        QDialog::accept();
}

} // namespace qv::console
