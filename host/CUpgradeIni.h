#pragma once
// CUpgradeIni: the reader of WebUpgrade.ini, the description of an upgrade that the web upgrade
// downloads and ChainOrder reads.
//
// The file lies in the installation folder. Its section "GlobalInfo" holds the upgrade's
// addresses (IniUrl, BaseUrl, WebSetupUrl) and its description; every other section describes one
// file: Version ("a.b.c.d"), Size (bytes to download), HotSwap and DeferUpdate (0 or 1), Location
// (empty: the installation folder; "%system%": the system folder) and Filename.
//
// Init reads the file afresh; the handles and section reads that follow work on what it read. A
// handle is the position of a section in the file's list of sections; -1 means none.

#include "host/CUpgradeFolders.h"
#include "host/ProfileFile.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

class CUpgradeIni {
public:
    static constexpr const char* kFileName = "WebUpgrade.ini";
    static constexpr const char* kGlobalSection = "GlobalInfo";
    // The largest Size a section may give: far above any file of the installation, and the bound
    // of that file's download (CWebUpgrade::FileLimit) stays a bound.
    static constexpr DWORD kMaxSize = 256 * 1024 * 1024;

    // The path of WebUpgrade.ini: the installation folder (or "." when it is unknown) + "/" +
    // kFileName.
    const std::string& GetPath();

    // Reads the file; false when it cannot be read (the reader is then empty).
    bool Init();
    // Reads another description in its place (a download not yet taken).
    bool Init(const std::string& path);
    // The first file section's handle (a first section "GlobalInfo", in any case, is skipped),
    // read into the current entry; -1 when there is none.
    int GetFirstHandle();
    // The next file section after handle, read into the current entry; -1 at the end.
    int GetNextHandle(int handle);
    // Reads a section into the current entry: true when it describes a file (a version of four
    // groups, a Size above 0 and at most kMaxSize); otherwise the entry is cleared.
    bool Read(int handle);
    bool Read(const std::string& section);
    // The GlobalInfo lines as name and value; a ";" ends a value, blanks before it dropped.
    // False when the section is missing.
    bool ReadGlobalInfo(std::vector<qv::upgrade::ProfileFile::Entry>* lines) const;

    // The current entry.
    bool IsValid() const { return m_valid; }
    const std::string& GetSectionName() const { return m_section; }
    BYTE GetHotSwap() const { return m_hotSwap; }
    BYTE GetDeferUpdate() const { return m_deferUpdate; }
    DWORD GetVersionHigh() const { return m_versionHigh; } // a << 16 | b
    DWORD GetVersionLow() const { return m_versionLow; }   // c << 16 | d
    DWORD GetSize() const { return m_size; }
    const std::string& GetLocation() const { return m_location; }
    const std::string& GetFilename() const { return m_filename; }
    // Location is "%system%" (any case).
    bool IsSystemLocation() const;

    // The entry's target: the installation folder + "/" + Filename. Only bare file names in the
    // installation folder are targets: a Location that names another folder (the system folder
    // included) or a Filename with a folder part, "." or ".." gives false and *why says so.
    bool GetFullPath(std::string* path, std::string* why);

    // Whether the entry's version is newer than the version record of the file at path. A file
    // without a record (or that cannot be read) is never older; a record without a readable file
    // version counts as 0.0.0.0.
    bool IsNewerThan(const std::string& path) const;
    // Whether the file at path has a version record whose file version is newer than the entry's
    // (the installed file is newer than the one described).
    bool IsOlderThan(const std::string& path) const;

    CUpgradeFolders& GetFolders() { return m_folders; }

private:
    void ClearEntry();
    int NextFileSection(int from) const;

    CUpgradeFolders m_folders;
    qv::upgrade::ProfileFile m_profile;
    std::string m_path;

    std::string m_section;
    BYTE m_hotSwap = 0;
    BYTE m_deferUpdate = 0;
    DWORD m_versionHigh = 0;
    DWORD m_versionLow = 0;
    DWORD m_size = 0;
    std::string m_location;
    std::string m_filename;
    bool m_valid = false;
};
