#include "console/schedule/TimeFormat.h"

namespace qv::console {

TimeFormat TimeFormat::FromLocale(const QLocale& locale)
{
    TimeFormat format;
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype ampm = pattern.indexOf(QLatin1Char('a'), 0, Qt::CaseInsensitive);
    qsizetype hour = pattern.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    format.twelveHour = ampm >= 0;
    format.amPmFirst = ampm >= 0 && hour >= 0 && ampm < hour;
    format.leadingZero = pattern.contains(QStringLiteral("hh"), Qt::CaseInsensitive);
    if (hour >= 0) {
        while (hour < pattern.size() && pattern[hour].toLower() == QLatin1Char('h'))
            ++hour;
        if (hour < pattern.size() && !pattern[hour].isLetter() && !pattern[hour].isSpace())
            format.separator = pattern[hour];
    }
    if (!locale.amText().isEmpty())
        format.am = locale.amText();
    if (!locale.pmText().isEmpty())
        format.pm = locale.pmText();
    return format;
}

QString TimeFormat::HourLabel(int hour) const
{
    if (twelveHour) {
        const QString number = QString::number(hour % 12 == 0 ? 12 : hour % 12);
        const QString& mark = hour < 12 ? am : pm;
        return amPmFirst ? mark + QLatin1Char(' ') + number : number + QLatin1Char(' ') + mark;
    }
    // The 24-hour clock writes midnight as "0" or "00": too short, so minutes are added.
    const QString number =
        leadingZero ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')) : QString::number(hour);
    return number + separator + QStringLiteral("00");
}

} // namespace qv::console
