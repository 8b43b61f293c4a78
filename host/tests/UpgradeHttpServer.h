#pragma once
// Runs upgrade_http_server.py for the length of a test: a file server on a free loopback port
// that serves a folder and logs every request (see the script).

#include "platform/inet/tests/TestHttpServer.h"

#include <string>

namespace qv::test {

class UpgradeHttpServer {
public:
    UpgradeHttpServer(const std::string& folder, const std::string& requestLog)
        : m_server("host/tests/upgrade_http_server.py", {folder, requestLog})
    {
    }

    // 0 when the server did not start.
    unsigned short Port() const { return m_server.Port(); }
    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

private:
    TestHttpServer m_server;
};

} // namespace qv::test
