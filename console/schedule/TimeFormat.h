#pragma once
// How the user's locale writes a time of day: the clock (12 or 24 hours), the AM and PM texts
// and where they stand, the separator and whether hours get a leading zero.

#include <QLocale>
#include <QString>

namespace qv::console {

struct TimeFormat {
    bool twelveHour = false;
    bool leadingZero = false; // hours written with two digits
    bool amPmFirst = false;   // the AM/PM text stands before the hour
    QString separator = QStringLiteral(":");
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");

    // From the locale's short time format.
    static TimeFormat FromLocale(const QLocale& locale);

    // The label of an hour on the 24-hour bar: the hour alone ("12 AM"), or the hour and its
    // minutes when the hour alone would give fewer than 3 characters for midnight ("0:00").
    QString HourLabel(int hour) const;
};

} // namespace qv::console
