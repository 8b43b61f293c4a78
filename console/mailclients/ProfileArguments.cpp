#include "console/mailclients/ProfileArguments.h"

namespace qv::console {

std::string ProfileArguments(const char* prefix, const CMailUserRecord* user, const char* suffix, const char* withoutUser)
{
    if (!user || user->ProfileKey().find('"') != std::string::npos)
        return withoutUser;
    return prefix + user->ProfileKey() + suffix;
}

} // namespace qv::console
