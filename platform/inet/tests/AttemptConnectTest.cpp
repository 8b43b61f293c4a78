// InternetAttemptConnect on this machine's network, and in a network namespace that has only
// the loopback interface.

#include "platform/inet/InternetAttemptConnect.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kPrefix = "InternetAttemptConnect=";

TEST(InternetAttemptConnect, SucceedsWithTheMachinesNetwork)
{
    EXPECT_EQ(InternetAttemptConnect(0), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(InternetAttemptConnect, FailsWithOnlyLoopback)
{
    // The probe runs in a new network namespace whose only interface, lo, is brought up.
    std::string output;
    int status = qv::test::RunProgram(
        {"unshare", "--net", "--", "sh", "-c", "ip link set lo up && exec \"$0\"", QV_PROBE}, {}, &output);
    auto at = output.find(kPrefix);
    if (at == std::string::npos) {
        std::string check;
        if (qv::test::RunProgram({"unshare", "--net", "--", "true"}, {}, &check) != 0)
            GTEST_SKIP() << "network namespaces cannot be created here (needs root): " << check;
        FAIL() << "the probe did not run (status " << status << "): " << output;
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(std::stoul(output.substr(at + kPrefix.size())), static_cast<unsigned long>(ERROR_INTERNET_DISCONNECTED))
        << output;
}

} // namespace
