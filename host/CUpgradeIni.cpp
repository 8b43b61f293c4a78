#include "host/CUpgradeIni.h"

#include "platform/version/VersionRecord.h"

#include <climits>

using qv::upgrade::EqualNoCase;

namespace {

// GetPrivateProfileInt's reading: an optional sign and the leading digits; 0 when there are none.
int ProfileInt(const std::string& text)
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > INT_MAX)
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

bool IsBareFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

const std::string& CUpgradeIni::GetPath()
{
    if (m_path.empty()) {
        const std::string& folder = m_folders.GetInstallFolder();
        m_path = CInstallFolder::JoinPath(folder.empty() ? std::string(".") : folder, kFileName);
    }
    return m_path;
}

bool CUpgradeIni::Init()
{
    return Init(GetPath());
}

bool CUpgradeIni::Init(const std::string& path)
{
    ClearEntry();
    return m_profile.Load(path) == ERROR_SUCCESS;
}

void CUpgradeIni::ClearEntry()
{
    m_section.clear();
    m_hotSwap = m_deferUpdate = 0;
    m_versionHigh = m_versionLow = 0;
    m_size = 0;
    m_location.clear();
    m_filename.clear();
    m_valid = false;
}

int CUpgradeIni::NextFileSection(int from) const
{
    const auto& names = m_profile.SectionNames();
    for (int i = from; i >= 0 && i < static_cast<int>(names.size()); ++i) {
        if (!EqualNoCase(names[static_cast<std::size_t>(i)], kGlobalSection))
            return i;
    }
    return -1;
}

int CUpgradeIni::GetFirstHandle()
{
    int handle = NextFileSection(0);
    if (handle >= 0)
        Read(handle);
    return handle;
}

int CUpgradeIni::GetNextHandle(int handle)
{
    int next = handle < 0 ? -1 : NextFileSection(handle + 1);
    if (next >= 0)
        Read(next);
    return next;
}

bool CUpgradeIni::Read(int handle)
{
    const auto& names = m_profile.SectionNames();
    if (handle < 0 || handle >= static_cast<int>(names.size())) {
        ClearEntry();
        return false;
    }
    return Read(names[static_cast<std::size_t>(handle)]);
}

bool CUpgradeIni::Read(const std::string& section)
{
    ClearEntry();
    std::string version, size, text;
    if (!m_profile.Section(section))
        return false;
    m_section = section;
    m_hotSwap = m_profile.GetString(section, "HotSwap", &text) && ProfileInt(text) != 0;
    m_deferUpdate = m_profile.GetString(section, "DeferUpdate", &text) && ProfileInt(text) != 0;
    const int bytes = m_profile.GetString(section, "Size", &size) ? ProfileInt(size) : 0;
    if (!m_profile.GetString(section, "Version", &version) ||
        !qv::version::ParseVersion(version, &m_versionHigh, &m_versionLow) || bytes <= 0 ||
        static_cast<DWORD>(bytes) > kMaxSize) {
        ClearEntry();
        return false;
    }
    m_size = static_cast<DWORD>(bytes);
    m_profile.GetString(section, "Location", &m_location);
    m_profile.GetString(section, "Filename", &m_filename);
    m_valid = true;
    return true;
}

bool CUpgradeIni::ReadGlobalInfo(std::vector<qv::upgrade::ProfileFile::Entry>* lines) const
{
    lines->clear();
    const auto* entries = m_profile.Section(kGlobalSection);
    if (!entries)
        return false;
    for (auto [name, value] : *entries) {
        value = value.substr(0, value.find(';'));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (!name.empty())
            lines->emplace_back(name, value);
    }
    return true;
}

bool CUpgradeIni::IsSystemLocation() const
{
    return EqualNoCase(m_location, "%system%");
}

bool CUpgradeIni::GetFullPath(std::string* path, std::string* why)
{
    path->clear();
    if (!m_valid) {
        *why = "no file section has been read";
        return false;
    }
    if (!m_location.empty()) {
        *why = IsSystemLocation() ? "its Location is the system folder, which is outside the installation folder"
                                  : "its Location \"" + m_location + "\" is not the installation folder";
        return false;
    }
    if (!IsBareFileName(m_filename)) {
        *why = "its Filename \"" + m_filename + "\" is not a file name in the installation folder";
        return false;
    }
    const std::string& folder = m_folders.GetInstallFolder();
    if (folder.empty()) {
        *why = "the installation folder is unknown";
        return false;
    }
    *path = CInstallFolder::JoinPath(folder, m_filename);
    return true;
}

namespace {

// The file version of the record of the file at path (0.0.0.0 when the record has none that can
// be read); false when the file has no record.
bool InstalledVersion(const std::string& path, DWORD* high, DWORD* low)
{
    qv::version::VersionRecord record;
    DWORD rc = qv::version::ReadVersionRecord(path, &record);
    if (rc != ERROR_SUCCESS && rc != static_cast<DWORD>(ERROR_INVALID_DATA))
        return false;
    const std::string* fileVersion = record.Find("FileVersion");
    if (!fileVersion || !qv::version::ParseVersion(*fileVersion, high, low))
        *high = *low = 0;
    return true;
}

} // namespace

bool CUpgradeIni::IsNewerThan(const std::string& path) const
{
    DWORD high = 0, low = 0;
    if (!InstalledVersion(path, &high, &low))
        return false;
    return m_versionHigh > high || (m_versionHigh == high && m_versionLow > low);
}

bool CUpgradeIni::IsOlderThan(const std::string& path) const
{
    DWORD high = 0, low = 0;
    if (!InstalledVersion(path, &high, &low))
        return false;
    return high > m_versionHigh || (high == m_versionHigh && low > m_versionLow);
}
