#pragma once
// The stand-in for a window that another process publishes on a local socket: what
// PostMessageA, SendMessageA and IsWindow do with a handle FindWindowA returned for it.
//
// One connection per stand-in carries every message this process sends to that window, so
// messages posted to it keep their order; a lock lets any thread use it. Every step has a
// time-out, so a hung or vanished peer never blocks the caller for long.

#include "platform/wintypes.h"

#include <chrono>
#include <mutex>
#include <string>

namespace qv::window::detail {

class RemoteWindow {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{1000};
    static constexpr std::chrono::milliseconds kIoTimeout{5000};

    explicit RemoteWindow(std::string socketPath);
    ~RemoteWindow();
    RemoteWindow(const RemoteWindow&) = delete;
    RemoteWindow& operator=(const RemoteWindow&) = delete;

    const std::string& SocketPath() const { return socketPath_; }

    // True when something listens at socketPath and accepts a connection within timeout.
    static bool Accepts(const std::string& socketPath, std::chrono::milliseconds timeout);

    // TRUE once the frame is written.
    BOOL Post(UINT message, WPARAM wParam, LPARAM lParam);
    // The remote procedure's result; 0 (last error ERROR_TIMEOUT or ERROR_INVALID_WINDOW_HANDLE)
    // when it does not come.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL Alive() const;

private:
    // Writes the frame on the open connection, opening it (again, once) when needed.
    bool WriteFrame(const char* frame, std::size_t size);
    void Disconnect();

    const std::string socketPath_;
    std::mutex mutex_;
    int fd_ = -1;
};

} // namespace qv::window::detail
