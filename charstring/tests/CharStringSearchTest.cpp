// Searches and their sentinels, substrings, concatenation and comparisons.
#include "charstring/CharString.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr unsigned long kNotFound = 0xFFFFFFFFUL;
constexpr unsigned long kAll = 0xFFFFFFFEUL;

struct SearchRow {
    const char* label;
    const char* text;
    std::function<unsigned long(const CharString&)> search;
    unsigned long expected;
};

TEST(CharStringSearch, FindsAndSentinels)
{
    EXPECT_EQ(CharString::kNotFound, kNotFound);
    EXPECT_EQ(CharString::kAllChars, kAll);
    const SearchRow rows[] = {
        {"text, start all", "abc", [](const CharString& s) { return s.Find("b", kAll); }, 1},
        {"text, default start", "abcabc", [](const CharString& s) { return s.Find("ca"); }, 2},
        {"text after start", "abcabc", [](const CharString& s) { return s.Find("a", 1); }, 3},
        {"text at start", "abc", [](const CharString& s) { return s.Find("c", 2); }, 2},
        {"start at end", "abc", [](const CharString& s) { return s.Find("c", 3); }, kNotFound},
        {"empty text", "abc", [](const CharString& s) { return s.Find(""); }, kNotFound},
        {"NULL text", "abc", [](const CharString& s) { return s.Find(static_cast<const char*>(nullptr)); }, kNotFound},
        {"in null", nullptr, [](const CharString& s) { return s.Find("a"); }, kNotFound},
        {"other", "xxab", [](const CharString& s) { return s.Find(CharString("ab"), 0); }, 2},
        {"longer than text", "ab", [](const CharString& s) { return s.Find("abc"); }, kNotFound},
        {"byte", "abc", [](const CharString& s) { return s.Find('b'); }, 1},
        {"byte after start", "aba", [](const CharString& s) { return s.Find('a', 1); }, 2},
        {"byte, low 8 bits of code", "abc", [](const CharString& s) { return s.Find(0x4163); }, 2},
        {"byte missing", "abc", [](const CharString& s) { return s.Find('z'); }, kNotFound},
        {"byte in null", nullptr, [](const CharString& s) { return s.Find('a'); }, kNotFound},
        {"last byte", "abab", [](const CharString& s) { return s.FindLast('a'); }, 2},
        {"last high byte", "\xE9x\xE9x", [](const CharString& s) { return s.FindLast('\xE9'); }, 2},
        {"last byte in null", nullptr, [](const CharString& s) { return s.FindLast('a'); }, kNotFound},
        {"last text", "abcabc", [](const CharString& s) { return s.FindLast("bc"); }, 4},
        {"last text, whole occurrences", "aaa", [](const CharString& s) { return s.FindLast("aa"); }, 0},
        {"last text, four", "aaaa", [](const CharString& s) { return s.FindLast("aa"); }, 2},
        {"last text missing", "abc", [](const CharString& s) { return s.FindLast("zz"); }, kNotFound},
        {"last empty text", "abc", [](const CharString& s) { return s.FindLast(""); }, kNotFound},
        {"find not", "xxab", [](const CharString& s) { return s.FindNot("ab", 0); }, 4},
        {"find not, missing", "xxab", [](const CharString& s) { return s.FindNot("zz"); }, kNotFound},
        {"find not, other", "abxab", [](const CharString& s) { return s.FindNot(CharString("ab"), 1); }, 5},
        {"count bytes", "banana", [](const CharString& s) { return s.CountChrs('a'); }, 3},
        {"count zero byte", "banana", [](const CharString& s) { return s.CountChrs('\0'); }, 0},
        {"count in null", nullptr, [](const CharString& s) { return s.CountChrs('a'); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.search(CharString(row.text)), row.expected);
    }
}

struct SubRow {
    const char* label;
    const char* text;
    std::function<CharString(const CharString&)> take;
    std::optional<std::string> expected;
};

TEST(CharStringSubstrings, MidLeftRightAndConcatenation)
{
    const SubRow rows[] = {
        {"mid", "abcdef", [](const CharString& s) { return s.Mid(1, 3); }, "bcd"},
        {"mid to end", "abcdef", [](const CharString& s) { return s.Mid(4); }, "ef"},
        {"mid past end", "abc", [](const CharString& s) { return s.Mid(5, 2); }, ""},
        {"mid at end", "abc", [](const CharString& s) { return s.Mid(3, 2); }, ""},
        {"mid of null", nullptr, [](const CharString& s) { return s.Mid(0, 2); }, std::nullopt},
        {"left", "abc", [](const CharString& s) { return s.Left(2); }, "ab"},
        {"left 0", "abc", [](const CharString& s) { return s.Left(0); }, ""},
        {"right", "abc", [](const CharString& s) { return s.Right(2); }, "bc"},
        {"right, more than length", "abc", [](const CharString& s) { return s.Right(5); }, "abc"},
        {"right of null", nullptr, [](const CharString& s) { return s.Right(1); }, std::nullopt},
        {"plus other", "ab", [](const CharString& s) { return s + CharString("cd"); }, "abcd"},
        {"plus text", "ab", [](const CharString& s) { return s + "c"; }, "abc"},
        {"plus byte", "ab", [](const CharString& s) { return s + 'c'; }, "abc"},
        {"plus zero byte", "ab", [](const CharString& s) { return s + '\0'; }, "ab"},
        {"null plus text", nullptr, [](const CharString& s) { return s + "x"; }, "x"},
        {"null plus null", nullptr, [](const CharString& s) { return s + CharString(); }, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString source(row.text, 64, 64); // a roomy buffer: results must still be exact
        CharString result = row.take(source);
        EXPECT_EQ(Text(result), row.expected);
        if (row.expected) {
            EXPECT_EQ(result.MaxLength(), row.expected->size());
        }
    }
}

struct CompareRow {
    const char* a; // nullptr: the null string
    const char* b; // nullptr: NULL / the null string
    StrCompareENUM exact;
    StrCompareENUM noCase;
};

TEST(CharStringCompare, OrderAndNullRules)
{
    const CompareRow rows[] = {
        {nullptr, "", eStrLess, eStrLess},
        {"", nullptr, eStrGreater, eStrGreater},
        {nullptr, nullptr, eStrEqual, eStrEqual},
        {"", "", eStrEqual, eStrEqual},
        {"abc", "abd", eStrLess, eStrLess},
        {"ab", "abc", eStrLess, eStrLess},
        {"abc", "ab", eStrGreater, eStrGreater},
        {"ABC", "abc", eStrLess, eStrEqual},
        {"b", "A", eStrGreater, eStrGreater},
        {"\xE9", "z", eStrGreater, eStrGreater}, // bytes compare unsigned
        {"\xC9t\xE9", "\xE9T\xC9", eStrLess, eStrEqual},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a ? row.a : "(null)") + " vs " + (row.b ? row.b : "(null)"));
        CharString a(row.a);
        CharString b(row.b);
        EXPECT_EQ(a.Compare(b), row.exact);
        EXPECT_EQ(a.Compare(row.b), row.exact);
        EXPECT_EQ(a.CompareNoCase(b), row.noCase);
        EXPECT_EQ(a.CompareNoCase(row.b), row.noCase);
        EXPECT_EQ(a == b, row.exact == eStrEqual);
        EXPECT_EQ(a != row.b, row.exact != eStrEqual);
        EXPECT_EQ(a < b, row.exact == eStrLess);
        EXPECT_EQ(a <= row.b, row.exact != eStrGreater);
        EXPECT_EQ(a > b, row.exact == eStrGreater);
        EXPECT_EQ(a >= row.b, row.exact != eStrLess);
    }
    CharString s("x");
    EXPECT_EQ(s.Compare(s), eStrEqual);
    CharString null;
    EXPECT_FALSE(null == "");
    EXPECT_TRUE(null == NULL);
    EXPECT_TRUE("x" == s); // the reversed form compares text, not pointers
}

} // namespace
