// The SetupConsole library as the host uses it: registered, created through COM, started with
// the host's real service object and a real host window, and shut down again.

#include "host/CUtility.h"
#include "interfaces/IComponent.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv::console::test;

namespace {

constexpr UINT kTrayRefreshTimer = 4096;

// What the service object needs of the host: its window.
class HostServices final : public IHostServices {
public:
    explicit HostServices(HWND window) : m_window(window) {}
    HWND GetMainWindow() override { return m_window; }
    HRESULT SetStatus(const char*) override { return S_OK; }
    void CancelAll() override {}
    void SuspendAll() override {}
    void ResumeAll() override {}
    void CheckMailNow() override {}
    LRESULT Close(BOOL) override { return 0; }
    int GetRunningTransactionCount() override { return 0; }
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    BOOL CreateGreetingMessage() override { return TRUE; }

private:
    HWND m_window;
};

void* ConsoleLibrary()
{
    static void* library = dlopen(QV_SETUPCONSOLE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return library;
}

template <class Function>
Function Export(const char* name)
{
    void* symbol = ConsoleLibrary() ? dlsym(ConsoleLibrary(), name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Function>(symbol);
}

std::string Registered(const std::string& keyPath, const char* valueName)
{
    HKEY key = nullptr;
    if (qv::registry::OpenPath(keyPath, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char value[260] = {};
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? value : "<no value>";
}

class ComponentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"Install Directory\"=\"" +
                       qv::test::TestDir() + "\"\n");
        ASSERT_EQ(Export<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
        utility = CUtility::CreateProcessUtility();
        ASSERT_NE(utility, nullptr);
        utility->SetHostServices(&services);
        ASSERT_EQ(CoRegisterClassObject(CLSID_Utility, static_cast<IUtility*>(utility), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    void TearDown() override
    {
        CoRevokeClassObject(cookie);
        utility->SetHostServices(nullptr);
        CUtility::DestroyProcessUtility();
    }

    // The service object's reference count, read without changing it.
    ULONG References()
    {
        utility->AddRef();
        return utility->Release();
    }

    HostWindow host;
    HostServices services{host.Get()};
    CUtility* utility = nullptr;
    DWORD cookie = 0;
};

TEST_F(ComponentTest, RegistersItsClassAndProgIds)
{
    const std::string clsid = qv::com::ToString(CLSID_SetupConsole);
    EXPECT_EQ(Registered("HKCR\\CLSID\\" + clsid, nullptr), "Quorvex SetupConsole");
    EXPECT_EQ(Registered("HKCR\\Quorvex.SetupConsole\\CurVer", nullptr), "Quorvex.SetupConsole.1");
    EXPECT_EQ(Registered("HKLM\\Software\\Zantor\\Quorvex\\Quorvex.SetupConsole.1", "Class"), clsid);
    EXPECT_EQ(Registered("HKLM\\Software\\Zantor\\Quorvex\\Quorvex.SetupConsole.1", "Interface"),
              qv::com::ToString(IID_Istartup));
}

TEST_F(ComponentTest, StartsAndShutsDownThroughCom)
{
    const LONG_PTR original = GetWindowLongPtrA(host.Get(), GWLP_WNDPROC);
    const ULONG before = References();
    Istartup* console = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SetupConsole, nullptr, CLSCTX_INPROC_SERVER, IID_Istartup,
                               reinterpret_cast<void**>(&console)),
              S_OK);
    EXPECT_EQ(Export<PFN_DllCanUnloadNow>("DllCanUnloadNow")(), S_FALSE);

    ASSERT_EQ(console->Startup(utility), 0);
    EXPECT_NE(GetWindowLongPtrA(host.Get(), GWLP_WNDPROC), original);
    SendMessageA(host.Get(), WM_TIMER, kTrayRefreshTimer, 0);
    SendMessageA(host.Get(), WM_COMMAND, 40002, 0);
    EXPECT_FALSE(host.Received(WM_TIMER, kTrayRefreshTimer));
    EXPECT_TRUE(host.Received(WM_COMMAND, 40002));
    EXPECT_EQ(console->SetStatus("Checking for new messages..."), S_OK);
    EXPECT_EQ(console->ShowStatus(1), S_OK);
    EXPECT_EQ(console->ShowStatus(0), S_OK);
    EXPECT_EQ(console->CancelOperation(), S_OK);

    EXPECT_EQ(console->Shutdown(), S_OK);
    EXPECT_EQ(GetWindowLongPtrA(host.Get(), GWLP_WNDPROC), original);
    EXPECT_EQ(console->Release(), 0u);
    EXPECT_EQ(References(), before); // the service object can go
    EXPECT_EQ(Export<PFN_DllCanUnloadNow>("DllCanUnloadNow")(), S_OK);

    // Without a display the wizard, due at the first start, is logged instead of shown.
    const std::string log = qv::test::ReadFile(qv::test::TestDir() + "/Quorvex log.txt");
    EXPECT_NE(log.find("cannot be shown without a display"), std::string::npos) << log;
}

TEST_F(ComponentTest, WizardMainGoesOnWithoutAWizard)
{
    using WizardMainFunction = bool (*)(IUtility*);
    EXPECT_TRUE(Export<WizardMainFunction>("WizardMain")(utility));
}

} // namespace
