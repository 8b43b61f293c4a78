#include "platform/print/TabStops.h"

#include <cstdlib>

namespace qv::print::detail {

TabRule MakeTabRule(int tabCount, const int* positions, int defaultInterval, int blank)
{
    TabRule rule;
    rule.defaultInterval = defaultInterval;
    rule.blank = blank;
    if (positions)
        for (int i = 0; i < tabCount; ++i)
            rule.stops.push_back(std::abs(positions[i]));
    return rule;
}

int NextTabStop(int x, int origin, const TabRule& rule)
{
    if (rule.stops.size() > 1) {
        for (int stop : rule.stops)
            if (origin + stop > x)
                return origin + stop;
        return x + rule.blank;
    }
    int interval = rule.stops.empty() ? rule.defaultInterval : rule.stops.front();
    if (interval <= 0)
        interval = rule.defaultInterval;
    if (interval <= 0)
        return x + rule.blank;
    const int offset = x - origin;
    // The next multiple of the interval strictly beyond x (floor division for x left of origin).
    int steps = offset >= 0 ? offset / interval + 1 : -((-offset) / interval) + ((-offset) % interval ? 0 : 1);
    return origin + steps * interval;
}

int PlaceTabbedText(std::u16string_view text, int x, int origin, const TabRule& rule,
                    const std::function<int(std::u16string_view)>& width,
                    const std::function<void(std::u16string_view, int)>& piece)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = text.find(u'\t', start);
        const std::u16string_view part = text.substr(start, tab == std::u16string_view::npos ? text.npos : tab - start);
        if (!part.empty()) {
            if (piece)
                piece(part, x);
            x += width(part);
        }
        if (tab == std::u16string_view::npos)
            return x;
        x = NextTabStop(x, origin, rule);
        start = tab + 1;
    }
}

} // namespace qv::print::detail
