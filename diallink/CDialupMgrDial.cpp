// Dialling: the counted connection, redial, cancel and hang-up.
//
// One lock (the process's, as the hold count is) guards the hold count, each manager's
// connection handle and cancel flag, and the state of the dial under way. No Remote Access call
// is made under it: a handle that another thread hangs up meanwhile only makes the call fail.

#include "diallink/CDialupMgr.h"

#include "diallink/ras/RasLists.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <strings.h>

namespace {

// How often a connection attempt is looked at.
constexpr DWORD kStatusPollMs = 2000;

std::mutex g_lock;
// Signalled when a cancel flag is set or a dial ends.
std::condition_variable g_changed;

// The dial under way (between the first hold's start of dialling and its end) and the outcome
// of the last one, which a Dial that finds the connection held answers.
bool g_dialling = false;
int g_lastDialResult = 0;
DWORD g_lastDialError = 0;

// The errors after which the entry is dialled again.
bool IsRedialError(DWORD error)
{
    switch (error) {
    case ERROR_PORT_DISCONNECTED:
    case ERROR_LINE_BUSY:
    case ERROR_NO_ANSWER:
    case ERROR_NO_CARRIER:
    case ERROR_TOO_MANY_LINE_ERRORS:
        return true;
    default:
        return false;
    }
}

std::string Formatted(const char* format, DWORD value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Overwrites the password of dial parameters once they are no longer needed.
void WipePassword(RASDIALPARAMSA* params)
{
    volatile char* p = params->szPassword;
    for (std::size_t i = 0; i < sizeof params->szPassword; ++i)
        p[i] = 0;
}

} // namespace

int CDialupMgr::Dial(int showWindow)
{
    if (!m_hRasLib)
        return 0;
    {
        std::unique_lock lock(g_lock);
        ++m_iDialCount;
        if (g_dialling || m_iDialCount > 1) {
            // The connection is held already (or being dialled): this hold shares its outcome.
            g_changed.wait(lock, [] { return !g_dialling; });
            if (g_lastDialResult)
                return 1;
            SetLastError(g_lastDialError);
            return 0;
        }
        g_dialling = true;
    }
    int result = DialFirstHold(showWindow);
    DWORD error = GetLastError();
    {
        std::lock_guard lock(g_lock);
        g_dialling = false;
        g_lastDialResult = result;
        g_lastDialError = result ? 0 : error;
    }
    g_changed.notify_all();
    return result;
}

int CDialupMgr::DialFirstHold(int showWindow)
{
    m_bShowWindow = showWindow;
    ShowStatusWindow(true);
    char entry[RAS_MaxEntryName + 1];
    if (!get_UserEntryChoice(entry, sizeof entry) && !get_DefaultEntry(entry, sizeof entry)) {
        ShowStatusWindow(false);
        SetLastError(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY); // the caller's reason: no entry to dial
        return 0;
    }
    if (AlreadyRasConnected(entry)) {
        {
            std::lock_guard lock(g_lock);
            --m_iDialCount;
        }
        ShowStatusWindow(false);
        return 1;
    }
    RASDIALPARAMSA params{};
    params.dwSize = sizeof params;
    qv::ras::CopyField(params.szEntryName, entry);
    BOOL passwordSaved = FALSE;
    if (DWORD rc = get_EntryParams(&params, &passwordSaved); rc != 0) {
        Log(4, "Couldn't get the Dial-Up Networking information.");
        ShowStatus("Error: Couldn't get the Dial-Up Networking information.");
        HideWindowAfterDelay();
        SetLastError(rc);
        return 0;
    }
    // A password that Remote Access keeps for the entry stays there (it is neither read nor
    // copied); otherwise the password stored for Quorvex is given.
    if (!passwordSaved && !get_ChosenProfilePassword(params.szPassword, sizeof params.szPassword)) {
        Log(4, "Cannot retrieve the Dialup Networking password.");
        ShowStatus("Error: Cannot retrieve the Dialup Networking password.");
        HideWindowAfterDelay();
        return 0;
    }
    UpdateRedialInfo();
    ShowStatus("Dialing ...");
    int result = DialWithRedial(&params);
    WipePassword(&params);
    return result;
}

int CDialupMgr::DialWithRedial(RASDIALPARAMSA* params)
{
    for (DWORD attempt = 0;; ++attempt) {
        DWORD result = DoDial(params);
        if (result == 0) {
            ShowStatus("Connected.");
            HideWindowAfterDelay();
            return 1;
        }
        if (result == ERROR_CANCELLED) {
            ShowStatus("Cancelled");
            HideWindowAfterDelay();
            SetLastError(ERROR_CANCELLED);
            return 0;
        }
        if (!IsRedialError(result)) {
            std::string text = Formatted("Failure. Status code: %u", result);
            Log(1, text);
            ShowStatus(text);
            HideWindowAfterDelay();
            SetLastError(result);
            return 0;
        }
        // The failed attempt's line is given up; the hold stays for the next attempt.
        HangUpConnection();
        if (m_dwRedialAttempts < attempt + 1) {
            Log(1, "Exceeded number of retries. Quitting.");
            ShowStatus("Exceeded number of retries. Quitting..");
            HideWindowAfterDelay();
            SetLastError(result);
            return 0;
        }
        std::string waiting = Formatted("Waiting %u seconds before redialing...", m_dwRedialWait);
        Log(1, waiting);
        ShowStatus(waiting);
        if (WaitUnlessCancelled(m_dwRedialWait * 1000)) {
            Log(2, "User cancelled dial.");
            ShowStatus("Cancelled");
            HideWindowAfterDelay();
            SetLastError(ERROR_CANCELLED);
            return 0;
        }
        Log(1, "Redialing.");
        ShowStatus("Redialing...");
    }
}

DWORD CDialupMgr::DoDial(RASDIALPARAMSA* params)
{
    HRASCONN connection = nullptr;
    DWORD result = Dial(params, &connection);
    if (result != 0) {
        auto hangUp = reinterpret_cast<PFN_RasHangUpA>(LoadRasFunc("RasHangUp"));
        if (connection && hangUp)
            hangUp(connection);
        std::string text = get_ErrorString(result);
        ShowStatus(text);
        Log(4, text);
        return result;
    }
    if (!connection)
        return GetLastError();
    {
        std::lock_guard lock(g_lock);
        m_hConn = connection;
    }
    while (!WaitUnlessCancelled(kStatusPollMs)) {
        RASCONNSTATUSA status{};
        status.dwSize = sizeof status;
        DWORD error = get_ConnectStatus(&status);
        if (IsTimeToCancel())
            break;
        if (error != 0) {
            Log(4, "get_ConnectStatus failed!");
            return error;
        }
        if (status.dwError != 0 && status.dwError != PENDING) {
            Log(4, get_ErrorString(status.dwError));
            SetLastError(status.dwError);
            return status.dwError;
        }
        if (status.rasconnstate == RASCS_Connected)
            return 0;
        if (status.rasconnstate == RASCS_Disconnected) {
            Log(4, "Dial failed: The host has disconnected.");
            ShowStatus("Error: Dial failed: The host has disconnected.");
            return ERROR_PORT_DISCONNECTED;
        }
    }
    Log(2, "User cancelled dial.");
    HangUpConnection();
    SetLastError(ERROR_CANCELLED);
    return ERROR_CANCELLED;
}

DWORD CDialupMgr::Dial(RASDIALPARAMSA* params, HRASCONN* connection)
{
    auto dial = reinterpret_cast<PFN_RasDialA>(LoadRasFunc("RasDial"));
    if (!dial)
        return GetLastError();
    return dial(nullptr, nullptr, params, 0, reinterpret_cast<void*>(&CDialupMgr::RasDialHandler), connection);
}

bool CDialupMgr::AlreadyRasConnected(const char* entry)
{
    auto enumConnections = reinterpret_cast<PFN_RasEnumConnectionsA>(LoadRasFunc("RasEnumConnections"));
    if (!enumConnections)
        return false;
    std::vector<RASCONNA> connections(1);
    DWORD count = 0;
    DWORD result = ERROR_BUFFER_TOO_SMALL;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_TOO_SMALL; ++attempt) {
        connections[0].dwSize = sizeof(RASCONNA);
        DWORD cb = static_cast<DWORD>(connections.size() * sizeof(RASCONNA));
        result = enumConnections(connections.data(), &cb, &count);
        if (result == ERROR_BUFFER_TOO_SMALL)
            connections.assign(cb / sizeof(RASCONNA) + 1, RASCONNA{});
    }
    if (result != 0)
        return false;
    bool found = false;
    for (DWORD i = 0; i < count && i < connections.size(); ++i) {
        Log(1, connections[i].szEntryName);
        found = found || strcasecmp(connections[i].szEntryName, entry) == 0;
    }
    return found;
}

