#include "parser/CMessageContent.h"

#include "parser/CMessage.h"
#include "parser/ParseMessage.h"
#include "parser/ParserLimits.h"
#include "parser/TempStream.h"

CMessageContent::CMessageContent(CContentInfo* info) : CContent(info) {}

CMessageContent::~CMessageContent()
{
    delete m_message;
}

PartEnd CMessageContent::Parse(std::istream& in, const PartBounds& bounds)
{
    if (bounds.depth >= kMaxNestingDepth)
        return FlushContent(in, bounds);
    TempStream copy;
    PartEnd end = CopyContent(in, copy.Out(), bounds);
    delete m_message;
    m_message = nullptr;
    m_message = ParseMessageText(copy.Rewind(), bounds.depth + 1);
    return end;
}

void CMessageContent::CheckForExtraHTMLSection(int)
{
    if (m_message)
        m_message->CheckForExtraHTMLSection();
}
