#pragma once
// Registry failures on demand, for the paths that only a failing store takes (a full disk, a
// store file another program made unwritable). A test program that links RegistryFaults.cpp
// puts its own RegSetValueExA, RegCreateKeyExA and RegQueryValueExA in front of the registry
// store's: they fail the calls that match the armed fault with its error and hand every other
// call to the store.

#include "platform/wintypes.h"

#include <string>

namespace qv::test {

// While it lives, RegSetValueExA of a value named valueName (case-insensitive; "" is the
// unnamed value) fails with error, after the first `skip` matching calls have gone through.
// With createKeys, RegCreateKeyExA of a subkey path ending in valueName fails instead.
enum class RegistryCall { SetValue, CreateKey, QueryValue };

class RegistryFault {
public:
    RegistryFault(std::string name, LONG error, int skip = 0, bool createKeys = false);
    // A fault of the given call: RegQueryValueExA of the value valueName fails like the store
    // when it cannot read its file (QueryValue); the others as above.
    RegistryFault(RegistryCall call, std::string name, LONG error, int skip = 0);
    ~RegistryFault();
    RegistryFault(const RegistryFault&) = delete;
    RegistryFault& operator=(const RegistryFault&) = delete;

    // How many calls failed so far.
    int Failures() const;
};

} // namespace qv::test
