#pragma once
// CContent: the body of a message or part. This class itself stands for a type the parser does
// not know, whose body is skipped; the subclasses hold a leaf part (CDiscreteContent), an
// embedded message (CMessageContent), a multipart (CMultipartContent) and a message/partial
// fragment (CPartialContent).
//
// Ownership: a content owns its CContentInfo; the subclasses own what they add.

#include "parser/PartReader.h"

#include <iosfwd>
#include <string>

class CharString;
class CContentInfo;

class CContent {
public:
    // Takes over info.
    explicit CContent(CContentInfo* info);
    virtual ~CContent();
    CContent(const CContent&) = delete;
    CContent& operator=(const CContent&) = delete;

    // Only a message/partial fragment reads its body this way (the path of the fragment file);
    // every other kind gives the null string and reads nothing.
    virtual CharString Parse(std::istream& in) const;
    // Reads the body: all of in (the stream of a part ends at its delimiter line, see
    // PartReader.h). Here: skips it.
    virtual void Parse(std::istream& in, const PartBounds& bounds);
    // Parse, with the first bytes of the body in front of in: those that the header reader took
    // (a header without its empty line, see CHeader::Parse).
    void ParseBody(std::istream& in, const std::string& bodyStart, const PartBounds& bounds);
    // Drops an HTML part that only repeats the text before it (see CMessage); nothing here.
    virtual void CheckForExtraHTMLSection(int flag);
    // Skips the rest of in.
    virtual void FlushContent(std::istream& in);
    // Copies the rest of in to out.
    virtual void CopyContent(std::istream& in, std::ostream& out);

    CContentInfo* GetContentInfo() const { return m_info; }

private:
    CContentInfo* m_info;
};
