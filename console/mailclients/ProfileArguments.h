#pragma once
// The command-line arguments that start a mail program with one of its profiles.

#include "console/mailclients/CMailUserRecord.h"

#include <string>

namespace qv::console {

// prefix + the user's profile key + suffix, or withoutUser when there is no user. A profile key
// that holds a double quote would end the quoted argument and add arguments of its own, so such
// a key is not passed (withoutUser).
std::string ProfileArguments(const char* prefix, const CMailUserRecord* user, const char* suffix, const char* withoutUser);

} // namespace qv::console
