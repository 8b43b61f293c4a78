#pragma once
// HtmlFormElement: a "form" element with its parsed form tag and the group of its radio inputs,
// and the encoding of form bodies (application/x-www-form-urlencoded as the services read it).

#include "webmail/HtmlElement.h"
#include "webmail/HtmlRadioGroup.h"

#include <string>
#include <string_view>

class HtmlFormElement : public HtmlElement {
public:
    HtmlFormElement()
        : HtmlElement(TagForm)
    {
    }

    // The text's first tag must be a form start tag.
    BOOL Load(const void* bytes, int n) override;

    const HtmlFormTag& FormTag() const { return m_form; }
    std::string Action() const { return m_form.Action(); }
    std::string Name() const { return m_form.Name(); }
    HtmlRadioGroup& Radios() { return m_radios; }

    // Each byte of text: letters and digits as they are, a blank as "+", "$", "-", "." and "_" as
    // they are, any other byte as "%" and two lower-case hexadecimal digits. A plus sign is
    // encoded ("%2b"): the services read a bare "+" as a blank, so a password holding one would
    // never be accepted.
    static void UrlEncode(BufferString& out, std::string_view text);
    // pair := "&" (unless *first is 0, which then becomes 1), name, "=", value; name and value
    // encoded when encode is set.
    static void AppendField(BufferString& pair, std::string_view name, std::string_view value, int* first,
                            BOOL encode);
    // Appends the encoded pair to body (AppendField); FALSE when out of memory.
    static BOOL AddField(BufferString& body, std::string_view name, std::string_view value, int* first);

private:
    HtmlFormTag m_form;
    HtmlRadioGroup m_radios;
};
