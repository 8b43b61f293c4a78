#pragma once
// The fetch plug-in interface, its connection-test record and the plug-in status codes.
// Each plug-in class has its own interface identifier; every one has this layout.

#include "interfaces/IComponent.h"

// How far a connection test got.
enum TestStage : int {
    TestStageNotConnected = 0, // not connected
    TestStageConnected = 1,    // connected, user name being sent
    TestStageUserAccepted = 2, // user name accepted, password being sent
    TestStageLoggedOn = 3,     // logged on, mailbox being checked
    TestStageDone = 4,
};

// Filled by the caller, updated by the plug-in.
struct ConnectionTest {
    const char* server;   // the server name (for web mail the service's host)
    const char* user;
    const char* password;
    int stage;            // a TestStage value, the furthest point reached
    int result;           // 1 success, 0 failure
    // Why the test failed, when the plug-in can say more than the stage does (the connection
    // could not be made secure), as its log says it; else empty. The plug-in ends it with a 0.
    char reason[512] = {};
};

// The value of GetStatus, and the failure byte of the account record.
enum ServerStatus : int {
    ServerStatusNoError = 0,
    ServerStatusCancelled = 1,
    ServerStatusUnreachable = 2,  // the server cannot be found or reached
    ServerStatusLogonRefused = 3,
    ServerStatusNetworkError = 4, // network or socket error
    ServerStatusOther = 5,
};

// The failure of a pull whose plug-in kept the password from a server that carried the account's
// log-on over TLS before and no longer offers it (WinInet's number for a move from a secure to an
// unsecured connection, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR). The host shows such a check as
// failed at once, not only once the account is switched off.
inline constexpr DWORD kErrorSecureLogOnWithdrawn = 12040;

// The answer of a pull that stored what it could and left a message on the server because the
// free disk space could not hold it (and its parse): a success, since the account's check did not
// fail and the other messages were fetched, whose low word is how many megabytes more must be
// free to fetch that message (1 to 65535). Interface-specific (FACILITY_ITF) success values are
// not results of any other call.
inline constexpr HRESULT kPullShortOfSpace = 0x00040000;
inline constexpr HRESULT PullShortOfSpace(unsigned long long megabytes)
{
    return kPullShortOfSpace | static_cast<HRESULT>(megabytes < 1 ? 1 : (megabytes > 0xFFFF ? 0xFFFF : megabytes));
}
// The megabytes a pull's answer says are lacking; 0 for any other answer.
inline constexpr unsigned PullMegabytesShort(HRESULT result)
{
    return (result & static_cast<HRESULT>(0xFFFF0000u)) == kPullShortOfSpace ? static_cast<unsigned>(result & 0xFFFF) : 0;
}

// Maps a Win32 error number to the status every fetch plug-in reports.
ServerStatus ServerStatusFromWin32(DWORD error);

struct IPullEngine : IComponent {
    // Fetches and stores the account's new messages. *newMail is set to 0 first and to 1 when
    // anything was stored. 0 on success (or PullShortOfSpace); failure 0x80070000 | Win32 error
    // (1223: cancelled).
    virtual HRESULT GetMessages(const char* server, const char* user, const char* password,
                                int* newMail, long userId) = 0;
    // Connects and logs on only, recording progress and outcome in test.
    virtual HRESULT TestConnection(ConnectionTest* test) = 0;
    // *status = the ServerStatus of the last GetMessages or TestConnection.
    virtual HRESULT GetStatus(int* status) = 0;

protected:
    ~IPullEngine() = default;
};
