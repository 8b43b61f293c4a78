#include "host/UpgradeStrings.h"

#include "platform/resources/Resources.h"

namespace qv::upgrade {

namespace {

const StringTableEntry kStrings[] = {
    {kStringUpgrading, "Upgrading Quorvex"},
    {kStringUpgraded, "Quorvex has been upgraded"},
    {kStringCannotUpgrade, "Cannot upgrade (see log)."},
};

} // namespace

std::string UpgradeString(unsigned id)
{
    static HINSTANCE module = RegisterStringTable("Quorvex", kStrings);
    return LoadStringText(module, id);
}

} // namespace qv::upgrade
