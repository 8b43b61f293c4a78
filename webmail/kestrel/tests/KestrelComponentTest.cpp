// The Kestrel library as the system meets it: self-registration as the mail service "Kestrel",
// COM activation and unloading.

#include "interfaces/Guids.h"
#include "interfaces/IPullEngine.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

const std::string kServiceKey = "Software\\Zantor\\Quorvex\\Services\\Servers\\Kestrel";

// A value's text, or its DWORD as decimal text; "" when it cannot be read.
std::string Value(HKEY root, const std::string& key, const char* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "";
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = REG_NONE;
    LONG rc = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    if (rc != ERROR_SUCCESS)
        return "";
    if (type == REG_DWORD)
        return std::to_string(*reinterpret_cast<DWORD*>(buffer));
    return type == REG_SZ ? buffer : "";
}

class KestrelComponent : public testing::Test {
protected:
    void SetUp() override
    {
        m_library = dlopen((qv::test::BinDir() + "/libKestrel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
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

TEST_F(KestrelComponent, RegistersItselfAsTheKestrelMailService)
{
    auto registerServer = Export<PFN_DllRegisterServer>("DllRegisterServer");
    auto unregisterServer = Export<PFN_DllUnregisterServer>("DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);

    const std::string clsid = qv::com::ToString(CLSID_KestrelPull);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), "Kestrel Pull");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "KestrelPull\\CLSID", nullptr), clsid);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", nullptr),
              qv::com::ModulePathOf(reinterpret_cast<void*>(registerServer)));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kServiceKey, "Class"), clsid);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kServiceKey, "Interface"), qv::com::ToString(IID_IKestrelPull));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kServiceKey, "Properties"), "1");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kServiceKey, "URL"), QV_KESTREL_SITE);

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "KestrelPull\\CLSID", nullptr), "");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kServiceKey, "Class"), clsid); // the service entry stays

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const char stale[] = "stale";
    ASSERT_EQ(RegSetValueExA(key, "URL", 0, REG_SZ, reinterpret_cast<const BYTE*>(stale), sizeof stale), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kServiceKey, "URL"), QV_KESTREL_SITE);
}

TEST_F(KestrelComponent, MakesItsPluginThroughComAndUnloadsWhenAllIsReleased)
{
    auto getClassObject = Export<PFN_DllGetClassObject>("DllGetClassObject");
    auto canUnloadNow = Export<PFN_DllCanUnloadNow>("DllCanUnloadNow");
    ASSERT_TRUE(getClassObject && canUnloadNow);
    void* out = &out;
    EXPECT_EQ(getClassObject(CLSID_PopFetcher, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(Export<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
    IPullEngine* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KestrelPull, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrelPull,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    IUnknown* none = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_KestrelPull, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase,
                               reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    EXPECT_EQ(engine->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), S_OK);
}

} // namespace
