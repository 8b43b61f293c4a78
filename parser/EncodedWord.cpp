#include "parser/EncodedWord.h"

#include "parser/TextConversion.h"
#include "parser/TransferDecoders.h"

namespace {

std::string DecodeQ(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            out.push_back(' ');
        } else if (c != '=') {
            out.push_back(c);
        } else if (i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else if (i + 1 < text.size() && HexDigitValue(text[i + 1]) >= 0) {
            ++i; // a malformed escape: "=" and its one hexadecimal digit go
        }
    }
    return out;
}

std::string DecodeB(std::string_view text)
{
    std::string out;
    Base64Decoder decoder;
    decoder.Put(text, &out);
    return out;
}

} // namespace

std::string DecodeEncodedWord(std::string_view charset, std::string_view encoding, std::string_view text)
{
    TextConverter converter = ConverterForCharset(std::string(charset).c_str());
    bool q = encoding == "Q" || encoding == "q";
    bool b = encoding == "B" || encoding == "b";
    if (converter == TextConverter::None || (!q && !b))
        return std::string(text);
    return ConvertText(converter, q ? DecodeQ(text) : DecodeB(text));
}
