#pragma once
// The store file and the tree parsed from it. The tree is kept in memory and read again only
// when the file's identity (device, inode, size, modification time) has changed, so a read
// costs one stat(). A change takes the lock file "<store>.lock", reads the file afresh, edits
// the tree and replaces the file atomically (mode 0600, folder made with mode 0700), so writers
// in several processes never lose each other's changes.
//
// A malformed file puts the store out of use: every call gives ERROR_BADDB and Error() names
// the file and line (also printed once on stderr); nothing is written until the file is fixed.
//
// Not thread-safe by itself: the caller serialises every call (RegContext's mutex).

#include "platform/registry/RegFile.h"
#include "platform/registry/RegKey.h"

#include <functional>
#include <memory>
#include <string>

namespace qv::registry {

// QUORVEX_REGISTRY, else $XDG_CONFIG_HOME/quorvex/registry.reg, else
// ~/.config/quorvex/registry.reg.
[[nodiscard]] std::string DefaultStorePath();

class RegStore {
public:
    RegStore();

    // Brings the tree up to date with the file: ERROR_SUCCESS, ERROR_BADDB (malformed) or
    // ERROR_CANTREAD.
    [[nodiscard]] LONG Load();
    // The tree as of the last successful Load() or Update(); its top holds the four roots.
    const RegKey& Tree() const { return *m_tree; }

    // The edit: returns a result code and sets *changed when it changed the tree. An edit
    // that fails must leave the tree as it was.
    using Edit = std::function<LONG(RegKey& top, bool* changed)>;
    // Applies edit to the current file's tree under the lock and writes the file when the
    // tree changed. Returns the edit's result, or ERROR_BADDB / ERROR_CANTREAD /
    // ERROR_CANTWRITE (nothing changed then).
    [[nodiscard]] LONG Update(const Edit& edit);

    // The last problem with the store file, "" when the last access went well.
    const std::string& Error() const { return m_error; }

private:
    void FollowPath();
    [[nodiscard]] LONG Reload();
    // Sets Error() and prints it on stderr unless it was the last problem printed.
    void Report(std::string problem, const char* consequence = "");
    void ClearError();

    std::string m_path;
    std::unique_ptr<RegKey> m_tree;
    FileIdentity m_identity; // of the file the tree came from
    bool m_current = false;  // m_tree and m_identity describe the file as last seen
    bool m_malformed = false;
    std::string m_error;
    std::string m_reported; // the last problem printed on stderr
};

} // namespace qv::registry
