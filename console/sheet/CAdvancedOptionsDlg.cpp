#include "console/sheet/CAdvancedOptionsDlg.h"

#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "console/RegistryBatch.h"
#include "console/RegistryKey.h"
#include "console/SaveFailure.h"
#include "console/sheet/AutoStartEntry.h"
#include "console/sheet/DwordSetting.h"
#include "platform/resources/Resources.h"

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
    m_sliders[kServerTimeout] = {m_serverTimeout, "ServerTimeout", kServerTimeoutScale};
    m_sliders[kLogSize] = {m_logSize, "LogSizeLimit", kLogSizeScale};
    m_sliders[kAttachmentSize] = {m_attachmentSize, "AttachmentSizeLimit", kAttachmentSizeScale};
    m_sliders[kStartupDelay] = {m_startupDelay, "StartupDelay", kStartupDelayScale};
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
    if (!ParseDwordEntry(m_pop3->text(), &m_openedPop3))
        m_openedPop3 = 0;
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
    RegistryKey key;
    const bool opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, key.Out()) == ERROR_SUCCESS;
    if (opened)
        ReadDwordSetting(key.Get(), "RemoveAfterNDays", 5, m_removeDays, 1, 65535);
    else
        m_removeDays->setText("5");
    // Without the key every slider shows its default (a null key reads nothing).
    const HKEY product = opened ? key.Get() : nullptr;
    ShowNumber(&m_sliders[kServerTimeout], product, 30, 30, 120);
    ShowNumber(&m_sliders[kLogSize], product, 20, 20, kLogSizePositions * kLogSizeScale);
    ShowNumber(&m_sliders[kAttachmentSize], product, 20, 1, 20);
    ShowNumber(&m_sliders[kStartupDelay], product, 30, 15, 120);
}

void CAdvancedOptionsDlg::ShowNumber(SliderSetting* setting, HKEY key, DWORD def, DWORD minimum, DWORD maximum)
{
    const DWORD shown = key ? ReadDwordSetting(key, setting->valueName, def, nullptr, minimum, maximum) : def;
    SetPosition(setting->slider, shown, setting->scale);
    setting->keptPosition = -1;
    DWORD stored = 0, type = REG_NONE, size = sizeof stored;
    if (key &&
        RegQueryValueExA(key, setting->valueName, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof stored &&
        stored != static_cast<DWORD>(setting->slider->value() * setting->scale)) {
        // A number set elsewhere (qvregedit) that no position stands for: kept until the user
        // moves the slider away.
        setting->keptValue = stored;
        setting->keptPosition = setting->slider->value();
    }
}

QString CAdvancedOptionsDlg::FormatMinutesSeconds(int seconds)
{
    const int minutes = seconds / 60;
    return QString::asprintf("%d minut%s, %d seconds", minutes, minutes == 1 ? "e" : "es", seconds % 60);
}

DWORD CAdvancedOptionsDlg::NumberAt(Slider which) const
{
    const SliderSetting& setting = m_sliders[which];
    if (setting.keptPosition >= 0 && setting.slider->value() == setting.keptPosition)
        return setting.keptValue;
    return static_cast<DWORD>(setting.slider->value() * setting.scale);
}

void CAdvancedOptionsDlg::UpdateSliderLabels()
{
    m_logSizeLabel->setText(QString::asprintf("%u kBytes", static_cast<unsigned>(NumberAt(kLogSize))));
    m_attachmentSizeLabel->setText(QString::asprintf("%u MBytes", static_cast<unsigned>(NumberAt(kAttachmentSize))));
    m_serverTimeoutLabel->setText(FormatMinutesSeconds(static_cast<int>(NumberAt(kServerTimeout))));
    m_startupDelayLabel->setText(FormatMinutesSeconds(static_cast<int>(NumberAt(kStartupDelay))));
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
    for (SliderSetting& setting : m_sliders)
        setting.keptPosition = -1;
    m_serverTimeout->setValue(1);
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
    for (int which = 0; which < kSliderCount; ++which)
        batch->SetDword(kProductKey, m_sliders[which].valueName, NumberAt(static_cast<Slider>(which)));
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
    if (!Store())
        return;
    // The local POP3 server opens its port when Quorvex starts: a mail program that collects mail
    // from it now keeps doing so until then, and the user learns when to change it.
    DWORD pop3 = 0;
    if (ParseDwordEntry(m_pop3->text(), &pop3) && pop3 != m_openedPop3) {
        const std::string text = "The local POP3 server takes port " + std::to_string(pop3) +
                                 " at the next start of Quorvex; until then it goes on listening on the port it "
                                 "started with. Set your mail program to port " +
                                 std::to_string(pop3) + " once Quorvex has started again.";
        MessageBoxA(nullptr, text.c_str(), LoadConsoleString(kStrProductName).c_str(), MB_OK | MB_ICONINFORMATION);
    }
    QDialog::accept();
}

} // namespace qv::console
