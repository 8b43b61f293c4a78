#pragma once
// CUpgradeKey: the web upgrade's settings and state, HKEY_LOCAL_MACHINE
// "Software\Zantor\Quorvex\Upgrade" (created when missing).
//
// Values: copies of WebUpgrade.ini's GlobalInfo lines ("Description" as the key's default value,
// "IniUrl", "BaseUrl", "WebSetupUrl"; no other name is taken from the file); "LastUpdateCheck"
// (REG_BINARY, a FILETIME of the local time of the last successful download of WebUpgrade.ini);
// "WebSetupPath" (the set-up program that was started); "SetupCancelled" (written by the set-up
// program); the diagnostic values "DebugNeverUpdateTime", "DebugSkipIniDownload" and "Debug" +
// a URL value's name; and "PublicKeyFile", the file of the installation folder that holds the
// public key every download is verified with (default: kDefaultPublicKeyFile).

#include "mailstore/CInstallFolder.h"
#include "host/ProfileFile.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CUpgradeKey {
public:
    static constexpr const char* kKeyPath = "Software\\Zantor\\Quorvex\\Upgrade";
    static constexpr const char* kDefaultPublicKeyFile = "upgrade-key.pub.pem";

    CUpgradeKey();
    virtual ~CUpgradeKey();
    CUpgradeKey(const CUpgradeKey&) = delete;
    CUpgradeKey& operator=(const CUpgradeKey&) = delete;

    // Opens (or creates) the product key and the Upgrade key; false when that fails.
    bool Open();

    // A REG_SZ value without its terminator; false when missing, empty or of another type.
    bool GetString(const char* name, std::string* value);
    bool SetString(const char* name, const std::string& value);
    // A REG_DWORD value; 0 when missing or of another type.
    DWORD GetDword(const char* name);
    // A FILETIME value (8 bytes of REG_BINARY); false when missing or malformed.
    bool GetFileTime(const char* name, std::uint64_t* fileTime);
    bool SetFileTime(const char* name, std::uint64_t fileTime);
    bool DeleteValue(const char* name);

    // Copies the GlobalInfo lines that name a value this key takes from the file; the names of
    // the others go to *refused. False when a value cannot be written.
    bool CopyGlobalInfo(const std::vector<qv::upgrade::ProfileFile::Entry>& lines, std::vector<std::string>* refused);

    // The file of the pinned public key in the installation folder: the one "PublicKeyFile" names
    // (by its name alone, or the folder and the name), else the default. Empty when
    // "PublicKeyFile" names a file anywhere else: no key is then trusted.
    std::string GetPublicKeyPath();
    const std::string& GetInstallFolder() { return m_folder.GetInstallFolder(); }

private:
    HKEY m_productKey = nullptr;
    HKEY m_upgradeKey = nullptr;
    CInstallFolder m_folder;
};
