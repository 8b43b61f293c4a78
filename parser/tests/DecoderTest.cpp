// The decodings: quoted-printable, base64 and uuencode (lenient), ISO-2022-JP to Shift-JIS, encoded words.
// The streaming decoders run every row whole and fed in pieces of one to five bytes.

#include "parser/EncodedWord.h"
#include "parser/TextConversion.h"
#include "parser/TransferDecoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

struct DecodeRow {
    const char* label;
    std::string in;
    std::string out;
    std::size_t irregular;
};

// Input in pieces of this many bytes (0: whole), so that forms are split at every place.
constexpr std::size_t kPieceSizes[] = {0, 1, 2, 3, 5};

template <typename Decoder>
std::string DecodeAll(const std::string& in, std::size_t piece, std::size_t* irregular)
{
    Decoder decoder;
    std::string out;
    std::string_view rest = in;
    while (!rest.empty()) {
        std::size_t size = piece == 0 ? rest.size() : std::min(piece, rest.size());
        decoder.Put(rest.substr(0, size), &out);
        rest.remove_prefix(size);
    }
    if constexpr (requires { decoder.Finish(&out); })
        decoder.Finish(&out);
    *irregular = decoder.Irregularities();
    return out;
}

template <typename Decoder, std::size_t N>
void CheckRows(const DecodeRow (&rows)[N])
{
    for (const DecodeRow& row : rows) {
        for (std::size_t piece : kPieceSizes) {
            SCOPED_TRACE(std::string(row.label) + ", pieces of " + std::to_string(piece));
            std::size_t irregular = 0;
            EXPECT_EQ(DecodeAll<Decoder>(row.in, piece, &irregular), row.out);
            EXPECT_EQ(irregular, row.irregular);
        }
    }
}

// RFC 2045 section 6.7, and the leniency real mail needs.
const DecodeRow kQuotedPrintable[] = {
    {"escapes in either case", "caf=E9 caf=e9", "caf\xE9 caf\xE9", 0},
    {"stray 8-bit byte is kept", "caf\xE9\r\n", "caf\xE9\r\n", 0},
    {"control bytes are kept", "a\x01" "b\x7F", "a\x01" "b\x7F", 0},
    {"soft line break", "long=\r\nline\r\n", "longline\r\n", 0},
    {"soft line break after blanks", "long= \t\r\nline", "longline", 0},
    {"soft line break with a bare LF", "long=\nline", "longline", 0},
    {"equals sign at the very end", "end=", "end", 0},
    {"malformed escape kept as written", "a=4x b=ZZ", "a=4x b=ZZ", 2},
    {"equals with blanks inside a line kept", "a= b", "a= b", 1},
    {"half escape at the end kept", "a=4", "a=4", 1},
    {"line breaks and blanks kept", "a \t\r\nb\r\n", "a \t\r\nb\r\n", 0},
    {"escapes and soft breaks one after another", "=3D=3D=\r\n=41=\r\n=\r\nb", "==Ab", 0},
    {"equals before a bare CR", "a=\rb", "a=\rb", 1},
};

// RFC 2045 section 6.8.
const DecodeRow kBase64[] = {
    {"lines", "QUJD\r\nREVG\r\n", "ABCDEF", 0},
    {"padding", "QUI=\r\n", "AB", 0},
    {"invalid characters are skipped", "QUJD-REVG\xFF", "ABCDEF", 2},
    {"final dot line is ignored", "QUJD\r\n.\r\n", "ABC", 0},
    {"padded pieces one after another", "QQ==\r\nQg==\r\n", "AB", 0},
    {"text after the padding on its line is skipped", "QUI=garbage\r\nQw==", "ABC", 0},
    {"a group split by a line break", "QU\r\nJDRE\r\nVG", "ABCDEF", 0},
    {"padding at the end of the input", "QUI=", "AB", 0},
};

