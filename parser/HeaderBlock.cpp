#include "parser/HeaderBlock.h"

#include <istream>

std::string ReadHeaderBlock(std::istream& in)
{
    std::string block;
    std::streambuf* source = in.rdbuf();
    if (!source || !in.good()) {
        in.setstate(std::ios::eofbit);
        return block;
    }
    std::size_t fieldStart = 0; // where the field being read began in block
    bool lineStart = true;
    bool dropping = false;      // past the limit: read on to the end of the header, keep nothing
    bool afterCr = false;
    for (;;) {
        int c = source->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        if (lineStart && c == '\r' && source->sgetc() == '\n') {
            source->sbumpc();
            block += "\r\n"; // the empty line ends the header
            break;
        }
        if (lineStart && c != ' ' && c != '\t')
            fieldStart = block.size();
        lineStart = afterCr && c == '\n';
        afterCr = c == '\r';
        if (dropping)
            continue;
        block.push_back(static_cast<char>(c));
        if (block.size() > kMaxHeaderBytes) {
            block.resize(fieldStart);
            dropping = true;
        }
    }
    return block;
}
