#pragma once
// A desktop for the host program's tests: an X server without a screen (Xvfb, from the shared
// desktop peers), on which the relay's Qt shows its boxes, and a session manager of the X11
// Session Management Protocol (libSM), with which the relay's Qt registers and which can ask it
// to save for a logout, cancel that logout or end the session.

#include "platform/testsupport/DesktopPeers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <sys/types.h>

namespace hosttest {

using qv::test::XvfbDisplay;

class SessionManagerPeer {
public:
    SessionManagerPeer();
    // Stops listening and drops the client.
    ~SessionManagerPeer();
    SessionManagerPeer(const SessionManagerPeer&) = delete;
    SessionManagerPeer& operator=(const SessionManagerPeer&) = delete;

    // Listens for clients; false with *why when it cannot. One peer per process.
    bool Start(std::string* why);
    // The value of SESSION_MANAGER for the clients.
    const std::string& Address() const { return m_address; }

    // Waits until a client has registered.
    bool WaitForClient(std::chrono::milliseconds timeout);
    // A logout begins: asks the client to save (shutdown, any interaction allowed) and waits
    // until it says it is done.
    bool AskToSaveForLogout(std::chrono::milliseconds timeout);
    // The user cancelled the logout.
    void CancelLogout();
    // The session ends: the client must go.
    void EndSession();

    // For the protocol's callbacks (worker thread).
    struct State;

private:
    void Run();
    void Post(std::function<void()> command);
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::unique_ptr<State> m_state;
    std::string m_address;
    int m_wake[2] = {-1, -1};
    std::thread m_worker;
};

} // namespace hosttest
