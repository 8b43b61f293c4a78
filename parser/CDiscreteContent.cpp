#include "parser/CDiscreteContent.h"

#include "charstring/CharString.h"
#include "parser/CContentInfo.h"
#include "parser/ParserLog.h"
#include "parser/TempStream.h"
#include "parser/TextConversion.h"
#include "parser/TransferDecoders.h"

#include <istream>
#include <ostream>

namespace {

// The decoded part starts with room for this much.
constexpr std::size_t kInitialDataBytes = 10240;
constexpr std::size_t kChunkBytes = 16 * 1024;

// Feeds the whole of in, chunk by chunk, to put.
template <typename Put>
void Pump(std::istream& in, Put put)
{
    char chunk[kChunkBytes];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        put(std::string_view(chunk, static_cast<std::size_t>(in.gcount())));
}

// Decodes in with the transfer decoding, handing the bytes to out; the number of
// irregularities.
template <typename Out>
std::size_t Decode(std::istream& in, CContentInfo::eEncoding encoding, Out out)
{
    std::string piece;
    auto decodeWith = [&](auto& decoder) {
        Pump(in, [&](std::string_view raw) {
            piece.clear();
            decoder.Put(raw, &piece);
            out(piece);
        });
    };
    if (encoding == CContentInfo::eQuotedPrintable) {
        QuotedPrintableDecoder decoder;
        decodeWith(decoder);
        piece.clear();
        decoder.Finish(&piece);
        out(piece);
        return decoder.Irregularities();
    }
    Base64Decoder decoder;
    decodeWith(decoder);
    return decoder.Irregularities();
}

void Convert(std::istream& in, std::string* out)
{
    JisToShiftJisConverter converter;
    Pump(in, [&](std::string_view piece) { converter.Put(piece, out); });
}

} // namespace

CDiscreteContent::CDiscreteContent(CContentInfo* info) : CContent(info)
{
    m_data.reserve(kInitialDataBytes);
}

PartEnd CDiscreteContent::Parse(std::istream& in, const PartBounds& bounds)
{
    CContentInfo* info = GetContentInfo();
    CharString* charset = info->GetTypeParam(CParameter::eCharset);
    TextConverter converter = charset ? ConverterForCharset(charset->GetSafeBufferPtr()) : TextConverter::None;
    // Only the ISO-2022-JP conversion changes bytes; the byte copy of the ISO-8859 sets does not.
    bool convert = info->GetType() == eMimeText && converter == TextConverter::JisToShiftJis;
    CContentInfo::eEncoding encoding = info->GetEncoding();
    bool decode = encoding == CContentInfo::eQuotedPrintable || encoding == CContentInfo::eBase64;

    if (!decode && !convert) {
        return ReadPart(in, bounds.boundary, [this](std::string_view bytes) { m_data.append(bytes); });
    }
    TempStream raw;
    PartEnd end = CopyContent(in, raw.Out(), bounds);
    std::istream& rawIn = raw.Rewind();
    if (!decode) {
        Convert(rawIn, &m_data);
        return end;
    }
    std::size_t irregular = 0;
    if (convert) {
        TempStream decoded;
        std::ostream& decodedOut = decoded.Out();
        irregular = Decode(rawIn, encoding, [&](std::string_view bytes) {
            decodedOut.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        });
        Convert(decoded.Rewind(), &m_data);
    } else {
        irregular = Decode(rawIn, encoding, [this](std::string_view bytes) { m_data.append(bytes); });
    }
    if (irregular > 0)
        ParserLog(kLogWarning, "possibly corrupted data");
    return end;
}
