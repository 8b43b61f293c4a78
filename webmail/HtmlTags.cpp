#include "webmail/HtmlTags.h"

namespace {

using qv::webmail::EqualsNoCase;

struct InputTypeName {
    const char* name;
    HtmlInputType type;
};

constexpr InputTypeName kInputTypes[] = {
    {"text", InputText},   {"password", InputPassword}, {"button", InputButton}, {"checkbox", InputCheckbox},
    {"radio", InputRadio}, {"image", InputImage},       {"hidden", InputHidden}, {"submit", InputSubmit},
};

} // namespace

BOOL HtmlFormTag::Parse(std::string_view text)
{
    BOOL parsed = HtmlTag::Parse(text);
    std::string value;
    if (GetAttributeValue("method", &value))
        m_post = !EqualsNoCase(value, "get");
    if (GetAttributeValue("enctype", &value))
        m_urlEncoded = EqualsNoCase(value, "application/x-www-form-urlencoded");
    return parsed;
}

void HtmlFormTag::Reset()
{
    HtmlTag::Reset();
    m_post = true;
    m_urlEncoded = true;
}

HtmlInputType HtmlInputTag::Type() const
{
    std::string type = Attribute("type");
    if (type.empty())
        return InputText;
    for (const InputTypeName& entry : kInputTypes) {
        if (EqualsNoCase(type, entry.name))
            return entry.type;
    }
    return InputOther;
}

bool HtmlMetaTag::IsRefresh() const
{
    return HasAttribute("content") && EqualsNoCase(Attribute("http-equiv"), "refresh");
}

BOOL HtmlMetaTag::RefreshUrl(std::string* url) const
{
    if (!IsRefresh())
        return FALSE;
    std::string content = Attribute("content");
    std::size_t equals = content.find('=');
    if (equals == std::string::npos || equals < 3 || !EqualsNoCase(content.substr(equals - 3, 3), "url"))
        return FALSE;
    if (url)
        *url = content.substr(equals + 1);
    return TRUE;
}
