#pragma once
// A parsed .reg text: the list of changes it asks for, in file order. The store file and an
// imported file are both read into a script; applying it to a tree makes the change.

#include "platform/registry/RegKey.h"

#include <string>
#include <vector>

namespace qv::registry {

struct RegOp {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    // The key, root name first ("HKEY_LOCAL_MACHINE", "Software", ...).
    std::vector<std::string> path;
    // SetValue: the value; DeleteValue: its name.
    RegValue value;
};

struct RegScript {
    std::vector<RegOp> ops;
};

// Applies the script to a tree top (from RegKey::NewTop). Returns whether the tree changed;
// the paths of deleted keys are added to *deletedKeys when given.
bool ApplyRegScript(const RegScript& script, RegKey& top, std::vector<std::vector<std::string>>* deletedKeys = nullptr);

} // namespace qv::registry
