#include "RegistryTestHelpers.h"

#include <vector>

namespace regtest {

std::optional<std::string> ReadText(HKEY root, const std::string& key, const char* valueName)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::string> text;
    if (RegQueryValueExA(handle, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::vector<BYTE> data(size + 1, 0);
        if (RegQueryValueExA(handle, valueName, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
            text = std::string(reinterpret_cast<const char*>(data.data()));
    }
    RegCloseKey(handle);
    return text;
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::string StoreText()
{
    std::string text;
    qv::registry::ExportText("", &text);
    return text;
}

void WriteText(HKEY root, const std::string& key, const char* valueName, const std::string& text)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
}

void WriteNeighbours()
{
    WriteText(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}", "", "other");
    WriteText(HKEY_CLASSES_ROOT, "Other.ProgID", "", "other");
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex", "Install Directory", "/opt/quorvex");
}

} // namespace regtest