DWORD CDialupMgr::get_EntryParams(RASDIALPARAMSA* params, BOOL* passwordSaved)
{
    auto getParams = reinterpret_cast<PFN_RasGetEntryDialParamsA>(LoadRasFunc("RasGetEntryDialParams"));
    if (!getParams)
        return GetLastError();
    return getParams(nullptr, params, passwordSaved);
}

DWORD CDialupMgr::get_ConnectStatus(RASCONNSTATUSA* status)
{
    auto getStatus = reinterpret_cast<PFN_RasGetConnectStatusA>(LoadRasFunc("RasGetConnectStatus"));
    if (!getStatus)
        return GetLastError();
    HRASCONN connection;
    {
        std::lock_guard lock(g_lock);
        connection = m_hConn;
    }
    if (!connection)
        return static_cast<DWORD>(ERROR_INVALID_HANDLE);
    return getStatus(connection, status);
}

std::string CDialupMgr::get_ErrorString(DWORD error)
{
    char text[512] = "";
    auto errorString = reinterpret_cast<PFN_RasGetErrorStringA>(LoadRasFunc("RasGetErrorString"));
    if (errorString && errorString(error, text, sizeof text) == 0 && text[0])
        return text;
    return Formatted("Error %u.", error);
}

void CDialupMgr::HangUpConnection()
{
    HRASCONN connection;
    {
        std::lock_guard lock(g_lock);
        connection = m_hConn;
        m_hConn = nullptr;
    }
    auto hangUp = reinterpret_cast<PFN_RasHangUpA>(LoadRasFunc("RasHangUp"));
    if (connection && hangUp)
        hangUp(connection);
}

