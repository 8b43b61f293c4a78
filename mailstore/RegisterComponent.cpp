#include "mailstore/RegisterComponent.h"

#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr const char* kProductKey = "Software\\Zantor\\Quorvex";
constexpr const char* kThreadingModel = "Apartment";

// Any object of this module: its address tells the loader which file the module is.
const char g_moduleAnchor = 0;

// A ProgID is the name of one key directly under HKEY_CLASSES_ROOT (and the product key).
bool IsKeyName(const char* name)
{
    return name && *name && !std::strchr(name, '\\');
}

std::string GuidText(const GUID& guid)
{
    char text[kGuidTextSize];
    GuidToText(guid, text, sizeof text);
    return text;
}

// WriteKeyValue with the registry's error code as its result.
LONG WriteKeyValueCode(HKEY root, const std::string& key, const char* data, const char* valueName = nullptr)
{
    HKEY handle = nullptr;
    LONG rc = RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (data)
        rc = RegSetValueExA(handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                            static_cast<DWORD>(std::strlen(data) + 1));
    RegCloseKey(handle);
    return rc;
}

// Keeps the first failure of a series of registry calls.
class FirstFailure {
public:
    void Note(LONG rc)
    {
        if (rc != ERROR_SUCCESS && m_rc == ERROR_SUCCESS)
            m_rc = rc;
    }
    HRESULT Result() const { return m_rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(m_rc); }

private:
    LONG m_rc = ERROR_SUCCESS;
};

struct ClassKeys {
    std::string module, clsid, iid, description, viProgID, progID;
};

void WriteClassRows(const ClassKeys& k, FirstFailure* failure)
{
    const std::string clsidKey = "CLSID\\" + k.clsid;
    const char* description = k.description.c_str();
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, clsidKey, description));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", k.module.c_str()));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", kThreadingModel,
                                    "ThreadingModel"));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, clsidKey + "\\ProgID", k.progID.c_str()));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, clsidKey + "\\VersionIndependentProgID", k.viProgID.c_str()));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, k.viProgID, description));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, k.viProgID + "\\CLSID", k.clsid.c_str()));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, k.viProgID + "\\CurVer", k.progID.c_str()));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, k.progID, description));
    failure->Note(WriteKeyValueCode(HKEY_CLASSES_ROOT, k.progID + "\\CLSID", k.clsid.c_str()));
}

void WriteProductKeyEntry(const ClassKeys& k, FirstFailure* failure)
{
    const std::string key = std::string(kProductKey) + "\\" + k.progID;
    HKEY handle = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &handle, nullptr);
    failure->Note(rc);
    if (rc != ERROR_SUCCESS)
        return;
    const std::pair<const char*, const std::string*> values[] = {{"Class", &k.clsid}, {"Interface", &k.iid}};
    for (const auto& [name, text] : values)
        failure->Note(RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                                     static_cast<DWORD>(text->size() + 1)));
    RegCloseKey(handle);
}

// A key that is not there needs no deleting.
void DeleteIfPresent(HKEY root, const std::string& name, FirstFailure* failure)
{
    LONG rc = DeleteKeyTree(root, name.c_str());
    if (rc != ERROR_FILE_NOT_FOUND)
        failure->Note(rc);
}

} // namespace

HMODULE GetComponentModule()
{
    return reinterpret_cast<HMODULE>(const_cast<char*>(&g_moduleAnchor));
}

HRESULT RegisterComponent(HMODULE module, const CLSID& clsid, const IID& iid, const char* description,
                          const char* viProgID, const char* progID, BOOL productKey)
{
    if (!IsKeyName(viProgID) || !IsKeyName(progID))
        return E_INVALIDARG;
    ClassKeys keys;
    keys.module = qv::com::ModulePathOf(module ? static_cast<const void*>(module) : GetComponentModule());
    if (keys.module.empty())
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    keys.clsid = GuidText(clsid);
    keys.iid = GuidText(iid);
    keys.description = description ? description : "";
    keys.viProgID = viProgID;
    keys.progID = progID;

    FirstFailure failure;
    WriteClassRows(keys, &failure);
    if (productKey)
        WriteProductKeyEntry(keys, &failure);
    return failure.Result();
}

HRESULT UnregisterComponent(const CLSID& clsid, const IID& /*iid*/, const char* viProgID, const char* progID)
{
    if (!IsKeyName(viProgID) || !IsKeyName(progID))
        return E_INVALIDARG;
    FirstFailure failure;
    DeleteIfPresent(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(clsid), &failure);
    DeleteIfPresent(HKEY_CLASSES_ROOT, viProgID, &failure);
    DeleteIfPresent(HKEY_CLASSES_ROOT, progID, &failure);
    DeleteIfPresent(HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\" + progID, &failure);
    return failure.Result();
}

void GuidToText(const GUID& guid, char* out, int size)
{
    if (!out || size < 1)
        return;
    const std::string text = qv::com::ToString(guid);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

LONG DeleteKeyTree(HKEY parent, const char* name)
{
    if (!name || std::strspn(name, "\\") == std::strlen(name))
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegCloseKey(key);
    // The store removes the key and everything below it in one change.
    return RegDeleteTreeA(parent, name);
}

BOOL WriteKeyValue(HKEY root, const char* key, const char* subkey, const char* data, const char* valueName)
{
    if (!key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = key;
    if (subkey)
        path += std::string("\\") + subkey;
    LONG rc = WriteKeyValueCode(root, path, data, valueName);
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return FALSE;
    }
    return TRUE;
}
