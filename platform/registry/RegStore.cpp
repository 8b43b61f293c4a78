#include "platform/registry/RegStore.h"

#include "platform/registry/RegScript.h"
#include "platform/registry/RegTextReader.h"
#include "platform/registry/RegTextWriter.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace qv::registry {

namespace {

constexpr mode_t kFileMode = 0600;   // the store holds passwords: its owner's eyes only
constexpr mode_t kFolderMode = 0700;

// The marks of a whole store: its second line and its last (comments to any .reg reader).
constexpr std::string_view kStoreFirstMark = "; Quorvex registry store: whole only with its end line";
constexpr std::string_view kStoreEndMark = "; End of the Quorvex registry store";

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string_view TrimEnd(std::string_view line)
{
    const std::size_t end = line.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// The text's lines without their line breaks; a last line without one is a line too.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

RegTextError CutShort(std::size_t line, std::string message)
{
    return RegTextError{static_cast<int>(std::max<std::size_t>(line, 1)), std::move(message)};
}

// Whether the store's text is all there. A store that this version wrote names itself in its
// second line and ends with its end line, and is whole only with both: a store cut short at a
// line end, even between two keys, lacks the end line. A store written before the marks (or
// by a person) is taken when it ends in a line break and goes on past its first line, as
// every store of the earlier versions did; *older tells that it was such a store.
bool CheckWhole(std::string_view content, RegTextError* error, bool* older)
{
    if (content.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        *error = CutShort(1, "the file is empty: a registry store begins with \"REGEDIT4\"");
        return false;
    }
    const std::vector<std::string_view> lines = SplitLines(content);
    *older = lines.size() < 2 || TrimEnd(lines[1]) != kStoreFirstMark;
    if (!*older) {
        std::size_t last = lines.size();
        while (last > 0 && TrimEnd(lines[last - 1]).empty())
            --last;
        if (TrimEnd(lines[last - 1]) == kStoreEndMark)
            return true;
        *error = CutShort(last, "the store does not end with the line \"" + std::string(kStoreEndMark) +
                                    "\": it was cut short");
        return false;
    }
    if (!content.ends_with('\n')) {
        *error = CutShort(lines.size(), "the file does not end in a line break: it was cut short");
        return false;
    }
    if (lines.size() < 2) {
        *error = CutShort(1, "the store stops after its first line: it was cut short");
        return false;
    }
    return true;
}

} // namespace

std::string StoreText(const RegKey& top)
{
    std::string text = WriteRegTree(top);
    const std::size_t header = text.find('\n') + 1;
    text.insert(header, std::string(kStoreFirstMark) + "\n");
    return text.append(kStoreEndMark).append("\n");
}

std::string ConfigFolder()
{
    // As the XDG rules say, a relative XDG_CONFIG_HOME is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return (config && *config == '/') ? std::string(config) : HomeFolder() + "/.config";
}

std::string DefaultStorePath()
{
    if (const char* path = std::getenv("QUORVEX_REGISTRY"); path && *path)
        return path;
    return ConfigFolder() + "/quorvex/registry.reg";
}

RegStore::RegStore() : m_tree(RegKey::NewTop()) {}

void RegStore::FollowPath()
{
    std::string path = DefaultStorePath();
    if (path != m_path) {
        m_path = std::move(path);
        m_current = false;
    }
}

LONG RegStore::Load()
{
    FollowPath();
    FileIdentity now;
    if (std::string problem = StatFile(m_path, &now); !problem.empty()) {
        Report(std::move(problem));
        m_current = false;
        return ERROR_CANTREAD;
    }
    if (m_current && now == m_identity)
        return m_malformed ? ERROR_BADDB : ERROR_SUCCESS;
    const LONG rc = Reload();
    if (rc == ERROR_SUCCESS && m_older)
        UpgradeOlderStore();
    return rc;
}

void RegStore::UpgradeOlderStore()
{
    // Once for each such file: a store that cannot be written is still read.
    if (m_upgradeTried == m_identity)
        return;
    m_upgradeTried = m_identity;
    // Written back as it is, now with its marks: from here on a cut is seen.
    const LONG rc = Update([](RegKey&, bool* changed) {
        *changed = true;
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_CANTWRITE)
        m_current = true; // nothing was written: the tree is still that of the file as read
}

LONG RegStore::Reload()
{
    std::string content;
    FileIdentity read;
    if (std::string problem = ReadWholeFile(m_path, &content, &read); !problem.empty()) {
        Report(std::move(problem));
        m_current = false;
        return ERROR_CANTREAD;
    }
    m_identity = read;
    m_current = true;
    RegScript script;
    RegTextError error;
    bool older = false;
    // A missing file is an empty store (the first start); one that exists must be whole.
    if (read.exists && (!CheckWhole(content, &error, &older) || !ReadRegText(content, &script, &error))) {
        m_malformed = true;
        Report(m_path + ":" + std::to_string(error.line) + ": " + error.message,
               " (the registry is not used until this is corrected)");
        return ERROR_BADDB;
    }
    auto tree = RegKey::NewTop();
    ApplyRegScript(script, *tree);
    m_tree = std::move(tree);
    m_malformed = false;
    m_older = older;
    ClearError();
    return ERROR_SUCCESS;
}

LONG RegStore::Update(const Edit& edit)
{
    FollowPath();
    if (const std::string folder = FolderOf(m_path); !folder.empty()) {
        if (std::string problem = MakeFolders(folder, kFolderMode); !problem.empty()) {
            Report(std::move(problem));
            return ERROR_CANTWRITE;
        }
    }
    FileLock lock;
    if (std::string problem = lock.Acquire(m_path + ".lock"); !problem.empty()) {
        Report(std::move(problem));
        return ERROR_CANTWRITE;
    }
    // Another process may have written since the last look, within the file system's
    // timestamp granularity: under the lock, always read the file afresh.
    if (LONG rc = Reload(); rc != ERROR_SUCCESS)
        return rc;
    bool changed = false;
    const LONG rc = edit(*m_tree, &changed);
    if (rc != ERROR_SUCCESS || !changed) {
        if (changed)
            m_current = false; // a failed edit left traces: take the file's tree again
        return rc;
    }
    FileIdentity written;
    if (std::string problem = ReplaceFile(m_path, StoreText(*m_tree), kFileMode, &written); !problem.empty()) {
        Report(std::move(problem));
        m_current = false; // the tree holds a change the file does not
        return ERROR_CANTWRITE;
    }
    m_identity = written;
    m_older = false;
    ClearError();
    return ERROR_SUCCESS;
}

void RegStore::ClearError()
{
    m_error.clear();
    m_reported.clear(); // the same problem coming back later is printed again
}

void RegStore::Report(std::string problem, const char* consequence)
{
    m_error = std::move(problem);
    if (m_error == m_reported)
        return;
    m_reported = m_error;
    qv::resources::WriteErrorLine("Quorvex registry: " + m_error + consequence);
}

} // namespace qv::registry
