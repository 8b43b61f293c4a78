#pragma once
// Several settings stored together: every value is written in one change of the registry store,
// so either all of them are stored or, when the store refuses, none is. Keys are paths under
// HKEY_LOCAL_MACHINE; flags have the console's stored form (a one-byte REG_BINARY).

#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace qv::console {

class RegistryBatch {
public:
    void SetDword(const std::string& key, const std::string& name, DWORD value);
    void SetFlag(const std::string& key, const std::string& name, bool on);

    // Writes every value; ERROR_SUCCESS, or the store's error with its reason in *why.
    LONG Commit(std::string* why) const;

private:
    struct Value {
        std::string key, name, data; // data as the store's text form writes it
    };
    std::vector<Value> m_values;
};

} // namespace qv::console
