#pragma once
// The arithmetic of the 24-hour bar: where times fall on a bar of a given width, which parts of
// it the retrieval window fills, where the interval marks go, and which handle a point hits.
// All positions are relative to the bar's left edge.

#include <utility>
#include <vector>

namespace qv::console::bar {

inline constexpr int kMinutesPerDay = 1440;

// The width made a multiple of 24 (one pixel column per hour tick): shrunk when that is the
// nearer multiple, else widened; *left moves by half the change.
int SnapWidthTo24(int width, int* left);

int XOfMinutes(int minutes, int width);
// The time under x, 0 to 1439.
int MinutesAtX(int x, int width);

// The filled areas [from, to) of the window from start to stop (minutes); two areas when the
// window wraps past midnight.
std::vector<std::pair<int, int>> FilledSpans(int start, int stop, int width);
// The x positions of the interval marks: every interval from the start, while before the stop.
std::vector<int> IntervalMarks(int start, int stop, int interval, int width);

enum Handle { kNoHandle = 0, kStartHandle = 1, kStopHandle = 2 };
// The handle a point at x hits: the handles widen one pixel a side at a time, up to tick
// pixels; the start handle wins when both are hit at the same width.
Handle HitTest(int x, int xs, int xe, int tick);

} // namespace qv::console::bar
