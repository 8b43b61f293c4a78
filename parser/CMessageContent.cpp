#include "parser/CMessageContent.h"

#include "parser/CMessage.h"
#include "parser/ParseMessage.h"
#include "parser/ParserLimits.h"

#include <istream>

CMessageContent::CMessageContent(CContentInfo* info) : CContent(info) {}

CMessageContent::~CMessageContent()
{
    delete m_message;
}

PartEnd CMessageContent::Parse(std::istream& in, const PartBounds& bounds)
{
    if (bounds.depth >= kMaxNestingDepth)
        return FlushContent(in, bounds);
    std::streambuf* source = in.rdbuf();
    if (!source || !in.good()) {
        in.setstate(std::ios::eofbit);
        return PartEnd::EndOfInput;
    }
    // The part is read as a stream of its own, straight from the enclosing one.
    PartStreamBuf part(source, bounds.boundary);
    std::istream text(&part);
    delete m_message;
    m_message = nullptr;
    m_message = ParseMessageText(text, bounds.depth + 1, bounds.budget);
    PartEnd end = part.Finish();
    if (end == PartEnd::EndOfInput)
        in.setstate(std::ios::eofbit);
    return end;
}

void CMessageContent::CheckForExtraHTMLSection(int)
{
    if (m_message)
        m_message->CheckForExtraHTMLSection();
}
