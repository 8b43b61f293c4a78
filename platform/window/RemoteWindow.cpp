#include "platform/window/RemoteWindow.h"

#include "platform/window/MessageFrame.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv::window::detail {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking connection to the socket, or -1. A full listen queue is retried until the
// deadline; no listener (or no socket file) fails at once.
int Connect(const std::string& path, Clock::time_point deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        int error = errno;
        close(fd);
        if ((error != EAGAIN && error != EINTR) || MillisecondsLeft(deadline) == 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

bool WriteAll(int fd, const char* data, std::size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!WaitFor(fd, POLLOUT, deadline)) {
            return false;
        }
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        ssize_t n = recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return false;
        } else if (!WaitFor(fd, POLLIN, deadline)) {
            return false;
        }
    }
    return true;
}

} // namespace

RemoteWindow::RemoteWindow(std::string socketPath) : socketPath_(std::move(socketPath)) {}

RemoteWindow::~RemoteWindow()
{
    Disconnect();
}

bool RemoteWindow::Accepts(const std::string& socketPath, std::chrono::milliseconds timeout)
{
    int fd = Connect(socketPath, Clock::now() + timeout);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

void RemoteWindow::Disconnect()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool RemoteWindow::WriteFrame(const char* frame, std::size_t size)
{
    // A connection that was already open may have been dropped by the peer in the meantime
    // (it restarted its window, say): then one fresh connection is tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool reused = fd_ >= 0;
        if (!reused)
            fd_ = Connect(socketPath_, Clock::now() + kConnectTimeout);
        if (fd_ < 0)
            return false;
        if (WriteAll(fd_, frame, size, Clock::now() + kIoTimeout))
            return true;
        Disconnect();
        if (!reused)
            return false;
    }
    return false;
}

BOOL RemoteWindow::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto frame = EncodeFrame({MessageFrame::Kind::Post, message, wParam, lParam});
    std::lock_guard lock(mutex_);
    if (WriteFrame(frame.data(), frame.size()))
        return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

LRESULT RemoteWindow::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto frame = EncodeFrame({MessageFrame::Kind::Send, message, wParam, lParam});
    std::lock_guard lock(mutex_);
    if (!WriteFrame(frame.data(), frame.size())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    char answer[kResultSize];
    if (!ReadAll(fd_, answer, sizeof answer, Clock::now() + kIoTimeout)) {
        // A late answer would be taken for the next one: start over on a new connection.
        Disconnect();
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    return DecodeResult(answer);
}

BOOL RemoteWindow::Alive() const
{
    return Accepts(socketPath_, kConnectTimeout) ? TRUE : FALSE;
}

} // namespace qv::window::detail
