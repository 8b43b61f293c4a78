// CWebUpgrade: WebUpgrade.ini (downloaded, verified, put in place) and the signature checks.

#include "host/CWebUpgrade.h"

#include "host/UpgradeFiles.h"
#include "platform/trust/VerifyFileSignature.h"

using namespace qv::upgrade;

bool CWebUpgrade::Verify(const std::string& file, const std::string& signature)
{
    const std::string key = m_key.GetPublicKeyPath();
    if (key.empty()) {
        Log(4, "Signature check failed: PublicKeyFile names no file of the installation folder %s",
            m_key.GetInstallFolder().c_str());
        return false;
    }
    std::string error;
    if (VerifyFileSignature(file, signature, key, &error))
        return true;
    Log(4, "Signature check failed: %s", error.c_str());
    return false;
}

bool CWebUpgrade::DownloadVerified(const std::string& url, const std::string& file, const std::string& signature,
                                   std::uint64_t maxBytes)
{
    if (Download(url, file, maxBytes) && Download(SignatureUrl(url), signature, kMaxSignatureBytes) &&
        Verify(file, signature))
        return true;
    DWORD error = GetLastError();
    (void)DeleteFileIfAny(file);
    (void)DeleteFileIfAny(signature);
    SetLastError(error);
    return false;
}

bool CWebUpgrade::LocalIniVerifies()
{
    const std::string& path = m_ini.GetPath();
    return FileExists(path) && Verify(path, path + ".sig");
}

void CWebUpgrade::CopyGlobalInfo()
{
    if (!FileExists(m_ini.GetPath()))
        return;
    if (!LocalIniVerifies()) {
        Log(4, "%s is not signed by the upgrade key; it is not used", m_ini.GetPath().c_str());
        return;
    }
    std::vector<qv::upgrade::ProfileFile::Entry> lines;
    if (!m_ini.Init() || !m_ini.ReadGlobalInfo(&lines))
        return;
    std::vector<std::string> refused;
    if (!m_key.CopyGlobalInfo(lines, &refused))
        Log(4, "Cannot copy the GlobalInfo section into the Upgrade key");
    for (const std::string& name : refused)
        Log(3, "The GlobalInfo value %s is not taken into the Upgrade key", name.c_str());
}

bool CWebUpgrade::GetDescription()
{
    CopyGlobalInfo();
    if (m_key.GetDword("DebugSkipIniDownload") != 0) {
        Log(1, "Found DebugSkipIniDownload reg entry. Skipping ini download...");
        return LocalIniVerifies();
    }
    const std::string url = GetUrl("IniUrl");
    if (url.empty()) {
        // Not configured (a default installation): said once at start-up (ReportUnconfigured).
        Log(1, "The address of %s (IniUrl) is not set", CUpgradeIni::kFileName);
        return false;
    }
    if (url.find('/') == std::string::npos) {
        Log(4, "The address of %s (IniUrl) is not an address: %s", CUpgradeIni::kFileName, url.c_str());
        return false;
    }
    // Downloaded beside the file in use and put in place only once its signature verified.
    const std::string& local = m_ini.GetPath();
    const std::string work = BesidePath(local, ".download");
    const std::string workSignature = BesidePath(local, ".sig.download");
    if (!DownloadVerified(url, work, workSignature, kMaxDescriptionBytes))
        return false;
    // The signature does not say when the description was made: an earlier one sent again would
    // turn the addresses back and bring back files since retired. A description is taken only
    // when it promises a file newer than the installed one. The download itself worked, so the
    // next look is a day later as after any description.
    std::vector<std::string> unused;
    const Offer offer = DescriptionOffer(work, &unused);
    if (offer != Offer::Newer) {
        for (const std::string& line : unused)
            Log(4, "%s", line.c_str());
        if (offer == Offer::Nothing)
            HostLog(1, "Quorvex is up to date");
        else
            Log(4, "%s promises no file newer than those installed; it is not used", UrlForLog(url).c_str());
        (void)DeleteFileIfAny(work);
        (void)DeleteFileIfAny(workSignature);
        m_key.SetFileTime("LastUpdateCheck", LocalFileTimeNow());
        return false;
    }
    DWORD rc = RenameFile(workSignature, local + ".sig");
    if (rc == ERROR_SUCCESS)
        rc = RenameFile(work, local);
    if (rc != ERROR_SUCCESS) {
        Log(4, "Cannot copy the file to %s. Error code: %u", local.c_str(), rc);
        (void)DeleteFileIfAny(work);
        (void)DeleteFileIfAny(workSignature);
        return false;
    }
    m_key.SetFileTime("LastUpdateCheck", LocalFileTimeNow());
    CopyGlobalInfo();
    return true;
}

CWebUpgrade::Offer CWebUpgrade::DescriptionOffer(const std::string& path, std::vector<std::string>* unused)
{
    CUpgradeIni description;
    if (!description.Init(path))
        return Offer::Earlier;
    bool newer = false, earlier = false;
    for (int handle = description.GetFirstHandle(); handle >= 0; handle = description.GetNextHandle(handle)) {
        if (!description.IsValid())
            continue;
        std::string target, why;
        if (!description.GetFullPath(&target, &why)) {
            unused->push_back("The section " + description.GetSectionName() + " is not used: " + why);
            continue;
        }
        if (!FileExists(target) || description.IsOlderThan(target))
            earlier = true;
        else if (description.IsNewerThan(target))
            newer = true;
    }
    return newer ? Offer::Newer : earlier ? Offer::Earlier : Offer::Nothing;
}

void CWebUpgrade::ReportUnconfigured()
{
    if (GetUrl("IniUrl").empty() && !FileExists(m_ini.GetPath()))
        Log(2, "No upgrade address (IniUrl) is set: Quorvex does not look for upgrades");
}
