#include "platform/inet/UrlParts.h"

#include "platform/inet/WinInet.h"

#include <cctype>
#include <optional>

namespace qv::inet {

namespace {

struct SchemeInfo {
    const char* name;
    int id;
    WORD port;
    bool needsHost; // hierarchical: "//host" must follow
    bool opaque;    // everything after ":" is the path
};

const SchemeInfo kSchemes[] = {
    {"ftp", INTERNET_SCHEME_FTP, 21, true, false},
    {"gopher", INTERNET_SCHEME_GOPHER, 70, true, false},
    {"http", INTERNET_SCHEME_HTTP, 80, true, false},
    {"https", INTERNET_SCHEME_HTTPS, 443, true, false},
    {"file", INTERNET_SCHEME_FILE, 0, false, false},
    {"news", INTERNET_SCHEME_NEWS, 0, false, true},
    {"mailto", INTERNET_SCHEME_MAILTO, 0, false, true},
    {"socks", INTERNET_SCHEME_SOCKS, 1080, true, false},
    {"javascript", INTERNET_SCHEME_JAVASCRIPT, 0, false, true},
    {"vbscript", INTERNET_SCHEME_VBSCRIPT, 0, false, true},
    {"res", INTERNET_SCHEME_RES, 0, false, false},
};

bool SameText(std::string_view a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    }
    return i == a.size() && !b[i];
}

const SchemeInfo* FindScheme(std::string_view name)
{
    for (const SchemeInfo& s : kSchemes) {
        if (SameText(name, s.name))
            return &s;
    }
    return nullptr;
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) before the first ":".
std::optional<std::size_t> SchemeEnd(std::string_view text)
{
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    return colon;
}

UrlSpan Span(std::size_t pos, std::size_t length)
{
    return UrlSpan{pos, length, true};
}

bool BadHostByte(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || std::string_view("<>\"{}|\\^`%").find(static_cast<char>(c)) != std::string_view::npos;
}

// "user:password@host:port" between from and to.
DWORD SplitAuthority(std::string_view url, std::size_t from, std::size_t to, UrlSplit* out)
{
    std::size_t at = url.rfind('@', to == 0 ? 0 : to - 1);
    std::size_t hostFrom = from;
    if (at != std::string_view::npos && at >= from && at < to) {
        std::size_t colon = url.find(':', from);
        if (colon != std::string_view::npos && colon < at) {
            out->user = Span(from, colon - from);
            out->password = Span(colon + 1, at - colon - 1);
        } else {
            out->user = Span(from, at - from);
        }
        hostFrom = at + 1;
    }
    std::size_t hostTo = to;
    if (hostFrom < to && url[hostFrom] == '[') {
        std::size_t close = url.find(']', hostFrom);
        if (close == std::string_view::npos || close >= to)
            return ERROR_INTERNET_INVALID_URL;
        hostTo = close + 1;
        if (hostTo < to && url[hostTo] != ':')
            return ERROR_INTERNET_INVALID_URL;
    } else {
        std::size_t colon = url.find(':', hostFrom);
        if (colon != std::string_view::npos && colon < to)
            hostTo = colon;
    }
    out->host = Span(hostFrom, hostTo - hostFrom);
    for (char c : out->host.In(url)) {
        if (BadHostByte(static_cast<unsigned char>(c)) && c != '[' && c != ']')
            return ERROR_INTERNET_INVALID_URL;
    }
    if (hostTo < to) {
        out->port = Span(hostTo + 1, to - hostTo - 1);
        std::string_view digits = out->port.In(url);
        if (!digits.empty()) {
            if (digits.size() > 5)
                return ERROR_INTERNET_INVALID_URL;
            unsigned long value = 0;
            for (char c : digits) {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return ERROR_INTERNET_INVALID_URL;
                value = value * 10 + static_cast<unsigned long>(c - '0');
            }
            if (value == 0 || value > 65535)
                return ERROR_INTERNET_INVALID_URL;
            out->portNumber = static_cast<WORD>(value);
        }
    }
    return 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EscapeAt(std::string_view text, std::size_t i)
{
    return i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0;
}

void AppendEscaped(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

bool Unsafe(unsigned char c, EncodeSet set)
{
    if (set == EncodeSet::SpacesOnly)
        return c == ' ';
    return c <= 0x20 || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
}

// An RFC 3986 reference broken at its delimiters (Appendix B).
struct Reference {
    std::optional<std::string> scheme, authority, query, fragment;
    std::string path;
};

Reference ParseReference(std::string_view s)
{
    Reference r;
    if (auto end = SchemeEnd(s); end && s.find_first_of("/?#") > *end) {
        r.scheme = std::string(s.substr(0, *end));
        s.remove_prefix(*end + 1);
    }
    if (s.substr(0, 2) == "//") {
        std::size_t end = s.find_first_of("/?#", 2);
        r.authority = std::string(s.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    std::size_t end = s.find_first_of("?#");
    r.path = std::string(s.substr(0, end));
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    if (!s.empty() && s[0] == '?') {
        std::size_t hash = s.find('#');
        r.query = std::string(s.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1));
        s.remove_prefix(hash == std::string_view::npos ? s.size() : hash);
    }
    if (!s.empty() && s[0] == '#')
        r.fragment = std::string(s.substr(1));
    return r;
}

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(std::string_view in)
{
    std::string out;
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            std::size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            std::size_t next = in.find('/', 1);
            std::size_t n = next == std::string_view::npos ? in.size() : next;
            out.append(in.substr(0, n));
            in.remove_prefix(n);
        }
    }
    return out;
}

// RFC 3986 section 5.2.3.
std::string Merge(const Reference& base, const std::string& path)
{
    if (base.authority && base.path.empty())
        return "/" + path;
    std::size_t slash = base.path.rfind('/');
    return slash == std::string::npos ? path : base.path.substr(0, slash + 1) + path;
}

// RFC 3986 section 5.3.
std::string Recompose(const Reference& r)
{
    std::string out;
    if (r.scheme)
        out += *r.scheme + ":";
    if (r.authority)
        out += "//" + *r.authority;
    out += r.path;
    if (r.query)
        out += "?" + *r.query;
    if (r.fragment)
        out += "#" + *r.fragment;
    return out;
}

} // namespace

DWORD SplitUrl(std::string_view url, UrlSplit* out)
{
    *out = UrlSplit{};
    std::optional<std::size_t> schemeEnd = SchemeEnd(url);
    const SchemeInfo* scheme = schemeEnd ? FindScheme(url.substr(0, *schemeEnd)) : nullptr;
    if (!scheme)
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    out->scheme = Span(0, *schemeEnd);
    out->schemeId = scheme->id;
    out->portNumber = scheme->port;
    std::size_t pos = *schemeEnd + 1;
    if (scheme->opaque) {
        out->path = Span(pos, url.size() - pos);
        return 0;
    }
    if (url.substr(pos, 2) == "//") {
        std::size_t from = pos + 2;
        std::size_t to = url.find_first_of("/?#", from);
        if (to == std::string_view::npos)
            to = url.size();
        if (DWORD error = SplitAuthority(url, from, to, out))
            return error;
        pos = to;
    }
    if (scheme->needsHost && (!out->host.present || out->host.length == 0))
        return ERROR_INTERNET_INVALID_URL;
    std::size_t extra = url.find_first_of("?#", pos);
    if (extra == std::string_view::npos)
        extra = url.size();
    out->path = Span(pos, extra - pos);
    out->extra = Span(extra, url.size() - extra);
    return 0;
}

WORD DefaultPort(int schemeId)
{
    for (const SchemeInfo& s : kSchemes) {
        if (s.id == schemeId)
            return s.port;
    }
    return 0;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && EscapeAt(text, i)) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string PercentEncode(std::string_view text, EncodeSet set, bool alsoPercent, bool stopAtQuery)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (stopAtQuery && (c == '?' || c == '#')) {
            out.append(text.substr(i));
            break;
        }
        if (Unsafe(c, set) || (alsoPercent && c == '%'))
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string RequestTarget(std::string_view objectName)
{
    objectName = objectName.substr(0, objectName.find('#'));
    std::string out;
    if (objectName.empty() || objectName[0] != '/')
        out += '/';
    for (std::size_t i = 0; i < objectName.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(objectName[i]);
        if (Unsafe(c, EncodeSet::Unsafe) || (c == '%' && !EscapeAt(objectName, i)))
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool ResolveReference(std::string_view baseText, std::string_view referenceText, bool removeDots,
                      std::string* target)
{
    Reference base = ParseReference(baseText);
    if (!base.scheme)
        return false;
    Reference ref = ParseReference(referenceText);
    auto clean = [removeDots](const std::string& path) { return removeDots ? RemoveDotSegments(path) : path; };
    Reference t;
    if (ref.scheme) {
        t = ref;
        t.path = clean(ref.path);
    } else {
        t.scheme = base.scheme;
        if (ref.authority) {
            t.authority = ref.authority;
            t.path = clean(ref.path);
            t.query = ref.query;
        } else {
            t.authority = base.authority;
            if (ref.path.empty()) {
                t.path = base.path;
                t.query = ref.query ? ref.query : base.query;
            } else {
                t.path = clean(ref.path[0] == '/' ? ref.path : Merge(base, ref.path));
                t.query = ref.query;
            }
        }
        t.fragment = ref.fragment;
    }
    *target = Recompose(t);
    return true;
}

std::size_t PathStart(std::string_view url)
{
    std::optional<std::size_t> schemeEnd = SchemeEnd(url);
    std::size_t pos = schemeEnd ? *schemeEnd + 1 : 0;
    if (url.substr(pos, 2) == "//") {
        std::size_t end = url.find_first_of("/?#", pos + 2);
        pos = end == std::string_view::npos ? url.size() : end;
    }
    return pos;
}

} // namespace qv::inet
