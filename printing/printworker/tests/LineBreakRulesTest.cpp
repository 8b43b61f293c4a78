// Where a line may break, pair by pair.
#include "printing/printworker/LineBreakRules.h"

#include <gtest/gtest.h>

namespace {

using qv::printworker::IsBreakPoint;

struct BreakRow {
    const char* label;
    char32_t previous;
    char32_t next;
    bool breaks;
};

const BreakRow kRows[] = {
    {"between Latin letters", U'a', U'b', false},
    {"after a blank", U' ', U'b', true},
    {"before a blank", U'a', U' ', true},
    {"before a tab", U'a', U'\t', true},
    {"after an ideographic space", U'\u3000', U'a', true},
    {"after a hyphen", U'-', U'a', true},
    {"after a closing parenthesis", U')', U'a', true},
    {"after an opening parenthesis", U'(', U'a', false},
    {"before a full stop", U'a', U'.', false},
    {"between digits", U'1', U'2', false},
    {"between ideographs", U'\u6F22', U'\u5B57', true},
    {"between kana", U'\u3072', U'\u3089', true},
    {"before an ideographic full stop", U'\u6F22', U'\u3002', false},
    {"before an ideographic comma", U'\u6F22', U'\u3001', false},
    {"after an ideographic full stop", U'\u3002', U'\u6F22', true},
    {"before a closing corner bracket", U'\u6F22', U'\u300D', false},
    {"after an opening corner bracket", U'\u300C', U'\u6F22', false},
    {"before an opening corner bracket", U'\u6F22', U'\u300C', true},
    {"before a small tsu", U'\u6F22', U'\u3063', false},
    {"before a small katakana a", U'\u30A2', U'\u30A1', false},
    {"before the prolonged sound mark", U'\u30A2', U'\u30FC', false},
    {"before a voiced sound mark", U'\u30A2', U'\u309B', false},
    {"before a halfwidth small tsu", U'\u6F22', U'\uFF6F', false},
    {"before a fullwidth comma", U'\u6F22', U'\uFF0C', false},
    {"after a fullwidth opening parenthesis", U'\uFF08', U'\u6F22', false},
    {"after a fullwidth closing parenthesis", U'\uFF09', U'\u6F22', true},
    {"after a yen sign", U'\u00A5', U'1', false},
    {"after a fullwidth yen sign", U'\uFFE5', U'1', false},
    {"after a Latin letter before an ideograph", U'a', U'\u6F22', false},
    {"after an ideograph before a Latin letter", U'\u6F22', U'a', true},
    {"after a left double quotation mark", U'\u201C', U'a', false},
    {"before a right double quotation mark", U'a', U'\u201D', false},
    {"after an em dash", U'\u2014', U'a', true},
    {"before an em dash", U'\u6F22', U'\u2014', false},
};

TEST(LineBreakRules, BreakPointsFollowTheTables)
{
    for (const BreakRow& row : kRows)
        EXPECT_EQ(IsBreakPoint(row.previous, row.next), row.breaks) << row.label;
}

} // namespace
