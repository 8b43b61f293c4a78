// regsvr: registers or unregisters component libraries by calling their DllRegisterServer or
// DllUnregisterServer.
//
//   regsvr [-u] [--optional] [-q] LIBRARY.so...
//
// -u          unregister (DllUnregisterServer) instead of registering
// --optional  a library that loads but has no such export is skipped quietly (the install
//             step runs the tool over every library it installs)
// -q          no line on success
// Exit status: 0 when every library succeeded, 1 when one failed, 2 for a usage error.

#include "platform/com/Com.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

struct Options {
    bool unregister = false;
    bool optional = false;
    bool quiet = false;
    std::vector<std::string> libraries;
};

void Usage(std::FILE* out)
{
    std::fprintf(out, "usage: regsvr [-u] [--optional] [-q] LIBRARY.so...\n"
                      "  -u          call DllUnregisterServer instead of DllRegisterServer\n"
                      "  --optional  skip a library without the export quietly\n"
                      "  -q          print nothing on success\n");
}

// Returns 0 to go on, else the exit status.
int ParseArguments(int argc, char** argv, Options* options)
{
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (endOfOptions || arg.empty() || arg[0] != '-')
            options->libraries.push_back(arg);
        else if (arg == "--")
            endOfOptions = true;
        else if (arg == "-u" || arg == "--unregister")
            options->unregister = true;
        else if (arg == "--optional")
            options->optional = true;
        else if (arg == "-q" || arg == "--quiet")
            options->quiet = true;
        else if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return -1;
        } else {
            std::fprintf(stderr, "regsvr: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (options->libraries.empty()) {
        Usage(stderr);
        return 2;
    }
    return 0;
}

// The library's own code finds its path with the loader's name for it (ModulePathOf), so it
// is loaded by its full path: that is the path it registers.
bool FullPath(const std::string& path, std::string* full)
{
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        return false;
    *full = buf;
    return true;
}

// Calls the registration export of one library; true on success (or a quiet skip).
bool Run(const Options& options, const std::string& library)
{
    const char* exportName = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::string path;
    if (!FullPath(library, &path)) {
        std::fprintf(stderr, "regsvr: %s: %s\n", library.c_str(), std::strerror(errno));
        return false;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    auto entry = reinterpret_cast<PFN_DllRegisterServer>(dlsym(handle, exportName));
    if (!entry) {
        if (options.optional)
            return true;
        std::fprintf(stderr, "regsvr: %s does not export %s\n", path.c_str(), exportName);
        return false;
    }
    HRESULT hr = E_FAIL;
    try {
        hr = entry();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "regsvr: %s in %s threw: %s\n", exportName, path.c_str(), e.what());
        return false;
    } catch (...) {
        std::fprintf(stderr, "regsvr: %s in %s threw an exception\n", exportName, path.c_str());
        return false;
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: HRESULT 0x%08X\n", exportName, path.c_str(),
                     static_cast<unsigned>(hr));
        return false;
    }
    if (!options.quiet)
        std::printf("regsvr: %s in %s succeeded.\n", exportName, path.c_str());
    // The library stays loaded until the program ends: objects it made may still be alive.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int rc = ParseArguments(argc, argv, &options);
    if (rc != 0)
        return rc < 0 ? 0 : rc;
    CoInitialize(nullptr);
    bool ok = true;
    for (const auto& library : options.libraries)
        ok = Run(options, library) && ok;
    CoUninitialize();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
