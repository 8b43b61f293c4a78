#include "popfetch/CPollPopDepot.h"

#include "popfetch/PopConnectionTest.h"
#include "popfetch/PopFetcherModule.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

namespace {

CNamedLogFile& Log()
{
    return qv::pop::ModuleLog();
}

bool Missing(const char* text)
{
    return !text || !*text;
}

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

} // namespace

CPollPopDepot::CPollPopDepot(const PopSessionOptions& options)
    : m_options(options)
{
}

CPollPopDepot::~CPollPopDepot() = default;

HRESULT CPollPopDepot::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IComponent || iid == IID_IPopFetcher) {
        *object = static_cast<IPullEngine*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPollPopDepot::AddRef()
{
    return ++m_refs;
}

ULONG CPollPopDepot::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

long CPollPopDepot::Startup(IUtility* host)
{
    qv::pop::SetHost(host);
    Log().Event("Initializing PopFetcher engine");
    qv::pop::CancelFlag().store(false);
    return 0;
}

HRESULT CPollPopDepot::Shutdown()
{
    Log().Verbose("CPollPopDepot::Shutdown()");
    qv::pop::CancelFlag().store(true);
    return S_OK;
}

HRESULT CPollPopDepot::CancelOperation()
{
    Log().Verbose("CPollPopDepot::CancelOperation()");
    qv::pop::CancelFlag().store(true);
    std::lock_guard lock(m_lock);
    if (m_session)
        m_session->Cancel();
    if (m_test)
        m_test->Cancel();
    return S_OK;
}

HRESULT CPollPopDepot::Suspend()
{
    Log().Verbose("CPollPopDepot::Suspend()");
    qv::pop::CancelFlag().store(true);
    return S_OK;
}

HRESULT CPollPopDepot::Resume()
{
    Log().Verbose("CPollPopDepot::Resume()");
    qv::pop::CancelFlag().store(false);
    return S_OK;
}

DWORD CPollPopDepot::CheckArguments(const char* server, const char* user, const char* password)
{
    struct Argument {
        const char* text;
        const char* missing;
        const char* broken;
        DWORD error;
    };
    const Argument arguments[] = {
        {server, "No POP3 Server given.", "The POP3 Server name holds a line break.", WSAHOST_NOT_FOUND},
        {user, "No POP3 mail user ID given.", "The POP3 mail user ID holds a line break.", ERROR_NO_SUCH_USER},
        {password, "No POP3 mail password given.", "The POP3 mail password holds a line break.",
         ERROR_INVALID_PASSWORD},
    };
    for (const Argument& a : arguments) {
        if (Missing(a.text)) {
            m_log.Error(a.missing);
            return a.error;
        }
    }
    // A line break would end the command early and let the rest pass for a command of its own.
    for (const Argument& a : arguments) {
        if (HasLineBreak(a.text)) {
            m_log.Error(a.broken);
            return a.error;
        }
    }
    return 0;
}

bool CPollPopDepot::PinServer(const char* server)
{
    if (Missing(server)) {
        m_status = ServerStatusFromWin32(WSAHOST_NOT_FOUND);
        SetLastError(WSAHOST_NOT_FOUND);
        return false;
    }
    if (inet_addr(server) != INADDR_NONE) {
        m_status = ServerStatusNoError;
        return true;
    }
    SetLastError(0);
    (void)m_pinner.RemoveHost(server); // an old entry may name an address that is out of date
    SetLastError(0);
    (void)m_pinner.PinHost(server);
    DWORD error = GetLastError();
    m_status = ServerStatusFromWin32(error);
    return error == 0;
}

// Nothing thrown in a pull leaves it: what the pull stored stays stored (its IDs come from the
// journal), nothing more is deleted on the server (no QUIT is sent), and the account's pull fails
// with ERROR_NOT_ENOUGH_MEMORY, so that the host goes on with the other accounts.
DWORD CPollPopDepot::RunPull(const char* server, const char* user, const char* password, long userId, long* stored,
                             std::uint64_t* bytesShort)
{
    std::unique_ptr<PopSession> session;
    DWORD error = ERROR_SUCCESS;
    try {
        session = std::make_unique<PopSession>(m_options, qv::pop::CancelFlag(), qv::pop::Host(), Log());
        {
            std::lock_guard lock(m_lock);
            m_session = session.get();
        }
        error = session->Pull(server, user, password, userId, stored);
        *bytesShort = session->BytesShort();
    } catch (const std::exception& failure) {
        Log().Error((std::string("The pull ended unexpectedly (") + failure.what() +
                     "); the mail left on the server waits for the next check.")
                        .c_str());
        error = ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        Log().Error("The pull ended unexpectedly; the mail left on the server waits for the next check.");
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    {
        std::lock_guard lock(m_lock);
        m_session = nullptr;
    }
    return error;
}

HRESULT CPollPopDepot::GetMessages(const char* server, const char* user, const char* password, int* newMail,
                                   long userId)
{
    Log().Verbose("CPollPopDepot::GetMessages()");
    {
        // A second call while a pull runs changes nothing, not even the running pull's cancel.
        std::lock_guard lock(m_lock);
        if (m_pullRunning)
            return S_OK;
        m_pullRunning = true;
    }
    m_status = ServerStatusNoError;
    if (newMail)
        *newMail = 0;
    SetLastError(0);
    qv::pop::CancelFlag().store(false);
    long stored = 0;
    std::uint64_t bytesShort = 0;
    DWORD error = CheckArguments(server, user, password);
    if (error == 0 && !PinServer(server))
        error = GetLastError();
    else if (error == 0)
        error = RunPull(server, user, password, userId, &stored, &bytesShort);
    {
        std::lock_guard lock(m_lock);
        m_pullRunning = false;
    }
    // Whatever ended the pull, the messages stored before it are new mail.
    if (newMail && stored > 0)
        *newMail = 1;
    if (error != 0) {
        m_status = ServerStatusFromWin32(error);
        SetLastError(error);
        return HRESULT_FROM_WIN32(static_cast<LONG>(error));
    }
    Log().Verbose(stored > 0 ? "Retrieved msgs" : "No msgs to retrieve");
    return bytesShort == 0 ? S_OK : PullShortOfSpace((bytesShort + (1u << 20) - 1) >> 20);
}

HRESULT CPollPopDepot::TestConnection(ConnectionTest* info)
{
    Log().Verbose("CPollPopDepot::TestConnection()");
    if (!info)
        return E_POINTER;
    {
        std::lock_guard lock(m_lock);
        if (m_testRunning)
            return S_OK;
        m_testRunning = true;
    }
    auto* test = new (std::nothrow) PopConnectionTest(m_options, Log());
    const bool made = test != nullptr;
    if (made) {
        info->stage = TestStageNotConnected;
        info->result = 0;
        if (PinServer(info->server)) {
            Log().Verbose("Inside RunTest method");
            {
                std::lock_guard lock(m_lock);
                m_test = test;
            }
            test->Run(info);
            std::lock_guard lock(m_lock);
            m_test = nullptr;
        }
    }
    delete test;
    std::lock_guard lock(m_lock);
    m_testRunning = false;
    return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPollPopDepot::GetStatus(int* status)
{
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_INVALIDARG;
    }
    *status = m_status.load();
    return S_OK;
}
