#include "console/sheet/HostProgram.h"

#include <unistd.h>

namespace qv::console {

std::string HostProgramPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::string HostProgramFolder()
{
    const std::string path = HostProgramPath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace qv::console
