#pragma once
// The version tests of the Netscape adapters: the subkey names of Netscape's product keys that
// tell Navigator 3, Communicator 4.0x and Communicator 4.5 and later apart.

#include <string>

namespace qv::console {

// Navigator 3: the name begins with "3.0".
bool IsNavigator3Version(const std::string& name);
// Communicator 4.0x: the name begins with "4.0".
bool IsCommunicator40Version(const std::string& name);
// Communicator 4.5 and later: "4", "." and a third character greater than "4".
bool IsCommunicator45Version(const std::string& name);

// Walks the subkeys of HKEY_LOCAL_MACHINE\key; true when a name matches. With stopAtMatch the
// walk ends at the first match. A failure of the walk is reported and ends it. A key that cannot
// be opened throws with throwOnOpen, else counts as no match (reported unless not found).
bool WalkVersionKey(const char* key, bool (*matches)(const std::string&), bool stopAtMatch, bool throwOnOpen);

} // namespace qv::console
