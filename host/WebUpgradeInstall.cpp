// CWebUpgrade: installing the hot-swap files, registering them, and the roll-back of a failed
// upgrade.

#include "host/CWebUpgrade.h"

#include "host/UpgradeFiles.h"
#include "platform/com/Com.h"

#include <cstdio>

#include <dlfcn.h>

using namespace qv::upgrade;

namespace {

constexpr DWORD ERROR_SHARING_VIOLATION = 32;

} // namespace

bool CWebUpgrade::InstallHotSwapFiles()
{
    Log(2, "Downloading and installing hot swappable components");
    const int count = HotSwapCount();
    if (count == 0) {
        Log(1, "No hot swap components to install");
        return true;
    }
    int number = 0;
    for (UpdateItem& item : m_updateList) {
        if (!m_ini.Read(item.handle)) {
            Log(1, "m_Ini.Read( m_UpdateList.GetHandle( i ) ) failed");
            RollBack();
            return false;
        }
        if (!m_ini.GetHotSwap())
            continue;
        char status[512];
        std::snprintf(status, sizeof status, "Upgrading %s. File %d of %d", m_ini.GetFilename().c_str(), ++number,
                      count);
        Status(status);
        if (m_cancel || !InstallFile(&item)) {
            RollBack();
            return false;
        }
    }
    Log(2, "Hot swap components downloaded and installed");
    for (const UpdateItem& item : m_updateList) {
        std::string target, why;
        if (item.backedUp && m_ini.Read(item.handle) && m_ini.GetFullPath(&target, &why))
            (void)DeleteFileIfAny(BackupPath(target));
    }
    return true;
}

bool CWebUpgrade::InstallFile(UpdateItem* item)
{
    std::string target, why;
    if (!m_ini.GetFullPath(&target, &why)) {
        Log(4, "The section %s is not used: %s", m_ini.GetSectionName().c_str(), why.c_str());
        return false;
    }
    Log(2, "Downloading %s", m_ini.GetFilename().c_str());
    // A library this process has loaded keeps running its old code: it is replaced by the set-up
    // program, never here.
    if (IsLibraryLoaded(target)) {
        Log(4, "Cannot create %s. Error Code: %u", target.c_str(), ERROR_SHARING_VIOLATION);
        return false;
    }
    std::string base = GetUrl("BaseUrl");
    if (base.empty()) {
        Log(4, "Cannot create the URL from the filename");
        return false;
    }
    const std::string url = base + (base.back() == '/' ? "" : "/") + m_ini.GetFilename();
    const std::string work = BesidePath(target, ".download");
    const std::string signature = BesidePath(target, ".sig.download");
    if (!DownloadVerified(url, work, signature, FileLimit(m_ini.GetSize()))) {
        Log(4, "Cannot download the file");
        return false;
    }
    (void)DeleteFileIfAny(signature);
    if (!IsPromisedComponent(work, target, &why)) {
        // Signed, but not the file this section describes: refused as a bad signature is.
        Log(4, "The download of %s is not the file the upgrade describes: %s", m_ini.GetFilename().c_str(), why.c_str());
        (void)DeleteFileIfAny(work);
        Log(4, "Cannot download the file");
        return false;
    }
    if (!PlaceFile(item, target, work))
        return false;
    if (!Register(target, "DllRegisterServer")) {
        Log(4, "Cannot register the component");
        return false;
    }
    item->installed = 1;
    Log(1, "Successful download and install: %s", target.c_str());
    return true;
}

bool CWebUpgrade::PlaceFile(UpdateItem* item, const std::string& target, const std::string& download)
{
    if (FileExists(target)) {
        if (!BackUp(target)) {
            Log(4, "Backup failed");
            (void)DeleteFileIfAny(download);
            return false;
        }
        item->backedUp = 1;
    }
    DWORD rc = RenameFile(download, target);
    if (rc != ERROR_SUCCESS) {
        Log(4, "Cannot copy the file to %s. Error code: %u", target.c_str(), rc);
        (void)DeleteFileIfAny(download);
        return false;
    }
    item->placed = 1;
    return true;
}

bool CWebUpgrade::Register(const std::string& path, const char* function)
{
    if (IsLibraryLoaded(path)) {
        Log(4, "The function, %s, cannot run: %s is in use", function, path.c_str());
        return false;
    }
    bool ok = true;
    m_gate.Begin();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) { // a file that is no library needs no registration
        auto entry = reinterpret_cast<PFN_DllRegisterServer>(dlsym(library, function));
        Log(1, "The function, %s %s.", function, entry ? "exists" : "does not exist");
        if (entry) {
            HRESULT hr = E_UNEXPECTED;
            try {
                hr = entry();
            } catch (...) {
            }
            if (hr != S_OK) {
                Log(4, "The function, %s, failed with %x error", function, static_cast<unsigned>(hr));
                ok = false;
            }
        }
        dlclose(library);
    }
    m_gate.End();
    return ok;
}

std::string CWebUpgrade::BackupPath(const std::string& target)
{
    std::size_t slash = target.rfind('/');
    return CInstallFolder::JoinPath(m_folders.GetBackupFolder(),
                                    slash == std::string::npos ? target : target.substr(slash + 1));
}

bool CWebUpgrade::BackUp(const std::string& target)
{
    return CUpgradeFolders::EnsureFolder(m_folders.GetBackupFolder()) == ERROR_SUCCESS &&
           CopyFileReplacing(target, BackupPath(target)) == ERROR_SUCCESS;
}

bool CWebUpgrade::Restore(const std::string& target)
{
    const std::string backup = BackupPath(target);
    if (!FileExists(backup))
        return true;
    return CopyFileReplacing(backup, target) == ERROR_SUCCESS && DeleteFileIfAny(backup) == ERROR_SUCCESS;
}

bool CWebUpgrade::RollBack()
{
    bool ok = true;
    for (UpdateItem& item : m_updateList) {
        std::string target, why;
        if (!m_ini.Read(item.handle) || !m_ini.GetFullPath(&target, &why))
            continue;
        if (item.backedUp) {
            // The file that was there before, put back and registered again.
            bool restored = Restore(target) && Register(target, "DllRegisterServer");
            if (!restored)
                Log(4, "Cannot put back %s", target.c_str());
            ok = ok && restored;
        } else if (item.placed) {
            // A file this upgrade added: its registration undone, the file removed.
            bool unregistered = Register(target, "DllUnregisterServer");
            bool removed = DeleteFileIfAny(target) == ERROR_SUCCESS && unregistered;
            if (!removed)
                Log(4, "Cannot remove %s", target.c_str());
            ok = ok && removed;
        }
        item.backedUp = item.placed = item.installed = 0;
    }
    return ok;
}
