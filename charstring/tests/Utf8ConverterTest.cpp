// Conversion to UTF-8 fed in pieces: the same text whatever the pieces, with characters cut
// between two pieces finished by the second.

#include "charstring/Utf8.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// The converter's text for bytes fed in pieces of the given size.
std::string InPieces(const char* charset, const std::string& bytes, std::size_t pieceSize)
{
    qv::utf8::Utf8Converter converter(charset);
    EXPECT_TRUE(converter.IsOpen()) << charset;
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        const std::size_t before = text.size();
        converter.Feed(std::string_view(bytes).substr(at, pieceSize), &text);
        EXPECT_TRUE(qv::utf8::IsValid(std::string_view(text).substr(before))) << "whole characters only";
    }
    converter.Finish(&text);
    return text;
}

TEST(Utf8Converter, GivesTheWholeTextsConversionWhateverThePieces)
{
    const struct {
        const char* charset;
        std::string bytes;
        std::string text;
    } rows[] = {
        {"CP1252", "K\xD6LN \x80 5", "KÖLN € 5"},
        {"CP932", "\x83\x50\x83\x8B\x83\x93 Tokyo", "ケルン Tokyo"},
        {"UTF-16LE", std::string("K\0\xD6\0L\0N\0", 8), "KÖLN"},
        {"ISO-2022-JP", "\x1B$B%1%k%s\x1B(B ok", "ケルン ok"},
        // An invalid byte becomes U+FFFD and the conversion goes on after it.
        {"CP932", "\x81 budget", "\xEF\xBF\xBD budget"},
        // A character the text ends in the middle of.
        {"CP932", "budget \x83", "budget \xEF\xBF\xBD"},
        // An invalid unit of a wide charset costs that unit: a lone surrogate, a value beyond
        // U+10FFFF, half a unit at the end.
        {"UTF-16LE", std::string("a\0\x00\xD8" "b\0c\0", 8), "a\xEF\xBF\xBD" "bc"},
        {"UTF-16BE", std::string("\0a\xDC\x00\0b\0c\0", 9), "a\xEF\xBF\xBD" "bc\xEF\xBF\xBD"},
        {"UTF-16", std::string("\xFF\xFE" "a\0\x00\xDC" "b\0c\0", 10), "a\xEF\xBF\xBD" "bc"},
        {"UTF-32LE", std::string("a\0\0\0\0\0\x11\0" "b\0\0\0", 12), "a\xEF\xBF\xBD" "b"},
        // Labels real mailers write that iconv does not know, read as ICU's table says: Outlook's
        // for Korean means Windows code page 949 (with the syllables EUC-KR lacks, such as 똠).
        {"ks_c_5601-1987", "\xBB\xE7\xC1\xF8.JPG \x8C\x63", "사진.JPG 똠"},
        {"ks_c_5601", "\xBB\xE7\xC1\xF8.JPG \x8C\x63", "사진.JPG 똠"},
        {"windows-949", "\xBB\xE7\xC1\xF8.JPG \x8C\x63", "사진.JPG 똠"},
        {"ks_c_5601-1987", "\xBB\xE7\xC1", "사\xEF\xBF\xBD"},
    };
    for (const auto& row : rows) {
        std::string whole;
        ASSERT_TRUE(qv::utf8::ConvertToUtf8(row.charset, row.bytes, &whole)) << row.charset;
        EXPECT_EQ(whole, row.text) << row.charset;
        for (std::size_t piece : {1, 2, 3, 5})
            EXPECT_EQ(InPieces(row.charset, row.bytes, piece), row.text) << row.charset << ", pieces of " << piece;
    }
}

