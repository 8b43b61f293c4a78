#include "parser/CMultipartContent.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CContentInfo.h"
#include "parser/CDiscreteContent.h"
#include "parser/CHeader.h"
#include "parser/OwnedList.h"
#include "parser/ParserLimits.h"
#include "parser/ParserText.h"
#include "parser/PartFileTypes.h"

#include <istream>
#include <memory>

namespace {

// The header of a part that cannot be read at all: text/plain in US-ASCII.
CContentInfo* FallbackInfo()
{
    auto* info = new CContentInfo(eMimeText, eMimePlain);
    auto* parameters = new DLinkedList;
    parameters->InsertLast(new CParameter(CParameter::eCharset, NewText("US-ASCII")));
    info->SetTypeParams(parameters);
    return info;
}

CContentInfo* ReadPartHeader(std::istream& in, MIMETYPE defaultType, MIMETYPE defaultSubtype)
{
    CHeader header; // a part's own fields other than Content-* are dropped
    try {
        return header.Parse(in, defaultType, defaultSubtype, HeaderKind::Part);
    } catch (...) {
        return FallbackInfo();
    }
}

bool IsType(const CContent* part, MIMETYPE type, MIMETYPE subtype)
{
    const CContentInfo* info = part->GetContentInfo();
    return info->GetType() == type && info->GetSubType() == subtype;
}

} // namespace

CMultipartContent::CMultipartContent(CContentInfo* info) : CContent(info) {}

CMultipartContent::~CMultipartContent()
{
    DeleteList(m_parts);
}

PartEnd CMultipartContent::Parse(std::istream& in, const PartBounds& bounds)
{
    if (bounds.depth >= kMaxNestingDepth)
        return FlushContent(in, bounds);
    PartBounds own{bounds.boundary, bounds.depth + 1, bounds.budget};
    if (CharString* boundary = GetContentInfo()->GetTypeParam(CParameter::eBoundary))
        own.boundary = std::string(TextOf(boundary));
    // The preamble; a multipart without any delimiter line cannot be read.
    PartEnd end = ReadPart(in, own.boundary, nullptr);
    if (end == PartEnd::EndOfInput)
        throw "Multipart Message Parse Error";
    if (end == PartEnd::CloseDelimiter)
        return FlushContent(in, bounds); // no parts; the epilogue runs to the enclosing delimiter
    return ParseParts(in, own, bounds);
}

PartEnd CMultipartContent::ParseParts(std::istream& in, const PartBounds& own, const PartBounds& outer)
{
    bool digest = GetContentInfo()->GetSubType() == eMimeDigest;
    MIMETYPE defaultType = digest ? eMimeMessage : eMimeText;
    MIMETYPE defaultSubtype = digest ? eMimeRfc822 : eMimePlain;
    for (;;) {
        if (in.peek() == std::char_traits<char>::eof())
            return PartEnd::EndOfInput; // a delimiter at the very end: no part follows
        CContentInfo* info = ReadPartHeader(in, defaultType, defaultSubtype);
        std::unique_ptr<CContent> part(info->CreateContentFromType());
        PartEnd end = part->Parse(in, own);
        AddPart(part.release());
        if (end == PartEnd::EndOfInput)
            return end; // the last part ran to the end of the input
        if (end == PartEnd::CloseDelimiter)
            return FlushContent(in, outer); // the epilogue
    }
}

void CMultipartContent::AddPart(CContent* part)
{
    if (!m_parts)
        m_parts = new DLinkedList;
    if (!m_parts->InsertLast(part)) {
        delete part;
        return;
    }
    if (GetContentInfo()->GetSubType() == eMimeAlternative)
        ProcessAlternativePart(part);
}

void CMultipartContent::ProcessAlternativePart(CContent* part)
{
    if (!m_best || IsPrintableType(part->GetContentInfo()))
        m_best = part;
}

void CMultipartContent::CheckForExtraHTMLSection(int flag)
{
    if (flag == 1 && GetContentInfo()->GetSubType() == eMimeMixed)
        RemoveRepeatedText();
    if (!m_parts)
        return;
    for (unsigned long pos = m_parts->GetFirstPos(); pos; pos = m_parts->GetNextPos(pos))
        static_cast<CContent*>(m_parts->GetAtPos(pos))->CheckForExtraHTMLSection(flag);
}

// A mailer that writes "Mozilla" sent a text part followed by the same text as HTML, with the
// HTML's Content-Base quoting the text's beginning: the first part is dropped.
void CMultipartContent::RemoveRepeatedText()
{
    if (!m_parts || m_parts->GetCount() < 2)
        return;
    auto* first = static_cast<CContent*>(m_parts->GetAtIndex(0));
    auto* second = static_cast<CContent*>(m_parts->GetAtIndex(1));
    if (!(IsType(first, eMimeText, eMimePlain) || IsType(first, eMimeText, eMimeHtml)) ||
        !IsType(second, eMimeText, eMimeHtml))
        return;
    auto* text = dynamic_cast<CDiscreteContent*>(first);
    std::string_view base = TextOf(second->GetContentInfo()->GetBase());
    if (!text || text->GetDecodedSize() == 0 || base.empty() || base[0] != '"')
        return;
    std::size_t count = base.size() > 2 ? base.size() - 2 : base.size();
    std::string compared;
    for (char c : base.substr(1)) {
        if (c != ' ')
            compared.push_back(c);
    }
    const std::string data = text->GetDecodedPrefix(count);
    if (compared.size() < count || data.size() < count || data.compare(0, count, compared, 0, count) != 0)
        return;
    m_parts->DeleteAt(0);
    if (m_best == first)
        m_best = nullptr;
    delete first;
}

void CMultipartContent::DeleteList(DLinkedList* parts)
{
    DeleteOwnedList<CContent>(parts);
}
