#pragma once
// The tag classes that read their tags' attributes. Each value accessor gives the attribute's
// value, "" when it is absent.

#include "webmail/HtmlTag.h"

#include <string>

class HtmlAnchorTag : public HtmlTag {
public:
    std::string Name() const { return Attribute("name"); }
    std::string Href() const { return Attribute("href"); }
};

// A form is posted unless its "method" is "get" (without case), and its body is URL-encoded
// unless it names another "enctype"; a form tag without attributes keeps both.
class HtmlFormTag : public HtmlTag {
public:
    BOOL Parse(std::string_view text) override;
    using HtmlTag::Parse;
    void Reset() override;

    std::string Action() const { return Attribute("action"); }
    std::string Name() const { return Attribute("name"); }
    bool IsPost() const { return m_post; }
    bool IsUrlEncoded() const { return m_urlEncoded; }

private:
    bool m_post = true;
    bool m_urlEncoded = true;
};

class HtmlFrameTag : public HtmlTag {
public:
    std::string Name() const { return Attribute("name"); }
    std::string Source() const { return Attribute("src"); }
    bool Resizable() const { return !HasAttribute("noresize"); }
};

class HtmlImageTag : public HtmlTag {
public:
    std::string Source() const { return Attribute("src"); }
    std::string AlternativeText() const { return Attribute("alt"); }
};

enum HtmlInputType : int {
    InputText = 0, InputPassword = 1, InputButton = 2, InputCheckbox = 3, InputRadio = 4, InputImage = 5,
    InputHidden = 6, InputSubmit = 7, InputOther = 8,
};

class HtmlInputTag : public HtmlTag {
public:
    // The "type" without case; no type, or an empty one, is InputText.
    HtmlInputType Type() const;
    std::string Name() const { return Attribute("name"); }
    std::string Value() const { return Attribute("value"); }
    bool IsChecked() const { return HasAttribute("checked"); }
};

class HtmlMetaTag : public HtmlTag {
public:
    // The tag has "content" and its "http-equiv" is "refresh" (without case).
    bool IsRefresh() const;
    // For a refresh tag whose "content" has "url=" (without case) before its first "=": the text
    // after that "=". FALSE otherwise.
    BOOL RefreshUrl(std::string* url) const;
};

class HtmlPreTag : public HtmlTag {};
