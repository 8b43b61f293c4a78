#include "parser/CMultipartContent.h"

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CContentInfo.h"
#include "parser/CDiscreteContent.h"
#include "parser/CHeader.h"
#include "parser/CMessageContent.h"
#include "parser/OwnedList.h"
#include "parser/ParserLimits.h"
#include "parser/ParserText.h"
#include "parser/PartFileTypes.h"

#include <istream>
#include <memory>
#include <string>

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

CContentInfo* ReadPartHeader(std::istream& in, MIMETYPE defaultType, MIMETYPE defaultSubtype, std::string* bodyStart,
                             MemoryBudget* budget)
{
    CHeader header; // a part's own fields other than Content-* are dropped
    try {
        return header.Parse(in, defaultType, defaultSubtype, HeaderKind::Part, bodyStart, budget);
    } catch (...) {
        return FallbackInfo();
    }
}

// A leaf of nothing but blanks and line breaks, or of no bytes at all (a part in its body file is
// too large to be blank).
bool IsBlank(const CDiscreteContent& leaf)
{
    return leaf.GetBodyFile().empty() &&
           leaf.GetDiscreteContentBuf().find_first_not_of(" \t\r\n") == std::string::npos;
}

// A part that shows nothing: a leaf that is blank (such as the blank line after a last delimiter),
// a multipart whose parts are all such, an attached message that could not be read.
bool HoldsNothing(const CContent* part)
{
    if (auto* leaf = dynamic_cast<const CDiscreteContent*>(part))
        return IsBlank(*leaf);
    if (auto* embedded = dynamic_cast<const CMessageContent*>(part))
        return !embedded->GetEmbeddedMessage();
    auto* multipart = dynamic_cast<const CMultipartContent*>(part);
    if (!multipart)
        return false;
    DLinkedList* parts = multipart->GetMultipartContentsList();
    for (unsigned long pos = parts ? parts->GetFirstPos() : 0; pos; pos = parts->GetNextPos(pos)) {
        if (!HoldsNothing(static_cast<const CContent*>(parts->GetAtPos(pos))))
            return false;
    }
    return true;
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

void CMultipartContent::Parse(std::istream& in, const PartBounds& bounds)
{
    std::streambuf* source = in.rdbuf();
    if (bounds.depth >= kMaxNestingDepth || !source || !in.good()) {
        FlushContent(in);
        return;
    }
    const PartBounds inner{bounds.depth + 1, bounds.budget};
    CharString* parameter = GetContentInfo()->GetTypeParam(CParameter::eBoundary);
    const std::string boundary(TextOf(parameter));
    PartEnd end = ParsePreamble(source, boundary, inner);
    // A delimiter at the very end of the input begins no part.
    while (end == PartEnd::Delimiter && source->sgetc() != std::char_traits<char>::eof() &&
           (!bounds.budget || bounds.budget->TakePart()))
        end = ParsePart(source, boundary, inner);
    FlushContent(in); // the epilogue, or the parts past the message's limit
}

// Up to the first delimiter line. A body without one, or with only the close delimiter, is kept
// as text: the boundary parameter may be missing or wrong, the message cut short, or its mailer
// wrote no delimiter before its only part, and its text is still the user's.
PartEnd CMultipartContent::ParsePreamble(std::streambuf* source, const std::string& boundary, const PartBounds& bounds)
{
    PartStreamBuf text(source, boundary);
    std::istream in(&text);
    auto preamble = std::make_unique<CDiscreteContent>(new CContentInfo(eMimeText, eMimePlain));
    preamble->Parse(in, bounds);
    const PartEnd end = text.Finish();
    if (end == PartEnd::Delimiter || IsBlank(*preamble) ||
        (bounds.budget && !bounds.budget->TakePart())) {
        preamble->ReleaseMemory(bounds.budget);
        return end;
    }
    AddPart(preamble.release());
    return end;
}

// One part, from its header to its delimiter line, which it consumes; how the part ended.
PartEnd CMultipartContent::ParsePart(std::streambuf* source, const std::string& boundary, const PartBounds& bounds)
{
    const bool digest = GetContentInfo()->GetSubType() == eMimeDigest;
    PartStreamBuf text(source, boundary);
    std::istream in(&text);
    std::string bodyStart;
    CContentInfo* info = ReadPartHeader(in, digest ? eMimeMessage : eMimeText, digest ? eMimeRfc822 : eMimePlain,
                                        &bodyStart, bounds.budget);
    std::unique_ptr<CContent> part(info->CreateContentFromType());
    part->ParseBody(in, bodyStart, bounds);
    const PartEnd end = text.Finish();
    AddPart(part.release());
    return end;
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
    // An empty part (such as the one a delimiter with nothing after it begins) shows nothing: it
    // never takes the place of a part that holds something.
    if (!m_best || (!HoldsNothing(part) && (HoldsNothing(m_best) || IsPrintableType(part->GetContentInfo()))))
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
