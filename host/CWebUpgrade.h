#pragma once
// CWebUpgrade: the host's web upgrade. At most once a day, at the start of a mail transaction, it
// downloads WebUpgrade.ini, replaces every listed component that is missing or older than the
// listed version and can be exchanged while the host runs ("hot swap"), registering each; and,
// when other files must change, downloads a set-up program and starts it.
//
// Nothing downloaded is used unchecked: WebUpgrade.ini, every component and the set-up program
// come with a detached signature (the file's URL + ".sig") that must verify against the pinned
// public key (CUpgradeKey::GetPublicKeyPath) before the file is read, put in place, loaded or
// started. A signature proves only who signed the bytes, so a signed file must also be the file
// it is fetched as (IsPromisedComponent, IsPromisedSetupProgram): its version record names it
// and gives the version promised, newer than the one installed. A description is taken only when
// it promises a file newer than the installed one (DescriptionOffer): an earlier one sent again
// would turn the addresses back and bring back files since retired. A file
// is downloaded beside its target under a work name and renamed over the target only after these
// checks, so a library that a process has loaded is never overwritten in place. A failed upgrade
// puts back every file it replaced and removes every file it added. Targets are bare file names
// in the installation folder (CUpgradeIni::GetFullPath).
//
// Bounds: a download stops once it passes its limit (the description kMaxDescriptionBytes, a
// signature kMaxSignatureBytes, a file its Size with a margin, FileLimit), and the whole check
// stops once it has run for its time limit (SetTimeLimit; the host's is kUpgradeCheckLimitMs): a
// transfer under way is then broken off, so a slow or endless server holds the mail transaction
// no longer than that.
//
// One object serves one check (or RemoveUpgradeBinaries at start-up, or the set-up question);
// it runs on the calling thread. Cancel may be called from any thread and breaks off a transfer
// under way at once.

#include "diallink/CBusyGate.h"
#include "host/CUpgradeFolders.h"
#include "host/CUpgradeIni.h"
#include "host/CUpgradeKey.h"
#include "mailstore/CNamedLogFile.h"
#include "platform/inet/WinInet.h"
#include "platform/wintypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct IUtility;

class CWebUpgrade {
public:
    // The largest WebUpgrade.ini taken (a description of a few dozen files needs a few KB).
    static constexpr std::uint64_t kMaxDescriptionBytes = 64 * 1024;
    // The most a file may be downloaded as: its Size with a margin of a quarter and 64 KB.
    static std::uint64_t FileLimit(std::uint64_t size) { return size + size / 4 + 64 * 1024; }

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

    // Downloads url (http or https, the URL's own port) to localPath, replacing it; a body longer
    // than maxBytes is not taken. False with the last error set (ERROR_CANCELLED when cancelled,
    // ERROR_FILE_TOO_LARGE past maxBytes, ERROR_INTERNET_TIMEOUT past the check's time limit); a
    // partial file is deleted.
    virtual bool Download(const std::string& url, const std::string& localPath, std::uint64_t maxBytes);

    // How long HandleUpgradeNotification may run, in milliseconds (default kUpgradeCheckLimitMs).
    void SetTimeLimit(DWORD ms) { m_timeLimitMs = ms; }

    // Stops a running check: a transfer under way is broken off, and nothing further starts.
    void Cancel();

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
    void RunCheck(int* mustShutDown);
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
    bool DownloadVerified(const std::string& url, const std::string& file, const std::string& signature,
                          std::uint64_t maxBytes);
    // What the description at path offers the installation: Newer when it lists at least one
    // file newer than the installed one (only then is it taken, files the installation does not
    // have included); Nothing when every file it lists is installed in the listed version (or
    // none is in the installation folder); Earlier otherwise (files older than the installed ones
    // or not installed, and none newer: an earlier description sent again). *unused gets a line
    // for each section whose target is not in the installation folder.
    enum class Offer { Newer, Nothing, Earlier };
    Offer DescriptionOffer(const std::string& path, std::vector<std::string>* unused);

    // WebUpgradeIdentity.cpp: what a verified download is. False with *why set when the file at
    // path is not the current section's file (its version record's name and version, newer than
    // the installed target, a library for a library's name) ...
    bool IsPromisedComponent(const std::string& path, const std::string& target, std::string* why);
    // ... or not a set-up program of this upgrade (a program named as in its URL, its version no
    // older than the newest file listed for it to install).
    bool IsPromisedSetupProgram(const std::string& path, const std::string& name, std::string* why);

    // WebUpgradeInstall.cpp: hot swap, registration and roll-back.
    bool InstallHotSwapFiles();
    bool InstallFile(UpdateItem* item);
    bool PlaceFile(UpdateItem* item, const std::string& target, const std::string& download);
    bool Register(const std::string& path, const char* function);
    bool RollBack();
    bool BackUp(const std::string& target);
    bool Restore(const std::string& target);
    std::string BackupPath(const std::string& target);

    // WebUpgradeDownload.cpp: one HTTP transfer, and the time limit.
    HINTERNET OpenRequest(const URL_COMPONENTSA& parts, HINTERNET* connection);
    bool ReceiveBody(HINTERNET request, const std::string& localPath, std::uint64_t maxBytes);
    void ReportStatus(HINTERNET request, const std::string& url, DWORD status);
    // The request under way, which Cancel and the time limit close; null when it has ended.
    bool WatchRequest(HINTERNET request);
    void EndWatch(HINTERNET request);
    // The error that ends a transfer broken off from outside, or 0.
    DWORD StopError() const;
    // Runs the check's time-limit watch from StartClock until StopClock.
    void StartClock();
    void StopClock();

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

    // The time limit: a watch thread that closes the request under way once it is reached.
    DWORD m_timeLimitMs;
    std::atomic<bool> m_timedOut{false};
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
    HINTERNET m_request = nullptr; // the request under way, guarded by m_watchLock
    bool m_clockRunning = false;
    std::thread m_clock;
};
