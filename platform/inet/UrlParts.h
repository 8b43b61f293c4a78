#pragma once
// URL texts: the split that InternetCrackUrl answers (with the place of each part in the text,
// which callers may ask for instead of a copy), reference resolution as RFC 3986 section 5
// says, and percent-encoding. libcurl's URL interface normalises what it parses and gives no
// positions, and its resolution of references such as "#frag" or "" departs from the RFC, so
// these few rules are kept here.

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::inet {

struct UrlSpan {
    std::size_t pos = 0;
    std::size_t length = 0;
    bool present = false;
    std::string_view In(std::string_view text) const { return text.substr(pos, length); }
};

struct UrlSplit {
    UrlSpan scheme, user, password, host, port, path, extra;
    int schemeId = -1; // an INTERNET_SCHEME value
    WORD portNumber = 0; // the URL's port, else the scheme's default
};

// 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME or ERROR_INTERNET_INVALID_URL (WinInet.h).
DWORD SplitUrl(std::string_view url, UrlSplit* out);

// The scheme's default port, 0 when it has none.
WORD DefaultPort(int schemeId);

// %XX sequences (two hex digits) become their bytes; other text stays as it is.
std::string PercentDecode(std::string_view text);

enum class EncodeSet {
    Unsafe,     // blanks, controls, bytes above 0x7E and " < > \ ^ ` { | }
    SpacesOnly, // blanks only
};
// Percent-encodes the bytes of the set, with upper-case hex digits ("%20", "%7C").
// alsoPercent: "%" too. stopAtQuery: leaves everything from the first "?" or "#" as it is.
std::string PercentEncode(std::string_view text, EncodeSet set, bool alsoPercent, bool stopAtQuery);

// A request target that may go on the wire: the unsafe bytes of EncodeSet::Unsafe and a "%"
// not followed by two hex digits are encoded, a fragment ("#...") is dropped, and a target that
// does not start with "/" gets one.
std::string RequestTarget(std::string_view objectName);

// RFC 3986 section 5.2: the target of reference against base, which must have a scheme.
// removeDots false keeps "." and ".." segments as written. False when base has no scheme.
bool ResolveReference(std::string_view base, std::string_view reference, bool removeDots, std::string* target);

// Where the path starts in an absolute URL ("scheme://authority" or "scheme:" before it).
std::size_t PathStart(std::string_view url);

} // namespace qv::inet
