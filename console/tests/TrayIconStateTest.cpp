// What the tray icon shows for the host's unread count and pull-failed flag, and when the
// new-mail sound plays.

#include "console/ConsoleIcons.h"
#include "console/TrayIconState.h"

#include <gtest/gtest.h>

using namespace qv::console;

namespace {

const TrayView kNoMail{kIconQuorvex, "Quorvex"};
const TrayView kError{kIconPullFailed, "Error"};
const TrayView kErrorOff{kIconQuorvex, "Error"};

TrayView Many(int n)
{
    return {kIconNewMail, "You have " + std::to_string(n) + " new messages"};
}

struct Step {
    bool pullFailed;
    long count;
    bool update;
    bool sound;
    TrayView view; // when updated
};

void RunTicks(TrayIconState& state, const std::vector<Step>& steps)
{
    int n = 0;
    for (const Step& step : steps) {
        const TrayIconState::Refresh r = state.Tick(true, step.pullFailed, step.count);
        EXPECT_EQ(r.update, step.update) << "tick " << n;
        EXPECT_EQ(r.playSound, step.sound) << "tick " << n;
        if (step.update) {
            EXPECT_EQ(r.view, step.view) << "tick " << n << ": " << r.view.tip;
        }
        ++n;
    }
}

TEST(TrayIconState, StartShowsCountOrError)
{
    TrayIconState state;
    EXPECT_EQ(state.Start(false, 0), kNoMail);
    EXPECT_EQ(state.Start(false, 1), (TrayView{kIconNewMail, "You have 1 new message"}));
    EXPECT_EQ(state.Start(false, 4), Many(4));
    EXPECT_EQ(state.LastCount(), 4);
    EXPECT_EQ(state.Start(true, 9), kError);
    EXPECT_TRUE(state.ErrorShown());
}

TEST(TrayIconState, SoundPlaysOnEveryChangeToANonZeroCount)
{
    TrayIconState state;
    state.Start(false, 0);
    RunTicks(state, {
                   {false, 1, true, true, {kIconNewMail, "You have 1 new message"}},
                   {false, 3, true, true, Many(3)},
                   {false, 3, false, false, {}},  // no change: nothing
                   {false, 5, true, true, Many(5)},
                   {false, 3, true, true, Many(3)},  // also when the count drops
                   {false, 0, true, false, kNoMail}, // no mail: no sound
               });
}

TEST(TrayIconState, FailedPullBlinksUntilClearedThenShowsTheCountWithSound)
{
    TrayIconState state;
    state.Start(false, 2);
    RunTicks(state, {
                   {true, 2, true, false, kError},
                   {true, 2, true, false, kErrorOff},
                   {true, 2, true, false, kError},
                   // The count did not change, but the error state ended.
                   {false, 2, true, true, Many(2)},
                   {false, 2, false, false, {}},
               });
    EXPECT_FALSE(state.ErrorShown());
}

TEST(TrayIconState, WithoutAHostTheCountIsZero)
{
    TrayIconState state;
    state.Start(false, 3);
    const TrayIconState::Refresh r = state.Tick(false, true, 7);
    EXPECT_TRUE(r.update);
    EXPECT_FALSE(r.playSound);
    EXPECT_EQ(r.view, kNoMail);
}

TEST(TrayIconState, NoNewMailViewKeepsTheLastCount)
{
    TrayIconState state;
    state.Start(false, 3);
    EXPECT_EQ(state.NoNewMailView(), kNoMail);
    EXPECT_EQ(state.LastCount(), 3);
    EXPECT_FALSE(state.Tick(true, false, 3).update); // stays until the count changes
}

TEST(TrayIconState, TipsFitTheNotificationArea)
{
    EXPECT_LE(TrayIconState::CountView(2147483647).tip.size(), kMaxTipLength);
}

} // namespace
