// The double-byte code page (932): characters versus bytes, and no member splits a character.
#include "charstring/CharString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Shift-JIS: HIRAGANA A is 82 A0, KATAKANA A is 83 41 (its second byte is the code of "A"),
// the ideographic space is 81 40; A1 is a single-byte (half-width) katakana.
#define HIRA_A "\x82\xA0"
#define KATA_A "\x83\x41"
#define WIDE_SPACE "\x81\x40"

class DoubleByte : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CharString::SetCodePage(932), 1); }
    void TearDown() override { CharString::SetCodePage(1252); }
};

TEST(CodePage, OnlyKnownCodePagesAreTaken)
{
    EXPECT_EQ(CharString::GetCodePage(), 1252u);
    EXPECT_EQ(CharString::SetCodePage(1234), 0);
    EXPECT_EQ(CharString::GetCodePage(), 1252u);
    // In the single-byte code page every byte is a character.
    EXPECT_EQ(CharString(HIRA_A).Length(), 2u);
}

TEST_F(DoubleByte, CharactersAndBytes)
{
    struct Row {
        const char* text;
        unsigned long length;
        unsigned long bytes;
    } rows[] = {
        {"a" HIRA_A "b", 3, 4},
        {HIRA_A KATA_A, 2, 4},
        {"a\x82", 2, 2}, // a lead byte before the terminator is a character of its own
        {"\xA1\xA1", 2, 2},
        {"", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CharString s(row.text);
        EXPECT_EQ(s.Length(), row.length);
        EXPECT_EQ(s.ByteLength(), row.bytes);
    }
    CharString s("a" HIRA_A "b");
    EXPECT_EQ(s.ChrCntToByteCnt(0, 2), 3u);
    EXPECT_EQ(s.ChrCntToByteCnt(0, 9), 4u);
    EXPECT_EQ(s.ChrCntToByteCnt(1, 1), 2u);
    EXPECT_EQ(s.ByteCntToChrCnt(0, 1), 1u);
    EXPECT_EQ(s.ByteCntToChrCnt(0, 2), 2u); // the double-byte character begins within 2 bytes
    EXPECT_EQ(s.ByteCntToChrCnt(0, 3), 2u);
    EXPECT_EQ(s[1], '\x82');
    EXPECT_EQ(s[2], 'b');
    EXPECT_EQ(s[3], '\0');
}

struct SplitRow {
    const char* label;
    // Changes s in place, or puts a new string into the null string out; returns the one to check.
    std::function<const CharString&(CharString& s, CharString& out)> op;
    std::string expected;
    unsigned long maxLength;
};

TEST_F(DoubleByte, NoMemberSplitsACharacter)
{
    using S = CharString;
    const SplitRow rows[] = {
        {"mid", [](S& s, S& out) -> const S& { return out = s.Mid(1, 1); }, HIRA_A, 2},
        {"left", [](S& s, S& out) -> const S& { return out = s.Left(2); }, "a" HIRA_A, 3},
        {"right", [](S& s, S& out) -> const S& { return out = s.Right(2); }, HIRA_A "b", 3},
        {"plus", [](S& s, S& out) -> const S& { return out = s + KATA_A; }, "a" HIRA_A "b" KATA_A, 6},
        {"truncate", [](S& s, S&) -> const S& { s.Truncate(2); return s; }, "a" HIRA_A, 3},
        {"max length cuts before", [](S& s, S&) -> const S& { s.SetMaxLength(2); return s; }, "a", 2},
        {"max length fits", [](S& s, S&) -> const S& { s.SetMaxLength(3); return s; }, "a" HIRA_A, 3},
        {"remove", [](S& s, S&) -> const S& { s.RemoveChrs(1, 1); return s; }, "ab", 2},
        {"replace by byte", [](S& s, S&) -> const S& { s.Replace(1, 'x'); return s; }, "axb", 4},
        {"replace by text", [](S& s, S&) -> const S& { s.Replace(1, KATA_A); return s; }, "a" KATA_A "b", 4},
        {"insert", [](S& s, S&) -> const S& { s.InsertChrs(2, "-"); return s; }, "a" HIRA_A "-b", 5},
        {"insert bytes", [](S& s, S&) -> const S& { s.InsertChrs(2, '-', 2); return s; }, "a" HIRA_A "--b", 6},
        {"copy characters", [](S& s, S& out) -> const S& { out.CopyChrsFrom(s, 1, 1); return out; }, HIRA_A, 3},
        {"copy count", [](S& s, S& out) -> const S& { out.CopyChrsFrom(s, 2); return out; }, "a" HIRA_A, 4},
        {"prepend count", [](S& s, S&) -> const S& { s.Prepend(KATA_A "z", 1); return s; }, KATA_A "a" HIRA_A "b", 6},
        {"append count", [](S& s, S&) -> const S& { s.Append(KATA_A "z", 1); return s; }, "a" HIRA_A "b" KATA_A, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString s("a" HIRA_A "b");
        CharString out;
        const CharString& result = row.op(s, out);
        EXPECT_EQ(std::string(result), row.expected);
        EXPECT_EQ(result.MaxLength(), row.maxLength);
    }
    char out[8] = "#######";
    EXPECT_EQ(CharString("a" HIRA_A "b").CopyTo(out, 2), 1);
    EXPECT_STREQ(out, "a" HIRA_A);
    CharString other;
    EXPECT_EQ(CharString(HIRA_A HIRA_A).CopyChrsTo(other, 1), 1);
    EXPECT_EQ(std::string(other), HIRA_A);
}

TEST_F(DoubleByte, SecondBytesAreNeverMatchedAlone)
{
    // The second byte of KATAKANA A is the code of "A": it must not be seen as one.
    CharString s(KATA_A "xA");
    EXPECT_EQ(s.Find('A'), 2u);
    EXPECT_EQ(s.Find("A"), 2u);
    EXPECT_EQ(s.FindLast('A'), 2u);
    EXPECT_EQ(s.FindLast(0x8341), 0u);
    EXPECT_EQ(s.CountChrs('A'), 1u);
    EXPECT_EQ(s.FindNot(KATA_A), 1u);
    EXPECT_EQ(s.ReplaceAll('A', 'B'), 1);
    EXPECT_EQ(std::string(s), KATA_A "xB");
    s = KATA_A "a";
    s.ToLower();
    EXPECT_EQ(std::string(s), KATA_A "a");
    s.ToUpper();
    EXPECT_EQ(std::string(s), KATA_A "A");
    EXPECT_EQ(CharString(KATA_A).IsUpper(), 0);

    // A text that would match across a character boundary is no match.
    CharString t(HIRA_A "\xA0");
    EXPECT_EQ(t.Find("\xA0"), 1u);
    EXPECT_EQ(CharString(HIRA_A).Find("\xA0"), CharString::kNotFound);
}

TEST_F(DoubleByte, ComparesByCharacterCode)
{
    // The ideographic space (code 0x8140) sorts after the single-byte A1, although its first
    // byte is smaller.
    EXPECT_EQ(CharString(WIDE_SPACE).Compare("\xA1"), eStrGreater);
    EXPECT_EQ(CharString("\xA1").Compare(WIDE_SPACE), eStrLess);
    EXPECT_EQ(CharString(HIRA_A "a").CompareNoCase(HIRA_A "A"), eStrEqual);
    EXPECT_EQ(CharString(KATA_A).CompareNoCase("\x83\x61"), eStrLess); // second bytes keep their case
}

TEST_F(DoubleByte, WideTextConversion)
{
    CharString s;
    ASSERT_EQ(s.CopyFromUnicode(u"a\u3042\u00E9"), 1); // é has no Shift-JIS form
    EXPECT_EQ(std::string(s), "a" HIRA_A "?");
    char16_t wide[8];
    ASSERT_EQ(CharString("a" HIRA_A KATA_A).CopyToUnicode(wide, 7), 1);
    EXPECT_EQ(std::u16string(wide), u"a\u3042\u30A2");
    ASSERT_EQ(CharString("a\x82").CopyToUnicode(wide, 7), 1); // a broken character
    EXPECT_EQ(std::u16string(wide), u"a\uFFFD");
}

TEST_F(DoubleByte, FormattedTextIsCutOnACharacterBoundary)
{
    std::string filler(CharString::kFormatLimit - 1, 'x');
    CharString s;
    ASSERT_EQ(s.sprintf("%s%s", filler.c_str(), HIRA_A), 1);
    EXPECT_EQ(s.ByteLength(), CharString::kFormatLimit - 1);
    EXPECT_EQ(std::string(s), filler);
}

TEST_F(DoubleByte, TrailingBlanksAfterADoubleByteCharacter)
{
    CharString s(WIDE_SPACE " \t");
    s.StripTrailingBlanks();
    EXPECT_EQ(std::string(s), WIDE_SPACE);
    s.StripLeadingBlanks();
    EXPECT_EQ(std::string(s), WIDE_SPACE);
}

} // namespace
