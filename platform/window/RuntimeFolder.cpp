#include "platform/window/RuntimeFolder.h"

#include "platform/window/Window.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::window::detail {
namespace {

// The folder's name inside the place that holds it, where no variable names it.
constexpr char kFolderName[] = "quorvex";
// In the home folder, a name that says whose it is.
constexpr char kHomeFolderName[] = ".quorvex-run";

std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The home folder of the account database for uid ("" when it has none), not $HOME: the relay
// and qvctl find the same folder whatever HOME sudo or su left them.
std::string AccountHome(uid_t uid)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

// The folder's own path with every link resolved, when it and each folder above it are real
// folders that only uid or root own and nobody else may write: no other account can then make,
// remove or rename a name in it. "" with *why otherwise.
std::string SafePlace(const std::string& folder, uid_t uid, std::string* why)
{
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) {
        *why = "the folder " + folder + " that holds it cannot be read: " + std::strerror(errno);
        return {};
    }
    const std::string place = resolved;
    for (std::string at = place;; at = at.substr(0, std::max<std::size_t>(at.find_last_of('/'), 1))) {
        struct stat st {};
        if (stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            *why = "the folder " + at + " above it cannot be read";
            return {};
        }
        if (st.st_uid != 0 && st.st_uid != uid) {
            *why = "the folder " + at + " above it belongs to user " + std::to_string(st.st_uid);
            return {};
        }
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            *why = "other users may write into the folder " + at + " above it";
            return {};
        }
        if (at == "/")
            return place;
    }
}

// The folder without trailing slashes, and where it comes from.
struct Choice {
    std::string path;
    RuntimeFolderOrigin origin = RuntimeFolderOrigin::Default;
    std::string unsafe; // Default: why no other account is kept from making its name first
};

Choice ChosenFolder()
{
    Choice choice;
    if (const char* own = std::getenv("QUORVEX_RUNTIME_DIR"); own && *own) {
        choice.path = Trimmed(own);
        choice.origin = RuntimeFolderOrigin::Named;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        choice.path = Trimmed(std::string(xdg) + "/" + kFolderName);
        choice.origin = RuntimeFolderOrigin::Xdg;
    } else {
        const uid_t uid = geteuid();
        const DefaultPlace place = DefaultRuntimeFolder(uid, "/run", uid == 0 ? std::string() : AccountHome(uid));
        choice.path = place.folder;
        choice.unsafe = place.why;
    }
    return choice;
}

// A real folder (no symbolic link) of this user.
bool IsOwnFolder(const std::string& path, struct stat* st)
{
    return lstat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == geteuid();
}

// The folder holds sockets that accept messages for this user's windows: it must be ours and
// closed to everybody else, also when someone else created it first (in /tmp, say). Nothing is
// written into or followed in a folder that fails; *why says why it fails.
bool IsPrivateFolder(const std::string& path, std::string* why)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        *why = std::string("it cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *why = "it is a symbolic link";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = "it is not a folder";
        return false;
    }
    if (st.st_uid != geteuid()) {
        *why = "it belongs to user " + std::to_string(st.st_uid) + ", not to this user (" + std::to_string(geteuid()) + ")";
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
        *why = std::string("it cannot be closed to other users: ") + std::strerror(errno);
        return false;
    }
    return true;
}

constexpr std::string_view kPublicationPrefix = "wnd-";
constexpr std::string_view kLockSuffix = ".lock";

} // namespace

std::string RuntimeFolder()
{
    std::string folder, why;
    return qv::window::UsableRuntimeFolder(&folder, &why) ? folder : std::string();
}

std::string PublicationBase(const std::string& className, const std::string& title)
{
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return {};
    QByteArray key = QByteArray::fromStdString(LowerAscii(className) + '\n' + LowerAscii(title));
    QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return folder + "/" + std::string(kPublicationPrefix) + hash.toStdString();
}

std::string LowerAscii(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

DefaultPlace DefaultRuntimeFolder(uid_t uid, const std::string& run, const std::string& home)
{
    DefaultPlace place;
    std::string why;
    if (uid == 0) {
        const std::string safe = SafePlace(run, 0, &place.why);
        place.folder = (safe.empty() ? run : safe) + "/" + kFolderName;
        return place;
    }
    // The user's own runtime folder, which the system makes for each user who logs on.
    const std::string own = run + "/user/" + std::to_string(uid);
    struct stat st {};
    if (lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid) {
        const std::string safe = SafePlace(own, uid, &why);
        if (!safe.empty()) {
            place.folder = safe + "/" + kFolderName;
            return place;
        }
    }
    if (home.empty()) {
        place.folder = own + "/" + kFolderName;
        place.why = "user " + std::to_string(uid) + " has neither a folder " + own + " of its own nor a home folder";
        return place;
    }
    const std::string safe = SafePlace(home, uid, &place.why);
    place.folder = Trimmed(safe.empty() ? home : safe) + "/" + kHomeFolderName;
    return place;
}

} // namespace qv::window::detail

namespace qv::window {

bool UsableRuntimeFolder(std::string* folder, std::string* why)
{
    const detail::Choice choice = detail::ChosenFolder();
    const std::string& path = choice.path;
    *folder = path;
    if (!choice.unsafe.empty()) {
        *why = choice.unsafe + ", so that another user could make its name first";
        return false;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = std::string("it cannot be made: ") + std::strerror(errno);
        return false;
    }
    return detail::IsPrivateFolder(path, why);
}

RuntimeFolderOrigin WhereRuntimeFolderComesFrom()
{
    return detail::ChosenFolder().origin;
}

void ProvideQtRuntimeFolder()
{
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return;
    const std::string folder = detail::RuntimeFolder();
    if (folder.empty())
        return; // Qt then says what is wrong
    setenv("QUORVEX_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

void RemoveUnusedPublications()
{
    const detail::Choice choice = detail::ChosenFolder();
    const std::string& folder = choice.path;
    struct stat st {};
    if (!choice.unsafe.empty() || !detail::IsOwnFolder(folder, &st))
        return;
    std::vector<std::string> locks;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name.starts_with(detail::kPublicationPrefix) && name.ends_with(detail::kLockSuffix))
                locks.emplace_back(name);
        }
        closedir(dir);
    }
    for (const std::string& name : locks) {
        // A lock that no process holds: its window is gone, and so is the socket's process.
        const std::string lock = folder + "/" + name;
        const int fd = open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            (void)unlink((lock.substr(0, lock.size() - detail::kLockSuffix.size()) + ".sock").c_str());
            (void)unlink(lock.c_str());
        }
        close(fd);
    }
    if (choice.origin != RuntimeFolderOrigin::Named)
        (void)rmdir(folder.c_str()); // only when nothing else is left in it
}

} // namespace qv::window
