#pragma once
// HtmlDocument: a page. Loading keeps only the outermost html element (from its start tag to the
// end tag that closes it, nested html elements counted; to the end of the text when that end tag
// is missing), so text after the page's end tag is not part of the document. A text without an
// html start tag does not load. NUL bytes in the text become blanks.

#include "webmail/HtmlElement.h"

#include <string>

class HtmlDocument : public HtmlElement {
public:
    HtmlDocument()
        : HtmlElement(TagHtml)
    {
    }

    BOOL Load(const void* bytes, int n) override;
    BOOL LoadFrom(const char* text) { return LoadText(text); }
    BOOL LoadFrom(const BufferString& text) { return Load(text.Data(), text.Length()); }

    // The text of the first title element after its first ">" up to the next "<"; "" without one.
    const std::string& Title() const { return m_title; }

private:
    std::string m_title;
};
