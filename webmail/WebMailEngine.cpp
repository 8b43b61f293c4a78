#include "webmail/WebMailEngine.h"

#include "webmail/WebClient.h"
#include "webmail/WorkerThread.h"

#include "mailstore/CDBEnvironment.h"
#include "mailstore/CMsg.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The code of a message that the database would not take.
constexpr DWORD ERROR_WRITE_FAULT = 29;

} // namespace

WebMailEngine::WebMailEngine() = default;

WebMailEngine::~WebMailEngine()
{
    ReleaseInternet(TRUE);
    if (m_storeOpen)
        CDBEnvironment::DBShutdown();
}

void WebMailEngine::Cancel()
{
    m_cancel.store(1);
    std::lock_guard lock(m_sessionLock);
    if (m_session)
        m_session->Close();
}

#if !defined(QV_WEBMAIL_BUILD_PLOVER)
BOOL WebMailEngine::ReadSummary(HttpPage&, HtmlDocument&, WebUidTracker*)
{
    return FALSE;
}
#endif

BOOL WebMailEngine::CheckMail()
{
    m_storedCount = 0;
    if (m_cancel.exchange(0) != 0) {
        SetError(ERROR_CANCELLED);
        return FALSE;
    }
    m_error = 0;
    m_resultCount = 0;
    return TRUE;
}

BOOL WebMailEngine::SetAccount(const char* server, const char* user, const char* password, long userId)
{
    if (!m_account)
        m_account = std::make_unique<MailAccount>();
    m_userId = userId;
    if (!m_account->Set(user, password, server)) {
        SaveLastError();
        return FALSE;
    }
    return TRUE;
}

BOOL WebMailEngine::AcquireInternet(const char* token)
{
    std::lock_guard lock(m_sessionLock);
    if (!m_session) {
        auto session = std::make_unique<InternetSession>(token, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (!session->IsOpen())
            return FALSE;
        m_session = std::move(session);
    }
    ++m_sessionUses;
    return TRUE;
}

void WebMailEngine::ReleaseInternet(BOOL all)
{
    std::unique_ptr<InternetSession> released;
    {
        std::lock_guard lock(m_sessionLock);
        if (m_sessionUses == 0)
            return;
        m_sessionUses = all ? 0 : m_sessionUses - 1;
        if (m_sessionUses == 0)
            released = std::move(m_session);
    }
}

BOOL WebMailEngine::HasInternet() const
{
    std::lock_guard lock(m_sessionLock);
    return m_session && m_session->IsOpen();
}

std::unique_ptr<WorkerThread> WebMailEngine::StartThread(ThreadProcedure procedure, void* argument, unsigned,
                                                         unsigned)
{
    auto thread = std::make_unique<WorkerThread>(*this, procedure, argument);
    if (!thread->Start())
        return nullptr;
    return thread;
}

BOOL WebMailEngine::WaitForThread(std::unique_ptr<WorkerThread> thread)
{
    if (!thread)
        return FALSE;
    unsigned exitCode = thread->Join();
    m_cancel.store(0);
    return exitCode == 0;
}

unsigned WebMailEngine::FinishWorker(unsigned exitCode, bool cancelled)
{
    if (cancelled)
        return 0;
    if (exitCode != 0 && m_cancel.load() != 0) {
        // A request failed because the cancel closed the session: the check was cancelled.
        SetError(ERROR_CANCELLED);
        m_cancel.store(0);
        Status("Mail check cancelled.", FALSE);
        return 0;
    }
    if (exitCode != 0 && m_error == 0)
        m_error = ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
    return exitCode;
}

void WebMailEngine::ExitIfCancelled()
{
    if (m_cancel.exchange(0) == 0)
        return;
    SetError(ERROR_CANCELLED);
    Status("Mail check cancelled.", FALSE);
    throw WorkerCancelled{};
}

void WebMailEngine::Status(const char* text, BOOL isError)
{
    if (!text)
        return;
    IUtility* host = m_host.load();
    if (host && *text)
        host->SetStatus(text);
    m_log.Write(isError ? 4 : 2, text);
}

void WebMailEngine::ReportError(const char* text)
{
    m_log.Error(text);
    Status((std::string("Error! ") + (text ? text : "")).c_str(), TRUE);
}

void WebMailEngine::ReportProgress(const char* format, int a, int b)
{
    if (!format || !*format)
        return;
    std::vector<char> text(std::strlen(format) + 80);
    std::snprintf(text.data(), text.size(), format, a, b);
    Status(text.data(), FALSE);
}

BOOL WebMailEngine::OpenPage(const char* url, HttpPage& page)
{
    if (!HasInternet()) {
        SaveLastError();
        ReportError("Can't begin an internet session!");
        return FALSE;
    }
    WebClient client(InternetHandle());
    if (client.Get(Url(url), page)) {
        m_error = 0;
        return TRUE;
    }
    SaveLastError();
    ReportError(qv::webmail::HideUserInfo(std::string("Cannot connect to ") + (url ? url : "") + "!").c_str());
    return FALSE;
}

bool WebMailEngine::OpenStore()
{
    if (m_storeOpen)
        return true;
    m_log.Verbose("Creating database object");
    m_storeOpen = CDBEnvironment::DBStartupFromSettings() != 0;
    return m_storeOpen;
}

BOOL WebMailEngine::StoreMessage(const char* path)
{
    m_log.Verbose("About to store message");
    CMsg message;
    if (!OpenStore() || !message.DBCreate(m_userId, eTypeFetched, path, 0, eStateNew, nullptr)) {
        m_log.Error("Can't store the message!");
        if (path)
            unlink(path);
        SetError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    ++m_storedCount;
    m_log.Verbose("Message stored");
    return TRUE;
}

void WebMailEngine::SetError(DWORD code)
{
    SetLastError(code);
    SaveLastError();
}

void WebMailEngine::SaveMissingError()
{
    SetError(GetLastError() != 0 ? GetLastError() : ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}
