// Decoding stored part files and header texts for printing.
#include "printing/printworker/TextDecoding.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::printworker;

struct PartRow {
    const char* label;
    std::string bytes;
    const char* charset;
    std::u16string text;
};

TEST(TextDecoding, PartFilesAreReadInTheirStoredCharset)
{
    const PartRow rows[] = {
        {"ISO-2022-JP is stored as Shift-JIS", "\x93\xfa\x96\x7b", "ISO-2022-JP", u"日本"},
        {"charset names ignore case", "\x93\xfa\x96\x7b", "iso-2022-jp", u"日本"},
        {"US-ASCII with converted JIS text", "ab\x93\xfa", "us-ascii", u"ab日"},
        {"US-ASCII holding UTF-8", "caf\xc3\xa9", "US-ASCII", u"café"},
        {"ISO-8859-1", "caf\xe9", "ISO-8859-1", u"café"},
        {"ISO-8859-1 with Windows quotes", "\x93q\x94", "iso-8859-1", u"\u201Cq\u201D"},
        {"ISO-8859-2", "\xb1", "ISO-8859-2", u"ą"},
        {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x93\xa7", "utf-8", u"Grüße 📧"},
        {"UTF-8 with a stray byte", "a\xff" "b", "UTF-8", u"a\uFFFDb"},
        {"EUC-JP", "\xc6\xfc\xcb\xdc", "EUC-JP", u"日本"},
        {"KOI8-R", "\xf0\xd2\xc9", "koi8-r", u"При"},
        {"no charset, UTF-8", "\xc3\xa9t\xc3\xa9", "", u"été"},
        {"no charset, Latin-1", "\xe9t\xe9", "", u"été"},
        {"unknown charset", "\xe9t\xe9", "x-unknown-charset", u"été"},
        {"a charset name that is not a token", "abc", "utf-8//TRANSLIT", u"abc"},
        {"CR LF kept for the line split", "a\r\nb", "us-ascii", u"a\r\nb"},
    };
    for (const PartRow& row : rows)
        EXPECT_EQ(DecodePartText(row.bytes, row.charset), row.text) << row.label;
}

TEST(TextDecoding, HeaderTextsAreReadAsTheUtf8TheyAreStoredIn)
{
    EXPECT_EQ(DecodeHeaderText("plain"), u"plain");
    EXPECT_EQ(DecodeHeaderText("J\xc3\xbcrgen"), u"Jürgen");
    EXPECT_EQ(DecodeHeaderText("\xe6\x97\xa5\xe6\x9c\xac"), u"日本");
    // Never guessed: these Latin-1 bytes are also Shift-JIS ("r騏nion"); a byte that is not UTF-8
    // (a row of an older store) stands for its Latin-1 character.
    EXPECT_EQ(DecodeHeaderText("r\xe9union"), u"réunion");
}

TEST(TextDecoding, Utf8RoundTrips)
{
    const std::u16string text = u"a é 日 📧";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd");
    EXPECT_FALSE(IsValidUtf8("\xc0\x80"));
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));
    EXPECT_FALSE(IsValidUtf8("\xe6\x97"));
    EXPECT_TRUE(IsValidUtf8("\xe6\x97\xa5"));
}

} // namespace
