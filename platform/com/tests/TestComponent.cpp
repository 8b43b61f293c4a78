// A component library for the activation tests: a database-like component (IDatabase) and a
// fetch plug-in (IPullEngine), with the exports every component library has.

#include "interfaces/IPullEngine.h"
#include "interfaces/IUtility.h"
#include "platform/com/tests/TestComponentIds.h"
#include "platform/registry/Registry.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace {

std::atomic<long> g_liveObjects{0}; // objects and factories, for DllCanUnloadNow

// Reference counting and the module's object count for every class here.
class RefCounted {
public:
    RefCounted() { ++g_liveObjects; }
    virtual ~RefCounted() { --g_liveObjects; }
    ULONG AddRefImpl() { return ++refs_; }
    ULONG ReleaseImpl()
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Run: S_OK while running, S_FALSE while suspended, E_UNEXPECTED before Startup or after Shutdown.
class TestDatabase final : public IDatabase, RefCounted {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IComponent || riid == IID_IDatabase) {
            *object = static_cast<IDatabase*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    long Startup(IUtility* host) override
    {
        host_ = host;
        started_ = true;
        if (host_)
            host_->Log(2, "Test Database", "started");
        return 0;
    }
    HRESULT Shutdown() override
    {
        started_ = false;
        return S_OK;
    }
    HRESULT CancelOperation() override { return S_OK; }
    HRESULT Suspend() override
    {
        suspended_ = true;
        return S_OK;
    }
    HRESULT Resume() override
    {
        suspended_ = false;
        return S_OK;
    }
    HRESULT Run() override
    {
        if (!started_)
            return E_UNEXPECTED;
        return suspended_ ? S_FALSE : S_OK;
    }

private:
    IUtility* host_ = nullptr; // not owned, no reference (as every component keeps its host)
    bool started_ = false;
    bool suspended_ = false;
};

// Logs on when the password is kTestFetcherPassword; GetMessages then reports new mail.
class TestFetcher final : public IPullEngine, RefCounted {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IComponent || riid == IID_IPopFetcher) {
            *object = static_cast<IPullEngine*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    long Startup(IUtility*) override { return 0; }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT CancelOperation() override { return S_OK; }
    HRESULT Suspend() override { return S_OK; }
    HRESULT Resume() override { return S_OK; }

    HRESULT GetMessages(const char* server, const char* user, const char* password, int* newMail,
                        long userId) override
    {
        *newMail = 0;
        if (!server || !*server || !user || userId <= 0)
            return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
        if (!LogOn(password))
            return HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD);
        *newMail = 1;
        return S_OK;
    }
    HRESULT TestConnection(ConnectionTest* test) override
    {
        test->stage = TestStageUserAccepted;
        test->result = LogOn(test->password) ? 1 : 0;
        if (test->result)
            test->stage = TestStageDone;
        return S_OK;
    }
    HRESULT GetStatus(int* status) override
    {
        *status = status_;
        return S_OK;
    }

private:
    bool LogOn(const char* password)
    {
        bool ok = password && std::strcmp(password, kTestFetcherPassword) == 0;
        status_ = ok ? ServerStatusNoError : ServerStatusLogonRefused;
        return ok;
    }

    int status_ = ServerStatusNoError;
};

template <class T>
class Factory final : public IClassFactory, RefCounted {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* instance = new (std::nothrow) T;
        if (!instance)
            return E_OUTOFMEMORY;
        HRESULT hr = instance->QueryInterface(riid, object);
        instance->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

LONG SetDefaultText(const std::string& subKey, const std::string& value)
{
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return rc;
}

LONG RegisterTestClass(REFCLSID clsid, const std::string& module, const std::string& progId)
{
    std::string key = "CLSID\\" + qv::com::ToString(clsid);
    LONG rc = SetDefaultText(key + "\\InprocServer32", module);
    if (rc == ERROR_SUCCESS)
        rc = SetDefaultText(key + "\\ProgID", progId);
    if (rc == ERROR_SUCCESS)
        rc = SetDefaultText(progId + "\\CLSID", qv::com::ToString(clsid));
    return rc;
}

} // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    *object = nullptr;
    IClassFactory* factory = nullptr;
    if (clsid == CLSID_TestDatabase)
        factory = new (std::nothrow) Factory<TestDatabase>;
    else if (clsid == CLSID_TestFetcher)
        factory = new (std::nothrow) Factory<TestFetcher>;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

extern "C" HRESULT DllCanUnloadNow()
{
    return g_liveObjects == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllRegisterServer()
{
    std::string module = qv::com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    if (module.empty())
        return E_UNEXPECTED;
    LONG rc = RegisterTestClass(CLSID_TestDatabase, module, kTestDatabaseProgId);
    if (rc == ERROR_SUCCESS)
        rc = SetDefaultText(std::string(kTestDatabaseViProgId) + "\\CurVer", kTestDatabaseProgId);
    if (rc == ERROR_SUCCESS)
        rc = RegisterTestClass(CLSID_TestFetcher, module, kTestFetcherProgId);
    return HRESULT_FROM_WIN32(rc);
}

extern "C" HRESULT DllUnregisterServer()
{
    for (const GUID* clsid : {&CLSID_TestDatabase, &CLSID_TestFetcher})
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + qv::com::ToString(*clsid)).c_str());
    for (const char* progId : {kTestDatabaseProgId, kTestDatabaseViProgId, kTestFetcherProgId})
        RegDeleteTreeA(HKEY_CLASSES_ROOT, progId);
    return S_OK;
}