int CDialupMgr::Hangup()
{
    auto hangUp = reinterpret_cast<PFN_RasHangUpA>(LoadRasFunc("RasHangUp"));
    HRASCONN connection;
    {
        std::lock_guard lock(g_lock);
        // A cancel stays with a dial under way (another thread may release the hold while
        // cancelling it); otherwise a hang-up ends the operation and forgets its cancel.
        if (!g_dialling)
            m_bCancel = 0;
        if (m_iDialCount == 0)
            return 1;
        if (--m_iDialCount > 0)
            return 1;
        if (!hangUp)
            return 0;
        connection = m_hConn;
        m_hConn = nullptr;
    }
    if (!connection)
        return 1;
    DWORD earlier = GetLastError();
    DWORD result = hangUp(connection);
    if (earlier == 0)
        SetLastError(result);
    return result == 0 ? 1 : 0;
}

void CDialupMgr::CancelDial()
{
    // The text comes first, so that the dialling thread's "Cancelled" always follows it.
    ShowStatus("Cancelling...");
    {
        std::lock_guard lock(g_lock);
        m_bCancel = 1;
    }
    g_changed.notify_all();
}

void CDialupMgr::ClearCancel()
{
    std::lock_guard lock(g_lock);
    // A cancel made for a dial still under way (another caller's: the connection test's while a
    // transaction starts) stays with it, as it does across a Hangup; that dial's end clears it.
    if (!g_dialling)
        m_bCancel = 0;
}

int CDialupMgr::IsConnected()
{
    RASCONNSTATUSA status{};
    status.dwSize = sizeof status;
    if (!m_hRasLib || get_ConnectStatus(&status) != 0)
        return 0;
    return status.rasconnstate == RASCS_Connected ? 1 : 0;
}

bool CDialupMgr::IsTimeToCancel()
{
    std::lock_guard lock(g_lock);
    return m_bCancel != 0;
}

// Waits up to milliseconds; true (at once) when the cancel flag is or becomes set.
bool CDialupMgr::WaitUnlessCancelled(DWORD milliseconds)
{
    std::unique_lock lock(g_lock);
    return g_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bCancel != 0; });
}
