#include "webmail/HtmlElements.h"

BOOL HtmlLinkElement::Load(const void* bytes, int n)
{
    return LoadOwnElement(bytes, n, m_tag);
}

int HtmlFramesetElement::FirstFrameFrom(int i, HtmlFrameTag& frame) const
{
    int found = FindNextTag(TagFrame, i);
    return found >= 0 && GetTag(found, frame) ? found : -1;
}

BOOL HtmlPreElement::Load(const void* bytes, int n)
{
    return LoadOwnElement(bytes, n, m_tag);
}

int HtmlRowElement::LastLink(HtmlAnchorTag& tag) const
{
    int found = Tags().Last(TagAnchor);
    return found >= 0 && GetTag(found, tag) ? found : -1;
}
