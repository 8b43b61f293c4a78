#pragma once
// CDateTime: the date of a message as its Date field wrote it.

#include <ctime>

class CDateTime {
public:
    // zone: the offset from UTC in the field's own form, hours * 100 + minutes (+0200 is 200,
    // -0430 is -430); the scanner writes the named zones in the same form (EST is -500).
    CDateTime(short day, short month, short year, short hour, short minute, short second, short zone);

    // Seconds since 1970-01-01 00:00 UTC of the moment the fields name in their zone. A year of
    // four digits counts as it is, 50 to 999 as 1900 plus it, a smaller one as 2000 plus it
    // (RFC 5322 4.3).
    // Fields out of their range carry over (the 32nd of January is the 1st of February).
    time_t _mktime() const;

    short m_day;
    short m_month; // 1 to 12
    short m_year;
    short m_hour;
    short m_minute;
    short m_second;
    short m_zone;
};
