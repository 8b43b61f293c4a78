#include "localpop/PopListener.h"

#include "interfaces/IUtility.h"
#include "localpop/LocalPop3Event.h"
#include "localpop/PopProxyLog.h"
#include "platform/sync/Sync.h"

#include <cstdio>

namespace qv::popdepot {

namespace {

// Accept failures that concern one connection, or pass: the loop waits and accepts again
// instead of ending the server.
bool IsPassingAcceptError(int error)
{
    return error == 0 || error == WSAECONNABORTED || error == WSAECONNRESET || error == WSAEMFILE ||
           error == WSAENOBUFS || error == WSAEINTR;
}

std::string Formatted(const char* format, unsigned long number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

} // namespace

PopListener::PopListener(IUtility* host)
    : m_host(host)
{
}

PopListener::~PopListener()
{
    if (m_event)
        CloseHandle(m_event);
}

int PopListener::Fail(const std::string& text, int error)
{
    PopProxyLog().Error(text.c_str());
    // Not only in the log: the user sees at once that the mail program cannot collect mail.
    if (m_host)
        m_host->SetStatus(("Error! Local POP3 server: " + text).c_str());
    return error;
}

int PopListener::Run(const std::atomic<bool>& stop, const std::function<void(SOCKET)>& onConnection)
{
    m_event = CreateLocalPop3Event();
    int rc = Listen();
    if (rc == 0)
        rc = AcceptLoop(stop, onConnection);
    m_socket.Close();
    if (m_event) {
        CloseHandle(m_event);
        m_event = nullptr;
    }
    return rc;
}

int PopListener::Listen()
{
    WORD port = static_cast<WORD>(m_ports.GetPort());
    // The address stays free for a new listener while connections of the last one linger in
    // TIME_WAIT (a restart of the host); a port that another listener holds is still refused.
    SOCKET handle = socket(AF_INET, SOCK_STREAM, 0);
    BOOL reuse = TRUE;
    if (handle == INVALID_SOCKET ||
        setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse) != 0 ||
        !m_socket.Attach(handle)) {
        int error = WSAGetLastError();
        if (handle != INVALID_SOCKET && m_socket.Handle() == INVALID_SOCKET)
            closesocket(handle);
        return Fail(Formatted("Listener socket Create failed. Return code: %lu", static_cast<unsigned long>(error)),
                    error);
    }
    if (!m_socket.Bind(port, kLoopbackAddress)) {
        int error = m_socket.LastError();
        if (error == WSAEADDRINUSE)
            return Fail("Port " + std::to_string(port) + " already in use!", error);
        return Fail(Formatted("Listener socket Create failed. Return code: %lu", static_cast<unsigned long>(error)),
                    error);
    }
    if (!m_socket.Listen(kBacklog)) {
        int error = m_socket.LastError();
        return Fail(Formatted("Listener socket Listen failed. Return code: %lu", static_cast<unsigned long>(error)),
                    error);
    }
    m_port.store(port);
    return 0;
}

int PopListener::AcceptLoop(const std::atomic<bool>& stop, const std::function<void(SOCKET)>& onConnection)
{
    while (!stop.load()) {
        PopProxyLog().Verbose("Waiting for a client to connect");
        WinsockSocket client;
        bool accepted = m_socket.Accept(client);
        if (stop.load() || m_socket.Cancelled())
            return 0;
        if (accepted) {
            onConnection(client.Detach());
            PopProxyLog().Verbose("Deleting the socket");
            continue;
        }
        int error = m_socket.LastError();
        if (!IsPassingAcceptError(error))
            return Fail(Formatted("Listener socket Accept failed. Return code: %lu", static_cast<unsigned long>(error)),
                        error);
        Sleep(1000);
        PopProxyLog().Verbose("In the accept loop.");
    }
    return 0;
}

} // namespace qv::popdepot
