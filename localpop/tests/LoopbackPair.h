#pragma once
// A connected pair of sockets on 127.0.0.1 inside the test: the client's end for the test to
// write and read, the server's end as an accepted handle.

#include "popfetch/WinsockSocket.h"

#include <string>

namespace qv::test {

class LoopbackPair {
public:
    LoopbackPair();
    WinsockSocket client;
    // The accepted handle; whoever takes it over owns it.
    SOCKET serverHandle = INVALID_SOCKET;

    void Send(const std::string& text);
    // Reads until the text received ends with `ending` or the peer closes (5 s at most).
    std::string ReceiveUntil(const std::string& ending);
    // Reads until the peer closes (5 s at most).
    std::string ReceiveAll();
};

} // namespace qv::test
