// CWebUpgrade: what a downloaded file is. A signature says only that the upgrade key signed the
// bytes; any file it ever signed (an older build, another library, WebUpgrade.ini itself) would
// verify under any name. The version record that the build writes into every module names the
// file and gives its version, so a verified download is taken only when that record is the one
// the description promised.

#include "host/CWebUpgrade.h"

#include "host/UpgradeFiles.h"
#include "platform/version/VersionRecord.h"

#include <cstdio>

using namespace qv::upgrade;

namespace {

std::string VersionText(DWORD high, DWORD low)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(high >> 16), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 16), static_cast<unsigned>(low & 0xFFFF));
    return text;
}

// The name and file version of the record of the file at path; false with *why set when it has
// no record or the record lacks either.
bool ReadIdentity(const std::string& path, std::string* name, DWORD* high, DWORD* low, std::string* why)
{
    qv::version::VersionRecord record;
    if (qv::version::ReadVersionRecord(path, &record) != ERROR_SUCCESS) {
        *why = "it carries no version record";
        return false;
    }
    const std::string* original = record.Find("OriginalFilename");
    const std::string* version = record.Find("FileVersion");
    if (!original || !version || !qv::version::ParseVersion(*version, high, low)) {
        *why = "its version record gives no file name or version";
        return false;
    }
    *name = *original;
    return true;
}

} // namespace

bool CWebUpgrade::IsPromisedComponent(const std::string& path, const std::string& target, std::string* why)
{
    std::string name;
    DWORD high = 0, low = 0;
    if (!ReadIdentity(path, &name, &high, &low, why))
        return false;
    const std::string& filename = m_ini.GetFilename();
    if (name != filename) {
        *why = "it is " + name + ", not " + filename;
        return false;
    }
    const std::string promised = VersionText(m_ini.GetVersionHigh(), m_ini.GetVersionLow());
    if (high != m_ini.GetVersionHigh() || low != m_ini.GetVersionLow()) {
        *why = "it is version " + VersionText(high, low) + ", not " + promised;
        return false;
    }
    if (FileExists(target) && !m_ini.IsNewerThan(target)) {
        *why = "version " + promised + " is not newer than the installed file";
        return false;
    }
    if (IsLibraryName(filename) && ReadElfKind(path) != ElfKind::Library) {
        *why = "it is not a shared library of this machine";
        return false;
    }
    return true;
}

bool CWebUpgrade::IsPromisedSetupProgram(const std::string& path, const std::string& name, std::string* why)
{
    std::string original;
    DWORD high = 0, low = 0;
    if (!ReadIdentity(path, &original, &high, &low, why))
        return false;
    if (original != name) {
        *why = "it is " + original + ", not " + name;
        return false;
    }
    if (ReadElfKind(path) != ElfKind::Program) {
        *why = "it is not a program of this machine";
        return false;
    }
    // The newest of the files it is to install: a set-up program older than that is an earlier
    // upgrade's.
    DWORD newestHigh = 0, newestLow = 0;
    for (const UpdateItem& item : m_updateList) {
        if (!m_ini.Read(item.handle) || m_ini.GetHotSwap())
            continue;
        DWORD h = m_ini.GetVersionHigh(), l = m_ini.GetVersionLow();
        if (h > newestHigh || (h == newestHigh && l > newestLow)) {
            newestHigh = h;
            newestLow = l;
        }
    }
    if (high < newestHigh || (high == newestHigh && low < newestLow)) {
        *why = "it is version " + VersionText(high, low) + ", older than the upgrade's files (" +
               VersionText(newestHigh, newestLow) + ")";
        return false;
    }
    return true;
}
