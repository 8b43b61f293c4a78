#include "platform/com/InprocServer.h"

#include "platform/com/RegistryText.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

#include <map>
#include <mutex>

#include <dlfcn.h>

namespace qv::com::detail {

namespace {

struct LoadedLibraries {
    std::mutex mutex;
    std::map<std::string, void*> byPath; // handles are never closed
};

LoadedLibraries& Libraries()
{
    static LoadedLibraries* libraries = new LoadedLibraries; // outlives every static destructor
    return *libraries;
}

} // namespace

void* LoadServerLibrary(const std::string& path, std::string* error)
{
    LoadedLibraries& libs = Libraries();
    {
        std::lock_guard lock(libs.mutex);
        auto it = libs.byPath.find(path);
        if (it != libs.byPath.end())
            return it->second;
    }
    // Loaded outside the lock: a library's constructors may activate classes themselves.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        if (error)
            *error = message ? message : "cannot load " + path;
        return nullptr;
    }
    std::lock_guard lock(libs.mutex);
    // Two threads may load the same path at once; the loader gives both the same handle.
    libs.byPath.emplace(path, handle);
    return handle;
}

HRESULT FindClassObjectEntry(REFCLSID clsid, PFN_DllGetClassObject* entry)
{
    std::string path;
    std::string key = "CLSID\\" + ToString(clsid) + "\\InprocServer32";
    if (ReadDefaultText(HKEY_CLASSES_ROOT, key, &path) != ERROR_SUCCESS || path.empty())
        return REGDB_E_CLASSNOTREG;
    std::string error;
    void* handle = LoadServerLibrary(path, &error);
    if (!handle) {
        qv::resources::WriteErrorLine("Quorvex: class " + ToString(clsid) + ": " + error);
        return REGDB_E_CLASSNOTREG;
    }
    void* symbol = dlsym(handle, "DllGetClassObject");
    if (!symbol)
        return CO_E_ERRORINDLL;
    *entry = reinterpret_cast<PFN_DllGetClassObject>(symbol);
    return S_OK;
}

} // namespace qv::com::detail
