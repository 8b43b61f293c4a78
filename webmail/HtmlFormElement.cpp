#include "webmail/HtmlFormElement.h"

BOOL HtmlFormElement::Load(const void* bytes, int n)
{
    m_radios.Clear();
    if (!LoadOwnElement(bytes, n, m_form))
        return FALSE;
    HtmlInputTag input;
    for (int i = FirstInputTag(input); i >= 0; i = NextInputTag(input, i)) {
        if (input.Type() == InputRadio)
            m_radios.Add(input);
    }
    return TRUE;
}

void HtmlFormElement::UrlEncode(BufferString& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string encoded;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || c == '$' || c == '-' || c == '.' || c == '_') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    out.AssignBytes(encoded.data(), static_cast<int>(encoded.size()));
}

void HtmlFormElement::AppendField(BufferString& pair, std::string_view name, std::string_view value, int* first,
                                  BOOL encode)
{
    pair.Empty();
    if (first && *first == 0)
        *first = 1;
    else
        pair.AppendText("&");
    BufferString encoded;
    if (encode)
        UrlEncode(encoded, name);
    pair.AppendView(encode ? encoded.View() : name);
    pair.AppendText("=");
    if (encode)
        UrlEncode(encoded, value);
    pair.AppendView(encode ? encoded.View() : value);
}

BOOL HtmlFormElement::AddField(BufferString& body, std::string_view name, std::string_view value, int* first)
{
    BufferString pair;
    AppendField(pair, name, value, first, TRUE);
    return body.Append(pair.Data(), pair.Length());
}
