// CWebUpgrade: the set-up program of an upgrade that cannot be applied while the host runs.

#include "host/CWebUpgrade.h"

#include "host/UpgradeFiles.h"

#include <sys/stat.h>

using namespace qv::upgrade;

bool CWebUpgrade::RunSetupProgram()
{
    const std::string url = GetUrl("WebSetupUrl");
    const std::string name = LastPathPart(url);
    if (url.empty() || name.empty() || name == "." || name == "..") {
        Log(4, "The address of the set-up program (WebSetupUrl) is not usable");
        return false;
    }
    const std::string& folder = m_folders.GetUpgradesFolder();
    if (DWORD rc = CUpgradeFolders::EnsureFolder(folder); rc != ERROR_SUCCESS) {
        Log(4, "Cannot create %s. Error Code: %u", folder.c_str(), rc);
        return false;
    }
    const std::string path = CInstallFolder::JoinPath(folder, name);
    const std::string work = BesidePath(path, ".download");
    const std::string signature = BesidePath(path, ".sig.download");
    // Its size is bounded by the files it is to install (the sum the disk space was checked for).
    std::uint64_t listed = 0;
    for (const UpdateItem& item : m_updateList) {
        if (m_ini.Read(item.handle))
            listed += m_ini.GetSize();
    }
    if (!DownloadVerified(url, work, signature, FileLimit(listed)))
        return false;
    std::string why;
    if (!IsPromisedSetupProgram(work, name, &why)) {
        Log(4, "The download of %s is not the set-up program of this upgrade: %s", name.c_str(), why.c_str());
        (void)DeleteFileIfAny(work);
        (void)DeleteFileIfAny(signature);
        return false;
    }
    // The signature stays beside the program, so that a later start can check it again.
    DWORD rc = RenameFile(signature, path + ".sig");
    if (rc == ERROR_SUCCESS)
        rc = RenameFile(work, path);
    if (rc != ERROR_SUCCESS) {
        Log(4, "Cannot copy the file to %s. Error code: %u", path.c_str(), rc);
        (void)DeleteFileIfAny(work);
        (void)DeleteFileIfAny(signature);
        return false;
    }
    chmod(path.c_str(), 0700);
    if (!StartProgram(path)) {
        Log(4, "Cannot start %s. Error code: %u", path.c_str(), GetLastError());
        return false;
    }
    m_key.SetString("WebSetupPath", path);
    return true;
}

std::string CWebUpgrade::SetupProgramPath()
{
    std::string path;
    if (!m_key.GetString("WebSetupPath", &path))
        return {};
    const std::string& folder = m_folders.GetUpgradesFolder();
    std::string name = path.substr(path.rfind('/') + 1);
    if (path != CInstallFolder::JoinPath(folder, name) || name.empty() || name == "." || name == "..") {
        Log(4, "WebSetupPath %s is not a file of %s; it is not used", path.c_str(), folder.c_str());
        return {};
    }
    return path;
}

bool CWebUpgrade::IsSetupCancelled()
{
    return m_key.GetDword("SetupCancelled") != 0;
}

bool CWebUpgrade::RestartSetupProgram()
{
    const std::string path = SetupProgramPath();
    if (path.empty() || !Verify(path, path + ".sig"))
        return false;
    if (!StartProgram(path)) {
        Log(4, "Cannot start %s. Error code: %u", path.c_str(), GetLastError());
        return false;
    }
    return true;
}

bool CWebUpgrade::RemoveUpgradeBinaries()
{
    if (IsSetupCancelled())
        return true;
    std::string value;
    if (!m_key.GetString("WebSetupPath", &value))
        return true;
    const std::string path = SetupProgramPath();
    bool ok = true;
    if (!path.empty()) {
        ok = DeleteFileIfAny(path) == ERROR_SUCCESS;
        (void)DeleteFileIfAny(path + ".sig");
    }
    m_key.DeleteValue("WebSetupPath");
    return ok;
}
