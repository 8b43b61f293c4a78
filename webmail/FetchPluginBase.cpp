#include "webmail/FetchPluginBase.h"

#include "platform/sock/Winsock.h"
#include "webmail/Url.h"

#include <string>

namespace {

HRESULT ResultOf(DWORD error)
{
    return error == 0 ? S_OK : HRESULT_FROM_WIN32(static_cast<LONG>(error));
}

} // namespace

FetchPluginBase::FetchPluginBase(const WebMailPluginIdentity& identity, WebMailEngine& engine)
    : m_identity(identity)
    , m_engine(engine)
{
}

FetchPluginBase::~FetchPluginBase() = default;

HRESULT FetchPluginBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IComponent || iid == *m_identity.iid) {
        *object = static_cast<IPullEngine*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FetchPluginBase::AddRef()
{
    return ++m_refs;
}

ULONG FetchPluginBase::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

void FetchPluginBase::LogCall(const char* operation)
{
    m_log.Verbose((std::string(m_identity.className) + "::" + operation + "()").c_str());
}

long FetchPluginBase::Startup(IUtility* host)
{
    m_engine.SetStatusSink(host);
    m_log.Event((std::string("Initializing ") + m_identity.engineName + " engine").c_str());
    return S_OK;
}

HRESULT FetchPluginBase::Shutdown()
{
    LogCall("Shutdown");
    CancelOperation();
    m_engine.SetStatusSink(nullptr);
    return S_OK;
}

HRESULT FetchPluginBase::CancelOperation()
{
    m_cancel.store(true);
    LogCall("CancelOperation");
    m_engine.Cancel();
    return S_OK;
}

HRESULT FetchPluginBase::Suspend()
{
    LogCall("Suspend");
    return S_OK;
}

HRESULT FetchPluginBase::Resume()
{
    LogCall("Resume");
    return S_OK;
}

HRESULT FetchPluginBase::GetStatus(int* status)
{
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_INVALIDARG;
    }
    *status = m_status.load();
    return S_OK;
}

void FetchPluginBase::SetStatusFromError(DWORD error)
{
    m_status.store(ServerStatusFromWin32(error));
}

bool FetchPluginBase::IsMissingArgument(const char* text, const char* message)
{
    if (text && *text)
        return false;
    m_log.Error(message);
    return true;
}

BOOL FetchPluginBase::PinServerHost(const char* server)
{
    Url url(server);
    std::string host = url.Host();
    if (host.empty()) {
        SetLastError(WSAHOST_NOT_FOUND);
    } else if (url.HostIsAddress()) {
        SetLastError(0);
    } else {
        SetLastError(0);
        (void)m_pinner.RemoveHost(host.c_str()); // an old entry may name an address that is out of date
        SetLastError(0);
        (void)m_pinner.PinHost(host.c_str());
    }
    SetStatusFromError(GetLastError());
    return m_status.load() == ServerStatusNoError;
}

DWORD FetchPluginBase::CheckArguments(const char* server, const char* user, const char* password)
{
    if (IsMissingArgument(server, "No Server given."))
        return WSAHOST_NOT_FOUND;
    if (IsMissingArgument(user, "No user ID given."))
        return ERROR_NO_SUCH_USER;
    if (IsMissingArgument(password, "No mail password given."))
        return ERROR_INVALID_PASSWORD;
    return 0;
}

HRESULT FetchPluginBase::GetMessages(const char* server, const char* user, const char* password, int* newMail,
                                     long userId)
{
    m_cancel.store(false);
    LogCall("GetMessages");
    m_status.store(ServerStatusNoError);
    if (newMail)
        *newMail = 0;
    SetLastError(0);
    DWORD error = CheckArguments(server, user, password);
    if (error == 0 && !m_engine.SetAccount(server, user, password, userId))
        error = m_engine.Error();
    if (error == 0 && !PinServerHost(server))
        error = GetLastError();
    if (error != 0) {
        SetStatusFromError(error);
        SetLastError(error);
        return ResultOf(error);
    }
    SetLastError(0);
    BOOL checked = m_engine.CheckMail();
    // Whatever ended the check, the messages it stored are new mail, and only those.
    if (newMail && m_engine.StoredCount() != 0)
        *newMail = 1;
    if (m_cancel.load()) {
        SetLastError(ERROR_CANCELLED);
        m_status.store(ServerStatusCancelled);
        return ResultOf(ERROR_CANCELLED);
    }
    error = m_engine.Error();
    if (error == 0 && !checked)
        error = GetLastError() != 0 ? GetLastError() : static_cast<DWORD>(ERROR_INTERNET_INTERNAL_ERROR);
    SetStatusFromError(error);
    SetLastError(error);
    return ResultOf(error);
}

HRESULT FetchPluginBase::TestConnection(ConnectionTest* test)
{
    if (!test)
        return E_INVALIDARG;
    m_cancel.store(false);
    LogCall("TestConnection");
    test->stage = TestStageNotConnected;
    int result = 0;
    if (PinServerHost(test->server)) {
        result = m_engine.RunTest(test) ? 1 : 0;
        if (m_cancel.load())
            result = 1;
    }
    test->result = result;
    return S_OK;
}
