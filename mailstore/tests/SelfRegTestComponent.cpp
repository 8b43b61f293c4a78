// A component library that registers itself with the self-registration module, as every
// component and plug-in does: one class answering IUnknown and IID_SelfRegTest.

#include "SelfRegTestIds.h"
#include "mailstore/RegisterComponent.h"

#include <atomic>
#include <new>

namespace {

// Reference counting, and QueryInterface for IUnknown and one interface of its own.
template <class Interface, const IID& kIid>
class Counted : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == kIid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

class TestObject final : public Counted<IUnknown, IID_SelfRegTest> {};

class Factory final : public Counted<IClassFactory, IID_IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        TestObject* instance = new (std::nothrow) TestObject;
        if (!instance)
            return E_OUTOFMEMORY;
        HRESULT hr = instance->QueryInterface(riid, object);
        instance->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

} // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    *object = nullptr;
    if (clsid != CLSID_SelfRegTest)
        return CLASS_E_CLASSNOTAVAILABLE;
    Factory* factory = new (std::nothrow) Factory;
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

extern "C" HRESULT DllRegisterServer()
{
    return RegisterComponent(GetComponentModule(), CLSID_SelfRegTest, IID_SelfRegTest, kSelfRegTestDescription,
                             kSelfRegTestViProgId, kSelfRegTestProgId, TRUE);
}

extern "C" HRESULT DllUnregisterServer()
{
    return UnregisterComponent(CLSID_SelfRegTest, IID_SelfRegTest, kSelfRegTestViProgId, kSelfRegTestProgId);
}
