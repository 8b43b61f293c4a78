#include "parser/ParserText.h"

#include "charstring/CharString.h"

#include <string>

CharString* NewText(std::string_view bytes)
{
    CharString* text = new CharString(bytes.data(), bytes.size(), bytes.size());
    if (text && text->IsNull()) {
        delete text; // the buffer could not be had
        return nullptr;
    }
    return text;
}

std::string_view TextOf(const CharString* text)
{
    if (!text || text->IsNull())
        return {};
    return std::string_view(text->GetSafeBufferPtr(), text->ByteLength());
}

void RemoveSpaces(CharString* text)
{
    std::string kept;
    for (char c : TextOf(text)) {
        if (c != ' ')
            kept.push_back(c);
    }
    if (kept.size() != TextOf(text).size())
        text->CopyBytesFrom(kept.data(), kept.size());
}
