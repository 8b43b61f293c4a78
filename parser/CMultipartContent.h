#pragma once
// CMultipartContent: a multipart with its parts in order.
//
// Ownership: the multipart owns its part list and every CContent in it; the best alternative is
// one of those parts (not owned).

#include "parser/CContent.h"

#include <string>

class DLinkedList;

class CMultipartContent : public CContent {
public:
    explicit CMultipartContent(CContentInfo* info);
    ~CMultipartContent() override;

    using CContent::Parse;
    // Splits the body at the multipart's boundary and parses every part, each read as a stream
    // of its own (PartReader.h); a multipart/digest's parts default to message/rfc822. A body
    // without any delimiter line but the close delimiter (or a multipart without a boundary) keeps
    // its text before it as its one text/plain part, or has no part when that text is blank. Beyond the nesting limit the body
    // is skipped and no part is kept, and so are the parts past the message's part limit
    // (ParserLimits.h).
    void Parse(std::istream& in, const PartBounds& bounds) override;
    // See CMessage::CheckForExtraHTMLSection.
    void CheckForExtraHTMLSection(int flag) override;

    // In a multipart/alternative: part becomes the best alternative when there is none yet, or
    // when it holds something (bytes other than blanks and line breaks, or parts that do) and it
    // is printable (IsPrintableType) or the best alternative so far holds nothing.
    void ProcessAlternativePart(CContent* part);

    // A list of CContent*, or null when no part was read. Valid while the content lives.
    DLinkedList* GetMultipartContentsList() const { return m_parts; }
    CContent* GetBestAlternative() const { return m_best; }

    // Deletes a part list with its parts (null is allowed).
    static void DeleteList(DLinkedList* parts);

private:
    PartEnd ParsePreamble(std::streambuf* source, const std::string& boundary, const PartBounds& bounds);
    PartEnd ParsePart(std::streambuf* source, const std::string& boundary, const PartBounds& bounds);
    void AddPart(CContent* part);
    void RemoveRepeatedText();

    DLinkedList* m_parts = nullptr;
    CContent* m_best = nullptr;
};
