#pragma once
// Helpers of the web upgrade's tests: a service object that records what the upgrade tells it,
// a key pair of the test's own with signing, and the upgrade's log.

#include "interfaces/IUtility.h"

#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

// Records Log lines ("<level> <source>: <text>") and status texts; everything else is inert.
class RecordingUtility final : public IUtility {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int level, const char* source, const char* text) override;
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT SetStatus(const char* text) override;
    HRESULT CancelAll() override { return S_OK; }
    HRESULT CheckMailNow() override { return S_OK; }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL) override { return 0; }
    CDialupMgr* GetDialupMgr() override { return nullptr; }
    HRESULT IsTransactionRunning(int* running) override
    {
        *running = 1;
        return S_OK;
    }
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    void CountUnread() override {}
    long GetUnreadCount() override { return 0; }
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override { return FALSE; }

    std::vector<std::string> Logs();
    std::vector<std::string> Statuses();
    bool Logged(const std::string& line);

private:
    std::mutex m_lock;
    std::vector<std::string> m_logs;
    std::vector<std::string> m_statuses;
};

// An Ed25519 key pair made for the test program (openssl), and detached signatures with it.
class TestSigner {
public:
    TestSigner();
    const std::string& PublicKey() const { return m_public; }
    // Writes the signature of file to signature (default: file + ".sig").
    void Sign(const std::string& file, std::string signature = "") const;

private:
    std::string m_private;
    std::string m_public;
};

// The lines of the installation's log ("Quorvex log.txt") that come from the web upgrade, as
// "<level word> <text>".
std::vector<std::string> UpgradeLog(const std::string& installFolder);
bool UpgradeLogged(const std::string& installFolder, const std::string& text);

// Turns on the verbose lines of the log (VerboseLog).
void EnableVerboseLog();

} // namespace qv::test
