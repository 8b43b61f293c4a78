#include "console/schedule/ScheduleBarGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace qv::console::bar {

int SnapWidthTo24(int width, int* left)
{
    const int c = width % 24;
    if (c < 24 - c) {
        *left += c / 2;
        return width - c;
    }
    const int d = 24 - c;
    *left -= d / 2;
    return width + d;
}

int XOfMinutes(int minutes, int width)
{
    return minutes * width / kMinutesPerDay;
}

int MinutesAtX(int x, int width)
{
    if (width <= 0)
        return 0;
    return std::clamp(x * kMinutesPerDay / width, 0, kMinutesPerDay - 1);
}

std::vector<std::pair<int, int>> FilledSpans(int start, int stop, int width)
{
    const int xs = XOfMinutes(start, width);
    const int xe = XOfMinutes(stop, width);
    if (stop < start)
        return {{0, xe}, {xs, width}};
    return {{xs, xe}};
}

std::vector<int> IntervalMarks(int start, int stop, int interval, int width)
{
    std::vector<int> marks;
    const int step = interval * width / kMinutesPerDay;
    if (step <= 0 || width <= 0)
        return marks;
    const int xs = XOfMinutes(start, width);
    const int end = XOfMinutes(stop, width) + (stop < start ? width : 0);
    for (int x = xs + step; x < end; x += step)
        marks.push_back(x % width);
    return marks;
}

Handle HitTest(int x, int xs, int xe, int tick)
{
    for (int widen = 0; widen <= tick; ++widen) {
        if (std::abs(x - xs) <= widen)
            return kStartHandle;
        if (std::abs(x - xe) <= widen)
            return kStopHandle;
    }
    return kNoHandle;
}

} // namespace qv::console::bar
