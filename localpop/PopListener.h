#pragma once
// PopListener: the server's listening socket on the loopback address 127.0.0.1 and the port of
// the "POP3" socket-port setting (default 110), its accept loop, and the named event
// "LocalPop3ServerEventName", which lives while the listener runs.
//
// Threads: the server thread runs Run; Cancel comes from the thread that stops the server and
// makes a waiting accept return at once.

#include "popfetch/SocketPortsSettings.h"
#include "popfetch/WinsockSocket.h"

#include <atomic>
#include <functional>
#include <string>

struct IUtility;

namespace qv::popdepot {

inline constexpr const char* kLoopbackAddress = "127.0.0.1";

class PopListener {
public:
    // Connections waiting to be accepted: as many as the system allows. A burst of mail programs
    // (or one program's parallel connections) arrives faster than the accept loop takes them, and
    // a connection the queue has no room for waits for the kernel's SYN retries (1, 3, 7, 15 s...)
    // or, once its side counts it as open, for a greeting that comes only after a minute.
    static constexpr int kBacklog = SOMAXCONN;

    explicit PopListener(IUtility* host);
    ~PopListener();
    PopListener(const PopListener&) = delete;
    PopListener& operator=(const PopListener&) = delete;

    // Listens and hands every accepted connection to onConnection (which takes over the
    // handle, and logs "We have a connection." when it serves it) until the stop flag is set. Answers 0 after a stop, else the socket error that
    // ended it. A port that cannot be had is an Error line in the log and a status text.
    int Run(const std::atomic<bool>& stop, const std::function<void(SOCKET)>& onConnection);
    // From any thread: ends a waiting accept and every later one.
    void Cancel() { m_socket.Cancel(); }
    // The port Run listens on (0 before).
    WORD Port() const { return m_port.load(); }

private:
    int Listen();
    int AcceptLoop(const std::atomic<bool>& stop, const std::function<void(SOCKET)>& onConnection);
    int Fail(const std::string& text, int error);

    IUtility* m_host;
    WinsockSocket m_socket;
    PopDepotPorts m_ports;
    HANDLE m_event = nullptr;
    std::atomic<WORD> m_port{0};
};

} // namespace qv::popdepot
