#include "parser/EncodedWord.h"

#include "parser/HeaderTextEncoding.h"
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

EncodedWordText ReadEncodedWord(std::string_view charset, std::string_view encoding, std::string_view text)
{
    EncodedWordText word;
    word.charset = charset;
    word.form = "=?" + std::string(charset) + "?" + std::string(encoding) + "?" + std::string(text) + "?=";
    const bool q = encoding == "Q" || encoding == "q";
    const bool b = encoding == "B" || encoding == "b";
    if (!q && !b)
        return word;
    word.bytes = q ? DecodeQ(text) : DecodeB(text);
    // A word of no bytes is empty text in any charset: nothing is left to convert.
    word.decodable = word.bytes.empty() || CharsetTextToUtf8(charset, {}).has_value();
    return word;
}

std::string DecodeEncodedWord(std::string_view charset, std::string_view encoding, std::string_view text)
{
    const EncodedWordText word = ReadEncodedWord(charset, encoding, text);
    if (!word.decodable)
        return word.form;
    if (word.bytes.empty())
        return {};
    return CharsetTextToUtf8(word.charset, word.bytes).value_or(word.form);
}
