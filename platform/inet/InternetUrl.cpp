// InternetCrackUrl and InternetCombineUrl.

#include "platform/inet/CallerBuffer.h"
#include "platform/inet/UrlParts.h"
#include "platform/inet/WinInet.h"

#include <cstring>
#include <string>

using qv::inet::UrlSpan;
using qv::inet::UrlSplit;

namespace {

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// One part of the answer: a pointer into the URL, a copy, or nothing (see URL_COMPONENTSA).
bool Give(const char* url, std::size_t urlLength, const UrlSpan& span, bool decode, char** field, DWORD* length)
{
    if (!*field && *length == 0)
        return true;
    std::size_t pos = span.present ? span.pos : urlLength;
    std::size_t n = span.present ? span.length : 0;
    if (!*field) {
        *field = const_cast<char*>(url) + pos;
        *length = static_cast<DWORD>(n);
        return true;
    }
    std::string text(url + pos, n);
    return qv::inet::CopyText(decode ? qv::inet::PercentDecode(text) : text, *field, length) == 0;
}

} // namespace

BOOL InternetCrackUrlA(const char* url, DWORD urlLength, DWORD flags, URL_COMPONENTSA* c)
{
    if (!url || !c || c->dwStructSize != sizeof(URL_COMPONENTSA))
        return Fail(ERROR_INVALID_PARAMETER);
    std::size_t n = urlLength ? urlLength : std::strlen(url);
    std::string_view text(url, n);
    UrlSplit split;
    if (DWORD error = qv::inet::SplitUrl(text, &split))
        return Fail(error);
    bool decode = (flags & (ICU_DECODE | ICU_ESCAPE)) != 0;
    c->nScheme = static_cast<INTERNET_SCHEME>(split.schemeId);
    c->nPort = split.portNumber;
    bool fits = Give(url, n, split.scheme, false, &c->lpszScheme, &c->dwSchemeLength);
    fits = Give(url, n, split.host, false, &c->lpszHostName, &c->dwHostNameLength) && fits;
    fits = Give(url, n, split.user, decode, &c->lpszUserName, &c->dwUserNameLength) && fits;
    fits = Give(url, n, split.password, decode, &c->lpszPassword, &c->dwPasswordLength) && fits;
    fits = Give(url, n, split.path, decode, &c->lpszUrlPath, &c->dwUrlPathLength) && fits;
    fits = Give(url, n, split.extra, false, &c->lpszExtraInfo, &c->dwExtraInfoLength) && fits;
    if (!fits)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL InternetCombineUrlA(const char* base, const char* relative, char* buffer, DWORD* bufferLength, DWORD flags)
{
    if (!base || !relative || !bufferLength || (!buffer && *bufferLength != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string baseText = base, relativeText = relative;
    if (flags & ICU_DECODE) {
        baseText = qv::inet::PercentDecode(baseText);
        relativeText = qv::inet::PercentDecode(relativeText);
    }
    std::string combined;
    if (!qv::inet::ResolveReference(baseText, relativeText, !(flags & ICU_NO_META), &combined))
        return Fail(ERROR_INTERNET_INVALID_URL);
    if (!(flags & ICU_NO_ENCODE)) {
        std::size_t pathStart = qv::inet::PathStart(combined);
        auto set = (flags & ICU_ENCODE_SPACES_ONLY) ? qv::inet::EncodeSet::SpacesOnly : qv::inet::EncodeSet::Unsafe;
        combined = combined.substr(0, pathStart)
            + qv::inet::PercentEncode(std::string_view(combined).substr(pathStart), set,
                                      (flags & ICU_ENCODE_PERCENT) != 0, (flags & ICU_BROWSER_MODE) != 0);
    }
    return qv::inet::SetResult(qv::inet::CopyText(combined, buffer, bufferLength));
}
