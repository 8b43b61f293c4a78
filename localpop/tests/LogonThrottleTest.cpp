// How long a refused log-on waits: doubled with every refusal the server has seen lately, from
// any connection, up to a limit, and forgotten after a quiet while. The times are given to the
// throttle: nothing here waits.

#include "localpop/LogonThrottle.h"

#include <gtest/gtest.h>

namespace {

using qv::popdepot::LogonThrottle;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(LogonThrottleTest, DelayDoublesUpToItsLimitAndIsForgottenAfterAQuietWhile)
{
    LogonThrottle throttle(milliseconds(1000));
    auto t = LogonThrottle::Clock::now();
    const long long expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (long long ms : expected) {
        EXPECT_EQ(throttle.Failed(t), milliseconds(ms));
        t += seconds(1);
    }
    // Refusals a few minutes apart still count: a patient guesser stays slow.
    t += minutes(9);
    EXPECT_EQ(throttle.Failed(t), milliseconds(30000));
    // Ten quiet minutes: the next refusal is a first one again.
    t += minutes(10) + seconds(1);
    EXPECT_EQ(throttle.Failed(t), milliseconds(1000));
    EXPECT_EQ(throttle.Failed(t), milliseconds(2000));
}

} // namespace
