#include "parser/ParseMessage.h"

#include "charstring/CharString.h"
#include "parser/CContent.h"
#include "parser/CContentInfo.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/HeaderParse_private.h"
#include "parser/MessageTextStream.h"
#include "parser/ParserLimits.h"
#include "parser/ParserLog.h"
#include "parser/ParserText.h"

#include <memory>
#include <string>

CMessage* ParseMessage(std::istream* stream)
{
    if (!stream || stream->fail() || stream->bad())
        throw "Invalid Parameter(s).";
    MessageTextStream text(*stream);
    MemoryBudget budget;
    CMessage* message = ParseMessageText(text, 0, &budget);
    // Once over the whole tree: an embedded message is covered by its enclosing message.
    message->CheckForExtraHTMLSection();
    return message;
}

CMessage* ParseMessageText(std::istream& text, int depth, MemoryBudget* budget)
{
    auto header = std::make_unique<CHeader>();
    CContentInfo* info = nullptr;
    std::string bodyStart;
    try {
        info = header->Parse(text, eMimeText, eMimePlain, HeaderKind::Message, &bodyStart, budget);
    } catch (...) {
        ParserLog(kLogError, "msgHeader->Parse failed!");
        throw;
    }
    bool partial = info->GetType() == eMimeMessage && info->GetSubType() == eMimePartial;
    std::unique_ptr<CContent> content(info->CreateContentFromType());
    if (partial) {
        CharString path = content->Parse(text);
        header->SetPartialFilename(NewText(TextOf(&path)));
        header->SetSubType(NewText("partial"));
    } else {
        content->ParseBody(text, bodyStart, PartBounds{depth, budget});
    }
    return new CMessage(header.release(), content.release(), NewText("???"));
}

int SetParserOptions(int flags)
{
    SetHeaderScannerTrace((flags & 1) != 0);
    return flags & 1;
}
