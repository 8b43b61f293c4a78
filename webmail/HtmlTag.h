#pragma once
// HtmlTag: one parsed tag of a page: its id (HtmlTagTable), whether it is an end tag, its text
// (from "<" to the first ">" after it, both included) and its attribute text. The subclasses in
// HtmlTags.h read the attributes of their tags.
//
// Parsing takes a tag where "<" and ">" stand; it does not check that the HTML is well formed.
// The name runs from after "<" (blanks and a "/" skipped) to the first space, else to the ">",
// and is cut at kMaxNameLength characters; so "<br/>" is an unknown tag, "< BR >" is a br.

#include "webmail/BufferString.h"
#include "webmail/HtmlTagTable.h"

#include <string>
#include <string_view>

class HtmlTag {
public:
    static constexpr std::size_t kMaxNameLength = 79;

    HtmlTag() = default;
    virtual ~HtmlTag() = default;

    // FALSE for a text that is empty, only blanks, or holds no "<" with a ">" after it.
    virtual BOOL Parse(std::string_view text);
    BOOL Parse(const char* text) { return Parse(std::string_view(text ? text : "")); }
    // Id TagUnknown, not closing, both texts empty.
    virtual void Reset();

    int Id() const { return m_id; }
    bool IsClosing() const { return m_closing; }
    const BufferString& TagText() const { return m_tagText; }
    const BufferString& AttributeText() const { return m_attributes; }

    // The offset of the attribute name (compared without case) in the attribute text, or -1.
    // An attribute's name must stand alone: "name" does not match "username", and nothing
    // inside a quoted value is taken for an attribute.
    int FindAttribute(std::string_view name) const;
    // The attribute's name as written and its value (the text inside the quotes, else up to the
    // next blank; empty without "="). FALSE when the attribute is absent.
    BOOL GetAttribute(std::string_view name, std::string* nameOut, std::string* valueOut) const;
    BOOL GetAttributeValue(std::string_view name, std::string* out) const;
    bool HasAttribute(std::string_view name) const { return FindAttribute(name) >= 0; }
    // The value, "" when the attribute is absent.
    std::string Attribute(std::string_view name) const;

    // Blank, tab, CR or LF.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

private:
    int m_id = TagUnknown;
    bool m_closing = false;
    BufferString m_tagText;
    BufferString m_attributes;
};
