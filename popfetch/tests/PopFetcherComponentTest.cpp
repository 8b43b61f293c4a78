// The PopFetcher library as the system meets it: self-registration, COM activation, unloading
// and its plain export.

#include "interfaces/Guids.h"
#include "interfaces/IPullEngine.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

struct StartupData;
using PopClientProxyStartupFn = long (*)(StartupData*);

std::string LibraryPath()
{
    return qv::test::BinDir() + "/libPopFetcher.so";
}

// The value of a key, "" when it cannot be read as text.
std::string Text(HKEY root, const std::string& key, const char* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "";
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = REG_NONE;
    LONG rc = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    return rc == ERROR_SUCCESS && type == REG_SZ ? buffer : "";
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

class PopFetcherComponent : public testing::Test {
protected:
    void SetUp() override
    {
        m_library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (m_library)
            dlclose(m_library);
    }
    template <typename Fn>
    Fn Export(const char* name)
    {
        return reinterpret_cast<Fn>(dlsym(m_library, name));
    }

    void* m_library = nullptr;
};

const std::string kServiceKey = "Software\\Zantor\\Quorvex\\Services\\Servers\\POP3";

} // namespace

TEST_F(PopFetcherComponent, RegistersItselfAsThePop3Service)
{
    auto registerServer = Export<PFN_DllRegisterServer>("DllRegisterServer");
    auto unregisterServer = Export<PFN_DllUnregisterServer>("DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);

    const std::string clsid = qv::com::ToString(CLSID_PopFetcher);
    const std::string classKey = "CLSID\\" + clsid;
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, classKey, nullptr), "POP3 Pull");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", nullptr),
              qv::com::ModulePathOf(reinterpret_cast<void*>(registerServer)));
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "PopFetcher\\CLSID", nullptr), clsid);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\PopFetcher"));

    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, "Class"), clsid);
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, "Interface"), qv::com::ToString(IID_IPopFetcher));
    HKEY service = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey.c_str(), 0, KEY_READ, &service), ERROR_SUCCESS);
    DWORD properties = 7, size = sizeof properties, type = REG_NONE;
    EXPECT_EQ(RegQueryValueExA(service, "Properties", nullptr, &type, reinterpret_cast<BYTE*>(&properties), &size),
              ERROR_SUCCESS);
    RegCloseKey(service);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(properties, 0u);
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, "URL"), "");

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "PopFetcher"));
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, "Class"), clsid); // the service entry stays
}

TEST_F(PopFetcherComponent, MakesItsPluginThroughComAndUnloadsWhenAllIsReleased)
{
    auto getClassObject = Export<PFN_DllGetClassObject>("DllGetClassObject");
    auto canUnloadNow = Export<PFN_DllCanUnloadNow>("DllCanUnloadNow");
    auto proxyStartup = Export<PopClientProxyStartupFn>("PopClientProxyStartup");
    ASSERT_TRUE(getClassObject && canUnloadNow && proxyStartup);
    EXPECT_EQ(proxyStartup(nullptr), 0);

    void* out = &out;
    EXPECT_EQ(getClassObject(CLSID_Database, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(canUnloadNow(), S_OK);

    ASSERT_EQ(Export<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
    IPullEngine* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PopFetcher, nullptr, CLSCTX_INPROC_SERVER, IID_IPopFetcher,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    IComponent* component = nullptr;
    EXPECT_EQ(engine->QueryInterface(IID_IComponent, reinterpret_cast<void**>(&component)), S_OK);
    void* none = &none;
    EXPECT_EQ(engine->QueryInterface(IID_IDatabase, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    int status = -1;
    EXPECT_EQ(engine->GetStatus(&status), S_OK);
    EXPECT_EQ(status, ServerStatusNoError);
    EXPECT_EQ(component->Release(), 1u);
    EXPECT_EQ(engine->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), S_OK);
}
