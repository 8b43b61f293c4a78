// Which file a piece of code was loaded from: a component registers its own path with it.

#include "platform/com/Com.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

std::string ProgramPath()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The loader keeps a library's name as it was given to dlopen, which may be relative to the
// folder current at that time; the registry needs a path that works from anywhere.
std::string Absolute(const char* path)
{
    char buf[PATH_MAX];
    if (realpath(path, buf))
        return buf;
    return path;
}

} // namespace

namespace qv::com {

std::string ModulePathOf(const void* addressInModule)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (!addressInModule ||
        !dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    // The main program heads the loader's list and has no name of its own there.
    if (!map->l_prev || !map->l_name || !*map->l_name)
        return ProgramPath();
    return Absolute(map->l_name);
}

} // namespace qv::com
