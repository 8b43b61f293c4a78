#include "webmail/WebMailBuild.h"

#include <atomic>

namespace {

std::atomic<const WebMailBuild*>& Selected()
{
    static std::atomic<const WebMailBuild*> selected{&kCompiledWebMailBuild};
    return selected;
}

} // namespace

const WebMailBuild& CurrentWebMailBuild()
{
    return *Selected().load();
}

void SelectWebMailBuild(const WebMailBuild& build)
{
    Selected().store(&build);
}
