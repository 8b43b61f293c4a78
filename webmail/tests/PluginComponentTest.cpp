// The web-mail plug-in libraries as the system meets them: self-registration as the mail
// services "Kestrel", "Osprey" and "Plover", COM activation of the plug-in and unloading.

#include "interfaces/Guids.h"
#include "interfaces/IPullEngine.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

struct Plugin {
    const char* library;
    const char* service;
    const char* description;
    const char* progId;
    const CLSID* clsid;
    const IID* iid;
    const char* site;
    // A class the library does not make.
    const CLSID* otherClass;
};

void PrintTo(const Plugin& plugin, std::ostream* out)
{
    *out << plugin.service;
}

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

class PluginComponent : public testing::TestWithParam<Plugin> {
protected:
    void SetUp() override
    {
        m_library = dlopen((qv::test::BinDir() + "/" + GetParam().library).c_str(), RTLD_NOW | RTLD_LOCAL);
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
    std::string ServiceKey() const { return std::string("Software\\Zantor\\Quorvex\\Services\\Servers\\") + GetParam().service; }

    void* m_library = nullptr;
};

TEST_P(PluginComponent, RegistersItselfAsItsMailService)
{
    const Plugin& p = GetParam();
    auto registerServer = Export<PFN_DllRegisterServer>("DllRegisterServer");
    auto unregisterServer = Export<PFN_DllUnregisterServer>("DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);

    const std::string clsid = qv::com::ToString(*p.clsid);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr), p.description);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(p.progId) + "\\CLSID", nullptr), clsid);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", nullptr),
              qv::com::ModulePathOf(reinterpret_cast<void*>(registerServer)));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, ServiceKey(), "Class"), clsid);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, ServiceKey(), "Interface"), qv::com::ToString(*p.iid));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, ServiceKey(), "Properties"), "1");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, ServiceKey(), "URL"), p.site);

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string(p.progId) + "\\CLSID", nullptr), "");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, ServiceKey(), "Class"), clsid); // the service entry stays

    // Registering again writes the site's host over a stale one.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ServiceKey().c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const char stale[] = "stale";
    ASSERT_EQ(RegSetValueExA(key, "URL", 0, REG_SZ, reinterpret_cast<const BYTE*>(stale), sizeof stale), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, ServiceKey(), "URL"), p.site);
}

TEST_P(PluginComponent, MakesItsPluginThroughComAndUnloadsWhenAllIsReleased)
{
    const Plugin& p = GetParam();
    auto getClassObject = Export<PFN_DllGetClassObject>("DllGetClassObject");
    auto canUnloadNow = Export<PFN_DllCanUnloadNow>("DllCanUnloadNow");
    ASSERT_TRUE(getClassObject && canUnloadNow);
    void* out = &out;
    EXPECT_EQ(getClassObject(*p.otherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(Export<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
    IPullEngine* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(*p.clsid, nullptr, CLSCTX_INPROC_SERVER, *p.iid, reinterpret_cast<void**>(&engine)),
              S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    IUnknown* none = nullptr;
    EXPECT_EQ(CoCreateInstance(*p.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabase, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    int status = -1;
    EXPECT_EQ(engine->GetStatus(&status), S_OK);
    EXPECT_EQ(status, ServerStatusNoError);
    EXPECT_EQ(engine->GetMessages("mail.example", "", "pw", &status, 1), static_cast<HRESULT>(0x80070525));
    EXPECT_EQ(engine->GetStatus(&status), S_OK);
    EXPECT_EQ(status, ServerStatusLogonRefused);
    EXPECT_EQ(engine->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    WebMail, PluginComponent,
    testing::Values(Plugin{"libKestrel.so", "Kestrel", "Kestrel Pull", "KestrelPull", &CLSID_KestrelPull,
                           &IID_IKestrelPull, QV_KESTREL_SITE, &CLSID_PopFetcher},
                    Plugin{"libOsprey.so", "Osprey", "Osprey Pull", "OspreyPull", &CLSID_OspreyPull, &IID_IOspreyPull,
                           QV_OSPREY_SITE, &CLSID_KestrelPull},
                    Plugin{"libPlover.so", "Plover", "Plover Pull", "PloverPull", &CLSID_PloverPull, &IID_IPloverPull,
                           QV_PLOVER_SITE, &CLSID_KestrelPull}),
    [](const testing::TestParamInfo<Plugin>& info) { return std::string(info.param.service); });

} // namespace
