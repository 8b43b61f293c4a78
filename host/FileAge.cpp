#include "host/FileAge.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace qv::host {

FileTimeResult FileCreationTime(const std::string& path, std::int64_t* seconds)
{
    if (path.empty())
        return FileTimeResult::Missing;
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileTimeResult::Missing : FileTimeResult::Unreadable;
    if (info.stx_mask & STATX_BTIME)
        *seconds = info.stx_btime.tv_sec;
    else
        *seconds = info.stx_mtime.tv_sec;
    return FileTimeResult::Found;
}

} // namespace qv::host
