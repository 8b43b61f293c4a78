#include "console/schedule/CScheduleDialog.h"

#include "console/ConsoleStrings.h"
#include "console/RunWizardFlag.h"
#include "console/schedule/CScheduleBar.h"
#include "console/schedule/CTimeEntry.h"
#include "console/schedule/ScheduleStrings.h"
#include "host/CPullMailSchedule.h"
#include "interfaces/IUtility.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace qv::console {

namespace {

// The interval list: string id and minutes, in list order.
struct IntervalEntry {
    UINT text;
    unsigned minutes;
};
constexpr IntervalEntry kIntervals[] = {{11, 5}, {12, 15}, {13, 30}, {14, 60}, {15, 120}, {16, 240}, {17, 480}};

// The start-equals-stop rule moves the stop this far on.
constexpr int kSpreadMinutes = 240;

// The schedule's record has been stored in the registry (by the host, which writes it back when
// it ends): its key holds "Suspend".
bool IsStored(const CSchedule& schedule)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, schedule.GetKeyPath().c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    const bool stored = RegQueryValueExA(key, "Suspend", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return stored;
}

} // namespace

CScheduleDialog::CScheduleDialog(QWidget* parent, const TimeFormat& format) : QDialog(parent), m_format(format)
{
    setWindowTitle(QStringLiteral("Schedule"));
    Build();
    Connect();
}

CScheduleDialog::~CScheduleDialog() = default;

bool CScheduleDialog::SetEmbedded(bool on, std::function<void()> markModified)
{
    const bool previous = m_embedded;
    m_embedded = on;
    m_markModified = on ? std::move(markModified) : std::function<void()>();
    return previous;
}

void CScheduleDialog::Connect()
{
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { ModeClicked(static_cast<Mode>(id)); });
    m_atRow->OnChange([this] { RowChanged(false); });
    m_startRow->OnChange([this] { RowChanged(true); });
    m_stopRow->OnChange([this] { RowChanged(true); });
    connect(m_intervals, &QComboBox::currentIndexChanged, this, [this] { RowChanged(true); });
    for (int day = 0; day < 7; ++day) {
        connect(m_onceDays[day], &QCheckBox::toggled, this, [this] { MarkModified(); });
        connect(m_intervalDays[day], &QCheckBox::toggled, this, [this] { MarkModified(); });
    }
    connect(m_allDay, &QPushButton::clicked, this, [this] { AllDay(); });
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_client.CheckMailNow(); });
}

void CScheduleDialog::Initialise()
{
    m_initialising = true;
    if (m_embedded) {
        m_ok->hide();
        m_cancel->hide();
        m_help->hide();
    }
    m_wizard = IsRunWizardSet();
    if (m_wizard)
        m_checkNow->hide();
    Load();
    m_bar->Attach(m_startRow, m_stopRow, m_intervals);
    if (m_loaded && CurrentMode() == kInterval)
        SpreadEqualTimes();
    // Nothing can be saved without the schedule: the panel is shown, but not editable.
    if (!m_loaded) {
        m_frequencyBox->setEnabled(false);
        m_scheduleBox->setEnabled(false);
        m_dayBox->setEnabled(false);
    }
    m_initialising = false;
}

CSchedule* CScheduleDialog::Schedule()
{
    if (!m_client.Utility() && m_client.Connect() != S_OK)
        return nullptr;
    IUtility* host = m_client.Utility();
    return host ? host->GetPullSchedule() : nullptr;
}

void CScheduleDialog::Load()
{
    CSchedule* schedule = Schedule();
    if (!schedule)
        return;
    int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    schedule->GetPeriod(&startHour, &startMinute, &endHour, &endMinute);
    m_startRow->SetTime(startHour, startMinute);
    m_atRow->SetTime(startHour, startMinute);
    m_stopRow->SetTime(endHour, endMinute);
    const unsigned days = schedule->GetDays();
    for (int day = 0; day < 7; ++day) {
        m_onceDays[day]->setChecked((days >> day) & 1);
        m_intervalDays[day]->setChecked((days >> day) & 1);
    }
    // The stored mode. The wizard offers intervals in place of "on request" where no schedule is
    // stored yet (a new installation, whose record is the default: on request), but shows a
    // schedule stored before as it stands, "on request" too: a second run of the wizard must
    // not change it behind the user's back.
    Mode mode = kInterval;
    if (schedule->GetSuspend() != 0)
        mode = IsWizardMode() && !IsStored(*schedule) ? kInterval : kOnRequest;
    else if (startHour == endHour && startMinute == endMinute)
        mode = kOnceADay;
    m_modeButtons[mode]->setChecked(true);
    FillIntervals(schedule->GetInterval());
    SetMode(mode);
    m_loaded = true;
}

