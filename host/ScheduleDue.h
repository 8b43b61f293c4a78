#pragma once
// The due rule of a schedule, apart from its threads and its registry key so that it can be
// checked over fixed clocks.
//
// A schedule is due on the weekdays of its Days mask (bit 0 Sunday ... bit 6 Saturday; bit 7
// never matches), inside its daily window start..end (local time, inclusive; a window whose end
// is before its start runs across midnight), once every Interval minutes on a grid that starts
// at the window's start (Interval 0, or a window whose start equals its end, counts as 1).
// Clock times are seconds since 1 January 1970, UTC; local times follow the process's time
// zone (TZ), so a day that the clock is changed on is as long as it really is.

#include <cstdint>

namespace qv::schedule {

struct ScheduleTimes {
    std::int64_t lastEvent = 0; // start of the grid slot of the last due event
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    unsigned interval = 0; // minutes
    unsigned days = 0;     // weekday mask
};

// Whether a schedule with these times is due at now (Suspend and arming are the caller's). When
// due, *slot receives the start of the grid slot that now falls in: the start of this
// occurrence of the window plus a whole number of intervals, not later than now.
bool IsDueAt(const ScheduleTimes& times, std::int64_t now, std::int64_t* slot);

} // namespace qv::schedule
