#pragma once
// UTF-8: the encoding in which the system keeps the texts of message headers (subjects, display
// and group names, part names), which is also the encoding of what the configuration console
// writes, of .reg files and of the log. Well-formed means as RFC 3629 says: no overlong forms,
// no surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Bytes of the well-formed sequence that starts at text[at] (1 for an ASCII byte), or 0 when
// the bytes there are not one (also when it is cut off by the end of text).
[[nodiscard]] std::size_t SequenceLength(std::string_view text, std::size_t at);
// The code point of the well-formed sequence of length bytes at text[at].
[[nodiscard]] char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t length);
// True when the whole of text is well-formed.
[[nodiscard]] bool IsValid(std::string_view text);
// The length of the longest start of text of at most max bytes that does not end inside a
// well-formed sequence: a text cut there keeps whole characters only (bytes of no sequence count
// one by one).
[[nodiscard]] std::size_t WholeCharactersLength(std::string_view text, std::size_t max);
// Appends the sequence of a code point (surrogates and values above U+10FFFF as U+FFFD).
void Append(std::string* out, char32_t codePoint);

// Converts bytes of charset to UTF-8: every sequence that is not valid in the charset becomes
// U+FFFD, so nothing is dropped unseen, and costs only one unit of the charset (a byte, or the
// two bytes of a UTF-16 unit, the four of a UTF-32 one), so that the text after it is read in
// step. The charset is a name iconv knows, or else any label of ICU's table of converter names
// and their aliases (the labels real mailers write, such as "ks_c_5601-1987" for Korean, which
// iconv does not know; ICU compares labels ignoring case and punctuation). False, with out
// unchanged, when neither can convert from charset.
[[nodiscard]] bool ConvertToUtf8(const char* charset, std::string_view bytes, std::string* out);

// ConvertToUtf8 fed in pieces of any size, with the same result as the whole text at once: a
// character cut by the end of one piece is finished by the next, and what a piece gives is
// always whole characters.
class Utf8Converter {
public:
    // IsOpen() is false when neither iconv nor ICU can convert from charset (ConvertToUtf8);
    // nothing is converted then.
    explicit Utf8Converter(const char* charset);
    ~Utf8Converter();
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    [[nodiscard]] bool IsOpen() const;
    // Appends the UTF-8 of bytes to *out.
    void Feed(std::string_view bytes, std::string* out);
    // At the end of the text: a character left unfinished becomes U+FFFD, and a stateful charset
    // returns to its initial state.
    void Finish(std::string* out);

private:
    void Convert(bool last, std::string* out);
    void ConvertWithIcu(std::string_view bytes, bool last, std::string* out);
    std::size_t UnitBytes();

    std::string m_charset;
    void* m_cd;            // the iconv descriptor, or (iconv_t)-1
    void* m_icu = nullptr; // the ICU converter (UConverter*) of a charset iconv does not know
    char16_t m_lead = 0;   // a high surrogate of ICU's UTF-16 whose low one is still to come
    std::string m_pending; // bytes of an unfinished character
    std::size_t m_unit = 0; // bytes of one unit of the charset; 0 until an invalid one needs it
};

} // namespace qv::utf8
