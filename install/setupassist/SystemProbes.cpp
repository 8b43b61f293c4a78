// The exports of SetupAssist that look at the system: free disk space, the system's version and
// whether the relay runs.

#include "host/HostWindow.h"
#include "install/setupassist/KernelVersion.h"
#include "install/setupassist/SetupAssist.h"
#include "platform/window/Window.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/statvfs.h>

namespace {

// Room for "%ld" of a 32-bit number: sign, ten digits, terminator.
constexpr std::size_t kNumberBufferSize = 12;

// The free bytes for an unprivileged writer on the file system of path, or of its nearest folder
// that exists.
bool FreeBytesAt(std::string path, std::uint64_t* bytes)
{
    for (;;) {
        struct statvfs info {};
        if (statvfs(path.c_str(), &info) == 0) {
            *bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
            return true;
        }
        if ((errno != ENOENT && errno != ENOTDIR) || path == "/" || path == ".")
            return false;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        std::size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

int WriteVersionPart(char* buffer, long qv::setup::KernelVersion::*part)
{
    qv::setup::KernelVersion version;
    if (!buffer || !qv::setup::RunningKernelVersion(&version))
        return 0;
    std::snprintf(buffer, kNumberBufferSize, "%ld", version.*part);
    return 1;
}

} // namespace

int GetDiskFree(const char* path, DWORD* bytes)
{
    if (!bytes)
        return 0;
    *bytes = 0;
    std::uint64_t free = 0;
    if (!path || !*path || !FreeBytesAt(path, &free))
        return 0;
    // An installer compares the answer with what it needs: more than fits is "at least 4 GB".
    *bytes = free > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(free);
    return 1;
}

int GetOSMajor(char* buffer)
{
    return WriteVersionPart(buffer, &qv::setup::KernelVersion::major);
}

int GetOSMinor(char* buffer)
{
    return WriteVersionPart(buffer, &qv::setup::KernelVersion::minor);
}

int GetOSBuildNumber(char* buffer)
{
    return WriteVersionPart(buffer, &qv::setup::KernelVersion::build);
}

int CheckIfRunning()
{
    return FindWindowA(qv::host::kWindowClass, qv::host::kWindowTitle) ? 1 : 0;
}
