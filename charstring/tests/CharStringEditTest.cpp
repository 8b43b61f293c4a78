// Appending, prepending, inserting, removing, replacing, truncating, case and blanks.
#include "charstring/CharString.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr unsigned long kAnySize = ~0UL;

struct EditRow {
    const char* label;
    const char* initial; // nullptr: the null string
    std::function<int(CharString&)> op;
    int result;
    std::optional<std::string> text;
    unsigned long maxLength = kAnySize;
};

void RunRows(const std::vector<EditRow>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString s(row.initial);
        EXPECT_EQ(row.op(s), row.result);
        EXPECT_EQ(Text(s), row.text);
        if (row.maxLength != kAnySize) {
            EXPECT_EQ(s.MaxLength(), row.maxLength);
        }
    }
}

TEST(CharStringEdit, Append)
{
    RunRows({
        {"empty text to null", nullptr, [](CharString& s) { return s.Append(""); }, 0, std::nullopt},
        {"text to null", nullptr, [](CharString& s) { return s.Append("x"); }, 1, "x", 1},
        {"NULL", "ab", [](CharString& s) { return s.Append(static_cast<const char*>(nullptr)); }, 0, "ab"},
        {"null other", "ab", [](CharString& s) { return s.Append(CharString()); }, 0, "ab"},
        {"grows exactly", "ab", [](CharString& s) { return s.Append("cde"); }, 1, "abcde", 5},
        {"count", "ab", [](CharString& s) { return s.Append("cdef", 2); }, 1, "abcd", 4},
        {"count capped", "ab", [](CharString& s) { return s.Append(CharString("c"), 9); }, 1, "abc"},
        {"count 0", "ab", [](CharString& s) { return s.Append("cd", 0); }, 0, "ab"},
        {"byte", "ab", [](CharString& s) { return s.Append('c'); }, 1, "abc"},
        {"zero byte", "ab", [](CharString& s) { return s.Append('\0'); }, 0, "ab"},
        {"repeated byte", "ab", [](CharString& s) { return s.Append('-', 3); }, 1, "ab---"},
        {"repeated 0 times", "ab", [](CharString& s) { return s.Append('-', 0); }, 0, "ab"},
        {"blanks", "ab", [](CharString& s) { return s.AppendBlanks(2); }, 1, "ab  "},
        {"itself", "ab", [](CharString& s) { return s.Append(s); }, 1, "abab"},
        {"own tail", "abc", [](CharString& s) { return s.Append(s.GetSafeBufferPtr() + 1); }, 1, "abcbc"},
        {"operator +=", "ab", [](CharString& s) { s += "c"; s += CharString("d"); s += 'e'; return 1; }, 1, "abcde"},
    });
}

TEST(CharStringEdit, AppendKeepsABigEnoughBuffer)
{
    CharString s("ab", 2, 10);
    EXPECT_EQ(s.Append("cd"), 1);
    EXPECT_EQ(s.MaxLength(), 10u);
}

TEST(CharStringEdit, Prepend)
{
    RunRows({
        {"text", "abc", [](CharString& s) { return s.Prepend("xy"); }, 1, "xyabc", 5},
        {"empty text", "abc", [](CharString& s) { return s.Prepend(""); }, 0, "abc"},
        {"NULL on null", nullptr, [](CharString& s) { return s.Prepend(static_cast<const char*>(nullptr)); }, 1, "", 0},
        {"count", "abc", [](CharString& s) { return s.Prepend("xyz", 1); }, 1, "xabc"},
        {"count 0", "abc", [](CharString& s) { return s.Prepend("xyz", 0); }, 0, "abc"},
        {"byte", "abc", [](CharString& s) { return s.Prepend('x'); }, 1, "xabc"},
        {"zero byte", "abc", [](CharString& s) { return s.Prepend('\0'); }, 0, "abc"},
        {"repeated byte", "abc", [](CharString& s) { return s.Prepend('x', 2); }, 1, "xxabc"},
        {"blanks", "abc", [](CharString& s) { return s.PrependBlanks(1); }, 1, " abc"},
        {"other", "abc", [](CharString& s) { return s.Prepend(CharString("z")); }, 1, "zabc"},
        {"itself", "abc", [](CharString& s) { return s.Prepend(s); }, 1, "abcabc"},
    });
}

TEST(CharStringEdit, PrependAlwaysMakesTheBufferExact)
{
    CharString s("ab", 2, 50);
    EXPECT_EQ(s.Prepend("x"), 1);
    EXPECT_EQ(s.MaxLength(), 3u);
    CharString t("ab", 2, 50);
    EXPECT_EQ(t.Prepend(static_cast<const char*>(nullptr)), 1);
    EXPECT_STREQ(t, "ab");
    EXPECT_EQ(t.MaxLength(), 2u);
}

