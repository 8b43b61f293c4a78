// GUIDs as text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and the two interface ids every
// COM object answers.

#include "platform/com/Com.h"

#include <charconv>
#include <cstdio>

const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

constexpr std::size_t kBareLength = 36;   // 32 hex digits and 4 dashes
constexpr std::size_t kBracedLength = 38; // with the braces

// Reads digits hex digits at text[pos]; false on anything that is not a hex digit (from_chars
// takes no signs, spaces or "0x" prefixes, which strtoul would let through).
bool ReadHex(const std::string& text, std::size_t pos, int digits, std::uint32_t* value)
{
    const char* first = text.data() + pos;
    const char* last = first + digits;
    auto [end, ec] = std::from_chars(first, last, *value, 16);
    return ec == std::errc() && end == last;
}

// Parses the 36-character form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
bool ParseBare(const std::string& s, GUID* out)
{
    if (s.size() != kBareLength || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return false;
    GUID g{};
    std::uint32_t v = 0;
    if (!ReadHex(s, 0, 8, &v))
        return false;
    g.Data1 = v;
    if (!ReadHex(s, 9, 4, &v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!ReadHex(s, 14, 4, &v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    // Data4: two bytes before the last dash, six after it.
    static constexpr std::size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(s, kBytePos[i], 2, &v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    *out = g;
    return true;
}

} // namespace

namespace qv::com {

std::string ToString(REFGUID guid)
{
    char text[kBracedLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

bool FromString(const std::string& text, GUID* guid)
{
    if (!guid)
        return false;
    if (text.size() == kBracedLength) {
        if (text.front() != '{' || text.back() != '}')
            return false;
        return ParseBare(text.substr(1, kBareLength), guid);
    }
    return ParseBare(text, guid);
}

} // namespace qv::com

int StringFromGUID2(REFGUID guid, char* text, int size)
{
    constexpr int kNeeded = static_cast<int>(kBracedLength) + 1;
    if (!text || size < kNeeded)
        return 0;
    std::string s = qv::com::ToString(guid);
    std::memcpy(text, s.c_str(), kNeeded);
    return kNeeded;
}

HRESULT CLSIDFromString(const char* text, CLSID* guid)
{
    if (!text || !guid)
        return E_INVALIDARG;
    std::string s(text);
    if (s.size() != kBracedLength) // only the braced form, as the registry stores it
        return E_INVALIDARG;
    return qv::com::FromString(s, guid) ? S_OK : E_INVALIDARG;
}
