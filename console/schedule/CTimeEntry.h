#pragma once
// CTimeEntry: one time row of the schedule panel (the at-time, the start or the stop): an hour
// field, the locale's separator, a minute field and, with the 12-hour clock, an AM/PM field
// (a read-only edit that turns into its list while it has the focus), inside a frame that
// looks like one edit field, with a spin button beside it.
//
// The row keeps the hour (0 to 23) and the minute (0 to 59); out-of-range typing is undone at
// once. Every change of the time, by typing, stepping or code, calls the change handler.

#include "console/schedule/TimeFormat.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv::console {

class CUpDownEdit;

class CTimeEntry : public QWidget {
public:
    enum Field { kHourField = 0, kMinuteField = 1, kAmPmField = 2 };

    CTimeEntry(const TimeFormat& format, QWidget* parent);

    int Hour() const { return m_hour; }
    int Minute() const { return m_minute; }
    int Minutes() const { return m_hour * 60 + m_minute; }
    int FocusedField() const { return m_focused; }
    void SetFocusedField(int field) { m_focused = field; }

    // Ignored outside 0..23 (0..59), or, when not forced, for the current value. Forced writes
    // the full form ("%02d" where a leading zero is due).
    void SetHour(int hour, bool forced);
    void SetMinute(int minute, bool forced);
    void SetTime(int hour, int minute);

    // The spin's up (Up key) and down (Down key) step of the focused field.
    void Increment();
    void Decrement();
    // Writes the field in its full form (on leaving it).
    void Rewrite(int field);

    void OnChange(std::function<void()> handler) { m_changed = std::move(handler); }

    CUpDownEdit* HourEdit() const { return m_hourEdit; }
    CUpDownEdit* MinuteEdit() const { return m_minuteEdit; }
    QLineEdit* AmPmEdit() const { return m_amPmEdit; }
    QComboBox* AmPmList() const { return m_amPmList; }
    QLabel* Separator() const { return m_separator; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void HourTyped(const QString& text);
    void MinuteTyped(const QString& text);
    void AmPmChosen(int index);
    void Step(int direction);
    void ShowAmPm();
    void FocusField(int field);
    void Changed();

    TimeFormat m_format;
    int m_hour = 0;
    int m_minute = 0;
    int m_focused = kHourField;
    QFrame* m_frame = nullptr;
    CUpDownEdit* m_hourEdit = nullptr;
    QLabel* m_separator = nullptr;
    CUpDownEdit* m_minuteEdit = nullptr;
    QLineEdit* m_amPmEdit = nullptr;
    QComboBox* m_amPmList = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    std::function<void()> m_changed;
};

} // namespace qv::console
