#pragma once
// CMultipartContent: a multipart with its parts in order.
//
// Ownership: the multipart owns its part list and every CContent in it; the best alternative is
// one of those parts (not owned).

#include "parser/CContent.h"

class DLinkedList;

class CMultipartContent : public CContent {
public:
    explicit CMultipartContent(CContentInfo* info);
    ~CMultipartContent() override;

    using CContent::Parse;
    // Splits the body at the multipart's boundary and parses every part; a multipart/digest's
    // parts default to message/rfc822. Throws "Multipart Message Parse Error" when no delimiter
    // line is found at all. Beyond the nesting limit the body is skipped and no part is kept.
    PartEnd Parse(std::istream& in, const PartBounds& bounds) override;
    // See CMessage::CheckForExtraHTMLSection.
    void CheckForExtraHTMLSection(int flag) override;

    // In a multipart/alternative: part becomes the best alternative when there is none yet or
    // when it is printable (IsPrintableType).
    void ProcessAlternativePart(CContent* part);

    // A list of CContent*, or null when no part was read. Valid while the content lives.
    DLinkedList* GetMultipartContentsList() const { return m_parts; }
    CContent* GetBestAlternative() const { return m_best; }

    // Deletes a part list with its parts (null is allowed).
    static void DeleteList(DLinkedList* parts);

private:
    PartEnd ParseParts(std::istream& in, const PartBounds& own, const PartBounds& outer);
    void AddPart(CContent* part);
    void RemoveRepeatedText();

    DLinkedList* m_parts = nullptr;
    CContent* m_best = nullptr;
};
