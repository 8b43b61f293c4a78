// Cancelling a check while its worker waits for a slow page (web_test_pages.py on loopback):
// the pending request ends at once and the check ends as cancelled.

#include "platform/inet/tests/TestHttpServer.h"
#include "webmail/tests/TestEngine.h"

#include <gtest/gtest.h>

namespace {

using qv::test::EngineTest;
using qv::test::TestEngine;

TEST_F(EngineTest, CancelEndsThePendingRequestAtOnce)
{
    qv::test::TestHttpServer server("webmail/tests/web_test_pages.py", {});
    ASSERT_NE(server.Port(), 0);
    std::string slow = "http://127.0.0.1:" + std::to_string(server.Port()) + "/slow"; // answers after 30 s
    bool reachedCheckPoint = false;
    m_engine.flow = [&](TestEngine& engine) -> unsigned {
        HttpPage page;
        if (!engine.OpenPage(slow.c_str(), page))
            return 1;
        reachedCheckPoint = true;
        return 0;
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(CheckAndCancel(std::chrono::milliseconds(500)));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(20)); // not the server's 30 s
    EXPECT_FALSE(reachedCheckPoint);
    EXPECT_EQ(m_engine.Error(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_TRUE(qv::test::Contains(m_host.Statuses(), "Mail check cancelled."));
    EXPECT_FALSE(m_engine.IsCancelled());
    EXPECT_FALSE(m_engine.HasInternet());
}

} // namespace