// A text that an encoding holds, and its bytes in that encoding as ICU writes them: the first of
// the samples (of many scripts, the last plain ASCII) that the encoding holds whole.
bool SampleOf(UConverter* encoder, std::string* text, std::string* bytes)
{
    static const char* const kSamples[] = {
        "Grüße, Ωμέγα, Привет, 日本語, 中文, 한국어 😀", "日本語のテキスト ｶﾅ", "中文文本", "한국어 사진", "Привет, мир",
        "Καλημέρα", "שלום עולם", "مرحبا", "ภาษาไทย", "Tiếng Việt", "हिन्दी", "Grüße, café", "Łódź, Žluťoučký",
        "Quorvex 42",
    };
    for (const char* sample : kSamples) {
        UErrorCode error = U_ZERO_ERROR;
        UChar units[256];
        int32_t length = 0;
        u_strFromUTF8(units, 256, &length, sample, -1, &error);
        ucnv_reset(encoder);
        ucnv_setFromUCallBack(encoder, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        char encoded[1024];
        const int32_t size = ucnv_fromUChars(encoder, encoded, sizeof encoded, units, length, &error);
        if (U_FAILURE(error))
            continue;
        // Encodings that write what they cannot hold as something else (a lossy fallback).
        UChar back[256];
        ucnv_reset(encoder);
        const int32_t backLength = ucnv_toUChars(encoder, back, 256, encoded, size, &error);
        if (U_FAILURE(error) || backLength != length || u_memcmp(back, units, length) != 0)
            continue;
        *text = sample;
        bytes->assign(encoded, static_cast<std::size_t>(size));
        return true;
    }
    return false;
}

// Every label of ICU's table of converters and their aliases that a mail's charset parameter can
// carry (a token) decodes, each to the known text of its encoding. A few labels that iconv knows
// for another encoding than ICU's table says keep iconv's reading: "turkish8" is HP's Turkish-8
// there, and IBM290 its EBCDIC katakana without small Latin letters.
TEST(Utf8Converter, EveryLabelOfTheIcuTableDecodes)
{
    const std::set<std::string> iconvReading = {"turkish8", "IBM290", "cp290", "EBCDIC-JP-kana", "csIBM290"};
    std::size_t labels = 0;
    for (int32_t i = 0; i < ucnv_countAvailable(); ++i) {
        const char* name = ucnv_getAvailableName(i);
        UErrorCode error = U_ZERO_ERROR;
        UConverter* encoder = ucnv_open(name, &error);
        ASSERT_TRUE(encoder) << name;
        std::string text;
        std::string bytes;
        const bool sampled = SampleOf(encoder, &text, &bytes);
        ucnv_close(encoder);
        if (!sampled)
            continue; // an encoding that writes nothing back as it was (none of the samples)
        error = U_ZERO_ERROR;
        const uint16_t aliases = ucnv_countAliases(name, &error);
        for (uint16_t a = 0; a < aliases; ++a) {
            const char* alias = ucnv_getAlias(name, a, &error);
            if (!alias || !std::all_of(alias, alias + std::strlen(alias), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_.:+", c);
                }))
                continue; // no charset parameter can carry it
            ++labels;
            std::string decoded;
            EXPECT_TRUE(qv::utf8::ConvertToUtf8(alias, bytes, &decoded)) << alias << " (" << name << ")";
            if (!iconvReading.contains(alias)) {
                EXPECT_EQ(decoded, text) << alias << " (" << name << ")";
            }
        }
    }
    EXPECT_GT(labels, 1000u) << "ICU's table of labels is there";
}

TEST(Utf8Converter, AnUnknownCharsetConvertsNothing)
{
    qv::utf8::Utf8Converter converter("X-NO-SUCH-CHARSET");
    EXPECT_FALSE(converter.IsOpen());
    std::string text = "kept";
    converter.Feed("more", &text);
    converter.Finish(&text);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(qv::utf8::ConvertToUtf8("X-NO-SUCH-CHARSET", "bytes", &text));
    EXPECT_EQ(text, "kept");
}

} // namespace

namespace {

TEST(Utf8Cut, KeepsWholeCharactersOnly)
{
    const struct {
        const char* label;
        std::string text;
        std::size_t max;
        std::size_t length;
    } cases[] = {
        {"shorter than max", "abc", 5, 3},
        {"ASCII", "abcdef", 4, 4},
        {"between two characters", "a\xC3\xA9\xC3\xA9", 3, 3},
        {"inside a two-byte character", "a\xC3\xA9\xC3\xA9", 4, 3},
        {"after the first byte of three", "ab\xE2\x82\xAC", 3, 2},
        {"after the second byte of three", "ab\xE2\x82\xAC", 4, 2},
        {"after the third byte of four", "\xF0\x9F\x93\xA7x", 3, 0},
        {"a four-byte character that ends at the cut", "\xF0\x9F\x93\xA7x", 4, 4},
        {"a Latin-1 byte is one character", "ab\xE9\xE9", 3, 3},
        {"stray continuation bytes count one by one", "a\x80\x80\x80\x80", 3, 3},
        {"a lead byte without its continuation", "ab\xC3x", 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::utf8::WholeCharactersLength(c.text, c.max), c.length) << c.label;
}

} // namespace
