#pragma once
// HtmlElement: a piece of HTML (a page, or one element of it: a start tag with everything up to
// its end tag) and two indexes over its text:
//   - the tag index: one entry for every start tag (id, offset, length of the tag text);
//   - the element index: one entry for every element whose end was found (id, offset, length
//     from the start tag to the end of its end tag, or to the start of the tag that ends an item
//     whose end tag was left out), in the order of their start tags.
// Searches go down a page by loading a found element into an element object of its own (with its
// own copy of the text and its own indexes). Nothing checks that the HTML is well formed: tags
// are taken where "<" and ">" stand, and an element whose end is not found is not indexed.
//
// Searches give an index entry, or -1 when nothing is found (or a load fails). When the id
// searched for is the element's own tag id, FindElement starts after entry 0, which is the
// element itself.

#include "webmail/BufferString.h"
#include "webmail/ComponentLog.h"
#include "webmail/HtmlTagIndex.h"
#include "webmail/HtmlTags.h"

#include <string_view>

class HtmlFormElement;
class HtmlFramesetElement;
class HtmlLinkElement;
class HtmlPreElement;
class HtmlScriptElement;
class HtmlTableElement;

class HtmlElement : public BufferString {
public:
    explicit HtmlElement(int ownTagId = TagUnknown);

    // Load with the text's length (null: the empty text).
    virtual BOOL LoadText(const char* text);
    BOOL LoadView(std::string_view text) { return Load(text.data(), static_cast<int>(text.size())); }
    // Drops both indexes, keeps a copy of the bytes and indexes them. FALSE when the bytes cannot
    // be kept (the element is then empty) or, in a subclass, are not its kind of element.
    virtual BOOL Load(const void* bytes, int n);

    virtual int FirstForm(HtmlFormElement& form);
    virtual int NextForm(HtmlFormElement& form, int i);
    virtual int FirstPre(HtmlPreElement& pre);
    virtual int NextPre(HtmlPreElement& pre, int i);
    virtual int FirstTable(HtmlTableElement& table);
    virtual int NextTable(HtmlTableElement& table, int i);
    virtual int FirstScript(HtmlScriptElement& script);
    virtual int NextScript(HtmlScriptElement& script, int i);

    // Tag index searches, and the parse of entry i into tag (a subclass object is filled).
    int FindTag(int id) const { return m_tags.First(id); }
    int FindNextTag(int id, int i) const { return m_tags.Next(id, i); }
    BOOL GetTag(int i, HtmlTag& tag) const;

    // Element index searches and texts.
    int FindElement(int id) const;
    int FindNextElement(int id, int i) const { return m_elements.Next(id, i); }
    BOOL GetElementText(int i, BufferString& out) const;
    // The text of element entry i, valid until the element changes ("" for a bad index).
    std::string_view ElementView(int i) const;
    // Loads element entry i into element; i, or -1 when that fails.
    int LoadElement(int i, HtmlElement& element) const;

    int FirstLink(HtmlLinkElement& link) const;
    int NextLink(HtmlLinkElement& link, int i) const;
    int FirstFrameset(HtmlFramesetElement& frameset) const;
    int FirstInputTag(HtmlInputTag& tag) const { return NextTagInto(TagInput, -1, tag); }
    int NextInputTag(HtmlInputTag& tag, int i) const { return NextTagInto(TagInput, i, tag); }
    int FirstImageTag(HtmlImageTag& tag) const { return NextTagInto(TagImg, -1, tag); }
    int FirstAnchorTag(HtmlAnchorTag& tag) const { return NextTagInto(TagAnchor, -1, tag); }
    int NextAnchorTag(HtmlAnchorTag& tag, int i) const { return NextTagInto(TagAnchor, i, tag); }
    int FirstMetaTag(HtmlMetaTag& tag) const { return NextTagInto(TagMeta, -1, tag); }
    int NextMetaTag(HtmlMetaTag& tag, int i) const { return NextTagInto(TagMeta, i, tag); }

    // TRUE when one of its input tags is a checkbox.
    bool HasCheckbox() const;

    // The offset of an element or tag entry, -1 when there is none.
    int ElementOffset(int i) const;
    int TagOffset(int i) const;
    const HtmlTagIndex& Tags() const { return m_tags; }
    const HtmlTagIndex& Elements() const { return m_elements; }
    int OwnTagId() const { return m_ownTagId; }

    // Plain text of an HTML fragment: tags dropped (a nesting count of "<" and ">"), the
    // entities of DecodeEntity decoded, CR dropped, LF written as CR LF (or dropped when
    // dropLineBreaks is set). TRUE unless out of memory.
    static BOOL ExtractText(BufferString& out, const char* html, BOOL dropLineBreaks);
    static BOOL ExtractText(BufferString& out, std::string_view html, BOOL dropLineBreaks);
    // The text of the entity at at ("&#65;", "&lt;" ...), with the characters it takes in
    // *length; null for an entity it does not know. Numeric entities of one to three digits
    // below 256 give that byte; the named ones are lt, gt, amp, apos, quot and nbsp (with case).
    static const char* DecodeEntity(const char* at, int* length);

protected:
    // The first tag of text, when it is a start tag of id (parsed into tag when given).
    static bool StartsWithTag(std::string_view text, int id, HtmlTag* tag = nullptr);
    // Load for the subclasses that take only their own kind of element: the first tag must be a
    // start tag of the element's own id; it is parsed into tag. Otherwise the element (and tag)
    // are left empty and the answer is FALSE.
    BOOL LoadOwnElement(const void* bytes, int n, HtmlTag& tag);

    ComponentLog m_log;

private:
    void BuildIndexes();
    int NextTagInto(int id, int i, HtmlTag& tag) const;
    int NextElementInto(int id, int i, HtmlElement& element) const;

    int m_ownTagId;
    HtmlTagIndex m_tags;
    HtmlTagIndex m_elements;
};
