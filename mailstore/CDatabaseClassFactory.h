#pragma once
// The class factory of the Database component: makes CDatabaseComponent objects, never as part
// of an outer (aggregating) object.

#include "platform/com/Com.h"

#include <atomic>

class CDatabaseClassFactory final : public IClassFactory {
public:
    // Reference count 1.
    CDatabaseClassFactory() = default;

    // IUnknown and IClassFactory; anything else E_NOINTERFACE with *object null.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    // Deletes the factory at 0.
    ULONG Release() override;
    // *object := null; CLASS_E_NOAGGREGATION with an outer object; E_OUTOFMEMORY; else the
    // new component's answer to riid.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    // AddRef when lock is set, else Release; S_OK.
    HRESULT LockServer(BOOL lock) override;

private:
    ~CDatabaseClassFactory() = default;

    std::atomic<ULONG> m_refs{1};
};
