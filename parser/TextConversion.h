#pragma once
// Text conversion of part bodies into the system's code pages: ISO-2022-JP to Shift-JIS (which
// leaves single-byte text unchanged) and the byte copy of the ISO-8859 sets. (Header texts are
// stored as UTF-8: HeaderTextEncoding.h.)

#include "parser/MimeVocabulary.h"

#include <string>
#include <string_view>

// ISO-2022-JP to Shift-JIS. Text may come in pieces of any size: the escape state and half a
// double-byte pair carry over to the next piece.
class JisToShiftJisConverter {
public:
    void Put(std::string_view in, std::string* out);

private:
    enum class Escape { None, Esc, EscParen, EscDollar };
    void PutByte(unsigned char c, std::string* out);

    bool m_doubleByte = false;
    Escape m_escape = Escape::None;
    int m_lead = -1; // the first byte of a double-byte pair, -1 when none is waiting
};

// The whole of text converted as converter says (None and ByteCopy give text unchanged).
std::string ConvertText(TextConverter converter, std::string_view text);
