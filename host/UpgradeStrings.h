#pragma once
// The host's strings of the web upgrade (string table of the module "Quorvex").

#include <string>

namespace qv::upgrade {

inline constexpr unsigned kStringUpgrading = 71;    // "Upgrading Quorvex"
inline constexpr unsigned kStringUpgraded = 72;     // "Quorvex has been upgraded"
inline constexpr unsigned kStringCannotUpgrade = 73; // "Cannot upgrade (see log)."

// The text of one of the strings above (the table is registered on first use).
std::string UpgradeString(unsigned id);

} // namespace qv::upgrade
