#include "parser/CDateTime.h"

namespace {

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (month 1 to 12).
long long DaysFromCivil(long long year, int month, int day)
{
    year -= month <= 2;
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long yearOfEra = year - era * 400;
    int shifted = month > 2 ? month - 3 : month + 9;
    long long dayOfYear = (153 * shifted + 2) / 5 + day - 1;
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

long long FullYear(short year)
{
    if (year >= 1000)
        return year;
    if (year >= 50)
        return 1900 + year;
    return 2000 + year;
}

} // namespace

CDateTime::CDateTime(short day, short month, short year, short hour, short minute, short second, short zone)
    : m_day(day), m_month(month), m_year(year), m_hour(hour), m_minute(minute), m_second(second), m_zone(zone)
{
}

time_t CDateTime::_mktime() const
{
    // A month outside 1 to 12 carries into the year, like the other fields carry over.
    long long monthIndex = static_cast<long long>(m_month) - 1;
    long long year = FullYear(m_year) + (monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    int month = static_cast<int>(((monthIndex % 12) + 12) % 12) + 1;
    long long days = DaysFromCivil(year, month, 1) + m_day - 1;
    long long seconds = days * 86400 + m_hour * 3600LL + m_minute * 60LL + m_second;
    int zoneHours = m_zone / 100;
    int zoneMinutes = m_zone % 100;
    return static_cast<time_t>(seconds - (zoneHours * 3600LL + zoneMinutes * 60LL));
}
