#include "host/CUpgradeFolders.h"

#include "popfetch/TextFile.h"

void CUpgradeFolders::Build()
{
    if (!m_upgrades.empty())
        return;
    m_upgrades = JoinPath(GetInstallFolder(), "Upgrades");
    m_backup = JoinPath(m_upgrades, "Backup");
    m_defer = JoinPath(m_upgrades, "Defer");
}

const std::string& CUpgradeFolders::GetUpgradesFolder()
{
    Build();
    return m_upgrades;
}

const std::string& CUpgradeFolders::GetBackupFolder()
{
    Build();
    return m_backup;
}

const std::string& CUpgradeFolders::GetDeferFolder()
{
    Build();
    return m_defer;
}

DWORD CUpgradeFolders::EnsureFolder(const std::string& folder)
{
    return qv::files::MakeFolders(folder, 0700);
}
