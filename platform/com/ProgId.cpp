// ProgID to class identifier: HKEY_CLASSES_ROOT\<ProgID>\CLSID, following CurVer.

#include "platform/com/Com.h"
#include "platform/com/RegistryText.h"
#include "platform/registry/Registry.h"

namespace {

// A version-independent ProgID points at its current version through CurVer; a chain longer
// than this is taken for a loop.
constexpr int kMaxCurVerHops = 8;

} // namespace

HRESULT CLSIDFromProgID(const char* progId, CLSID* guid)
{
    if (!progId || !*progId || !guid)
        return E_INVALIDARG;
    std::string name = progId;
    for (int hop = 0; hop <= kMaxCurVerHops; ++hop) {
        if (name.find('\\') != std::string::npos) // a ProgID is one key name, never a path
            return CO_E_CLASSSTRING;
        std::string text;
        if (qv::com::detail::ReadDefaultText(HKEY_CLASSES_ROOT, name + "\\CLSID", &text) == ERROR_SUCCESS)
            return CLSIDFromString(text.c_str(), guid) == S_OK ? S_OK : CO_E_CLASSSTRING;
        std::string next;
        if (qv::com::detail::ReadDefaultText(HKEY_CLASSES_ROOT, name + "\\CurVer", &next) != ERROR_SUCCESS ||
            next.empty())
            return CO_E_CLASSSTRING;
        name = next;
    }
    return CO_E_CLASSSTRING;
}
