#include "parser/fuzz/FuzzSetup.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <string>

void SetUpFuzzEnvironment()
{
    char pattern[] = "/tmp/quorvex-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder)
        std::abort();
    std::string registry = std::string(folder) + "/registry.reg";
    setenv("QUORVEX_REGISTRY", registry.c_str(), 1);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        std::abort();
    RegSetValueExA(key, "Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   static_cast<DWORD>(std::string(folder).size() + 1));
    RegCloseKey(key);
}
