// Critical sections: a recursive mutex, constructed and destroyed with the structure itself.

#include "platform/sync/Sync.h"

void InitializeCriticalSection(CRITICAL_SECTION*)
{
    // The mutex is ready as soon as the structure exists.
}

void DeleteCriticalSection(CRITICAL_SECTION*)
{
    // Freed with the structure.
}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    cs->mutex.lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    cs->mutex.unlock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs)
{
    return cs->mutex.try_lock() ? TRUE : FALSE;
}
