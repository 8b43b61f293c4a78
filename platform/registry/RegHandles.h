#pragma once
// Key handles. A handle names its key by path, not by pointer, because the tree is parsed
// anew whenever another process changes the store file. A key deleted through this process
// marks the handles on it and below it, so they answer ERROR_KEY_DELETED even when a key of
// the same name is created again; a key another process deleted is missed at its path.
//
// Ownership: the table owns every open handle; the four predefined roots are static.
// Not thread-safe by itself: RegContext's mutex serialises every call.

#include "platform/registry/Registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct RegistryKeyHandle {
    std::string_view root;         // the canonical root name (RegNames' kRootNames)
    std::vector<std::string> path; // the key's names below the root
    REGSAM access = 0;
    bool deleted = false;
};

namespace qv::registry {

// The predefined handle of a canonical root name.
[[nodiscard]] HKEY PredefinedKey(std::string_view root);

class RegHandleTable {
public:
    // True for a predefined root and for a handle of this table that is still open.
    [[nodiscard]] bool IsValid(HKEY key) const;
    [[nodiscard]] static bool IsPredefined(HKEY key);

    [[nodiscard]] HKEY Open(std::string_view root, std::vector<std::string> path, REGSAM access);
    // False when key is not an open handle of this table.
    bool Close(HKEY key);
    // Marks the open handles on root\path and below it as deleted; with belowOnly, the
    // handles on root\path itself stay usable.
    void MarkDeleted(std::string_view root, const std::vector<std::string>& path, bool belowOnly);

private:
    std::unordered_map<HKEY, std::unique_ptr<RegistryKeyHandle>> m_open;
};

} // namespace qv::registry
