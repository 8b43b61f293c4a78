#include "popfetch/PopFetcherRegistration.h"

#include "interfaces/Guids.h"
#include "platform/registry/Registry.h"

#include <string>

namespace qv::pop {

namespace {

LONG WriteText(HKEY key, const char* name, const std::string& text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

} // namespace

LONG WritePop3ServiceKey()
{
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPop3ServiceKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    const DWORD properties = 0;
    LONG results[] = {
        WriteText(key, "Class", qv::com::ToString(CLSID_PopFetcher)),
        WriteText(key, "Interface", qv::com::ToString(IID_IPopFetcher)),
        RegSetValueExA(key, "Properties", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&properties),
                       sizeof properties),
    };
    RegCloseKey(key);
    for (LONG result : results) {
        if (result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

} // namespace qv::pop
