// qvuninstall: the uninstaller's own part, which scripts/uninstall-quorvex.sh runs.
//
//   qvuninstall INSTALL-FOLDER
//
// Loads the uninstall library (libuninstall.so, beside this program) and calls its exports, as the
// uninstaller does before it removes the program files: it refuses while the relay runs, and
// otherwise removes the message folders, the log, the registry branch, the data source, the socket
// hook, the logon entry and the hosts-file section. Then it unregisters the components and deletes
// the programs and libraries (the files whose version record names Quorvex) from INSTALL-FOLDER.
// Last, it deletes what the installation made on Linux and leaves nothing in: the registry
// store's keys on the way to Quorvex's own, the store file when nothing else is in it, and the
// lock files of the relay's windows in the runtime folder. Other files are left to the caller.
//
// Exit status: 0 when done; 1 when the relay runs (nothing removed) or the library cannot be
// used; 2 for a usage error or a folder that is not where Quorvex is installed.

#include "mailstore/CInstallFolder.h"
#include "mailstore/ProductRegistry.h"
#include "install/uninstall/InstalledModules.h"
#include "install/uninstall/RegistryLeftovers.h"
#include "install/uninstall/UninstallExports.h"
#include "platform/com/Com.h"
#include "platform/window/Window.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool RealFolder(const std::string& path, std::string* real)
{
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return false;
    *real = buffer;
    return true;
}

// The installation the registry names must be the folder given (when it names one at all).
bool IsTheInstallation(const std::string& folder)
{
    std::string registered;
    if (!qv::ReadProductString("Install Directory", &registered))
        return true;
    std::string real;
    if (RealFolder(registered, &real) && real == folder)
        return true;
    std::fprintf(stderr, "qvuninstall: Quorvex is installed in %s, not in %s\n", registered.c_str(), folder.c_str());
    return false;
}

// 0 when the library's exports ran, 1 when the relay runs or the library cannot be used.
int CallUninstallLibrary()
{
    const std::string path = CInstallFolder::JoinPath(CInstallFolder::ProgramFolder(), "libuninstall.so");
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto initialize = library ? reinterpret_cast<PFN_UninstInitialize>(dlsym(library, "UninstInitialize")) : nullptr;
    auto uninitialize =
        library ? reinterpret_cast<PFN_UninstUnInitialize>(dlsym(library, "UninstUnInitialize")) : nullptr;
    if (!initialize || !uninitialize) {
        const char* why = dlerror();
        std::fprintf(stderr, "qvuninstall: cannot use %s: %s\n", path.c_str(), why ? why : "exports missing");
        return 1;
    }
    int result = initialize(nullptr);
    uninitialize();
    dlclose(library);
    return result == -1 ? 1 : 0;
}

int RemoveModules(const std::string& folder)
{
    const std::vector<std::string> modules = qv::uninstall::InstalledModules(folder);
    CoInitialize(nullptr);
    for (const std::string& name : qv::uninstall::UnregisterComponents(folder, modules))
        std::fprintf(stderr, "qvuninstall: warning: %s could not be unregistered\n", name.c_str());
    CoUninitialize();
    int rc = 0;
    for (const std::string& name : modules) {
        const std::string path = folder + "/" + name;
        if (unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "qvuninstall: cannot delete %s: %s\n", path.c_str(), std::strerror(errno));
            rc = 1;
        }
    }
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: qvuninstall INSTALL-FOLDER\n");
        return 2;
    }
    std::string folder;
    if (!RealFolder(argv[1], &folder)) {
        std::fprintf(stderr, "qvuninstall: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    if (!IsTheInstallation(folder))
        return 2;
    if (int rc = CallUninstallLibrary(); rc != 0)
        return rc;
    const int rc = RemoveModules(folder);
    qv::uninstall::RemoveEmptyRegistry();
    qv::window::RemoveUnusedPublications();
    return rc;
}
