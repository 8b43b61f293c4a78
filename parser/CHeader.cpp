#include "parser/CHeader.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CAddress.h"
#include "parser/CContentInfo.h"
#include "parser/CDateTime.h"
#include "parser/HeaderBlock.h"
#include "parser/HeaderParse_private.h"
#include "parser/HeaderTextEncoding.h"
#include "parser/OwnedList.h"
#include "parser/ParserText.h"

#include <memory>

namespace {

void ReplaceText(CharString*& field, CharString* text)
{
    if (field != text)
        delete field;
    field = text;
}

void ReplaceConverted(CharString*& field, CharString* text)
{
    MakeStoredHeaderText(text);
    ReplaceText(field, text);
}

} // namespace

CHeader::~CHeader()
{
    DeleteList(m_sender);
    DeleteList(m_from);
    DeleteList(m_to);
    DeleteList(m_cc);
    DeleteList(m_bcc);
    DeleteList(m_replyTo);
    DeleteOwnedList<CharString>(m_keywords);
    delete m_subject;
    delete m_contentBase;
    delete m_xMailer;
    delete m_contentVector;
    delete m_contentProvider;
    delete m_contentUnsubscribe;
    delete m_partialFilename;
    delete m_subtype;
    delete m_date;
}

void CHeader::ReplaceAddresses(DLinkedList*& field, DLinkedList* list)
{
    if (field == list)
        return;
    DeleteList(field);
    field = list;
    if (!list)
        return;
    for (unsigned long pos = list->GetFirstPos(); pos; pos = list->GetNextPos(pos))
        static_cast<CAddress*>(list->GetAtPos(pos))->CheckFor2022JPStrings();
}

void CHeader::SetFrom(DLinkedList* list)
{
    ReplaceAddresses(m_from, list);
}

void CHeader::SetSender(DLinkedList* list)
{
    ReplaceAddresses(m_sender, list);
}

void CHeader::SetToRecipients(DLinkedList* list)
{
    ReplaceAddresses(m_to, list);
}

void CHeader::SetCcRecipients(DLinkedList* list)
{
    ReplaceAddresses(m_cc, list);
}

void CHeader::SetBccRecipients(DLinkedList* list)
{
    ReplaceAddresses(m_bcc, list);
}

void CHeader::SetReplyRecipients(DLinkedList* list)
{
    ReplaceAddresses(m_replyTo, list);
}

void CHeader::SetKeywords(DLinkedList* list)
{
    if (m_keywords != list)
        DeleteOwnedList<CharString>(m_keywords);
    m_keywords = list;
}

void CHeader::SetSubject(CharString* text)
{
    ReplaceConverted(m_subject, text);
}

void CHeader::SetSubType(CharString* text)
{
    ReplaceText(m_subtype, text);
}

void CHeader::SetPartialFilename(CharString* text)
{
    ReplaceText(m_partialFilename, text);
}

void CHeader::SetContentBase(CharString* text)
{
    RemoveSpaces(text);
    ReplaceText(m_contentBase, text);
}

void CHeader::SetDateTime(CDateTime* date)
{
    if (m_date != date)
        delete m_date;
    m_date = date;
}

void CHeader::SetXMailer(CharString* text)
{
    ReplaceConverted(m_xMailer, text);
}

void CHeader::SetXContentVector(CharString* text)
{
    ReplaceConverted(m_contentVector, text);
}

void CHeader::SetXContentProvider(CharString* text)
{
    ReplaceConverted(m_contentProvider, text);
}

void CHeader::SetXContentUnsubscribe(CharString* text)
{
    ReplaceConverted(m_contentUnsubscribe, text);
}

CContentInfo* CHeader::Parse(std::istream& in, MIMETYPE defaultType, MIMETYPE defaultSubtype, HeaderKind kind,
                             std::string* bodyStart, MemoryBudget* budget)
{
    auto info = std::make_unique<CContentInfo>(defaultType, defaultSubtype);
    std::string start;
    std::string block = ReadHeaderBlock(in, bodyStart ? bodyStart : &start);
    HeaderParseContext context{this, info.get(), kind == HeaderKind::Message, budget};
    RunHeaderGrammar(block, context);
    return info.release();
}

void CHeader::DeleteList(DLinkedList* list)
{
    DeleteOwnedList<CAddress>(list);
}
