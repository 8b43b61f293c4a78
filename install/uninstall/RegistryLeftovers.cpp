#include "install/uninstall/RegistryLeftovers.h"

#include "platform/registry/Registry.h"
#include "platform/registry/StoreHold.h"

#include <string>

#include <unistd.h>

namespace qv::uninstall {
namespace {

// True when the key (a root with a null path) holds no value and no subkey; false also when it
// cannot be read.
bool IsEmpty(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD subKeys = 0, values = 0;
    const LONG rc = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && subKeys == 0 && values == 0;
}

} // namespace

void RemoveEmptyRegistry()
{
    // Deepest first, so that a key emptied by the one before goes too.
    const struct {
        HKEY root;
        const char* path;
    } madeOnTheWay[] = {
        {HKEY_LOCAL_MACHINE, "Software\\Zantor"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft"},
        {HKEY_LOCAL_MACHINE, "Software"},
        {HKEY_CLASSES_ROOT, "CLSID"},
    };
    for (const auto& key : madeOnTheWay) {
        if (IsEmpty(key.root, key.path))
            (void)RegDeleteKeyA(key.root, key.path);
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS}) {
        if (!IsEmpty(root, nullptr))
            return;
    }
    const std::string store = qv::registry::StorePath();
    (void)unlink(store.c_str());
    (void)unlink((store + ".lock").c_str());
    (void)unlink(qv::registry::StoreHold::LockPath().c_str());
    const std::string defaultFolder = qv::registry::ConfigFolder() + "/quorvex";
    if (store == defaultFolder + "/registry.reg")
        (void)rmdir(defaultFolder.c_str()); // only when nothing else is in it
}

} // namespace qv::uninstall
