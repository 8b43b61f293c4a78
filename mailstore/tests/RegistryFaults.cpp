#include "RegistryFaults.h"

#include "platform/registry/Registry.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct Fault {
    std::mutex lock;
    bool armed = false;
    qv::test::RegistryCall call = qv::test::RegistryCall::SetValue;
    std::string name;
    LONG error = ERROR_SUCCESS;
    int skip = 0;
    int failures = 0;
};

Fault& TheFault()
{
    static Fault fault;
    return fault;
}

// Whether this call fails, and with what.
LONG Check(qv::test::RegistryCall call, const char* name)
{
    Fault& f = TheFault();
    std::lock_guard guard(f.lock);
    if (!f.armed || f.call != call)
        return ERROR_SUCCESS;
    std::string text = name ? name : "";
    if (call == qv::test::RegistryCall::CreateKey) { // the last part of the key path
        std::size_t slash = text.rfind('\\');
        if (slash != std::string::npos)
            text.erase(0, slash + 1);
    }
    if (strcasecmp(text.c_str(), f.name.c_str()) != 0)
        return ERROR_SUCCESS;
    if (f.skip > 0) {
        --f.skip;
        return ERROR_SUCCESS;
    }
    ++f.failures;
    return f.error;
}

// The store's own function that `ours` stands in front of. The registry functions are C++
// functions, so the loader knows them by their mangled names: the loader's name for our own
// definition is the name to look up after this program.
template <class F>
F Next(F ours)
{
    Dl_info info{};
    void* next = nullptr;
    if (dladdr(reinterpret_cast<void*>(ours), &info) && info.dli_sname)
        next = dlsym(RTLD_NEXT, info.dli_sname);
    if (!next) {
        std::fprintf(stderr, "RegistryFaults: the registry store's function is not found (is this program's "
                             "definition exported?)\n");
        std::abort();
    }
    return reinterpret_cast<F>(next);
}

} // namespace

namespace qv::test {

RegistryFault::RegistryFault(std::string name, LONG error, int skip, bool createKeys)
    : RegistryFault(createKeys ? RegistryCall::CreateKey : RegistryCall::SetValue, std::move(name), error, skip)
{
}

RegistryFault::RegistryFault(RegistryCall call, std::string name, LONG error, int skip)
{
    Fault& f = TheFault();
    std::lock_guard guard(f.lock);
    f.armed = true;
    f.call = call;
    f.name = std::move(name);
    f.error = error;
    f.skip = skip;
    f.failures = 0;
}

RegistryFault::~RegistryFault()
{
    Fault& f = TheFault();
    std::lock_guard guard(f.lock);
    f.armed = false;
}

int RegistryFault::Failures() const
{
    Fault& f = TheFault();
    std::lock_guard guard(f.lock);
    return f.failures;
}

} // namespace qv::test

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    using Fn = LONG (*)(HKEY, const char*, DWORD, DWORD, const BYTE*, DWORD);
    static Fn next = Next<Fn>(&RegSetValueExA);
    if (LONG rc = Check(qv::test::RegistryCall::SetValue, valueName); rc != ERROR_SUCCESS)
        return rc;
    return next(key, valueName, reserved, type, data, dataSize);
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options, REGSAM access,
                     void* security, PHKEY result, DWORD* disposition)
{
    using Fn = LONG (*)(HKEY, const char*, DWORD, char*, DWORD, REGSAM, void*, PHKEY, DWORD*);
    static Fn next = Next<Fn>(&RegCreateKeyExA);
    if (LONG rc = Check(qv::test::RegistryCall::CreateKey, subKey); rc != ERROR_SUCCESS) {
        if (result)
            *result = nullptr;
        return rc;
    }
    return next(key, subKey, reserved, className, options, access, security, result, disposition);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize)
{
    using Fn = LONG (*)(HKEY, const char*, DWORD*, DWORD*, BYTE*, DWORD*);
    static Fn next = Next<Fn>(&RegQueryValueExA);
    if (LONG rc = Check(qv::test::RegistryCall::QueryValue, valueName); rc != ERROR_SUCCESS)
        return rc;
    return next(key, valueName, reserved, type, data, dataSize);
}
