#pragma once
// Text conversion of part bodies into the system's code pages: ISO-2022-JP to Shift-JIS (which
// leaves single-byte text unchanged) and the byte copy of the ISO-8859 sets. (Header texts are
// stored as UTF-8: HeaderTextEncoding.h.)

#include "charstring/Utf8.h"
#include "parser/MimeVocabulary.h"

#include <memory>
#include <string>
#include <string_view>

// The ISO-2022-JP family as mail carries it, read into Shift-JIS (Windows code page 932) or
// into UTF-8. Text may come in pieces of any size: the escape state and half a double-byte
// character carry over to the next piece.
//
// It reads every designation of RFC 1468 (ESC ( B ASCII, ESC ( J JIS X 0201 Roman, ESC $ @ and
// ESC $ B JIS X 0208, also in their long forms ESC $ ( @ and ESC $ ( B, and with the revision
// mark ESC & @ before them), of ISO-2022-JP-1 (RFC 2237: ESC $ ( D JIS X 0212), of
// ISO-2022-JP-2 (RFC 1554: ESC $ A GB 2312, ESC $ ( C KS C 5601, and ESC . A and ESC . F, which
// make ESC N take the next character from the upper half of ISO-8859-1 or ISO-8859-7), of
// ISO-2022-JP-3 (ESC $ ( O, ESC $ ( Q and ESC $ ( P, JIS X 0213), and the half-width katakana of
// JIS X 0201 that Japanese mailers write: ESC ( I, the shifts SO and SI, and the 8-bit bytes
// 0xA1 to 0xDF. A line break returns to ASCII (RFC 1468: every line ends there). An escape
// sequence of none of these forms is dropped, the byte that ends it is read as text.
//
// JIS X 0208 and the katakana become their Shift-JIS bytes directly (the rows that Windows adds
// to JIS X 0208 included); a character of the other sets becomes the Shift-JIS of its Unicode
// character, or "?" when code page 932 has none.
class JisToShiftJisConverter {
public:
    enum class Target { ShiftJis, Utf8 };
    explicit JisToShiftJisConverter(Target target = Target::ShiftJis);
    ~JisToShiftJisConverter();
    JisToShiftJisConverter(const JisToShiftJisConverter&) = delete;
    JisToShiftJisConverter& operator=(const JisToShiftJisConverter&) = delete;

    void Put(std::string_view in, std::string* out);
    // At the end of the text (a UTF-8 target owes what it holds of a character).
    void Finish(std::string* out);

private:
    // What the bytes of text (G0) stand for.
    enum class Set { Ascii, Katakana, Jis0208, Jis0212, Gb2312, Ksc5601, Jis0213Plane1, Jis0213Plane2 };
    // What ESC N takes its next character from (G2).
    enum class Upper { None, Latin1, Greek };

    void PutByte(unsigned char c, std::string* out);
    void Escape(std::string* out);
    void ShiftJis(std::string_view bytes, std::string* out);
    void Foreign(const char* charset, std::string_view bytes, std::string* out);
    void FlushForeign(std::string* out);
    void Reset();

    Target m_target;
    Set m_set = Set::Ascii;
    bool m_shiftOut = false;     // SO: the katakana until SI
    Upper m_upper = Upper::None;
    bool m_singleShift = false;  // ESC N read: the next byte is of m_upper
    bool m_inEscape = false;
    std::string m_escape;        // the bytes after ESC while its sequence is read
    int m_lead = -1;             // the first byte of a double-byte character, -1 when none waits
    const char* m_foreignCharset = nullptr; // of the bytes in m_foreign
    std::string m_foreign;       // characters of the other sets, in their EUC form, to convert
    std::unique_ptr<qv::utf8::Utf8Converter> m_toUtf8; // Shift-JIS to UTF-8, for the UTF-8 target
};

// The whole of text converted as converter says (None and ByteCopy give text unchanged).
std::string ConvertText(TextConverter converter, std::string_view text);

// ISO-2022-JP text (see JisToShiftJisConverter) as UTF-8.
std::string Iso2022JpToUtf8(std::string_view text);
