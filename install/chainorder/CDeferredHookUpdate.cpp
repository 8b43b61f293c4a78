#include "install/chainorder/CDeferredHookUpdate.h"

#include "install/chainorder/CHookLibrary.h"
#include "popfetch/TextFile.h"

#include <strings.h>
#include <sys/stat.h>

namespace {

bool IsRegularFile(const std::string& path, mode_t* mode)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *mode = info.st_mode & 07777;
    return true;
}

// Replaces to with a copy of from (keeping to's permissions when it exists, else from's).
bool CopyOver(const std::string& from, const std::string& to)
{
    mode_t mode = 0;
    std::string content;
    if (!IsRegularFile(from, &mode) || qv::files::ReadWholeFile(from, &content) != ERROR_SUCCESS)
        return false;
    return qv::files::ReplaceFile(to, content, ".copy", mode) == ERROR_SUCCESS;
}

} // namespace

bool CDeferredHookUpdate::Run()
{
    bool result = false;
    if (!m_ini.Init())
        return result;
    for (int handle = m_ini.GetFirstHandle(); handle != -1; handle = m_ini.GetNextHandle(handle)) {
        if (IsHookSection())
            result = ApplySection();
    }
    return result;
}

bool CDeferredHookUpdate::IsHookSection() const
{
    return m_ini.IsValid() && m_ini.GetDeferUpdate() != 0 &&
           strcasecmp(m_ini.GetFilename().c_str(), kHookFileName) == 0;
}

bool CDeferredHookUpdate::ApplySection()
{
    std::string target;
    std::string why;
    if (!m_ini.GetFullPath(&target, &why))
        return false;
    CHookLibrary hook;
    hook.UnInstallSocketHook();
    bool replaced = ReplaceTarget(target);
    hook.InstallSocketHook();
    hook.Unload();
    return replaced;
}

bool CDeferredHookUpdate::ReplaceTarget(const std::string& target)
{
    CUpgradeFolders& folders = m_ini.GetFolders();
    const std::string& name = m_ini.GetFilename();
    const std::string backup = CInstallFolder::JoinPath(folders.GetBackupFolder(), name);
    mode_t mode = 0;
    bool backedUp = false;
    if (IsRegularFile(target, &mode)) {
        if (CUpgradeFolders::EnsureFolder(folders.GetBackupFolder()) != ERROR_SUCCESS || !CopyOver(target, backup))
            return false;
        backedUp = true;
    }
    const std::string deferred = CInstallFolder::JoinPath(folders.GetDeferFolder(), name);
    if (CUpgradeFolders::EnsureFolder(folders.GetDeferFolder()) == ERROR_SUCCESS && CopyOver(deferred, target))
        return true;
    // Only the backup made just now is put back: an older one in the folder is another file's past.
    if (backedUp)
        (void)CopyOver(backup, target);
    return false;
}
