#pragma once
// CDialupMgr: the Dial-Up Networking side of Quorvex. It lists the Remote Access entries, keeps
// the entry and password chosen for Quorvex and whether dial-up is used or forced, dials with
// redial (a counted connection that the last Hangup hangs up), cancels, and reports status text
// while dialling.
//
// The Remote Access library is loaded by name when the manager is made: the DUN value
// "RasLibrary" names its file (a file name is looked for beside DialLink), else the real library
// "libRasApi.so" beside DialLink is used. When none loads, dial-up is "not installed": the manager
// never dials and most members answer 0.
//
// Settings: HKEY_LOCAL_MACHINE "Software\Zantor\Quorvex\DUN" holds "DunProfile" (REG_SZ, the
// chosen entry), "DunPassword" (REG_BINARY, at most 256 bytes, each complemented), "UseDialup"
// and "ForceDialup" (REG_DWORD, 1 when missing), and what the system's own dial-up settings hold
// elsewhere: "DefaultEntry" (REG_SZ, the entry used when none is chosen), "RedialAttempts"
// (REG_DWORD, 3 when missing) and "RedialSeconds" (REG_DWORD, 60 when missing).
//
// Threads: the mail transaction and the connection test may use one manager at the same time.
// The hold count, the connection handle and the cancel flag are guarded by one lock; a Dial that
// finds another Dial under way waits for it and answers its outcome. Dialling runs on the
// caller's thread. The entry list (CreateProfileList, get_ProfileName) belongs to one thread, the
// console's.
//
// The dial-up password is never logged or shown, and never copied from the password that the
// Remote Access library keeps for an entry.

#include "diallink/RasApi.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct IUtility;
class DialStatusWindow;

// The chosen entry and its password, as get_ChosenProfile gives them.
struct DunInfo {
    char szEntryName[256];
    char szPassword[256 + 1]; // a stored password of up to 256 bytes and its terminator
};

class CDialupMgr {
public:
    // The longest password stored in "DunPassword", in bytes.
    static constexpr std::size_t kMaxPassword = 256;

    CDialupMgr();
    ~CDialupMgr();
    CDialupMgr(const CDialupMgr&) = delete;
    CDialupMgr& operator=(const CDialupMgr&) = delete;

    // Keeps the service object for status text: 1; 0 (nothing kept) without Remote Access.
    int Initialize(IUtility* utility);
    // Non-zero when Remote Access can dial here: its library is loaded and, where the library
    // can tell (RasCanDial), what it dials through is installed.
    int IsInstalled();

    // Takes a hold on the connection, dialling the chosen entry when it is the first hold (with
    // the status window when showWindow and a display exist). 1 when connected or already held;
    // 0 on failure, with the thread's last error 1223 when cancelled. Every failure keeps the
    // hold; the caller releases it with Hangup. A connection of the entry that is already up is
    // used without a hold.
    int Dial(int showWindow);
    // Stops the dial under way, or the next one if no dial runs yet (until ClearCancel).
    void CancelDial();
    // Forgets an earlier cancel: an operation that may dial (the mail transaction, the
    // connection test) calls it when it starts, so that only a cancel made after that stops it.
    // A cancel of a dial that is still under way is kept for that dial.
    void ClearCancel();
    // Releases one hold; the last one hangs up. 1 on success or with nothing to do.
    int Hangup();
    // 1 when the status of the kept connection can be read and says connected.
    int IsConnected();

    // Rebuilds the entry list from the Remote Access library; 1 on success.
    int CreateProfileList();
    int get_ProfileCount();
    // Name of entry i (0 <= i < count), valid until the list is rebuilt; null otherwise.
    const char* get_ProfileName(int i);

    // The chosen entry and its stored password (Zeroes info first). 0 without Remote Access or
    // without an entry list. With a chosen entry ("DunProfile"): it and its password, 1. Else the
    // default entry ("DefaultEntry") without password: 1 when it is set, else 0.
    int get_ChosenProfile(DunInfo* info);
    // Stores the chosen entry and its password (at most kMaxPassword bytes are kept). 0 without
    // Remote Access or for a null argument; 1 when both writes succeed.
    int put_ChosenProfile(const char* entry, const char* password);

