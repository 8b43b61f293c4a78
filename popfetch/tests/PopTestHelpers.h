#pragma once
// What the POP3 client's tests share: a plug-in object made directly (so a test can point it at
// a scripted peer's port), a pull with its three results, the stored messages of a user (rows
// in state 1 and their files), and a host that records the status texts.

#include "interfaces/IPullEngine.h"
#include "interfaces/IUtility.h"
#include "popfetch/CPollPopDepot.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

struct ReleaseObject {
    void operator()(IUnknown* object) const { object->Release(); }
};
using DepotPtr = std::unique_ptr<CPollPopDepot, ReleaseObject>;

// A plug-in object for the mail server's port, or for port with a time-out of timeoutMs.
DepotPtr MakeDepot(WORD port = 110, DWORD timeoutMs = PopSessionOptions::kDefaultTimeoutMs);

struct PullResult {
    HRESULT hr = E_FAIL;
    int newMail = -1;
    int status = -1;
};

PullResult Pull(IPullEngine* depot, const std::string& server, const std::string& user,
                const std::string& password, long userId);

std::vector<std::string> Sorted(std::vector<std::string> texts);

// The paths of the user's Message rows in state 1 (type 1), in row order.
std::vector<std::string> StoredPaths(long userId);
// The contents of those files.
std::vector<std::string> StoredContents(long userId);
// The files in the "Incoming" folder.
std::vector<std::string> IncomingFiles();

// The stored IDs of the file "UidList.dat" of the installation ("" when there is none).
std::string UidListText();

// Records the status texts; everything else does nothing.
class RecordingHost final : public IUtility {
public:
    std::vector<std::string> texts;

    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int, const char*, const char*) override { return S_OK; }
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT SetStatus(const char* text) override
    {
        texts.emplace_back(text);
        return S_OK;
    }
    HRESULT CancelAll() override { return S_OK; }
    HRESULT CheckMailNow() override { return S_OK; }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL) override { return 0; }
    CDialupMgr* GetDialupMgr() override { return nullptr; }
    HRESULT IsTransactionRunning(int* running) override
    {
        *running = 0;
        return S_OK;
    }
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    void CountUnread() override {}
    long GetUnreadCount() override { return 0; }
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override { return FALSE; }
};

} // namespace qv::test
