#pragma once
// CUtilityFactory: the class factory of the service object's class. Every CreateInstance gives
// the process's one service object (making it first when the process has none).

#include "platform/com/Com.h"

#include <atomic>

class CUtilityFactory final : public IClassFactory {
public:
    // Starts with one reference, the caller's.
    CUtilityFactory() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    // Adds a reference when lock is non-zero, else releases one.
    HRESULT LockServer(BOOL lock) override;

private:
    ~CUtilityFactory() = default;

    std::atomic<ULONG> m_refCount{1};
};
