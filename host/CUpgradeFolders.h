#pragma once
// CUpgradeFolders: the web upgrade's folders in the installation folder: "Upgrades" (the
// downloaded set-up program), and in it "Backup" (the files a running upgrade replaced) and
// "Defer" (files that are put in place at the next logon). Only the paths are built here;
// EnsureFolder creates a folder when a file is first put into it.

#include "mailstore/CInstallFolder.h"
#include "platform/wintypes.h"

class CUpgradeFolders : public CInstallFolder {
public:
    // Each reference stays valid while the object lives.
    const std::string& GetUpgradesFolder();
    const std::string& GetBackupFolder();
    const std::string& GetDeferFolder();

    // Creates folder (and "Upgrades" above it) when missing, mode 0700. ERROR_SUCCESS or the
    // error of the failed creation.
    [[nodiscard]] static DWORD EnsureFolder(const std::string& folder);

private:
    void Build();

    std::string m_upgrades;
    std::string m_backup;
    std::string m_defer;
};