// uuencode; the encoded lines made with Python's binascii.b2a_uu.
const std::string kUuLongLead(UuDecoder::kMaxLeadBytes, 'x');
const DecodeRow kUuencode[] = {
    {"a file between its begin and end lines", "begin 644 hello.txt\r\n,:&5L;&\\@=V]R;&0*\r\n`\r\nend\r\n",
     "hello world\n", 0},
    {"text before the begin line and after the end line is dropped",
     "See the file.\r\n\r\nbegin 600 b.bin\r\n&4$Y'B0T*\r\n \r\nend \r\nBye.\r\n", "PNG\x89\r\n", 0},
    {"LF lines and no end line", "begin 644 a\n!80``\n&4$Y'B0T*", "aPNG\x89\r\n", 0},
    {"bytes 0 to 44, zeros as spaces and as backticks",
     "begin 644 a\r\nM  $\" P0%!@<(\"0H+# T.#Q 1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL\r\n#````\r\nend\r\n",
     std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
                 "\x19\x1a\x1b\x1c\x1d\x1e\x1f !\"#$%&'()*+,\0\0\0", 48), 0},
    // A line cut short reads as if its trailing spaces were stripped, as transports do: zero
    // bytes in their place, as long as the zeros made up stay within the encoded text read so
    // far; a line past that gives the bytes of its groups only, and is irregular.
    {"lines cut short", "begin 644 a\r\n!80\r\n#\r\n$86)C80\r\n$86)C8\r\n$86)C\r\n_\n_\r\nend\r\n",
     std::string("a\0\0\0abcaabc`abc\0", 16), 2},
    {"a line of 45 bytes that ends in 7 zeros, its spaces stripped",
     "begin 644 a\r\nM04)#1$5&1TA)2DM,34Y/4%%24U155E=865I;7%U>7V!A8F-D968\r\n*,#$R,S0U-C<X.0\r\n`\r\nend\r\n",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdef" + std::string(7, '\0') + "0123456789", 0},
    {"characters past the count are ignored", "begin 644 a\r\n!80  Z\r\nend\r\n", "a", 0},
    {"an empty line and a character out of range count", "begin 644 a\r\n\r\n!8\x7f\r\nend\r\n", "a", 2},
    // Not uuencoded: the body as it came.
    {"no begin line", "hello\r\nbegin here\r\n!80\r\nend\r\n", "hello\r\nbegin here\r\n!80\r\nend\r\n", 0},
    {"a begin line without its mode", "begin hello.txt\r\n!80\r\nend", "begin hello.txt\r\n!80\r\nend", 0},
    {"a begin line past the lead that is looked at", kUuLongLead + "\nbegin 644 a\n!80\nend\n",
     kUuLongLead + "\nbegin 644 a\n!80\nend\n", 0},
};

TEST(TransferDecoding, QuotedPrintable)
{
    CheckRows<QuotedPrintableDecoder>(kQuotedPrintable);
}

TEST(TransferDecoding, Base64)
{
    CheckRows<Base64Decoder>(kBase64);
}

TEST(TransferDecoding, Uuencode)
{
    CheckRows<UuDecoder>(kUuencode);
}

TEST(TransferDecoding, Base64OfAllByteValues)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // Made with: python3 -c "import base64; print(base64.encodebytes(bytes(range(256))))"
    std::string encoded =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
        "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\n"
        "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\n"
        "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\n"
        "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\n";
    std::size_t irregular = 0;
    for (std::size_t piece : kPieceSizes)
        EXPECT_EQ(DecodeAll<Base64Decoder>(encoded, piece, &irregular), all) << piece;
    EXPECT_EQ(irregular, 0u);
}

