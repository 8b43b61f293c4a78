#include "DesktopPeers.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace hosttest {

// ---- The session manager ----

struct SessionManagerPeer::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> commands;
    bool stop = false;
    // Worker thread only.
    IceListenObj* listenArray = nullptr; // as the library gave it, freed with IceFreeListenObjs
    int listenCount = 0;
    std::vector<IceListenObj> listens;
    std::vector<IceConn> connections;
    SmsConn client = nullptr;
    // Under lock.
    bool registered = false;
    int savesDone = 0;
};

namespace {

SessionManagerPeer::State* g_state = nullptr; // the one peer's, for the callbacks

void Changed(const std::function<void(SessionManagerPeer::State&)>& change)
{
    std::lock_guard lock(g_state->lock);
    change(*g_state);
    g_state->changed.notify_all();
}

// Any client of this machine may connect (the library frees the name).
Bool AnyHost(char*)
{
    return True;
}

Status RegisterClient(SmsConn conn, SmPointer, char* previousId)
{
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id ? id : const_cast<char*>("1quorvextest"));
    std::free(id);
    g_state->client = conn;
    Changed([](SessionManagerPeer::State& s) { s.registered = true; });
    return 1;
}

void InteractRequest(SmsConn conn, SmPointer, int)
{
    SmsInteract(conn);
}

void InteractDone(SmsConn, SmPointer, Bool) {}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn conn, SmPointer)
{
    SmsSaveYourselfPhase2(conn);
}

void SaveYourselfDone(SmsConn, SmPointer, Bool)
{
    Changed([](SessionManagerPeer::State& s) { ++s.savesDone; });
}

void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    if (g_state->client == conn)
        g_state->client = nullptr;
    SmsCleanUp(conn);
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

// The library's defaults end the process on a connection that breaks; a client going away is
// part of these tests.
void IgnoreIoError(IceConn) {}
void IgnoreError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void IgnoreSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

} // namespace

SessionManagerPeer::SessionManagerPeer() : m_state(std::make_unique<State>()) {}

SessionManagerPeer::~SessionManagerPeer()
{
    if (m_worker.joinable()) {
        {
            std::lock_guard lock(m_state->lock);
            m_state->stop = true;
        }
        Post([] {});
        m_worker.join();
    }
    for (int fd : m_wake)
        if (fd >= 0)
            close(fd);
    if (m_state->listenArray)
        IceFreeListenObjs(m_state->listenCount, m_state->listenArray);
    g_state = nullptr;
}

bool SessionManagerPeer::Start(std::string* why)
{
    static std::atomic<bool> initialised{false};
    char error[256] = "";
    IceSetIOErrorHandler(IgnoreIoError);
    IceSetErrorHandler(IgnoreError);
    SmsSetErrorHandler(IgnoreSmsError);
    if (!initialised.exchange(true) &&
        !SmsInitialize("QuorvexTests", "1.0", NewClient, nullptr, AnyHost, sizeof error, error)) {
        *why = std::string("SmsInitialize: ") + error;
        return false;
    }
    int count = 0;
    IceListenObj* listens = nullptr;
    if (!IceListenForConnections(&count, &listens, sizeof error, error) || count == 0) {
        *why = std::string("IceListenForConnections: ") + error;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listens[i], AnyHost);
        m_state->listens.push_back(listens[i]);
    }
    m_state->listenArray = listens;
    m_state->listenCount = count;
    char* ids = IceComposeNetworkIdList(count, listens);
    m_address = ids ? ids : "";
    std::free(ids);
    if (pipe2(m_wake, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return false;
    }
    g_state = m_state.get();
    m_worker = std::thread([this] { Run(); });
    return true;
}

void SessionManagerPeer::Post(std::function<void()> command)
{
    {
        std::lock_guard lock(m_state->lock);
        m_state->commands.push_back(std::move(command));
    }
    const char byte = 1;
    (void)!write(m_wake[1], &byte, 1);
}

void SessionManagerPeer::Run()
{
    State& s = *m_state;
    for (;;) {
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}};
        for (IceListenObj listen : s.listens)
            fds.push_back({IceGetListenConnectionNumber(listen), POLLIN, 0});
        for (IceConn conn : s.connections)
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (poll(fds.data(), fds.size(), 1000) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[64];
            (void)!read(m_wake[0], buffer, sizeof buffer);
        }
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard lock(s.lock);
            if (s.stop)
                break;
            commands.swap(s.commands);
        }
        for (auto& command : commands)
            command();
        std::size_t at = 1;
        for (IceListenObj listen : std::vector<IceListenObj>(s.listens)) {
            if (fds[at++].revents & POLLIN) {
                IceAcceptStatus status;
                if (IceConn conn = IceAcceptConnection(listen, &status))
                    s.connections.push_back(conn);
            }
        }
        std::vector<IceConn> kept;
        for (IceConn conn : std::vector<IceConn>(s.connections)) {
            if (!(fds[at++].revents & (POLLIN | POLLHUP | POLLERR))) {
                kept.push_back(conn);
                continue;
            }
            const IceProcessMessagesStatus status = IceProcessMessages(conn, nullptr, nullptr);
            if (status == IceProcessMessagesSuccess) {
                kept.push_back(conn);
            } else if (status == IceProcessMessagesIOError) {
                if (s.client && SmsGetIceConnection(s.client) == conn) {
                    SmsCleanUp(s.client);
                    s.client = nullptr;
                }
                IceSetShutdownNegotiation(conn, False);
                IceCloseConnection(conn);
            }
        }
        s.connections = kept;
    }
    for (IceConn conn : s.connections) {
        IceSetShutdownNegotiation(conn, False);
        IceCloseConnection(conn);
    }
    s.connections.clear();
}

bool SessionManagerPeer::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->lock);
    return m_state->changed.wait_for(lock, timeout, done);
}

bool SessionManagerPeer::WaitForClient(std::chrono::milliseconds timeout)
{
    return WaitFor([this] { return m_state->registered; }, timeout);
}

bool SessionManagerPeer::AskToSaveForLogout(std::chrono::milliseconds timeout)
{
    int before = 0;
    {
        std::lock_guard lock(m_state->lock);
        before = m_state->savesDone;
    }
    Post([this] {
        if (m_state->client)
            SmsSaveYourself(m_state->client, SmSaveBoth, True, SmInteractStyleAny, False);
    });
    return WaitFor([this, before] { return m_state->savesDone > before; }, timeout);
}

void SessionManagerPeer::CancelLogout()
{
    Post([this] {
        if (m_state->client)
            SmsShutdownCancelled(m_state->client);
    });
}

void SessionManagerPeer::EndSession()
{
    Post([this] {
        if (m_state->client)
            SmsDie(m_state->client);
    });
}

} // namespace hosttest
