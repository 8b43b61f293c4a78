// The rules behind the text calls that need no font: tab stops and the decoding of 8-bit text.
#include "platform/print/Print_private.h"
#include "platform/print/TabStops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qv::print::detail::DecodeProcessText;
using qv::print::detail::MakeTabRule;
using qv::print::detail::NextTabStop;
using qv::print::detail::PlaceTabbedText;

TEST(TabStops, NextStopIsStrictlyRightOfThePosition)
{
    struct Case {
        int x, origin;
        std::vector<int> stops;
        int expected;
    };
    const Case cases[] = {
        {0, 0, {}, 80},           // default interval (80 here)
        {79, 0, {}, 80},
        {80, 0, {}, 160},         // on a stop: the next one
        {150, 100, {}, 180},      // counted from the origin
        {30, 100, {}, 100},       // left of the origin: the stops go on to the left
        {20, 100, {}, 100},       // 20 is a stop (100 - 80)
        {-60, 100, {}, 20},       // -60 is a stop (100 - 2 * 80)
        {0, 0, {50}, 50},         // one position: its interval
        {120, 0, {-50}, 150},     // negative positions count as positive
        {0, 0, {0}, 80},          // a zero interval falls back to the default
        {10, 0, {30, 70}, 30},    // several positions: the next of them
        {30, 0, {30, 70}, 70},
        {70, 0, {30, 70}, 75},    // beyond the last: one blank (5 here)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " origin=" << c.origin);
        const auto rule = MakeTabRule(static_cast<int>(c.stops.size()), c.stops.empty() ? nullptr : c.stops.data(), 80, 5);
        EXPECT_EQ(NextTabStop(c.x, c.origin, rule), c.expected);
    }
}

TEST(TabStops, PiecesArePlacedBetweenTheTabs)
{
    const auto rule = MakeTabRule(0, nullptr, 100, 5);
    std::vector<std::pair<std::u16string, int>> pieces;
    const int end = PlaceTabbedText(
        u"ab\tcdef\t\tg", 10, 0, rule, [](std::u16string_view s) { return 10 * static_cast<int>(s.size()); },
        [&](std::u16string_view s, int x) { pieces.emplace_back(std::u16string(s), x); });
    const std::vector<std::pair<std::u16string, int>> expected{{u"ab", 10}, {u"cdef", 100}, {u"g", 300}};
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(end, 310);
}

TEST(ProcessText, Utf8DecodesAndStrayBytesAreLatin1)
{
    struct Case {
        const char* label;
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"ascii", "plain", u"plain"},
        {"two-byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"four-byte", "\xF0\x9F\x93\xA7", u"\U0001F4E7"},
        {"latin-1", "caf\xE9", u"caf\u00E9"},
        {"cut sequence", "\xE6\x97", u"\u00E6\u0097"},
        {"overlong", "\xC0\xAF", u"\u00C0\u00AF"},
        {"surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString decoded = DecodeProcessText(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(decoded.utf16()), decoded.size()), c.expected);
    }
    EXPECT_TRUE(DecodeProcessText(nullptr, 4).isEmpty());
}

} // namespace
