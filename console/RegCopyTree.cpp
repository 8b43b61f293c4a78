// Copying a key's values and subkeys into another key.

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"

namespace {

// The longest value or key name and the largest value the copy takes.
constexpr DWORD kNameSize = 260;
constexpr DWORD kDataSize = 2048;

void CopyValues(HKEY source, HKEY target)
{
    for (DWORD index = 0;; ++index) {
        char name[kNameSize];
        DWORD nameSize = sizeof name;
        BYTE data[kDataSize];
        DWORD dataSize = sizeof data;
        DWORD type = REG_NONE;
        if (RegEnumValueA(source, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            return;
        (void)RegSetValueExA(target, name, 0, type, data, dataSize); // a failed write is skipped
    }
}

} // namespace

LONG RegCopyTree(HKEY source, HKEY target)
{
    CopyValues(source, target);
    for (DWORD index = 0;; ++index) {
        char name[kNameSize];
        DWORD nameSize = sizeof name;
        LONG rc = RegEnumKeyExA(source, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            return rc;
        qv::console::RegistryKey from;
        qv::console::RegistryKey to;
        if (RegOpenKeyExA(source, name, 0, KEY_READ, from.Out()) != ERROR_SUCCESS ||
            RegCreateKeyExA(target, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, to.Out(),
                            nullptr) != ERROR_SUCCESS)
            return ERROR_BADKEY;
        rc = RegCopyTree(from.Get(), to.Get());
        if (rc != ERROR_SUCCESS)
            return rc;
    }
}
