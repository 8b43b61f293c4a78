#include "install/uninstall/UninstallSteps.h"

#include "mailstore/CInstallFolder.h"
#include "host/HostWindow.h"
#include "mailstore/ProductRegistry.h"
#include "install/chainorder/CHookLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace qv::uninstall {
namespace {

// Files Quorvex writes into the installation folder outside the message folders: the shared log,
// the web upgrade's message, and the lock file of a database of the older kind. (The SQLite
// database and its journal belong to the installed files: a journal left by a crash is what
// recovers the database, so it is never deleted apart from it.)
constexpr const char* kLeftoverFiles[] = {"Quorvex log.txt", "upgrade.msg", "Quorvex.ldb"};

// Deletes every entry of the open folder that is not itself a folder.
void DeleteFilesIn(int folderFd)
{
    int walkFd = dup(folderFd);
    DIR* dir = walkFd >= 0 ? fdopendir(walkFd) : nullptr;
    if (!dir) {
        if (walkFd >= 0)
            close(walkFd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        (void)unlinkat(folderFd, name.c_str(), 0); // fails for a folder, which stays
    }
    closedir(dir);
}

} // namespace

bool IsHostRunning()
{
    return FindWindowA(qv::host::kWindowClass, qv::host::kWindowTitle) != nullptr;
}

void RemoveFolderOfFiles(const std::string& folder)
{
    // O_NOFOLLOW: a link in place of the folder is not followed into another folder.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DeleteFilesIn(fd);
    close(fd);
    (void)rmdir(folder.c_str());
}

void RemoveMessagesAndLeftovers()
{
    std::string folder;
    if (!qv::ReadProductString("Install Directory", &folder))
        return;
    const std::string messages = CInstallFolder::JoinPath(folder, "Messages");
    for (const char* name : {"Body", "Incoming"})
        RemoveFolderOfFiles(CInstallFolder::JoinPath(messages, name));
    RemoveFolderOfFiles(messages);
    for (const char* name : kLeftoverFiles)
        (void)unlink(CInstallFolder::JoinPath(folder, name).c_str());
}

void RemoveProductKey()
{
    (void)RegDeleteTreeA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath);
}

void RemoveSocketHook(CHookLibrary& hook)
{
    if (hook.IsHookInstalled())
        hook.UnInstallSocketHook();
    hook.Unload();
}

void RemoveLogonEntry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    (void)RegDeleteValueA(key, kLogonEntry);
    RegCloseKey(key);
}

} // namespace qv::uninstall
