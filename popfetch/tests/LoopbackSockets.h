#pragma once
// Plain POSIX socket helpers of the fetcher's in-process test servers (the scripted POP3 peer,
// the capturing relay): these do not see the Winsock layer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qv::test {

// A socket listening on 127.0.0.1 at a free port (*port); throws when there is none.
inline int ListenOnLoopback(unsigned short* port, const char* what)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        if (listener >= 0)
            close(listener);
        throw std::runtime_error(std::string(what) + " cannot listen");
    }
    *port = ntohs(a.sin_port);
    return listener;
}

// Sends every byte (never raising SIGPIPE); false when the connection failed.
inline bool SendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace qv::test
