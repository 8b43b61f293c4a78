#include "localpop/PopServer.h"

#include "localpop/MaildropCache.h"
#include "localpop/PopDepotStrings.h"
#include "localpop/PopListener.h"
#include "localpop/PopProxyLog.h"
#include "localpop/PopProxySession.h"
#include "platform/sync/Sync.h"

#include <memory>
#include <new>
#include <vector>
#include <system_error>

namespace qv::popdepot {

namespace {

// How long the refusal of a connection beyond the limit may take to send (the server thread
// sends it).
constexpr DWORD kRefusalSendMs = 1000;
// How often the admission thread looks for places freed for the connections that wait.
constexpr std::chrono::milliseconds kAdmitSlice{5};

} // namespace

PopServer::PopServer(IUtility* host, const ServerLimits& limits)
    : m_host(host), m_limits(limits), m_throttle(limits.firstLogonDelay, limits.longestLogonDelay)
{
}

PopServer::~PopServer()
{
    if (m_thread.joinable()) {
        Stop();
        m_thread.join();
    }
}

bool PopServer::Start()
{
    if (m_thread.joinable())
        return false;
    m_stop.store(false);
    m_ended.store(false);
    try {
        m_thread = std::thread([this] { PopDepotMain(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PopServer::SetListener(PopListener* listener)
{
    std::lock_guard lock(m_lock);
    m_listener = listener;
}

WORD PopServer::ListeningPort() const
{
    std::lock_guard lock(m_lock);
    return m_listener ? m_listener->Port() : 0;
}

void PopServer::PopDepotMain()
{
    PopProxyLog().StartWriter();
    PopProxyLog().Event("Start of PopDepotMain");
    int rc = 0;
    try {
        auto listener = std::make_unique<PopListener>(m_host);
        auto cache = std::make_unique<MaildropCache>(m_host, &m_requests);
        m_cache = cache.get();
        // A mail program that connects as soon as the server listens sees every ready message.
        for (auto waited = std::chrono::milliseconds(0); waited < kFirstLoadWait && !m_stop.load();
             waited += kFirstLoadSlice) {
            if (cache->WaitFirstPass(kFirstLoadSlice) || !cache->HasThread())
                break;
        }
        SetListener(listener.get());
        if (m_stop.load())
            listener->Cancel(); // a stop that came before the listener was there
        m_admission = std::thread([this] { AdmitWaiting(); });
        rc = listener->Run(m_stop, [this](SOCKET handle) { TakeConnection(handle); });
        SetListener(nullptr);
        listener.reset();
        {
            std::lock_guard admit(m_admitLock);
            m_stop.store(true); // the listener may also end on an error of its own
        }
        m_admitSignal.notify_all();
        m_admission.join();
        {
            std::lock_guard admit(m_admitLock);
            ReportNoPlace();
        }
        if (m_stop.load())
            m_clients.CancelAll();
        m_clients.JoinAll();
        m_logBudget.ReportAll();
        m_cache = nullptr;
        cache.reset();
    } catch (const std::bad_alloc&) {
        PopProxyLog().Error("Out of memory");
        rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    m_requests.Close(); // nobody reads the ready messages any more
    m_exitCode.store(rc);
    PopProxyLog().StopWriter(); // what the run logged is in the file before it says it has ended
    std::lock_guard lock(m_lock);
    m_ended.store(true);
    m_endSignal.notify_all();
}

bool PopServer::MakeRoom(std::int64_t peer, std::string* why)
{
    m_clients.Reap();
    const ClientThreads::Census census = m_clients.TakeCensus();
    if (census.loggedOn >= m_limits.maxConnections) {
        *why = std::to_string(m_limits.maxConnections) + " logged-on connections are served already";
        return false;
    }
    if (census.notLoggedOn < m_limits.maxLogonConnections)
        return true;
    if (m_clients.CloseLongestIdle(peer, m_limits.closeIdleAfter)) {
        NoteNoPlace(false, std::string());
        return true;
    }
    *why = std::to_string(m_limits.maxLogonConnections) + " connections wait for their log-on already";
    return false;
}

void PopServer::NoteNoPlace(bool refused, const std::string& why)
{
    if (refused) {
        ++m_noPlace.refused;
        m_noPlace.why = why;
    } else {
        ++m_noPlace.closed;
    }
    if (std::chrono::steady_clock::now() >= m_noPlace.nextReport)
        ReportNoPlace();
}

void PopServer::ReportNoPlace()
{
    if (m_noPlace.refused == 0 && m_noPlace.closed == 0)
        return;
    std::string line = "Connections refused since the last count: " + std::to_string(m_noPlace.refused);
    if (m_noPlace.refused > 0)
        line += " (" + m_noPlace.why + ")";
    line += "; closed to make room: " + std::to_string(m_noPlace.closed);
    PopProxyLog().Warning(line.c_str());
    m_noPlace.refused = m_noPlace.closed = 0;
    m_noPlace.nextReport = std::chrono::steady_clock::now() + kNoPlaceReportInterval;
}

void PopServer::TakeConnection(SOCKET handle)
{
    const std::int64_t peer = PopClientSocket::PeerOf(handle);
    {
        // Started under the lock, so that the next look at the places counts it.
        std::lock_guard admit(m_admitLock);
        std::string why;
        if (MakeRoom(peer, &why)) {
            Serve(handle, peer);
            return;
        }
        if (m_waiting.size() < m_limits.maxWaitingConnections) {
            m_waiting.push_back({handle, peer, std::chrono::steady_clock::now() + m_limits.placeWait});
            return; // AdmitWaiting gives it a place or refuses it
        }
        NoteNoPlace(true, std::to_string(m_waiting.size()) + " connections wait for a place already");
    }
    Refuse(handle);
}

void PopServer::Serve(SOCKET handle, std::int64_t peer)
{
    // Only a connection that is served has a line of its own: those refused are counted.
    m_logBudget.Log(peer, 2, "We have a connection.");
    if (!m_clients.Start(handle, peer, m_limits.logonTimeout,
                         [this](PopClientSocket& client) { ServeConnection(client); }))
        PopProxyLog().Error("Out of memory");
}

void PopServer::Refuse(SOCKET handle)
{
    WinsockSocket refused;
    if (refused.Attach(handle)) {
        refused.SetTimeout(static_cast<DWORD>(kRefusalSendMs));
        std::string line = PopString(kStrTooManyConnections) + "\r\n";
        refused.SendAll(line.data(), static_cast<int>(line.size()));
    }
    // closed with `refused`
}

void PopServer::AdmitWaiting()
{
    std::unique_lock admit(m_admitLock);
    while (!m_stop.load()) {
        m_admitSignal.wait_for(admit, kAdmitSlice);
        if (m_waiting.empty())
            continue;
        const auto now = std::chrono::steady_clock::now();
        std::vector<SOCKET> refused;
        for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
            std::string why;
            if (MakeRoom(waiting->peer, &why)) {
                Serve(waiting->handle, waiting->peer); // counted at the next look
            } else if (now >= waiting->deadline) {
                NoteNoPlace(true, why);
                refused.push_back(waiting->handle);
            } else {
                ++waiting;
                continue;
            }
            waiting = m_waiting.erase(waiting);
        }
        if (refused.empty())
            continue;
        admit.unlock();
        for (SOCKET handle : refused)
            Refuse(handle);
        admit.lock();
    }
    for (const Waiting& waiting : m_waiting)
        closesocket(waiting.handle);
    m_waiting.clear();
}

void PopServer::ServeConnection(PopClientSocket& client)
{
    SessionContext context;
    context.stop = &m_stop;
    context.maildrop = m_cache;
    context.host = m_host;
    context.throttle = &m_throttle;
    context.logBudget = &m_logBudget;
    context.loggedOnTimeout = m_limits.idleTimeout;
    try {
        PopProxySession(client, context);
    } catch (const std::bad_alloc&) {
        PopProxyLog().Error("Out of memory");
        client.Close();
    }
}

bool PopServer::Stop()
{
    PopProxyLog().Event("Enter Shutdown routine...");
    if (!m_thread.joinable())
        return true;
    {
        std::lock_guard lock(m_lock);
        m_stop.store(true);
        if (m_listener)
            m_listener->Cancel();
    }
    m_clients.CancelAll();
    for (int round = 0; round < kStopRounds; ++round) {
        PopProxyLog().Verbose("Waiting for shutdown");
        std::unique_lock lock(m_lock);
        if (m_endSignal.wait_for(lock, std::chrono::seconds(1), [this] { return m_ended.load(); })) {
            lock.unlock();
            PopProxyLog().Event("Shutdown is complete");
            if (m_thread.joinable())
                m_thread.join();
            return true;
        }
    }
    PopProxyLog().Error("Did not shut down properly!");
    return false;
}

} // namespace qv::popdepot
