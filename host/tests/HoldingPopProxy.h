#pragma once
// A slowed-down mail server for the fault test: a POP3 relay on 127.0.0.4, port 110, in front of
// the test's Dovecot. It passes every byte on, except that, once told to, it stops passing the
// reply to a RETR after its first bytes and holds the rest back until it is released, so the
// client is caught in the middle of receiving a large message. A client that goes away meanwhile
// leaves the mail server without a QUIT, as a killed relay does. Told so, it also removes the
// line "STLS" from the server's replies, as a man in the middle who keeps the client in the
// clear does (TLS bytes pass unread before that).
//
// Listening on port 110 needs root, as Dovecot does.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mainroad {

class HoldingPopProxy {
public:
    static constexpr const char* kAddress = "127.0.0.4";

    // Relays to the POP3 server at serverAddress, port 110.
    explicit HoldingPopProxy(std::string serverAddress);
    ~HoldingPopProxy();
    HoldingPopProxy(const HoldingPopProxy&) = delete;
    HoldingPopProxy& operator=(const HoldingPopProxy&) = delete;

    // Listens. False with *why set when it cannot.
    bool Start(std::string* why);
    // From now on, holds the rest of a RETR reply after its first bytes (a shorter reply passes).
    void HoldRetrAfter(std::size_t bytes);
    // Waits until a reply is held.
    bool WaitHeld(std::chrono::seconds timeout);
    // Passes everything again, the held rest included.
    void Release();
    // From now on, takes the line "STLS" out of the server's replies.
    void RemoveStls() { m_removeStls = true; }

private:
    void Accept();
    void Relay(int client);
    // How many bytes of the server's reply may pass now (for the reply to RETR that has passed
    // sent bytes so far); marks the reply held when none may.
    std::size_t Allowance(bool inRetr, std::size_t sent);

    std::string m_server;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_removeStls{false};
    std::mutex m_lock;
    std::condition_variable m_heldChanged;
    std::size_t m_holdAfter = 0; // 0: nothing is held
    bool m_held = false;
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};

} // namespace mainroad
