#pragma once
// The in-memory registry tree. Ownership: a key owns its subkeys (std::unique_ptr); nothing
// points back up. Subkeys are kept sorted by NameLess, so index order is the enumeration
// order and stays the same across reloads; values keep the order they were created in.
// The top of a tree is a nameless key whose subkeys are the four roots.

#include "platform/wintypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::registry {

struct RegValue {
    std::string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

class RegKey {
public:
    explicit RegKey(std::string name);
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // A new tree top holding the four (empty) roots.
    [[nodiscard]] static std::unique_ptr<RegKey> NewTop();

    const std::string& Name() const { return m_name; }

    std::size_t SubKeyCount() const { return m_subKeys.size(); }
    const RegKey& SubKeyAt(std::size_t index) const { return *m_subKeys[index]; }
    [[nodiscard]] RegKey* Find(std::string_view name);
    [[nodiscard]] const RegKey* Find(std::string_view name) const;
    // The key at path below this one (this key itself for an empty path), or null.
    [[nodiscard]] RegKey* Find(const std::vector<std::string>& path);
    [[nodiscard]] const RegKey* Find(const std::vector<std::string>& path) const;
    // Finds or creates each key along path; returns the last. *created tells whether the last
    // (and so possibly some before it) was new.
    RegKey& CreatePath(const std::vector<std::string>& path, bool* created);
    // Removes the named subkey with everything below it; false when there is none.
    bool Remove(std::string_view name);
    // Removes every value and subkey; false when there was nothing to remove.
    bool Clear();

    const std::vector<RegValue>& Values() const { return m_values; }
    [[nodiscard]] const RegValue* FindValue(std::string_view name) const;
    // Creates or replaces a value (a replaced value keeps its place and its name's case);
    // false when the value already held exactly this.
    bool SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
    bool RemoveValue(std::string_view name);

private:
    // The position of the first subkey not ordered before name.
    std::size_t LowerBound(std::string_view name) const;

    std::string m_name;
    std::vector<RegValue> m_values;
    std::vector<std::unique_ptr<RegKey>> m_subKeys;
};

} // namespace qv::registry
