#pragma once
// The store file and the tree parsed from it. The tree is kept in memory and read again only
// when the file's identity (device, inode, size, modification time) has changed, so a read
// costs one stat(). A change takes the lock file "<store>.lock", reads the file afresh, edits
// the tree and replaces the file atomically (mode 0600, folder made with mode 0700), so writers
// in several processes never lose each other's changes.
//
// The file is REGEDIT4 text with two comment lines of the store's own: its second line names it
// a store, and its last line is its end mark, so that a store cut short, even at a line end
// between two keys, is seen for what it is. A store of an earlier version has no marks: it is
// taken when it ends in a line break and goes on past its first line (as every store those
// versions wrote), and is then written back at once with the marks, so it is taken so only
// once. A .reg file a person writes for import needs no marks (ImportText).
//
// A malformed file, a file cut short included, puts the store out of use: every call gives
// ERROR_BADDB and Error() names the file and line (also printed once on stderr); nothing is
// written until the file is fixed. An empty file is malformed too: the store is never written
// empty, and a missing file (a first start) is an empty store.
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

// The store file's text of the tree below top: the .reg text with the store's marks.
[[nodiscard]] std::string StoreText(const RegKey& top);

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
    // Writes a store of an earlier version (no marks) back with its marks.
    void UpgradeOlderStore();
    // Sets Error() and prints it on stderr unless it was the last problem printed.
    void Report(std::string problem, const char* consequence = "");
    void ClearError();

    std::string m_path;
    std::unique_ptr<RegKey> m_tree;
    FileIdentity m_identity; // of the file the tree came from
    bool m_current = false;  // m_tree and m_identity describe the file as last seen
    bool m_malformed = false;
    bool m_older = false;        // the tree came from a store without the marks
    FileIdentity m_upgradeTried; // the file last written back with its marks, or tried
    std::string m_error;
    std::string m_reported; // the last problem printed on stderr
};

} // namespace qv::registry
