// When the password checks of a user name may be made: a few free refusals, then checks spaced
// out whatever their result, the spacing doubling up to a limit and forgotten after a quiet
// while; checks in the order they came, and one whose client left never holds up the others.
// The times are given to the throttle: nothing here waits.

#include "localpop/LogonThrottle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qv::popdepot::LogonThrottle;
using std::chrono::milliseconds;
using std::chrono::minutes;
using Attempt = LogonThrottle::Attempt;

// The first moment at or after `from`, in steps of 100 ms up to a minute, at which the attempt
// gets its turn; it then takes the turn. -1 when it never does.
long long TurnAfter(Attempt& attempt, LogonThrottle::Clock::time_point from)
{
    for (milliseconds waited(0); waited <= minutes(1); waited += milliseconds(100)) {
        if (attempt.TakeTurn(from + waited))
            return waited.count();
    }
    return -1;
}

TEST(LogonThrottleTest, ChecksAreSpacedOutAfterTheFreeRefusalsRightOrWrong)
{
    LogonThrottle throttle(milliseconds(1000), milliseconds(4000));
    auto t = LogonThrottle::Clock::now();
    // Each row: a check of "alice" that comes at t (the moment the last one was answered), how
    // long it waits, and whether its password is wrong.
    const struct {
        long long waits;
        bool refused;
    } checks[] = {
        {0, true},    {0, true},    {0, true},     // free
        {1000, true},                              // spaced after the third refusal
        {2000, false},                             // a right password waits as long
        {2000, true},                              // and the spacing stays: no reset
        {4000, true},  {4000, true}, {4000, false}, // doubled up to the limit
    };
    for (std::size_t i = 0; i < std::size(checks); ++i) {
        SCOPED_TRACE("check " + std::to_string(i + 1));
        Attempt attempt(throttle, "alice");
        const long long waited = TurnAfter(attempt, t);
        EXPECT_EQ(waited, checks[i].waits);
        t += milliseconds(waited);
        attempt.Checked(checks[i].refused, t);
    }
    // Ten quiet minutes: the refusals are forgotten, the next ones are free again.
    t += minutes(10) + milliseconds(4001);
    for (int i = 0; i < 3; ++i) {
        Attempt attempt(throttle, "alice");
        ASSERT_TRUE(attempt.TakeTurn(t));
        attempt.Checked(true, t);
    }
    Attempt spaced(throttle, "alice");
    EXPECT_EQ(TurnAfter(spaced, t), 1000);
}

TEST(LogonThrottleTest, ChecksOfANameWaitInTurnAndOneWhoseClientLeftGivesWay)
{
    LogonThrottle throttle(milliseconds(1000), milliseconds(1000));
    auto t = LogonThrottle::Clock::now();
    for (int i = 0; i < LogonThrottle::kFreeRefusals; ++i) {
        Attempt attempt(throttle, "alice");
        ASSERT_TRUE(attempt.TakeTurn(t));
        attempt.Checked(true, t);
    }
    // Many connections at once gain nothing: one check per second, first come first.
    std::optional<Attempt> first(std::in_place, throttle, "alice");
    Attempt second(throttle, "alice");
    Attempt third(throttle, "alice");
    EXPECT_FALSE(second.TakeTurn(t + milliseconds(1000)));
    EXPECT_FALSE(third.TakeTurn(t + milliseconds(1000)));
    // The first one's client has gone: it leaves without a check, and the next takes its turn.
    first.reset();
    EXPECT_FALSE(third.TakeTurn(t + milliseconds(1000)));
    ASSERT_TRUE(second.TakeTurn(t + milliseconds(1000)));
    EXPECT_FALSE(third.TakeTurn(t + milliseconds(1500))); // while the second is checked
    second.Checked(true, t + milliseconds(1000));
    EXPECT_FALSE(third.TakeTurn(t + milliseconds(1999)));
    EXPECT_TRUE(third.TakeTurn(t + milliseconds(2000)));
    {
        // A turn taken and never answered (the check failed on its way) counts as a check.
        Attempt fourth(throttle, "alice");
        third.Checked(true, t + milliseconds(2000));
        ASSERT_TRUE(fourth.TakeTurn(t + milliseconds(3000)));
    }
    Attempt fifth(throttle, "alice");
    EXPECT_FALSE(fifth.TakeTurn(LogonThrottle::Clock::now() + milliseconds(500)));

    // Another name has checks of its own.
    Attempt other(throttle, "bob");
    EXPECT_TRUE(other.TakeTurn(t));
}

// Whose check goes next: a peer (the user that owns the client's end) none of whose checks was
// refused before those with refusals, then the one whose last turn lies furthest back; one peer's
// checks in the order they came. Guessers so take only their own peer's turns.
TEST(LogonThrottleTest, APeerWithoutRefusalsGoesFirstAndPeersTakeTurns)
{
    LogonThrottle throttle(milliseconds(1000), milliseconds(4000));
    auto t = LogonThrottle::Clock::now();
    constexpr LogonThrottle::Peer kGuesser = 100, kOtherGuesser = 200, kMailProgram = 1000;
    for (int i = 0; i < LogonThrottle::kFreeRefusals + 1; ++i) {
        Attempt attempt(throttle, "alice", kGuesser);
        t += milliseconds(TurnAfter(attempt, t));
        attempt.Checked(true, t);
    }
    // In the order they come: three of the guesser's, the mail program's, another guesser's.
    struct Waiting {
        const char* name;
        LogonThrottle::Peer peer;
        std::unique_ptr<Attempt> attempt;
    };
    std::vector<Waiting> waiting;
    for (auto [name, peer] : {std::pair{"g1", kGuesser}, {"g2", kGuesser}, {"g3", kGuesser}, {"mail", kMailProgram},
                              {"other", kOtherGuesser}})
        waiting.push_back({name, peer, std::make_unique<Attempt>(throttle, "alice", peer)});
    std::string order;
    std::vector<long long> waits;
    while (!waiting.empty()) {
        auto taken = waiting.end();
        long long waited = 0;
        for (; waited <= 60000 && taken == waiting.end(); waited += 100) {
            taken = std::find_if(waiting.begin(), waiting.end(), [&](Waiting& w) {
                return w.attempt->TakeTurn(t + milliseconds(waited));
            });
        }
        ASSERT_NE(taken, waiting.end()) << order;
        waited -= 100;
        t += milliseconds(waited);
        order += std::string(taken->name) + " ";
        waits.push_back(waited);
        taken->attempt->Checked(taken->peer != kMailProgram, t);
        waiting.erase(taken);
    }
    EXPECT_EQ(order, "mail other g1 g2 g3 ");
    // The spacing holds whoever's turn it is: the mail program waited only for it.
    EXPECT_EQ(waits, (std::vector<long long>{2000, 2000, 4000, 4000, 4000}));
}

} // namespace
