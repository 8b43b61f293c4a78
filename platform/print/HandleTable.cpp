#include "platform/print/Print_private.h"

#include <mutex>
#include <unordered_set>

namespace qv::print::detail {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_set<const void*> live;
};

Table& TheTable()
{
    static Table* table = new Table; // used until the process ends, also from static destructors
    return *table;
}

} // namespace

void AddHandle(const void* handle)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.live.insert(handle);
}

void RemoveHandle(const void* handle)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.live.erase(handle);
}

bool IsLiveHandle(const void* handle)
{
    if (!handle)
        return false;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.live.count(handle) != 0;
}

} // namespace qv::print::detail
