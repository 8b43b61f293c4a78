#pragma once
// The element classes of the page model, each loaded with the text of one element of its kind.
// HtmlLinkElement and HtmlPreElement refuse a text whose first tag is not their own start tag.

#include "webmail/HtmlElement.h"

#include <string>

// An "a" element: its tag and its text.
class HtmlLinkElement : public HtmlElement {
public:
    HtmlLinkElement()
        : HtmlElement(TagAnchor)
    {
    }
    BOOL Load(const void* bytes, int n) override;

    const HtmlAnchorTag& Tag() const { return m_tag; }
    std::string Href() const { return m_tag.Href(); }
    bool HasHref() const { return m_tag.HasAttribute("href"); }

private:
    HtmlAnchorTag m_tag;
};

class HtmlFramesetElement : public HtmlElement {
public:
    HtmlFramesetElement()
        : HtmlElement(TagFrameset)
    {
    }
    // The frame tags, in order.
    int FirstFrame(HtmlFrameTag& frame) const { return FirstFrameFrom(-1, frame); }
    int NextFrame(HtmlFrameTag& frame, int i) const { return FirstFrameFrom(i, frame); }

private:
    int FirstFrameFrom(int i, HtmlFrameTag& frame) const;
};

class HtmlPreElement : public HtmlElement {
public:
    HtmlPreElement()
        : HtmlElement(TagPre)
    {
    }
    BOOL Load(const void* bytes, int n) override;
    const HtmlPreTag& Tag() const { return m_tag; }

private:
    HtmlPreTag m_tag;
};

class HtmlScriptElement : public HtmlElement {
public:
    HtmlScriptElement()
        : HtmlElement(TagScript)
    {
    }
};

// A "tr" element.
class HtmlRowElement : public HtmlElement {
public:
    HtmlRowElement()
        : HtmlElement(TagTr)
    {
    }
    // The row's last "a" tag: its tag index entry, or -1.
    virtual int LastLink(HtmlAnchorTag& tag) const;
};

class HtmlTableElement : public HtmlElement {
public:
    HtmlTableElement()
        : HtmlElement(TagTable)
    {
    }
    // The "tr" elements, in order (those of nested tables included).
    int FirstRow(HtmlRowElement& row) const { return LoadElement(FindElement(TagTr), row); }
    int NextRow(HtmlRowElement& row, int i) const { return LoadElement(FindNextElement(TagTr, i), row); }
};
