// Cancelling a dial: while connecting, during the wait between two attempts, and which
// operation a cancel belongs to.

#include "DialTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace dialtest;
using Calls = std::vector<std::string>;

class DialCancel : public DialFixture {
protected:
    // Dials on a thread of its own, as the mail transaction does.
    void DialInBackground()
    {
        m_dialer = std::thread([this] {
            m_result = m_mgr->Dial(0);
            m_error = GetLastError();
        });
    }

    // A busy line, then a dial that waits a minute before it redials.
    void DialUntilTheRedialWait()
    {
        SetDunDword("RedialAttempts", 3);
        SetDunDword("RedialSeconds", 60);
        Start(Phonebook({"dial busy connected"}));
        DialInBackground();
        ASSERT_TRUE(m_status.WaitForStatus("Waiting 60 seconds before redialing..."));
    }

    void WaitForDial()
    {
        if (m_dialer.joinable())
            m_dialer.join();
    }

    void TearDown() override
    {
        WaitForDial();
        DialFixture::TearDown();
    }

    std::thread m_dialer;
    int m_result = -1;
    DWORD m_error = 0;
};

TEST_F(DialCancel, DuringTheRedialWaitStopsWithoutRedialling)
{
    ASSERT_NO_FATAL_FAILURE(DialUntilTheRedialWait());
    m_mgr->CancelDial();
    WaitForDial();

    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(m_error, static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"}));
    std::vector<std::string> shown = m_status.Statuses();
    EXPECT_TRUE(Contains(shown, "Cancelling..."));
    EXPECT_EQ(shown.back(), "Cancelled");
    EXPECT_FALSE(Contains(shown, "Redialing..."));
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(DialCancel, WhileConnectingHangsTheAttemptUp)
{
    Start(Phonebook({"dial pending"}));
    DialInBackground();
    ASSERT_TRUE(m_status.WaitForStatus("Dialing ..."));
    m_mgr->CancelDial();
    WaitForDial();

    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(m_error, static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"}));
    EXPECT_EQ(m_status.Statuses().back(), "Cancelled");
    EXPECT_NE(LogText().find("Event      DialLink\tUser cancelled dial."), std::string::npos);
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls().size(), 2u);
}

// The connection test cancels with CancelDial and Hangup from its own thread while the dial
// waits to redial: the Hangup releases the hold but the cancel still stops the dial.
TEST_F(DialCancel, AHangupDuringTheDialKeepsTheCancel)
{
    ASSERT_NO_FATAL_FAILURE(DialUntilTheRedialWait());
    m_mgr->CancelDial();
    EXPECT_EQ(m_mgr->Hangup(), 1);
    WaitForDial();

    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(m_error, static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"}));
}

// The connection test's dial is cancelled just as a mail transaction starts and clears the
// cancels made before it: the cancel belongs to the dial under way, which still stops.
TEST_F(DialCancel, AnotherOperationStartingKeepsTheCancelOfTheDialUnderWay)
{
    ASSERT_NO_FATAL_FAILURE(DialUntilTheRedialWait());
    m_mgr->CancelDial();
    m_mgr->ClearCancel();
    WaitForDial();

    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(m_error, static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"})) << "no redial";
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(DialCancel, ACancelBelongsToTheOperationItWasMadeIn)
{
    Start(Phonebook({"dial connected connected connected"}));

    // Made while nothing runs: the next operation starts by forgetting it.
    m_mgr->CancelDial();
    m_mgr->ClearCancel();
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->Hangup(), 1);

    // Made after the operation started but before its dial: that dial stops.
    m_mgr->ClearCancel();
    m_mgr->CancelDial();
    EXPECT_EQ(m_mgr->Dial(0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    // The operation's end releases its hold and its cancel with it.
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->Hangup(), 1);

    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office", "dial Office", "hangup Office", "dial Office",
                                     "hangup Office"}));
}

TEST_F(DialCancel, AHangupWithoutAHoldClearsAPendingCancel)
{
    Start(Phonebook({"dial connected"}));
    m_mgr->CancelDial();
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

} // namespace
