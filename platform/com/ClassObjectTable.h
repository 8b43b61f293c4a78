#pragma once
// The class objects registered in this process (CoRegisterClassObject), consulted before the
// registry by every activation.

#include "platform/com/Com.h"

#include <mutex>
#include <vector>

namespace qv::com::detail {

class ClassObjectTable {
public:
    static ClassObjectTable& Instance();

    // Keeps a reference to object until Revoke; returns the registration's cookie.
    DWORD Register(REFCLSID clsid, IUnknown* object, DWORD context, DWORD flags);
    // Takes the registration out and releases its reference; false for an unknown cookie.
    bool Revoke(DWORD cookie);
    // The newest visible registration of clsid for context, AddRef'd for the caller; null when
    // there is none. A single-use registration is hidden once it has been handed out.
    IUnknown* Find(REFCLSID clsid, DWORD context);

private:
    struct Entry {
        CLSID clsid;
        IUnknown* object; // one reference held by the table
        DWORD context;
        DWORD flags;
        DWORD cookie;
        bool used;
    };

    std::mutex mutex_;
    std::vector<Entry> entries_; // in registration order
    DWORD nextCookie_ = 1;
};

} // namespace qv::com::detail
