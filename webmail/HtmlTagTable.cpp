#include "webmail/HtmlTagTable.h"

#include "webmail/BufferString.h"

namespace {

struct TagName {
    const char* name;
    HtmlTagId id;
};

// 57 names for the ids 0 to 55 (TagUnknown has none).
constexpr TagName kNames[] = {
    {"form", TagForm},         {"html", TagHtml},       {"head", TagHead},     {"title", TagTitle},
    {"base", TagBase},         {"frameset", TagFrameset}, {"frame", TagFrame}, {"isindex", TagIsindex},
    {"link", TagLink},         {"meta", TagMeta},       {"nextid", TagNextid}, {"body", TagBody},
    {"h1", TagH1},             {"h2", TagH2},           {"h3", TagH3},         {"h4", TagH4},
    {"h5", TagH5},             {"h6", TagH6},           {"p", TagP},           {"pre", TagPre},
    {"xmp", TagXmp},           {"listing", TagListing}, {"address", TagAddress}, {"blockquote", TagBlockquote},
    {"ul", TagUl},             {"li", TagLi},           {"ol", TagOl},         {"dir", TagDir},
    {"menu", TagMenu},         {"dl", TagDl},           {"dt", TagDt},         {"dd", TagDd},
    {"cite", TagCite},         {"code", TagCode},       {"em", TagEm},         {"kbd", TagKbd},
    {"samp", TagSamp},         {"strong", TagStrong},   {"var", TagVar},       {"b", TagBold},
    {"bold", TagBold},         {"i", TagItalic},        {"italic", TagItalic}, {"tt", TagTt},
    {"a", TagAnchor},          {"br", TagBr},           {"hr", TagHr},         {"img", TagImg},
    {"!--", TagComment},       {"input", TagInput},     {"table", TagTable},   {"td", TagTd},
    {"tr", TagTr},             {"th", TagTh},           {"script", TagScript}, {"select", TagSelect},
    {"div", TagDiv},
};
static_assert(std::size(kNames) == 57);

} // namespace

namespace HtmlTagTable {

HtmlTagId Lookup(std::string_view name)
{
    if (name.empty())
        return TagUnknown;
    for (const TagName& entry : kNames) {
        if (qv::webmail::EqualsNoCase(name, entry.name))
            return entry.id;
    }
    return TagUnknown;
}

std::string_view Name(int id)
{
    for (const TagName& entry : kNames) {
        if (entry.id == id)
            return entry.name;
    }
    return {};
}

} // namespace HtmlTagTable
