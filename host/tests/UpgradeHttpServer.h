#pragma once
// Runs upgrade_http_server.py for the length of a test: a file server on a free loopback port
// that serves a folder and logs every request (see the script).

#include <string>

namespace qv::test {

class UpgradeHttpServer {
public:
    UpgradeHttpServer(const std::string& folder, const std::string& requestLog);
    ~UpgradeHttpServer();
    UpgradeHttpServer(const UpgradeHttpServer&) = delete;
    UpgradeHttpServer& operator=(const UpgradeHttpServer&) = delete;

    // 0 when the server did not start.
    unsigned short Port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_pid = -1;
    int m_stdin = -1;
    unsigned short m_port = 0;
};

} // namespace qv::test
