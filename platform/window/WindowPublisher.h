#pragma once
// Publishes a window to the other processes of the user: a local socket in the runtime folder,
// named after the window's class and title, whose frames (MessageFrame.h) are delivered to the
// window as posted or sent messages on the window's thread.
//
// Only one process publishes a class and title at a time: the publisher holds an exclusive
// lock on a lock file beside the socket for as long as it exists. The lock holder removes a
// socket file that a crashed process left behind before it listens.

#include "platform/window/Window.h"

#include <memory>
#include <string>

class QLocalServer;

namespace qv::window::detail {

class WindowPublisher {
public:
    enum class Outcome { Published, HeldElsewhere, Failed };

    // Publishes window (owned by the calling thread); null unless the outcome is Published.
    static std::unique_ptr<WindowPublisher> Publish(HWND window, const std::string& className,
                                                    const std::string& title, Outcome* outcome);
    ~WindowPublisher();
    WindowPublisher(const WindowPublisher&) = delete;
    WindowPublisher& operator=(const WindowPublisher&) = delete;

private:
    struct Shared;

    WindowPublisher(std::string key, int lockFd, QLocalServer* server, std::shared_ptr<Shared> shared);
    static void Serve(HWND window, QLocalServer* server, const std::shared_ptr<Shared>& shared);

    std::string key_;
    int lockFd_;
    QLocalServer* server_;  // owns the accepted connections
    std::shared_ptr<Shared> shared_;
};

} // namespace qv::window::detail