void CScheduleDialog::FillIntervals(unsigned interval)
{
    m_intervals->clear();
    int selected = 0;
    for (int i = 0; i < static_cast<int>(std::size(kIntervals)); ++i) {
        m_intervals->addItem(ScheduleText(kIntervals[i].text), kIntervals[i].minutes);
        if (kIntervals[i].minutes <= interval)
            selected = i;
    }
    m_intervals->setCurrentIndex(selected);
}

CScheduleDialog::Mode CScheduleDialog::CurrentMode() const
{
    const int id = m_modeGroup->checkedId();
    return id < 0 ? kOnRequest : static_cast<Mode>(id);
}

unsigned CScheduleDialog::DaysOf(const std::array<QCheckBox*, 7>& boxes) const
{
    unsigned days = 0;
    for (int day = 0; day < 7; ++day) {
        if (boxes[day]->isChecked())
            days |= 1u << day;
    }
    return days;
}

bool CScheduleDialog::Validate()
{
    const Mode mode = CurrentMode();
    if ((mode == kOnceADay && DaysOf(m_onceDays) == 0) || (mode == kInterval && DaysOf(m_intervalDays) == 0)) {
        MessageBoxA(nullptr, ScheduleText(kStrNoDaysSelected).toStdString().c_str(),
                    LoadConsoleString(kStrProductName).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CScheduleDialog::Save()
{
    CSchedule* schedule = m_loaded ? Schedule() : nullptr;
    if (!schedule)
        return false;
    switch (CurrentMode()) {
    case kOnRequest:
        // Only the suspension: the times, interval and days stay for a later change of mind.
        schedule->SetSuspend(1);
        return true;
    case kOnceADay:
        schedule->SetDays(DaysOf(m_onceDays));
        schedule->SetPeriod(m_atRow->Hour(), m_atRow->Minute(), m_atRow->Hour(), m_atRow->Minute());
        break;
    case kInterval:
        schedule->SetDays(DaysOf(m_intervalDays));
        schedule->SetPeriod(m_startRow->Hour(), m_startRow->Minute(), m_stopRow->Hour(), m_stopRow->Minute());
        break;
    }
    if (m_intervals->currentIndex() >= 0)
        schedule->SetInterval(m_intervals->currentData().toUInt());
    schedule->SetSuspend(0);
    return true;
}

void CScheduleDialog::SetMode(Mode mode)
{
    if (!m_initialising)
        MarkModified();
    m_checkNow->setVisible(mode == kOnRequest && !IsWizardMode());
    m_checkNow->setEnabled(mode == kOnRequest && !IsWizardMode());
    ShowGroup(m_onceWidgets, mode == kOnceADay);
    ShowGroup(m_intervalWidgets, mode == kInterval);
    m_dayBox->setEnabled(mode != kOnRequest);
    m_scheduleBox->update();
}

void CScheduleDialog::ShowGroup(const std::vector<QWidget*>& widgets, bool on)
{
    for (QWidget* widget : widgets) {
        widget->setEnabled(on);
        widget->setVisible(on);
    }
}

void CScheduleDialog::ModeClicked(Mode mode)
{
    if (mode == kInterval)
        SpreadEqualTimes();
    SetMode(mode);
}

void CScheduleDialog::SpreadEqualTimes()
{
    if (m_spread)
        return;
    m_spread = true;
    if (m_startRow->Minutes() != m_stopRow->Minutes())
        return;
    const int stop = (m_startRow->Minutes() + kSpreadMinutes) % (24 * 60);
    m_stopRow->SetTime(stop / 60, stop % 60);
}

void CScheduleDialog::AllDay()
{
    m_startRow->SetTime(0, 0);
    m_stopRow->SetTime(23, 59);
    m_bar->update();
    MarkModified();
    m_modeButtons[kInterval]->setFocus();
}

void CScheduleDialog::RowChanged(bool repaintBar)
{
    if (repaintBar)
        m_bar->update();
    MarkModified();
}

void CScheduleDialog::MarkModified()
{
    if (!m_initialising && m_markModified)
        m_markModified();
}

void CScheduleDialog::accept()
{
    if (Validate() && Save())
        QDialog::accept();
}

void CScheduleDialog::done(int result)
{
    if (!m_embedded)
        QDialog::done(result);
}

void CScheduleDialog::keyPressEvent(QKeyEvent* event)
{
    if (m_embedded)
        QWidget::keyPressEvent(event); // passes the key on to the page
    else
        QDialog::keyPressEvent(event);
}

} // namespace qv::console
