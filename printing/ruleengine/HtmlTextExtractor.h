#pragma once
// HtmlTextExtractor: the text of a stored HTML part without its tags, for the body test of the
// printing instructions. Built from the part file's path, it reads the file and strips the tags
// at once, all in memory.
//
// Stripping keeps every byte outside tags: a "<" opens a tag and a ">" closes the innermost open
// one; a "<" or ">" right after a backslash neither opens nor closes one. Tag marks are never
// kept, except a ">" that closes no tag: that is plain text in HTML and stays, so a stray ">"
// never hides the text after it. Character references stay as written. Both bytes of a
// double-byte character go together (its second byte is never taken for a mark or a backslash).

#include <string>
#include <string_view>

namespace qv::rules {

class HtmlTextExtractor {
public:
    explicit HtmlTextExtractor(const std::string& path);

    // True when the file could be read.
    bool Loaded() const { return m_loaded; }
    // The text outside the tags; empty when the file could not be read or holds only tags.
    const std::string& Text() const { return m_text; }

    static std::string StripTags(std::string_view html);

private:
    bool m_loaded = false;
    std::string m_text;
};

} // namespace qv::rules
