#pragma once
// CWebUpgrade: the host's web upgrade. At most once a day, at the start of a mail transaction, it
// downloads WebUpgrade.ini, replaces every listed component that is missing or older than the
// listed version and can be exchanged while the host runs ("hot swap"), registering each; and,
// when other files must change, downloads a set-up program and starts it.
//
// Nothing downloaded is used unchecked: WebUpgrade.ini, every component and the set-up program
// come with a detached signature (the file's URL + ".sig") that must verify against the pinned
// public key (CUpgradeKey::GetPublicKeyPath) before the file is read, put in place, loaded or
// started. A file is downloaded beside its target under a work name and renamed over the target
// only after the check, so a library that a process has loaded is never overwritten in place. A
// failed upgrade puts back every file it replaced and removes every file it added. Targets are
// bare file names in the installation folder (CUpgradeIni::GetFullPath).
//
// One object serves one check (or RemoveUpgradeBinaries at start-up, or the set-up question);
// it runs on the calling thread. Cancel may be called from any thread.

#include "diallink/CBusyGate.h"
#include "host/CUpgradeFolders.h"
#include "host/CUpgradeIni.h"
#include "host/CUpgradeKey.h"
#include "mailstore/CNamedLogFile.h"
#include "platform/inet/WinInet.h"
#include "platform/wintypes.h"

#include <atomic>
#include <string>
#include <vector>

struct IUtility;

class CWebUpgrade {
public:
    // utility: the service object for log lines of the host and status texts (may be null; a
    // check then does nothing).
    explicit CWebUpgrade(IUtility* utility);
    virtual ~CWebUpgrade();
    CWebUpgrade(const CWebUpgrade&) = delete;
    CWebUpgrade& operator=(const CWebUpgrade&) = delete;

    // The whole check. *mustShutDown becomes 1 when a set-up program was started (the
    // transaction then ends quietly). Always 0.
    int HandleUpgradeNotification(int* mustShutDown);
    // At start-up: deletes the set-up program of a finished upgrade (unless its set-up was
    // cancelled). True unless the file cannot be deleted.
    bool RemoveUpgradeBinaries();
    // At start-up: says once, as an event, when no upgrade address is set (neither "IniUrl" nor
    // a WebUpgrade.ini in the installation), so that the checks need not say it every time.
    void ReportUnconfigured();
    // The set-up question at start-up: whether the set-up of an upgrade was cancelled, and
    // starting its set-up program again (after verifying it once more).
    bool IsSetupCancelled();
    bool RestartSetupProgram();

    // Downloads url (http or https, the URL's own port) to localPath, replacing it. False with the
    // last error set (ERROR_CANCELLED when cancelled); a partial file is deleted.
    virtual bool Download(const std::string& url, const std::string& localPath);

    // Stops a running check at its next download block or section.
    void Cancel() { m_cancel = true; }

protected:
    // Bytes of the running download read so far; does nothing here.
    virtual void Progress(DWORD bytesRead);
    // A status text for the console (IUtility::SetStatus); nothing without a service object.
    virtual void Status(const std::string& text);

private:
    struct UpdateItem {
        int handle;
        BYTE backedUp;  // the old target is in the Backup folder
        BYTE placed;    // the new file was put in place
        BYTE installed; // ... and registered
    };

    // CWebUpgrade.cpp: the check's steps.
    bool IsTimeToCheck();
    bool BuildUpdateList();
    int HotSwapCount();
    bool HasEnoughDiskSpace();
    void HostLog(int level, const std::string& text);
    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    std::string GetUrl(const char* name);

    // WebUpgradeDescription.cpp: WebUpgrade.ini and the signature checks.
    bool GetDescription();
    bool LocalIniVerifies();
    void CopyGlobalInfo();
    bool Verify(const std::string& file, const std::string& signature);
    bool DownloadVerified(const std::string& url, const std::string& file, const std::string& signature);

    // WebUpgradeInstall.cpp: hot swap, registration and roll-back.
    bool InstallHotSwapFiles();
    bool InstallFile(UpdateItem* item);
    bool PlaceFile(UpdateItem* item, const std::string& target, const std::string& download);
    bool Register(const std::string& path, const char* function);
    bool RollBack();
    bool BackUp(const std::string& target);
    bool Restore(const std::string& target);
    std::string BackupPath(const std::string& target);

    // WebUpgradeDownload.cpp: one HTTP transfer.
    HINTERNET OpenRequest(const URL_COMPONENTSA& parts, HINTERNET* connection);
    bool ReceiveBody(HINTERNET request, const std::string& localPath);
    void ReportStatus(HINTERNET request, const std::string& url, DWORD status);

    // WebUpgradeSetup.cpp: the set-up program.
    bool RunSetupProgram();
    // WebSetupPath when it names a file in the Upgrades folder; "" otherwise.
    std::string SetupProgramPath();

    IUtility* m_utility;
    CBusyGate m_gate;
    CUpgradeIni m_ini;
    CUpgradeKey m_key;
    CUpgradeFolders m_folders;
    CNamedLogFile m_log;
    std::vector<UpdateItem> m_updateList;
    int m_hotSwapCount = -1; // -1: not counted yet
    HINTERNET m_session = nullptr;
    std::atomic<bool> m_cancel{false};
};
