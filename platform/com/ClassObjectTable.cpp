#include "platform/com/ClassObjectTable.h"

namespace qv::com::detail {

ClassObjectTable& ClassObjectTable::Instance()
{
    // Never destroyed: registrations still open at exit are not released into libraries that
    // may already be gone.
    static ClassObjectTable* table = new ClassObjectTable;
    return *table;
}

DWORD ClassObjectTable::Register(REFCLSID clsid, IUnknown* object, DWORD context, DWORD flags)
{
    object->AddRef();
    std::lock_guard lock(mutex_);
    DWORD cookie = nextCookie_++;
    if (nextCookie_ == 0) // 0 is never a cookie
        nextCookie_ = 1;
    entries_.push_back(Entry{clsid, object, context, flags, cookie, false});
    return cookie;
}

bool ClassObjectTable::Revoke(DWORD cookie)
{
    IUnknown* object = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->cookie == cookie) {
                object = it->object;
                entries_.erase(it);
                break;
            }
        }
    }
    if (!object)
        return false;
    object->Release(); // outside the lock: the object's destructor may call back into COM
    return true;
}

IUnknown* ClassObjectTable::Find(REFCLSID clsid, DWORD context)
{
    std::lock_guard lock(mutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!(it->clsid == clsid) || !(it->context & context))
            continue;
        if (!(it->flags & REGCLS_MULTIPLEUSE)) {
            if (it->used)
                continue;
            it->used = true;
        }
        it->object->AddRef();
        return it->object;
    }
    return nullptr;
}

} // namespace qv::com::detail
