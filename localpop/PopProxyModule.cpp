#include "localpop/PopProxyModule.h"

#include "interfaces/IUtility.h"
#include "localpop/PopProxyLog.h"
#include "localpop/PopServer.h"

#include <exception>
#include <mutex>
#include <new>

namespace qv::popdepot {

namespace {

// Startup and Shutdown come from the host's thread; the lock keeps a second caller safe too.
std::mutex g_moduleLock;

} // namespace

PopProxyModule& PopProxyModule::Instance()
{
    static PopProxyModule* module = new PopProxyModule();
    return *module;
}

void PopProxyModule::Log(const char* text)
{
    if (m_host)
        m_host->Log(2, kLogSource, text);
}

long PopProxyModule::Startup(IUtility* host)
{
    std::lock_guard lock(g_moduleLock);
    m_host = host;
    Log("Initializing Pop Proxy engine");
    if (m_started)
        return 0;
    m_started = true;
    m_server = new (std::nothrow) PopServer(host);
    if (!m_server || !m_server->Start()) {
        PopProxyLog().Error("Out of memory");
        if (host)
            host->SetStatus("Error! Local POP3 server: the server could not be started.");
    }
    return 0;
}

HRESULT PopProxyModule::Shutdown()
{
    std::lock_guard lock(g_moduleLock);
    Log("Shutting down Pop Proxy.");
    if (!m_server)
        return 0;
    try {
        if (!m_server->Stop())
            return kShutdownTimedOut; // the server is kept: its threads still run
    } catch (const std::exception&) {
        PopProxyLog().Error("Did not shut down properly!");
        return kShutdownTimedOut;
    }
    delete m_server;
    m_server = nullptr;
    return 0;
}

bool PopProxyModule::OfferReadyMessages(DWORD waitMs)
{
    // Under the lock: the server is not deleted while a caller waits on it. The wait is bounded,
    // and the host shuts the server down only once its mail checks have ended.
    std::lock_guard lock(g_moduleLock);
    return m_server && m_server->OfferReadyMessages(std::chrono::milliseconds(waitMs));
}

} // namespace qv::popdepot
