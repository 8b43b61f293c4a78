// Construction, null versus empty, buffer sizes, copying in and out, access.
#include "charstring/CharString.h"

#include "TestText.h"
#include "charstring/CharStringNoNull.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

extern "C" {
CharString* PeerMakeString(const char* text);
void PeerGrowAndDelete(CharString* s);
void PeerReplaceText(CharString& s);
}

namespace {

struct ConstructRow {
    const char* label;
    std::function<CharString()> make;
    std::optional<std::string> text;
    unsigned long maxLength;
};

TEST(CharStringConstruct, NullEmptyAndExactSizes)
{
    const ConstructRow rows[] = {
        {"default", [] { return CharString(); }, std::nullopt, 0},
        {"NULL text", [] { return CharString(static_cast<const char*>(nullptr)); }, std::nullopt, 0},
        {"empty text", [] { return CharString(""); }, "", 0},
        {"text", [] { return CharString("abc"); }, "abc", 3},
        {"n below max", [] { return CharString("abcdef", 3, 10); }, "abc", 10},
        {"text shorter than n", [] { return CharString("ab", 5, 3); }, "ab", 3},
        {"max below n", [] { return CharString("abcdef", 5, 2); }, "ab", 2},
        {"NULL with sizes", [] { return CharString(nullptr, 3, 3); }, std::nullopt, 0},
        {"copy of a null", [] { return CharString(CharString()); }, std::nullopt, 0},
        {"other with sizes", [] { return CharString(CharString("abcdef"), 4, 6); }, "abcd", 6},
        {"repeated byte", [] { return CharString('x', 3); }, "xxx", 3},
        {"repeated zero byte", [] { return CharString('\0', 4); }, "", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString s = row.make();
        EXPECT_EQ(Text(s), row.text);
        EXPECT_EQ(s.MaxLength(), row.maxLength);
        EXPECT_EQ(s.IsNull(), row.text ? 0 : 1);
        EXPECT_EQ(s.IsEmpty(), !row.text || row.text->empty() ? 1 : 0);
    }
}

TEST(CharStringConstruct, CopyIsDeepAndExactlySized)
{
    CharString big("ab", 2, 100);
    CharString copy(big);
    EXPECT_EQ(copy.MaxLength(), 2u);
    EXPECT_NE(copy.GetSafeBufferPtr(), big.GetSafeBufferPtr());
    copy[0] = 'X';
    EXPECT_STREQ(big, "ab");
}

TEST(CharStringAssign, KeepsABigEnoughBufferAndGrowsExactly)
{
    CharString s('y', 99);
    s = "x";
    EXPECT_EQ(s.MaxLength(), 99u);
    EXPECT_EQ(s.Truncate(1), 1);
    EXPECT_EQ(s.MaxLength(), 1u);
    s = "hello";
    EXPECT_EQ(s.MaxLength(), 5u);
    s = CharString("hi");
    EXPECT_EQ(s.MaxLength(), 5u);
    EXPECT_STREQ(s, "hi");
}

TEST(CharStringAssign, SelfNullAndBytes)
{
    CharString s("abc");
    s = s;
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.CopyFrom(s), 0);
    EXPECT_EQ(s.CopyFrom(s.GetSafeBufferPtr()), 0);
    EXPECT_STREQ(s, "abc");
    // A text inside the string's own buffer (not its start) is copied correctly.
    EXPECT_EQ(s.CopyFrom(s.GetSafeBufferPtr() + 1), 1);
    EXPECT_STREQ(s, "bc");
    s = 'q';
    EXPECT_STREQ(s, "q");
    s = '\0';
    EXPECT_EQ(Text(s), "");
    s = NULL;
    EXPECT_EQ(s.IsNull(), 1);
    EXPECT_EQ(s.CopyFrom(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(s.IsNull(), 1);
}

struct CopyInRow {
    const char* label;
    const char* initial;
    std::function<int(CharString&)> op;
    int result;
    std::optional<std::string> text;
};

TEST(CharStringAssign, CopyChrsAndBytes)
{
    const CopyInRow rows[] = {
        {"first count", "zz", [](CharString& s) { return s.CopyChrsFrom("abcdef", 2); }, 1, "ab"},
        {"count past end", "zz", [](CharString& s) { return s.CopyChrsFrom("abc", 9); }, 1, "abc"},
        {"NULL source", "zz", [](CharString& s) { return s.CopyChrsFrom(static_cast<const char*>(nullptr), 2); }, 1, std::nullopt},
        {"start and count", nullptr, [](CharString& s) { return s.CopyChrsFrom("abcdef", 2, 3); }, 1, "cde"},
        {"start, source ends first", nullptr, [](CharString& s) { return s.CopyChrsFrom("abcdef", 4, 9); }, 1, "ef"},
        {"start at end", nullptr, [](CharString& s) { return s.CopyChrsFrom("abc", 3, 1); }, 1, ""},
        {"start past end", "zz", [](CharString& s) { return s.CopyChrsFrom("abc", 7, 1); }, 1, ""},
        {"other, count", nullptr, [](CharString& s) { return s.CopyChrsFrom(CharString("wxyz"), 3); }, 1, "wxy"},
        {"byte repeated", nullptr, [](CharString& s) { return s.CopyChrsFrom('-', 4); }, 1, "----"},
        {"byte zero times", nullptr, [](CharString& s) { return s.CopyChrsFrom('-', 0); }, 1, ""},
        {"raw bytes", nullptr, [](CharString& s) { return s.CopyBytesFrom("ab\0cd", 5); }, 1, "ab"},
        {"NULL bytes", "zz", [](CharString& s) { return s.CopyBytesFrom(nullptr, 3); }, 1, std::nullopt},
        {"own buffer bytes", "abc", [](CharString& s) { return s.CopyBytesFrom(s.GetSafeBufferPtr(), 2); }, 0, "abc"},
        {"bytes inside own buffer", "abcd", [](CharString& s) { return s.CopyBytesFrom(s.GetSafeBufferPtr() + 1, 2); }, 1, "bc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString s(row.initial);
        EXPECT_EQ(row.op(s), row.result);
        EXPECT_EQ(Text(s), row.text);
    }
}

TEST(CharStringAssign, CopyBytesKeepsEmbeddedZeros)
{
    CharString s;
    ASSERT_EQ(s.CopyBytesFrom("ab\0cd", 5), 1);
    EXPECT_EQ(s.MaxLength(), 5u);
    EXPECT_EQ(s.ByteLength(), 2u);
    EXPECT_EQ(s.GetByteAt(3), 'c');
    EXPECT_EQ(s.GetByteAt(5), '\0');
}

struct CopyOutRow {
    const char* label;
    const char* source;
    unsigned long count;
    bool nullDst;
    int result;
    const char* dst; // expected contents of the destination ("untouched" stays "#")
};

TEST(CharStringCopyOut, ToByteArray)
{
    const CopyOutRow rows[] = {
        {"some characters", "abc", 2, false, 1, "ab"},
        {"all", "abc", 9, false, 1, "abc"},
        {"count 0", "abc", 0, false, 0, ""},
        {"empty string", "", 5, false, 0, ""},
        {"null string", nullptr, 5, false, 0, "#"},
        {"NULL destination", "abc", 2, true, 0, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString s(row.source);
        char dst[16] = "#";
        EXPECT_EQ(s.CopyChrsTo(row.nullDst ? nullptr : dst, row.count), row.result);
        EXPECT_EQ(s.CopyTo(row.nullDst ? nullptr : dst, row.count), row.result);
        if (row.dst) {
            EXPECT_STREQ(dst, row.dst);
        }
    }
}

TEST(CharStringCopyOut, ToOtherString)
{
    CharString other("untouched");
    EXPECT_EQ(CharString().CopyChrsTo(other, 3), 0);
    EXPECT_EQ(CharString("abc").CopyChrsTo(other, 0), 0);
    EXPECT_EQ(CharString().CopyTo(other), 0);
    EXPECT_EQ(CharString("").CopyTo(other), 0);
    EXPECT_STREQ(other, "untouched");

    // The other's buffer stays when big enough.
    EXPECT_EQ(CharString("abcdef").CopyChrsTo(other, 2), 1);
    EXPECT_STREQ(other, "ab");
    EXPECT_EQ(other.MaxLength(), 9u);

    // An empty source leaves the other empty under CopyChrsTo.
    EXPECT_EQ(CharString("").CopyChrsTo(other, 3), 0);
    EXPECT_EQ(Text(other), "");

    // A null other gets a buffer of exactly the bytes needed.
    CharString fresh;
    EXPECT_EQ(CharString("abcdef").CopyTo(fresh), 1);
    EXPECT_STREQ(fresh, "abcdef");
    EXPECT_EQ(fresh.MaxLength(), 6u);
}

TEST(CharStringAccess, IndexesAndTheZeroByte)
{
    CharString null;
    null[0u] = 'x'; // written into the shared zero byte...
    EXPECT_EQ(null[0u], '\0'); // ...which is reset whenever it is handed out
    EXPECT_EQ(null.GetByteAt(0), '\0');

    CharString s("abc");
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s[1u], 'b');
    EXPECT_EQ(s[static_cast<unsigned long>(2)], 'c');
    EXPECT_EQ(s[3], '\0');
    EXPECT_EQ(&s[7], &s[3]); // past the end: the terminator
    EXPECT_EQ(s[-1], '\0');
    EXPECT_NE(&s[-1], s.GetSafeBufferPtr() - 1);
    s[0] = 'A';
    EXPECT_STREQ(s, "Abc");
    EXPECT_EQ(s.GetByteAt(3), '\0');
    s.GetByteAt(4) = 'z'; // beyond the buffer: the zero byte, not memory after the buffer
    EXPECT_STREQ(s, "Abc");
    const CharString& cs = s;
    EXPECT_EQ(cs[2], 'c');
}

TEST(CharStringAccess, SetMaxLength)
{
    CharString s;
    EXPECT_EQ(s.SetMaxLength(10), 1);
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(s.MaxLength(), 10u);
    s = "abcdef";
    EXPECT_EQ(s.SetMaxLength(3), 1);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.MaxLength(), 3u);
    EXPECT_EQ(s.SetMaxLength(CharString::kAllChars * 2), 0); // more than any buffer may hold
    EXPECT_STREQ(s, "abc");
}

TEST(CharStringNoNull, NeverHoldsTheNullString)
{
    CharStringNoNull a;
    EXPECT_EQ(a.IsNull(), 0);
    EXPECT_EQ(a.IsEmpty(), 1);
    CharStringNoNull b(static_cast<const char*>(nullptr));
    EXPECT_EQ(b.IsNull(), 0);
    CharStringNoNull c(CharString{});
    EXPECT_EQ(c.IsNull(), 0);

    CharStringNoNull s("abc");
    s = NULL;
    EXPECT_EQ(s.IsNull(), 0);
    EXPECT_EQ(Text(s), "");
    s = "x";
    s = CharString();
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(s.CopyFrom(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(s.IsNull(), 0);
    EXPECT_EQ(s.CopyChrsFrom(static_cast<const char*>(nullptr), 2), 1);
    EXPECT_EQ(s.IsNull(), 0);
    EXPECT_EQ(s.CopyFromUnicode(nullptr), 1);
    EXPECT_EQ(s.IsNull(), 0);
    // Inherited members work unchanged.
    EXPECT_EQ(s.CopyChrsFrom("abcdef", 1, 2), 1);
    EXPECT_STREQ(s, "bc");
}

TEST(CharStringHeap, NewAndDeleteThroughTheLibrary)
{
    CharString* s = new CharString("abc");
    ASSERT_NE(s, nullptr);
    s->Append("def");
    CharString* n = new CharStringNoNull;
    EXPECT_EQ(n->IsNull(), 0);
    delete n;
    delete s;
    auto* many = new CharString[3];
    many[2] = "x";
    delete[] many;
}

TEST(CharStringHeap, StringsCrossLibraryBoundaries)
{
    // Made in the other library, grown and destroyed here.
    CharString* theirs = PeerMakeString("peer");
    theirs->Append(" and more text than fits");
    EXPECT_STREQ(*theirs, "peer and more text than fits");
    delete theirs;
    // Made here, regrown and destroyed there.
    PeerGrowAndDelete(new CharString("mine"));
    CharString local("x");
    PeerReplaceText(local);
    EXPECT_STREQ(local, "made by the peer, longer than before");
}

TEST(CharStringUnicode, SingleByteCodePageRoundTrip)
{
    // Windows-1252: é is 0xE9, the euro sign 0x80; 0x81 is undefined and keeps its own value.
    CharString s;
    ASSERT_EQ(s.CopyFromUnicode(u"caf\u00E9 \u20AC \u4E00"), 1);
    EXPECT_STREQ(s, "caf\xE9 \x80 ?");

    char16_t wide[16];
    CharString latin("\xE9\x80\x81");
    ASSERT_EQ(latin.CopyToUnicode(wide, 15), 1);
    EXPECT_EQ(std::u16string(wide), u"\u00E9\u20AC\u0081");
    ASSERT_EQ(s.CopyFromUnicode(wide), 1);
    EXPECT_STREQ(s, "\xE9\x80\x81");

    EXPECT_EQ(CharString("abcdef").CopyToUnicode(wide, 3), 1);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(CharString().CopyToUnicode(wide, 3), 1);
    EXPECT_EQ(wide[0], u'\0');
    EXPECT_EQ(CharString("abc").CopyToUnicode(wide, 0), 1);
    EXPECT_EQ(wide[0], u'\0');
    EXPECT_EQ(CharString("abc").CopyToUnicode(nullptr, 3), 0);

    EXPECT_EQ(s.CopyFromUnicode(nullptr), 1);
    EXPECT_EQ(s.IsNull(), 1);
    // A lone surrogate cannot be converted: it becomes '?' and the rest survives.
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    ASSERT_EQ(s.CopyFromUnicode(broken), 1);
    EXPECT_STREQ(s, "a?b");
}

} // namespace