TEST(TextConversion, Iso2022JpToShiftJis)
{
    struct Row {
        const char* label;
        std::string in;
        std::string out;
    };
    // One row for each escape sequence of the family that mail carries (RFC 1468, 2237, 1554,
    // ISO-2022-JP-3 and the half-width katakana of JIS X 0201).
    const Row rows[] = {
        {"ESC $ B, JIS X 0208, and ESC ( B", "\x1b$B0!\x1b(B", "\x88\x9F"},
        {"kana, odd and even rows", "\x1b$B$3$s$K$A$O\x1b(B", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD"},
        {"ESC $ @, old JIS, and ESC ( J, Roman", "\x1b$@4A\x1b(Jx", "\x8A\xBFx"},
        {"ESC $ ( B and ESC $ ( @, the long forms", "\x1b$(B0!\x1b$(@0!\x1b(B", "\x88\x9F\x88\x9F"},
        {"ESC & @ before a designation", "\x1b&@\x1b$B0!\x1b(B", "\x88\x9F"},
        // "(=ﾟωﾟ)ﾉ" as iPhone Mail writes it.
        {"ESC ( I, half-width katakana", "(=\x1b(I_\x1b$B&X\x1b(I_\x1b(B)\x1b(II\x1b(B", "(=\xDF\x83\xD6\xDF)\xC9"},
        {"SO and SI, half-width katakana", "a\x0e" "6_\x0f" "b\x0f", "a\xB6\xDF" "b"},
        {"8-bit half-width katakana", "\x1b$B%F\x1b(B\xB6", "\x83\x65\xB6"},
        {"ESC $ ( D, JIS X 0212 (ISO-2022-JP-1)", "\x1b$(DTc0!\x1b(B", "\xFA\x5C?"},
        {"ESC $ A, GB 2312 (ISO-2022-JP-2)", "\x1b$AVP\x1b(B", "\x92\x86"},
        {"ESC $ ( C, KS C 5601 (ISO-2022-JP-2)", "\x1b$(CGQ\x1b(B", "?"},
        {"ESC . A and ESC N, ISO-8859-1 (ISO-2022-JP-2)", "25\x1b.A\x1bN0C", "25\x81\x8B" "C"},
        {"ESC . F and ESC N, ISO-8859-7 (ISO-2022-JP-2)", "\x1b.F\x1bNa=1", "\x83\xBF=1"},
        {"ESC $ ( Q and ESC $ ( O, JIS X 0213 plane 1", "\x1b$(Q$\"\x1b$(O$\"\x1b(B", "\x82\xA0\x82\xA0"},
        {"ESC $ ( P, JIS X 0213 plane 2", "\x1b$(P!!\x1b(B", "?"},
        {"line break returns to ASCII", "\x1b$B0!\r\nab\x1b(I6\n6", "\x88\x9F\r\nab\xB6\n6"},
        {"unknown escape is dropped", "a\x1bxb\x1b$(Zc", "axbZc"},
        {"single-byte text unchanged", "caf\xE9 \xFF", "caf\xE9 \xFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ConvertText(TextConverter::JisToShiftJis, row.in), row.out);
        JisToShiftJisConverter pieces;
        std::string out;
        for (char c : row.in)
            pieces.Put(std::string_view(&c, 1), &out);
        pieces.Finish(&out);
        EXPECT_EQ(out, row.out);
    }
}

TEST(TextConversion, Iso2022JpFamilyToUtf8)
{
    // The sets that Shift-JIS cannot hold keep their characters in UTF-8.
    const std::pair<std::string, std::string> rows[] = {
        {"\x1b$B%F%9%H\x1b(I6\x1b(B", "テストｶ"},
        {"\x1b$(D0!\x1b$(CGQ\x1b$AVP\x1b(B caf\x1b.A\x1bNi", "丂한中 café"},
        {"\x1b$(P!!\x1b(B\x0e" "1\x0f", "\xF0\xA0\x82\x89ｱ"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(Iso2022JpToUtf8(in), out);
}

TEST(TextConversion, Iso8859TextIsCopied)
{
    EXPECT_EQ(ConvertText(TextConverter::ByteCopy, "a\xFF" "b"), "a\xFF" "b");
}

TEST(EncodedWords, Decoding)
{
    struct Row {
        const char* charset;
        const char* encoding;
        const char* text;
        std::string out;
    };
    const Row rows[] = {
        // Every charset comes out as UTF-8.
        {"ISO-8859-1", "Q", "caf=E9_au_lait", "caf\xC3\xA9 au lait"},
        {"iso-8859-1", "q", "a=4x=", "ax"},
        {"ISO-8859-1", "Q", "=80", "\xE2\x82\xAC"}, // read as its superset windows-1252
        {"ISO-8859-2", "B", "vg==", "\xC5\xBE"},
        {"us-ascii", "b", "SGk=", "Hi"},
        {"ISO-2022-JP", "B", "GyRCMCEbKEI=", "\xE4\xBA\x9C"},
        {"windows-1252", "Q", "caf=E9", "caf\xC3\xA9"},
        {"utf-8", "B", "w6k=", "\xC3\xA9"},
        {"UTF-8*de", "Q", "=C3=BC", "\xC3\xBC"}, // an RFC 2231 language suffix
        {"KOI8-R", "Q", "=F0=D2=C9=D7=C5=D4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        // A byte its charset does not define is replaced visibly.
        {"utf-8", "Q", "a=FFb", "a\xEF\xBF\xBD" "b"},
        // A word that cannot be decoded keeps its whole form.
        {"iso-8859-1", "X", "abc", "=?iso-8859-1?X?abc?="},
        {"x-no-such-charset", "Q", "caf=E9", "=?x-no-such-charset?Q?caf=E9?="},
        {"UTF-8//IGNORE", "Q", "a", "=?UTF-8//IGNORE?Q?a?="},
        // A word of no text is empty, whatever its charset.
        {"utf-8", "q", "", ""},
        {"x-no-such-charset", "B", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.charset) + " " + row.encoding + " " + row.text);
        EXPECT_EQ(DecodeEncodedWord(row.charset, row.encoding, row.text), row.out);
    }
}

} // namespace
