#include "parser/HeaderBlock.h"

#include <istream>

namespace {

constexpr int kEof = std::char_traits<char>::eof();

// No field name is longer; a longer run of name characters is no field.
constexpr std::size_t kMaxFieldNameBytes = 16 * 1024;

bool IsNameByte(int c)
{
    return c > 0x20 && c != ':' && c != 0x7F;
}

// At the start of a line that is neither empty nor a continuation: reads the field name and the
// blanks after it into *lead, and tells whether a colon follows (which is not read).
bool ReadFieldName(std::streambuf* source, std::string* lead)
{
    while (IsNameByte(source->sgetc()) && lead->size() <= kMaxFieldNameBytes)
        lead->push_back(static_cast<char>(source->sbumpc()));
    if (lead->empty() || lead->size() > kMaxFieldNameBytes)
        return false;
    const bool mbox = *lead == "From" && source->sgetc() == ' ';
    while (source->sgetc() == ' ' || source->sgetc() == '\t')
        lead->push_back(static_cast<char>(source->sbumpc()));
    return mbox || source->sgetc() == ':';
}

} // namespace

std::string ReadHeaderBlock(std::istream& in, std::string* bodyStart)
{
    std::string block;
    bodyStart->clear();
    std::streambuf* source = in.rdbuf();
    if (!source || !in.good()) {
        in.setstate(std::ios::eofbit);
        return block;
    }
    std::size_t fieldStart = 0; // where the field being read began in block
    bool dropping = false;      // past the limit: read on to the end of the header, keep nothing
    auto keep = [&](char c) {
        if (dropping)
            return;
        block.push_back(c);
        if (block.size() > kMaxHeaderBytes) {
            block.resize(fieldStart);
            dropping = true;
        }
    };
    for (;;) {
        // At the start of a line.
        int c = source->sgetc();
        if (c == kEof)
            break;
        if (c == '\r') {
            source->sbumpc();
            if (source->sgetc() == '\n') {
                source->sbumpc();
                if (!dropping)
                    block += "\r\n"; // the empty line ends the header
                return block;
            }
            bodyStart->assign(1, '\r'); // a line that begins with a bare CR is no field
            return block;
        }
        if (c != ' ' && c != '\t') {
            std::string lead;
            if (!ReadFieldName(source, &lead)) {
                *bodyStart = std::move(lead);
                return block;
            }
            fieldStart = dropping ? fieldStart : block.size();
            for (char byte : lead)
                keep(byte);
        }
        // The rest of the line, up to and including its CR LF.
        for (bool afterCr = false;;) {
            c = source->sbumpc();
            if (c == kEof)
                break;
            keep(static_cast<char>(c));
            if (afterCr && c == '\n')
                break;
            afterCr = c == '\r';
        }
        if (c == kEof)
            break;
    }
    in.setstate(std::ios::eofbit);
    return block;
}
