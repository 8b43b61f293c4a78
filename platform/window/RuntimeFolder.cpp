#include "platform/window/RuntimeFolder.h"

#include "platform/window/Window.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::window::detail {
namespace {

std::string ChosenFolder()
{
    if (const char* own = std::getenv("QUORVEX_RUNTIME_DIR"); own && *own)
        return own;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/quorvex";
    return "/tmp/quorvex-" + std::to_string(getuid());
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
    return folder + "/wnd-" + hash.toStdString();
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
    std::string path = detail::ChosenFolder();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    *folder = path;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = std::string("it cannot be made: ") + std::strerror(errno);
        return false;
    }
    return detail::IsPrivateFolder(path, why);
}

} // namespace qv::window
