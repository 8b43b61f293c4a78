#pragma once
// The process's registry state: the store, the open handles and the one mutex that lets any
// thread call any registry function at any time.

#include "platform/registry/RegHandles.h"
#include "platform/registry/RegStore.h"

#include <mutex>

namespace qv::registry {

struct RegContext {
    std::mutex mutex;
    RegStore store;
    RegHandleTable handles;

    // Made on first use and never destroyed, so registry calls made while the process ends
    // (from other objects' destructors) still work.
    [[nodiscard]] static RegContext& Get();
};

} // namespace qv::registry
