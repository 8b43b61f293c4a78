#include "host/ScheduleDue.h"

#include <ctime>

namespace qv::schedule {

namespace {

constexpr int kMinutesPerHour = 60;
constexpr std::int64_t kSecondsPerMinute = 60;

bool InWindow(int start, int end, int current)
{
    if (end >= start)
        return start <= current && current <= end;
    return current >= start || current <= end; // across midnight
}

// The start of the window's occurrence that now lies in: today at start, or yesterday's when
// now is earlier than the start (only in a window across midnight). The day before is a
// calendar day, not 86400 seconds, so the grid keeps to the local start on a clock change day.
std::int64_t OccurrenceStart(const std::tm& local, const ScheduleTimes& times, bool yesterday)
{
    std::tm start = local;
    start.tm_hour = times.startHour;
    start.tm_min = times.startMinute;
    start.tm_sec = 0;
    if (yesterday)
        start.tm_mday -= 1;
    start.tm_isdst = -1; // let the time zone say whether that day's start is summer time
    return static_cast<std::int64_t>(std::mktime(&start));
}

} // namespace

bool IsDueAt(const ScheduleTimes& times, std::int64_t now, std::int64_t* slot)
{
    std::time_t clock = static_cast<std::time_t>(now);
    std::tm local{};
    if (!localtime_r(&clock, &local))
        return false;
    if (local.tm_wday < 0 || local.tm_wday > 6 || !(times.days & (1u << local.tm_wday)))
        return false;

    const int start = times.startHour * kMinutesPerHour + times.startMinute;
    const int end = times.endHour * kMinutesPerHour + times.endMinute;
    const int current = local.tm_hour * kMinutesPerHour + local.tm_min;
    if (!InWindow(start, end, current))
        return false;

    const std::int64_t minutes = (times.interval == 0 || start == end) ? 1 : times.interval;
    if ((now - times.lastEvent) / kSecondsPerMinute < minutes)
        return false;

    const std::int64_t origin = OccurrenceStart(local, times, current < start);
    const std::int64_t step = minutes * kSecondsPerMinute;
    const std::int64_t steps = now >= origin ? (now - origin) / step : 0;
    // A local start that the clock skipped may lie after now; the event is then now itself.
    const std::int64_t event = origin + step * steps;
    *slot = event <= now ? event : now;
    return true;
}

} // namespace qv::schedule
