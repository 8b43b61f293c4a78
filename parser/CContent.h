#pragma once
// CContent: the body of a message or part. This class itself stands for a type the parser does
// not know, whose body is skipped; the subclasses hold a leaf part (CDiscreteContent), an
// embedded message (CMessageContent), a multipart (CMultipartContent) and a message/partial
// fragment (CPartialContent).
//
// Ownership: a content owns its CContentInfo; the subclasses own what they add.

#include "parser/PartReader.h"

#include <iosfwd>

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
    // Reads the body from in up to and including the delimiter that ends it (see PartReader.h)
    // and says how it ended. Here: skips it.
    virtual PartEnd Parse(std::istream& in, const PartBounds& bounds);
    // Drops an HTML part that only repeats the text before it (see CMessage); nothing here.
    virtual void CheckForExtraHTMLSection(int flag);
    // Skips input up to and including the delimiter.
    virtual PartEnd FlushContent(std::istream& in, const PartBounds& bounds);
    // Copies the part's text to out and consumes the delimiter.
    virtual PartEnd CopyContent(std::istream& in, std::ostream& out, const PartBounds& bounds);

    CContentInfo* GetContentInfo() const { return m_info; }

private:
    CContentInfo* m_info;
};
