#include "parser/HeaderTextBuilder.h"

#include "charstring/CharString.h"
#include "parser/ParserText.h"

void HeaderTextBuilder::AddPiece(CharString* piece, bool encoded)
{
    if (!(encoded && m_lastEncoded))
        m_text += m_pendingSpace;
    m_pendingSpace.clear();
    m_text += TextOf(piece);
    delete piece;
    m_havePiece = true;
    m_lastEncoded = encoded;
}

void HeaderTextBuilder::AddText(CharString* text)
{
    AddPiece(text, false);
}

void HeaderTextBuilder::AddEncodedWord(CharString* text)
{
    AddPiece(text, true);
}

void HeaderTextBuilder::AddSpace(CharString* blanks)
{
    if (m_havePiece)
        m_pendingSpace += TextOf(blanks);
    delete blanks;
}

void HeaderTextBuilder::AddPhraseWord(CharString* word)
{
    if (m_havePiece)
        m_pendingSpace.assign(1, ' ');
    AddPiece(word, false);
}

void HeaderTextBuilder::AddPhraseEncodedWord(CharString* text)
{
    if (m_havePiece)
        m_pendingSpace.assign(1, ' ');
    AddPiece(text, true);
}

CharString* HeaderTextBuilder::Take() const
{
    return NewText(m_text + m_pendingSpace);
}
