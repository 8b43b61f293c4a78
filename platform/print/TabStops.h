#pragma once
// Where the pieces of a line with tabs go: the tab-stop rule of the tabbed text calls (see
// Print.h), kept apart from fonts so that it can be checked on its own.

#include <functional>
#include <string_view>
#include <vector>

namespace qv::print::detail {

struct TabRule {
    std::vector<int> stops; // empty: every defaultInterval; one: every stops[0]; more: these
    int defaultInterval = 0; // 8 average character widths
    int blank = 0;           // the advance of a tab beyond the last of several stops
};

// The rule for a call's tabCount and positions (negative positions count as positive).
TabRule MakeTabRule(int tabCount, const int* positions, int defaultInterval, int blank);

// The first tab stop to the right of x; stops count from origin.
int NextTabStop(int x, int origin, const TabRule& rule);

// Splits text at its tabs and places each piece: piece(text, x) is called for every non-empty
// piece with its start; width(text) measures one. Returns the x where the text ends.
int PlaceTabbedText(std::u16string_view text, int x, int origin, const TabRule& rule,
                    const std::function<int(std::u16string_view)>& width,
                    const std::function<void(std::u16string_view, int)>& piece);

} // namespace qv::print::detail
