#include "webmail/HtmlDocument.h"

#include <algorithm>

namespace {

// The outermost html element of text: [*begin, *end). False without an html start tag.
bool FindOutermostHtml(std::string_view text, std::size_t* begin, std::size_t* end)
{
    HtmlTag tag;
    int depth = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        if (!tag.Parse(text.substr(at)))
            break;
        std::size_t after = at + static_cast<std::size_t>(tag.TagText().Length());
        if (tag.Id() == TagHtml && !tag.IsClosing()) {
            if (depth++ == 0)
                *begin = at;
        } else if (tag.Id() == TagHtml && depth > 0 && --depth == 0) {
            *end = after;
            return true;
        }
        at = after;
    }
    *end = text.size();
    return depth > 0;
}

} // namespace

BOOL HtmlDocument::Load(const void* bytes, int n)
{
    m_title.clear();
    std::string text(static_cast<const char*>(bytes), bytes && n > 0 ? static_cast<std::size_t>(n) : 0);
    std::replace(text.begin(), text.end(), '\0', ' ');
    std::size_t begin = 0, end = 0;
    if (!FindOutermostHtml(text, &begin, &end)) {
        HtmlElement::Load("", 0);
        return FALSE;
    }
    if (!HtmlElement::Load(text.data() + begin, static_cast<int>(end - begin)))
        return FALSE;
    std::string_view title = ElementView(FindElement(TagTitle));
    std::size_t open = title.find('>');
    if (open != std::string_view::npos) {
        std::size_t close = title.find('<', open + 1);
        m_title = title.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    }
    return TRUE;
}
