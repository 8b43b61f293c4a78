#include "platform/registry/RegContext.h"

namespace qv::registry {

RegContext& RegContext::Get()
{
    static RegContext* context = new RegContext;
    return *context;
}

} // namespace qv::registry
