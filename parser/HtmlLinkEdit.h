#pragma once
// The text edit behind HtmlLinkRewriter: finds the picture links of an HTML page and replaces
// each with the stored file (or address) that a lookup gives for it.
//
// Two attributes are links: "src" in a tag that contains "img", and "background" in a tag that
// contains "body" (a tag that contains both counts as a body tag). The tag word may stand
// anywhere in the tag, so <tbody background=...> counts too; the attribute must be a whole
// attribute name after that word, so "lowsrc" or "data-src" never pass for "src". One link per
// tag is rewritten; everything else is copied byte for byte.

#include <optional>
#include <string>
#include <string_view>

// What a link value names.
struct LinkTarget {
    enum class Kind {
        StoredFile, // text is the path of a stored part file: written as a file: address
        Address,    // text is an address built from the link (bases, "this_message:/", http:)
    };
    Kind kind = Kind::Address;
    std::string text;
};

class LinkLookup {
public:
    virtual ~LinkLookup() = default;
    // The target of a link value (with any "cid:" already removed); nullopt when the lookup
    // failed, which stops the whole edit.
    virtual std::optional<LinkTarget> Find(const std::string& value) = 0;
};

// The page with its links rewritten into *out: each value becomes a double-quoted address,
// "file:" and the percent-encoded path for a stored file; a built address gets "file:" in front
// unless it begins with "http:" or "this_message:/" (any case). False (and *out unspecified)
// when a lookup failed: the caller then keeps the page as it was.
[[nodiscard]] bool RewriteHtmlLinks(std::string_view html, LinkLookup& lookup, std::string* out);

// A path as the path part of a file: address: bytes other than letters, digits and "/-._~:"
// become %XX.
std::string FileAddressPath(std::string_view path);
