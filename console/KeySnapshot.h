#pragma once
// A key of the product's settings as it was, to be put back when a save that writes several of
// its values fails half-way: either everything of the save is stored, or the key is again what
// it was before. Only for keys that the console alone writes.

#include <string>

namespace qv::console {

class KeySnapshot {
public:
    // Takes the key (a path under HKEY_LOCAL_MACHINE) with everything below it, or notes that it
    // does not exist.
    explicit KeySnapshot(std::string keyPath);

    // Makes the key what it was; false when the store refuses.
    bool Restore() const;

private:
    std::string m_path;
    std::string m_text; // the key as REGEDIT4 text; empty when it did not exist
    bool m_taken = false;
};

} // namespace qv::console
