#pragma once
// A relay on loopback that passes each connection on to a server and keeps every byte it
// passes, each way: what a capture of the wire shows. It listens on 127.0.0.1 (the name
// "localhost") at a free port, so a test can reach a server under a name its certificate holds
// while the server listens elsewhere. Connections are passed one after the other.
//
// As a man in the middle it can also keep a POP3 client from hearing that the server offers STLS:
// it removes the line "STLS" from the server's replies, or answers CAPA itself with -ERR (the
// server never sees that CAPA). The captures hold the bytes as their sender sent them.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace qv::test {

class CapturingRelay {
public:
    enum class Tampering { None, RemoveStls, RefuseCapa };

    // Passes connections on to address:port.
    CapturingRelay(const std::string& address, unsigned short port, Tampering tampering = Tampering::None);
    ~CapturingRelay();
    CapturingRelay(const CapturingRelay&) = delete;
    CapturingRelay& operator=(const CapturingRelay&) = delete;

    unsigned short Port() const { return m_port; }
    // Every byte of every connection so far, client to server and server to client.
    std::string FromClient() const;
    std::string FromServer() const;

private:
    void Serve();
    void Pass(int client);
    // What goes on of bytes read from the client (fromClient) or the server; a reply of the
    // relay's own is sent back to the client.
    std::string Tamper(std::string bytes, bool fromClient, int client) const;

    std::string m_address;
    unsigned short m_serverPort;
    Tampering m_tampering;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_client{-1};
    mutable std::mutex m_mutex; // the two captures
    std::string m_fromClient;
    std::string m_fromServer;
    std::thread m_thread;
};

} // namespace qv::test