    // The flags as 0 or 1; 1 when missing, of another type or unreadable (also without Remote
    // Access).
    int get_UseDunFlag();
    int get_ForceDunUsageFlag();
    // 1 when written; 0 when the key cannot be written, or for on without Remote Access (off is
    // written without it).
    int put_UseDunFlag(int on);
    int put_ForceDunUsageFlag(int on);

    // The auto-dial setting of the Windows 95 family, which no platform here has: 0, and nothing.
    int IsWin95RasEnabled();
    void EnableWin95Ras(int on);

    // The notification function given to RasDial: logs each connection state's text.
    static void RasDialHandler(UINT message, RASCONNSTATE state, DWORD error);

private:
    // Entry list and chosen entry (CDialupMgrProfiles.cpp).
    void ClearList();
    bool get_ProfilesFromSystem(std::vector<RASENTRYNAMEA>* entries);
    bool EntryNameExists(const char* name);
    bool get_UserEntryChoice(char* entry, DWORD size);
    bool get_AppDefaultProfile(char* entry, DWORD size);
    bool get_SystemDefaultProfile(char* entry, DWORD size);
    bool get_DefaultEntry(char* entry, DWORD size);
    bool get_ChosenProfilePassword(char* password, std::size_t size);
    bool StorePassword(const char* password);
    static void EncryptPassword(const char* password, std::size_t length, BYTE* stored);
    static void DecryptPassword(const BYTE* stored, std::size_t length, char* password);

    // The DUN key (CDialupMgrSettings.cpp).
    LONG OpenDunKey(REGSAM access, HKEY* key);
    LONG OpenRasRegKey(HKEY* key);
    LONG get_ZQDunRegistryEntry(const char* name, DWORD* type, BYTE* data, DWORD* size);
    LONG put_ZQDunRegistryEntry(const char* name, DWORD type, const BYTE* data, DWORD size);
    int get_DunFlag(const char* name);
    int put_DunFlag(const char* name, int on);
    void UpdateRedialInfo();

    // Dialling (CDialupMgrDial.cpp).
    int DialFirstHold(int showWindow);
    int DialWithRedial(RASDIALPARAMSA* params);
    bool AlreadyRasConnected(const char* entry);
    DWORD get_EntryParams(RASDIALPARAMSA* params, BOOL* passwordSaved);
    DWORD DoDial(RASDIALPARAMSA* params);
    DWORD Dial(RASDIALPARAMSA* params, HRASCONN* connection);
    DWORD get_ConnectStatus(RASCONNSTATUSA* status);
    std::string get_ErrorString(DWORD error);
    void HangUpConnection();
    bool IsTimeToCancel();
    bool WaitUnlessCancelled(DWORD milliseconds);

    // Remote Access library (CDialupMgr.cpp).
    void LoadRemoteAccess();
    void* LoadRasFunc(const char* name);

    // Status text and window (CDialupMgrStatus.cpp).
    void ShowStatus(const std::string& text);
    void ShowStatusWindow(bool show);
    void HideWindowAfterDelay();
    void CreateStatusWindow();
    void DestroyStatusWindow();
    static void Log(int level, const std::string& text);

    std::unique_ptr<RASENTRYNAMEA[]> m_pProfiles; // the entry list; null when there is none
    int m_iProfileCount = 0;
    void* m_hRasLib = nullptr;   // the Remote Access library; null when there is none
    HRASCONN m_hConn = nullptr;  // the connection of the last dial (guarded by the lock)
    int m_bWin95 = 0;            // no platform here is of the Windows 95 family
    char m_szDunKey[256];        // the DUN key's path under HKEY_LOCAL_MACHINE
    int m_bCancel = 0;           // guarded by the lock
    DWORD m_dwRedialAttempts = 0;
    DWORD m_dwRedialWait = 0;    // seconds
    std::atomic<int> m_bShowWindow{1};
    std::unique_ptr<DialStatusWindow> m_statusWindow; // null where there is no display

    // Shared by every manager of the process, under the lock.
    static int m_iDialCount;                   // holds on the connection
    static std::atomic<IUtility*> m_pIUtility; // the service object for status text
};
