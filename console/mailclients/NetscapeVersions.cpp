#include "console/mailclients/NetscapeVersions.h"

namespace qv::console {

bool IsNavigator3Version(const std::string& name)
{
    return name.rfind("3.0", 0) == 0;
}

bool IsCommunicator40Version(const std::string& name)
{
    return name.rfind("4.0", 0) == 0;
}

bool IsCommunicator45Version(const std::string& name)
{
    return name.size() >= 3 && name[0] == '4' && name[1] == '.' && name[2] > '4';
}

} // namespace qv::console
