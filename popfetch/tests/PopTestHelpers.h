#pragma once
// What the POP3 client's tests share: a plug-in object made directly (so a test can point it at
// a scripted peer's port), a pull with its three results, the stored messages of a user (rows
// in state 1 and their files), and a host that records the status texts.

#include "interfaces/IPullEngine.h"
#include "interfaces/tests/RecordingUtility.h"
#include "popfetch/CPollPopDepot.h"

#include <chrono>
#include <cstddef>
#include <functional>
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

// The fetcher's log: the module's, which keeps the log file of the first installation that used
// it in the process (not each test's own).
std::string ModuleLogPath();
// Its size now: where what is logged from now on starts.
std::size_t ModuleLogSize();
// What it gained after start (all of it when it was trimmed meanwhile).
std::string ModuleLogSince(std::size_t start);

// Polls condition every 10 ms until it holds (true) or timeout has passed (false).
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A host that keeps the status texts it is shown.
using RecordingHost = RecordingUtility;

} // namespace qv::test
