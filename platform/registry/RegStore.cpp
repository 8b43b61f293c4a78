#include "platform/registry/RegStore.h"

#include "platform/registry/RegScript.h"
#include "platform/registry/RegTextReader.h"
#include "platform/registry/RegTextWriter.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace qv::registry {

namespace {

constexpr mode_t kFileMode = 0600;   // the store holds passwords: its owner's eyes only
constexpr mode_t kFolderMode = 0700;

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

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The store is always written whole and ends in a line break: one that does not was cut short
// (a full disk, a copy broken off), and its last line may have lost data without looking wrong.
bool ReadStoreText(const std::string& content, RegScript* script, RegTextError* error)
{
    if (!content.ends_with('\n')) {
        error->line = static_cast<int>(std::count(content.begin(), content.end(), '\n')) + 1;
        error->message = "the file does not end in a line break: it was cut short";
        return false;
    }
    return ReadRegText(content, script, error);
}

} // namespace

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
    return Reload();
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
    // A file with nothing in it (made by hand, say) is an empty store.
    RegScript script;
    RegTextError error;
    if (content.find_first_not_of(" \t\r\n") != std::string::npos && !ReadStoreText(content, &script, &error)) {
        m_malformed = true;
        Report(m_path + ":" + std::to_string(error.line) + ": " + error.message,
               " (the registry is not used until this is corrected)");
        return ERROR_BADDB;
    }
    auto tree = RegKey::NewTop();
    ApplyRegScript(script, *tree);
    m_tree = std::move(tree);
    m_malformed = false;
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
    if (std::string problem = ReplaceFile(m_path, WriteRegTree(*m_tree), kFileMode, &written); !problem.empty()) {
        Report(std::move(problem));
        m_current = false; // the tree holds a change the file does not
        return ERROR_CANTWRITE;
    }
    m_identity = written;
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
    std::fprintf(stderr, "Quorvex registry: %s%s\n", m_error.c_str(), consequence);
}

} // namespace qv::registry
