#pragma once
// Runs http_test_server.py (or another script of its kind) for the length of a test: started on
// a free loopback port, stopped (its standard input closed, then terminated) when the object
// goes away.

#include <string>
#include <vector>

namespace qv::test {

class TestHttpServer {
public:
    // extraArgs: e.g. {"--tls", cert, key}.
    explicit TestHttpServer(const std::vector<std::string>& extraArgs = {});
    // Another server script (a path below the source tree) that prints "PORT <n>" the same way.
    TestHttpServer(const std::string& script, const std::vector<std::string>& extraArgs);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // 0 when the server did not start.
    unsigned short Port() const { return m_port; }

private:
    int m_pid = -1;
    int m_stdin = -1;
    unsigned short m_port = 0;
};

} // namespace qv::test
