#pragma once
// A server on 127.0.0.1 that takes connections and never answers: a page loaded from it never
// finishes loading (until the server is gone).

namespace qv::test {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // Its port; 0 when it could not listen.
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace qv::test
