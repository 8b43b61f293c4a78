// The heap's free memory, handed back to the system.

#include "platform/sync/Sync.h"

#include <malloc.h>

void ReleaseFreeHeapMemory()
{
    // glibc keeps a heap ("arena") per thread that allocates at the same time as another, and
    // returns only the top of each by itself; malloc_trim gives back every free page of every
    // one of them.
    (void)malloc_trim(0);
}
