#include "printing/ruleengine/HtmlTextExtractor.h"

#include "popfetch/TextFile.h"
#include "printing/ruleengine/MatchText.h"

namespace qv::rules {

HtmlTextExtractor::HtmlTextExtractor(const std::string& path)
{
    std::string html;
    if (path.empty() || qv::files::ReadWholeFile(path, &html) != ERROR_SUCCESS)
        return;
    m_loaded = true;
    m_text = StripTags(html);
}

std::string HtmlTextExtractor::StripTags(std::string_view html)
{
    std::string text;
    unsigned depth = 0;
    bool afterBackslash = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (IsDoubleByteLead(static_cast<unsigned char>(c)) && i + 1 < html.size()) {
            if (depth == 0)
                text.append(html.substr(i, 2));
            ++i;
            afterBackslash = false;
            continue;
        }
        const bool escaped = afterBackslash;
        afterBackslash = c == '\\';
        if (c == '<' || c == '>') {
            if (escaped)
                continue;
            if (c == '<')
                ++depth;
            else if (depth > 0)
                --depth;
            else
                text += c; // closes no tag: text
            continue;
        }
        if (depth == 0)
            text += c;
    }
    return text;
}

} // namespace qv::rules
