#include "host/CWebUpgrade.h"

#include "host/HostLimits.h"
#include "host/UpgradeFiles.h"
#include "host/UpgradeStrings.h"
#include "interfaces/IUtility.h"

#include <cstdarg>
#include <cstdio>
#include <exception>

using namespace qv::upgrade;

CWebUpgrade::CWebUpgrade(IUtility* utility)
    : m_utility(utility), m_log("Web Upgrade"), m_timeLimitMs(qv::host::kUpgradeCheckLimitMs)
{
    m_key.Open();
}

CWebUpgrade::~CWebUpgrade()
{
    StopClock();
    if (m_session)
        InternetCloseHandle(m_session);
}

void CWebUpgrade::Progress(DWORD /*bytesRead*/)
{
}

void CWebUpgrade::Status(const std::string& text)
{
    if (!m_utility)
        return;
    try {
        m_utility->SetStatus(text.c_str());
    } catch (...) {
        // The status line is a courtesy; the upgrade goes on without it.
    }
}

void CWebUpgrade::HostLog(int level, const std::string& text)
{
    if (m_utility)
        m_utility->Log(level, "Quorvex Main", text.c_str());
}

void CWebUpgrade::Log(int level, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_log.Log(text, level);
}

std::string CWebUpgrade::GetUrl(const char* name)
{
    std::string debugName = std::string("Debug") + name;
    std::string url;
    if (m_key.GetString(debugName.c_str(), &url)) {
        Log(1, "Found %s reg setting, which overrides %s.", debugName.c_str(), name);
        return url;
    }
    m_key.GetString(name, &url);
    return url;
}

int CWebUpgrade::HandleUpgradeNotification(int* mustShutDown)
{
    *mustShutDown = 0;
    if (!m_utility)
        return 0;
    // Without an upgrade address there is nothing to look for (a default installation): that is
    // said once at start-up (ReportUnconfigured), not at every check.
    if (GetUrl("IniUrl").empty())
        return 0;
    HostLog(2, "Looking for an upgrade");
    try {
        RunCheck(mustShutDown);
    } catch (...) {
        HostLog(3, "Caught an exception in HandleUpgradeNotification");
    }
    StopClock();
    if (m_timedOut)
        Log(4, "The upgrade check was stopped: it did not end within %u seconds", m_timeLimitMs / 1000);
    return 0;
}

void CWebUpgrade::RunCheck(int* mustShutDown)
{
    if (!IsTimeToCheck())
        return;
    StartClock();
    HostLog(1, "It's time to get the ini file");
    if (!GetDescription() || !BuildUpdateList())
        return;
    if (m_updateList.empty()) {
        HostLog(1, "Quorvex is up to date");
        return;
    }
    Status(UpgradeString(kStringUpgrading));
    if (!HasEnoughDiskSpace()) {
        Status(UpgradeString(kStringCannotUpgrade));
        HostLog(4, "Not enough disk space to download upgrade files");
        return;
    }
    if (!InstallHotSwapFiles()) {
        HostLog(4, "Upgrade failed");
        Status(UpgradeString(kStringCannotUpgrade));
        return;
    }
    if (HotSwapCount() == static_cast<int>(m_updateList.size())) {
        HostLog(2, "Applied upgrade to Quorvex");
        Status(UpgradeString(kStringUpgraded));
    } else if (RunSetupProgram()) {
        HostLog(2, "Need to shut down Quorvex and apply the upgrade");
        *mustShutDown = 1;
        Status(UpgradeString(kStringUpgraded));
    } else {
        HostLog(4, "Upgrade failed");
        Status(UpgradeString(kStringCannotUpgrade));
    }
}

bool CWebUpgrade::IsTimeToCheck()
{
    if (m_key.GetDword("DebugNeverUpdateTime") != 0) {
        Log(1, "DebugNeverUpdateTime reg setting is non-zero");
        return false;
    }
    // A last check "in the future" (the clock was set back) counts as long ago.
    std::uint64_t last = 0;
    const std::uint64_t now = LocalFileTimeNow();
    bool due = !m_key.GetFileTime("LastUpdateCheck", &last) || last > now || last + 24 * kFileTimeHour < now;
    Log(1, due ? "Okay to check. It's been more than 24 hours." : "Not okay to check. It's been less than 24 hours.");
    return due;
}

bool CWebUpgrade::BuildUpdateList()
{
    m_updateList.clear();
    m_hotSwapCount = -1;
    if (!m_ini.Init())
        return false;
    for (int handle = m_ini.GetFirstHandle(); handle >= 0; handle = m_ini.GetNextHandle(handle)) {
        if (m_cancel) {
            m_updateList.clear();
            return false;
        }
        if (!m_ini.IsValid())
            continue;
        std::string target, why;
        if (!m_ini.GetFullPath(&target, &why)) {
            Log(4, "The section %s is not used: %s", m_ini.GetSectionName().c_str(), why.c_str());
            continue;
        }
        if (!FileExists(target) || m_ini.IsNewerThan(target))
            m_updateList.push_back({handle, 0, 0, 0});
    }
    return true;
}

int CWebUpgrade::HotSwapCount()
{
    if (m_hotSwapCount < 0) {
        m_hotSwapCount = 0;
        for (const UpdateItem& item : m_updateList) {
            if (m_ini.Read(item.handle) && m_ini.GetHotSwap())
                ++m_hotSwapCount;
        }
    }
    return m_hotSwapCount;
}

bool CWebUpgrade::HasEnoughDiskSpace()
{
    std::uint64_t needed = 0;
    for (const UpdateItem& item : m_updateList) {
        if (m_ini.Read(item.handle))
            needed += m_ini.GetSize();
    }
    if (needed == 0)
        return true;
    std::uint64_t free = 0;
    return FreeBytes(m_folders.GetInstallFolder(), &free) && needed < free;
}