TEST(CharStringEdit, InsertRemoveReplace)
{
    RunRows({
        {"insert text", "abc", [](CharString& s) { return s.InsertChrs(1, "XY"); }, 1, "aXYbc", 5},
        {"insert text past end", "abc", [](CharString& s) { return s.InsertChrs(9, "x"); }, 1, "abcx"},
        {"insert into null", nullptr, [](CharString& s) { return s.InsertChrs(3, "x"); }, 1, "x"},
        {"insert empty text", "abc", [](CharString& s) { return s.InsertChrs(1, ""); }, 0, "abc"},
        {"insert NULL", "abc", [](CharString& s) { return s.InsertChrs(1, nullptr); }, 0, "abc"},
        {"insert own text", "abc", [](CharString& s) { return s.InsertChrs(1, s.GetSafeBufferPtr()); }, 1, "aabcbc"},
        {"insert bytes", "abc", [](CharString& s) { return s.InsertChrs(1, 'x', 2); }, 1, "axxbc"},
        {"insert bytes at end", "abc", [](CharString& s) { return s.InsertChrs(3, 'x', 1); }, 1, "abcx"},
        {"insert bytes past end", "abc", [](CharString& s) { return s.InsertChrs(9, 'x', 1); }, 0, "abc"},
        {"insert bytes 0 times", "abc", [](CharString& s) { return s.InsertChrs(1, 'x', 0); }, 0, "abc"},
        {"insert zero byte", "abc", [](CharString& s) { return s.InsertChrs(1, '\0', 2); }, 0, "abc"},
        {"remove middle", "abc", [](CharString& s) { return s.RemoveChrs(1, 2); }, 1, "a", 1},
        {"remove past end", "abc", [](CharString& s) { return s.RemoveChrs(2, 2); }, 0, "abc"},
        {"remove none", "abc", [](CharString& s) { return s.RemoveChrs(0, 0); }, 0, "abc"},
        {"remove from null", nullptr, [](CharString& s) { return s.RemoveChrs(0, 1); }, 0, std::nullopt},
        {"remove huge count", "abc", [](CharString& s) { return s.RemoveChrs(1, ~0UL); }, 0, "abc"},
        {"replace by text", "abc", [](CharString& s) { return s.Replace(1, "XY"); }, 1, "aXYc"},
        {"replace by empty", "abc", [](CharString& s) { return s.Replace(1, ""); }, 1, "ac"},
        {"replace by NULL", "abc", [](CharString& s) { return s.Replace(1, static_cast<const char*>(nullptr)); }, 0, "abc"},
        {"replace text past end", "abc", [](CharString& s) { return s.Replace(3, "Z"); }, 0, "abc"},
        {"replace by byte", "abc", [](CharString& s) { return s.Replace(2, 'Z'); }, 1, "abZ"},
        {"replace byte past end", "abc", [](CharString& s) { return s.Replace(3, 'Z'); }, 0, "abc"},
        {"replace in null", nullptr, [](CharString& s) { return s.Replace(0, 'Z'); }, 0, std::nullopt},
        {"replace all", "banana", [](CharString& s) { return s.ReplaceAll('a', 'o'); }, 1, "bonono"},
        {"replace all, none found", "banana", [](CharString& s) { return s.ReplaceAll('z', 'o'); }, 0, "banana"},
    });
}

TEST(CharStringEdit, TruncateAndStrip)
{
    RunRows({
        {"truncate null", nullptr, [](CharString& s) { return s.Truncate(0); }, 1, "", 0},
        {"truncate null with room", nullptr, [](CharString& s) { return s.Truncate(5); }, 1, "", 5},
        {"truncate", "abc", [](CharString& s) { return s.Truncate(1); }, 1, "a", 1},
        {"truncate past end", "abc", [](CharString& s) { return s.Truncate(9); }, 1, "abc", 3},
        {"strip trailing on null", nullptr, [](CharString& s) { s.StripTrailingBlanks(); return 1; }, 1, ""},
        {"strip leading on null", nullptr, [](CharString& s) { s.StripLeadingBlanks(); return 1; }, 1, std::nullopt},
        {"strip leading", " \t\r\n\v\fab c ", [](CharString& s) { s.StripLeadingBlanks(); return 1; }, 1, "ab c "},
        {"strip trailing", " ab c \t\r\n\v\f", [](CharString& s) { s.StripTrailingBlanks(); return 1; }, 1, " ab c", 5},
        {"strip all blanks", "   ", [](CharString& s) { s.StripTrailingBlanks(); return 1; }, 1, ""},
        {"strip leading unprintables", "\x01\x1F ab\x01", [](CharString& s) { s.StripLeadingUnprintables(); return 1; }, 1, "ab\x01"},
        {"strip trailing unprintables", "\x01 ab\x01\x1F ", [](CharString& s) { s.StripTrailingUnprintables(); return 1; }, 1, "\x01 ab"},
        {"high bytes are printable", " \xA0\xE9 ", [](CharString& s) { s.StripTrailingUnprintables(); s.StripLeadingUnprintables(); return 1; }, 1, "\xA0\xE9"},
    });
}

struct CaseRow {
    const char* text;
    const char* upper;
    const char* lower;
    int isUpper;
    int isLower;
};

TEST(CharStringCase, SingleByteCodePage)
{
    const CaseRow rows[] = {
        {"", "", "", 1, 1},
        {"Hello, World 1", "HELLO, WORLD 1", "hello, world 1", 0, 0},
        {"ABC", "ABC", "abc", 1, 0},
        {"abc", "ABC", "abc", 0, 1},
        // Windows-1252 letters: é/É, ÿ/Ÿ, š/Š; the sign × (0xD7) and ß (no capital) stay.
        {"\xE9\xFF\x9A\xD7\xDF", "\xC9\x9F\x8A\xD7\xDF", "\xE9\xFF\x9A\xD7\xDF", 0, 0},
        {"\xC9\x8A", "\xC9\x8A", "\xE9\x9A", 1, 0},
        {"\xE9\xDF", "\xC9\xDF", "\xE9\xDF", 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CharString s(row.text);
        EXPECT_EQ(s.IsUpper(), row.isUpper);
        EXPECT_EQ(s.IsLower(), row.isLower);
        s.ToUpper();
        EXPECT_STREQ(s, row.upper);
        s = row.text;
        s.ToLower();
        EXPECT_STREQ(s, row.lower);
    }
    CharString null;
    null.ToUpper();
    EXPECT_EQ(null.IsNull(), 1);
    EXPECT_EQ(null.IsUpper(), 1);
    EXPECT_EQ(null.IsLower(), 1);
}

} // namespace
