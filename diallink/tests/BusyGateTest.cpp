// The module busy gate's counting rules.

#include "diallink/CBusyGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qv::busygate::IdleEventSignalled;

TEST(BusyGate, EndWithoutBeginLeavesTheModuleIdle)
{
    CBusyGate gate;
    EXPECT_TRUE(IdleEventSignalled());
    EXPECT_TRUE(gate.End());
    EXPECT_FALSE(gate.IsBusy());
    EXPECT_TRUE(IdleEventSignalled());
    // The count did not go below 0: one Begin makes the module busy.
    EXPECT_TRUE(gate.Begin());
    EXPECT_TRUE(gate.IsBusy());
    EXPECT_FALSE(IdleEventSignalled());
    EXPECT_TRUE(gate.End());
}

TEST(BusyGate, OverlappingUsersSetTheEventOnlyAfterTheLastEnd)
{
    CBusyGate first;
    CBusyGate second; // gates of one module share the state
    EXPECT_TRUE(first.Begin());
    EXPECT_TRUE(second.Begin());
    EXPECT_FALSE(IdleEventSignalled());
    EXPECT_TRUE(first.End());
    EXPECT_TRUE(second.IsBusy());
    EXPECT_FALSE(IdleEventSignalled());
    EXPECT_TRUE(second.End());
    EXPECT_FALSE(first.IsBusy());
    EXPECT_TRUE(IdleEventSignalled());
}

TEST(BusyGate, WaitCountsATimeOutAsTrueAndReturnsWhenIdle)
{
    CBusyGate gate;
    ASSERT_TRUE(gate.Begin());
    EXPECT_TRUE(gate.Wait(0));

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        EXPECT_TRUE(gate.Wait(INFINITE));
        returned = true;
    });
    EXPECT_TRUE(gate.End());
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST(BusyGate, TheEventLivesAsLongAsAGateDoes)
{
    auto* first = new CBusyGate;
    {
        CBusyGate second;
    }
    // The first gate still has the event.
    EXPECT_TRUE(first->Begin());
    EXPECT_TRUE(first->End());
    delete first;
    EXPECT_FALSE(IdleEventSignalled());
    // A new gate makes a new event, signalled.
    CBusyGate again;
    EXPECT_TRUE(IdleEventSignalled());
    EXPECT_FALSE(again.IsBusy());
}

} // namespace
