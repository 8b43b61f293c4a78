#include "parser/HeaderBlock.h"

#include <istream>
#include <string_view>
#include <vector>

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

// Reads the rest of a line, up to and including its CR LF, into *line; at most limit bytes
// in all (false when the line is longer).
bool ReadRestOfLine(std::streambuf* source, std::string* line, std::size_t limit)
{
    for (bool afterCr = false; line->size() < limit;) {
        const int c = source->sbumpc();
        if (c == kEof)
            return true;
        line->push_back(static_cast<char>(c));
        if (afterCr && c == '\n')
            return true;
        afterCr = c == '\r';
    }
    return false;
}

enum class LineKind { Empty, Field, Continuation, Other };

// What a whole line (with its CR LF, or cut by the end of the input) is, as ReadHeaderBlock
// tells them apart.
LineKind Classify(std::string_view line)
{
    if (line == "\r\n")
        return LineKind::Empty;
    if (line[0] == ' ' || line[0] == '\t')
        return LineKind::Continuation;
    std::size_t name = 0;
    while (name < line.size() && IsNameByte(static_cast<unsigned char>(line[name])) && name <= kMaxFieldNameBytes)
        ++name;
    if (name == 0 || name > kMaxFieldNameBytes)
        return LineKind::Other;
    if (line.substr(0, name) == "From" && name < line.size() && line[name] == ' ')
        return LineKind::Field;
    std::size_t colon = line.find_first_not_of(" \t", name);
    return colon != std::string_view::npos && line[colon] == ':' ? LineKind::Field : LineKind::Other;
}

// After a line that is no field, in a header that had a field before it: reads the lines after
// it to the header's end (its empty line, or the end of the input), at most limit bytes, into
// *lines. True when they are fields, so that the line is one to pass over: a field follows it
// directly (its own continuation lines aside), and so it does every other line among them that
// is no field. Else the line began the body of a header that lacks its empty line.
bool FieldsFollow(std::streambuf* source, std::size_t limit, std::vector<std::string>* lines)
{
    std::size_t read = 0;
    bool afterOther = true; // the line before is no field (or its continuation)
    for (;;) {
        if (source->sgetc() == kEof)
            return !afterOther;
        std::string line;
        const bool whole = ReadRestOfLine(source, &line, limit - read);
        read += line.size();
        lines->push_back(std::move(line));
        if (!whole)
            return false;
        switch (Classify(lines->back())) {
        case LineKind::Empty:
            return !afterOther;
        case LineKind::Field:
            afterOther = false;
            break;
        case LineKind::Continuation:
            break;
        case LineKind::Other:
            if (afterOther)
                return false; // two lines in a row that are no fields
            afterOther = true;
            break;
        }
    }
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
    bool sawField = false;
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
            if (!sawField)
                return block;
        } else if (c != ' ' && c != '\t') {
            std::string lead;
            if (!ReadFieldName(source, &lead)) {
                *bodyStart = std::move(lead);
                if (!sawField)
                    return block;
            } else {
                sawField = true;
                fieldStart = dropping ? fieldStart : block.size();
                for (char byte : lead)
                    keep(byte);
            }
        }
        if (!bodyStart->empty()) {
            // A line that is no field after fields: passed over when fields follow it up to the
            // header's end ("X-Mailer Info: ..." among the fields), else the body's first line.
            std::vector<std::string> lines;
            const bool skip = ReadRestOfLine(source, bodyStart, kMaxHeaderBytes) &&
                              FieldsFollow(source, kMaxHeaderBytes, &lines);
            if (!skip) {
                for (const std::string& line : lines)
                    *bodyStart += line;
                return block;
            }
            bodyStart->clear();
            bool kept = false; // the line before was kept (a field or its continuation)
            for (const std::string& line : lines) {
                const LineKind kind = Classify(line);
                if (kind == LineKind::Empty) {
                    if (!dropping)
                        block += "\r\n";
                    return block;
                }
                kept = kind == LineKind::Field || (kind == LineKind::Continuation && kept);
                if (kind == LineKind::Field)
                    fieldStart = dropping ? fieldStart : block.size();
                if (kept) {
                    for (char byte : line)
                        keep(byte);
                }
            }
            break; // the end of the input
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
