#include "webmail/HtmlElement.h"

#include "webmail/HtmlElements.h"
#include "webmail/HtmlFormElement.h"

#include <cstring>

HtmlElement::HtmlElement(int ownTagId)
    : m_ownTagId(ownTagId)
{
}

BOOL HtmlElement::LoadText(const char* text)
{
    return Load(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
}

BOOL HtmlElement::Load(const void* bytes, int n)
{
    m_tags.Clear();
    m_elements.Clear();
    if (!Assign(bytes, n))
        return FALSE;
    BuildIndexes();
    return TRUE;
}

bool HtmlElement::StartsWithTag(std::string_view text, int id, HtmlTag* tag)
{
    std::size_t open = text.find('<');
    if (open == std::string_view::npos)
        return false;
    HtmlTag own;
    HtmlTag& parsed = tag ? *tag : own;
    return parsed.Parse(text.substr(open)) && !parsed.IsClosing() && parsed.Id() == id;
}

BOOL HtmlElement::LoadOwnElement(const void* bytes, int n, HtmlTag& tag)
{
    tag.Reset();
    std::string_view text(static_cast<const char*>(bytes), bytes && n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!StartsWithTag(text, m_ownTagId, &tag)) {
        tag.Reset();
        HtmlElement::Load("", 0);
        return FALSE;
    }
    return HtmlElement::Load(bytes, n);
}

int HtmlElement::FirstForm(HtmlFormElement& form) { return NextElementInto(TagForm, -1, form); }
int HtmlElement::NextForm(HtmlFormElement& form, int i) { return NextElementInto(TagForm, i, form); }
int HtmlElement::FirstPre(HtmlPreElement& pre) { return NextElementInto(TagPre, -1, pre); }
int HtmlElement::NextPre(HtmlPreElement& pre, int i) { return NextElementInto(TagPre, i, pre); }
int HtmlElement::FirstTable(HtmlTableElement& table) { return NextElementInto(TagTable, -1, table); }
int HtmlElement::NextTable(HtmlTableElement& table, int i) { return NextElementInto(TagTable, i, table); }
int HtmlElement::FirstScript(HtmlScriptElement& script) { return NextElementInto(TagScript, -1, script); }
int HtmlElement::NextScript(HtmlScriptElement& script, int i) { return NextElementInto(TagScript, i, script); }

int HtmlElement::FirstLink(HtmlLinkElement& link) const { return NextElementInto(TagAnchor, -1, link); }
int HtmlElement::NextLink(HtmlLinkElement& link, int i) const { return NextElementInto(TagAnchor, i, link); }
int HtmlElement::FirstFrameset(HtmlFramesetElement& frameset) const
{
    return NextElementInto(TagFrameset, -1, frameset);
}

BOOL HtmlElement::GetTag(int i, HtmlTag& tag) const
{
    const HtmlTagEntry* entry = m_tags.At(i);
    if (!entry)
        return FALSE;
    return tag.Parse(View().substr(static_cast<std::size_t>(entry->offset), static_cast<std::size_t>(entry->length)));
}

int HtmlElement::FindElement(int id) const
{
    return id == m_ownTagId ? m_elements.Next(id, 0) : m_elements.First(id);
}

std::string_view HtmlElement::ElementView(int i) const
{
    const HtmlTagEntry* entry = m_elements.At(i);
    if (!entry)
        return {};
    return View().substr(static_cast<std::size_t>(entry->offset), static_cast<std::size_t>(entry->length));
}

BOOL HtmlElement::GetElementText(int i, BufferString& out) const
{
    if (!m_elements.At(i))
        return FALSE;
    std::string_view text = ElementView(i);
    return out.AssignBytes(text.data(), static_cast<int>(text.size()));
}

int HtmlElement::LoadElement(int i, HtmlElement& element) const
{
    if (!m_elements.At(i))
        return -1;
    return element.LoadView(ElementView(i)) ? i : -1;
}

int HtmlElement::NextElementInto(int id, int i, HtmlElement& element) const
{
    int found = i < 0 ? FindElement(id) : FindNextElement(id, i);
    return found < 0 ? -1 : LoadElement(found, element);
}

int HtmlElement::NextTagInto(int id, int i, HtmlTag& tag) const
{
    int found = m_tags.Next(id, i);
    return found >= 0 && GetTag(found, tag) ? found : -1;
}

bool HtmlElement::HasCheckbox() const
{
    HtmlInputTag input;
    for (int i = FirstInputTag(input); i >= 0; i = NextInputTag(input, i)) {
        if (input.Type() == InputCheckbox)
            return true;
    }
    return false;
}

int HtmlElement::ElementOffset(int i) const
{
    const HtmlTagEntry* entry = m_elements.At(i);
    return entry ? entry->offset : -1;
}

int HtmlElement::TagOffset(int i) const
{
    const HtmlTagEntry* entry = m_tags.At(i);
    return entry ? entry->offset : -1;
}
