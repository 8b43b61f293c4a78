#include "console/poptest/tests/PopTestSupport.h"

#include "console/accounts/CServiceMap.h"
#include "console/poptest/CPopTestForm.h"
#include "console/tests/ConsoleTestSupport.h"
#include "interfaces/Guids.h"
#include "platform/registry/Registry.h"
#include "popfetch/CPollPopDepot.h"

#include <gtest/gtest.h>

#include <atomic>

namespace qv::console::test {

const CLSID kTestDepotClass = {0x6e1f3a52, 0x90ab, 0x4cde, {0x81, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde}};

namespace {

class DepotFactory final : public IClassFactory {
public:
    explicit DepotFactory(unsigned short port) : m_port(port) {}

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
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        PopSessionOptions options;
        options.port = m_port;
        auto* depot = new CPollPopDepot(options);
        const HRESULT hr = depot->QueryInterface(riid, object);
        depot->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~DepotFactory() = default;
    std::atomic<ULONG> m_refs{1};
    unsigned short m_port;
};

void SetText(HKEY key, const char* name, const std::string& text)
{
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

} // namespace

void RegisterPop3Service(REFCLSID clsid)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kServersKey) + "\\POP3").c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    SetText(key, "Class", qv::com::ToString(clsid));
    SetText(key, "Interface", qv::com::ToString(IID_IPopFetcher));
    RegCloseKey(key);
}

DepotClass::DepotClass(REFCLSID clsid, unsigned short port) : m_factory(new DepotFactory(port))
{
    EXPECT_EQ(CoRegisterClassObject(clsid, m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie), S_OK);
}

DepotClass::~DepotClass()
{
    CoRevokeClassObject(m_cookie);
    m_factory->Release();
}

bool RunTest(CPopTestForm& form, int timeoutMs)
{
    form.StartTest();
    ProcessEventsFor(timeoutMs, [&form] { return !form.IsRunning(); });
    // The last queued light changes come before the end.
    ProcessEventsFor(50);
    return !form.IsRunning();
}

} // namespace qv::console::test
