#include "platform/window/RuntimeFolder.h"

#include "platform/window/Window.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::window::detail {
namespace {

// The folder without trailing slashes; *named tells whether $QUORVEX_RUNTIME_DIR names it.
std::string ChosenFolder(bool* named = nullptr)
{
    std::string path;
    const char* own = std::getenv("QUORVEX_RUNTIME_DIR");
    if (named)
        *named = own && *own;
    if (own && *own)
        path = own;
    else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        path = std::string(xdg) + "/quorvex";
    else
        path = "/tmp/quorvex-" + std::to_string(getuid());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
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

} // namespace qv::window::detail

namespace qv::window {

bool UsableRuntimeFolder(std::string* folder, std::string* why)
{
    const std::string path = detail::ChosenFolder();
    *folder = path;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = std::string("it cannot be made: ") + std::strerror(errno);
        return false;
    }
    return detail::IsPrivateFolder(path, why);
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
    bool named = false;
    const std::string folder = detail::ChosenFolder(&named);
    struct stat st {};
    if (!detail::IsOwnFolder(folder, &st))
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
    if (!named)
        (void)rmdir(folder.c_str()); // only when nothing else is left in it
}

} // namespace qv::window
