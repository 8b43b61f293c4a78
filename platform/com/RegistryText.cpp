#include "platform/com/RegistryText.h"

#include "platform/registry/Registry.h"

#include <vector>

namespace qv::com::detail {

namespace {

// Closes the key when the lookup ends, whichever way it ends.
struct KeyCloser {
    HKEY key = nullptr;
    ~KeyCloser()
    {
        if (key)
            RegCloseKey(key);
    }
};

} // namespace

LONG ReadDefaultText(HKEY root, const std::string& subKey, std::string* text)
{
    KeyCloser k;
    LONG rc = RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &k.key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD type = REG_NONE;
    DWORD size = 0;
    rc = RegQueryValueExA(k.key, nullptr, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> data(size + 1, 0);
    rc = RegQueryValueExA(k.key, nullptr, nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    data[size] = 0; // the text ends at its first NUL, stored or not
    *text = reinterpret_cast<const char*>(data.data());
    return ERROR_SUCCESS;
}

} // namespace qv::com::detail
