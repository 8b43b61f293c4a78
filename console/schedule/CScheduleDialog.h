#pragma once
// CScheduleDialog: the schedule panel. It edits the host's live PullEmail schedule in place:
// once a day at a time, at intervals between a start and a stop time, or on request only, and
// on which weekdays. Load reads the record when the panel is set up; Save writes it back when
// the page that shows the panel is applied or left with Next (the host saves it to the
// registry itself).
//
// Without the host's service object or its schedule the panel is shown disabled and Save
// fails, so nothing half-set can be stored.

#include "console/CServiceClient.h"
#include "console/schedule/TimeFormat.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class CSchedule;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QPushButton;
class QRadioButton;

namespace qv::console {

class CScheduleBar;
class CTimeEntry;

class CScheduleDialog : public QDialog {
public:
    enum Mode { kOnceADay = 0, kInterval = 1, kOnRequest = 2 };
    // F1 and the Help button of the panel as a window of its own.
    static constexpr int kHelpContext = 14000;

    explicit CScheduleDialog(QWidget* parent, const TimeFormat& format = TimeFormat::FromLocale(QLocale()));
    ~CScheduleDialog() override;

    // Embedded in a page: markModified tells the page of every change (none when off). Returns
    // the previous embedded flag.
    bool SetEmbedded(bool on, std::function<void()> markModified);
    // Sets the panel up (the dialog's initialisation): Load, the mode, the bar.
    void Initialise();

    void Load();
    // False (after telling the user) when the chosen mode has no weekday checked.
    bool Validate();
    // Writes the record; false without the host or its schedule.
    bool Save();
    void SetMode(Mode mode);
    Mode CurrentMode() const;
    bool IsWizardMode() const { return m_wizard; }

    // The controls, for the pages' tests.
    CTimeEntry* AtRow() const { return m_atRow; }
    CTimeEntry* StartRow() const { return m_startRow; }
    CTimeEntry* StopRow() const { return m_stopRow; }
    CScheduleBar* Bar() const { return m_bar; }
    QComboBox* IntervalList() const { return m_intervals; }
    QRadioButton* ModeButton(Mode mode) const { return m_modeButtons[mode]; }
    QCheckBox* OnceDay(int weekday) const { return m_onceDays[weekday]; }
    QCheckBox* IntervalDay(int weekday) const { return m_intervalDays[weekday]; }
    QPushButton* AllDayButton() const { return m_allDay; }
    QPushButton* CheckNowButton() const { return m_checkNow; }
    QGroupBox* DaySelectionBox() const { return m_dayBox; }

    // Embedded, the panel never closes itself: Escape and Enter belong to the sheet or wizard
    // around it (Cancel and the default button, as on every other page).
    void done(int result) override;

protected:
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    QGroupBox* BuildFrequency();
    QGroupBox* BuildSchedule();
    QGroupBox* BuildDays();
    void AddHelpAreas();
    void Connect();
    CSchedule* Schedule();
    void FillIntervals(unsigned interval);
    unsigned DaysOf(const std::array<QCheckBox*, 7>& boxes) const;
    void ShowGroup(const std::vector<QWidget*>& widgets, bool on);
    void ModeClicked(Mode mode);
    // Interval mode with the stop equal to the start: the stop moves 4 hours on, once per panel.
    void SpreadEqualTimes();
    void AllDay();
    void MarkModified();
    void RowChanged(bool repaintBar);

    TimeFormat m_format;
    CServiceClient m_client;
    bool m_embedded = false;
    bool m_wizard = false;
    bool m_initialising = true;
    bool m_loaded = false;
    bool m_spread = false; // the start-equals-stop rule has been applied
    std::function<void()> m_markModified;

    std::array<QRadioButton*, 3> m_modeButtons{};
    QButtonGroup* m_modeGroup = nullptr;
    CTimeEntry* m_atRow = nullptr;
    CTimeEntry* m_startRow = nullptr;
    CTimeEntry* m_stopRow = nullptr;
    CScheduleBar* m_bar = nullptr;
    QComboBox* m_intervals = nullptr;
    QPushButton* m_allDay = nullptr;
    QPushButton* m_checkNow = nullptr;
    std::array<QCheckBox*, 7> m_onceDays{};
    std::array<QCheckBox*, 7> m_intervalDays{};
    QGroupBox* m_frequencyBox = nullptr;
    QGroupBox* m_scheduleBox = nullptr;
    QGroupBox* m_dayBox = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    std::vector<QWidget*> m_onceWidgets;
    std::vector<QWidget*> m_intervalWidgets;
};

} // namespace qv::console
