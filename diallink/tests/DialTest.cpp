// Dialling through the stand-in Remote Access library: connecting, redialling, failures and the
// counted connection.

#include "DialTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace dialtest;
using Calls = std::vector<std::string>;

class Dial : public DialFixture {};

TEST_F(Dial, ConnectsWithTheStoredPasswordAndHangsUp)
{
    DeleteDunValue("RedialAttempts");
    DeleteDunValue("RedialSeconds");
    Start(Phonebook({"dial connected"}));

    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->IsConnected(), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Office"}));
    std::vector<std::string> shown = m_status.Statuses();
    EXPECT_TRUE(Contains(shown, "Dialing ..."));
    EXPECT_EQ(shown.back(), "Connected.");

    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"}));
    EXPECT_EQ(m_mgr->IsConnected(), 0);

    std::string log = LogText();
    // The redial settings have the system's defaults; each connection state is logged as text.
    EXPECT_NE(log.find("Verbose    DialLink\tNumber of retries: 3."), std::string::npos) << log;
    EXPECT_NE(log.find("Verbose    DialLink\tRetry after 60 seconds."), std::string::npos) << log;
    EXPECT_NE(log.find("Event      DialLink\tVerifying the user name and password..."), std::string::npos) << log;
    EXPECT_NE(log.find("Event      DialLink\tConnected."), std::string::npos) << log;
    // The password reached the dial (the stand-in refuses any other) and nothing else.
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
    for (const std::string& text : shown)
        EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
}

TEST_F(Dial, BusyLineRedialsAndGivesUp)
{
    SetDunDword("RedialAttempts", 2);
    Start(Phonebook({"dial busy busy busy connected"}));

    EXPECT_EQ(m_mgr->Dial(0), 0);
    EXPECT_EQ(GetLastError(), 676u);
    // Three dials, each failed line given up before the next.
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office", "dial Office", "hangup Office", "dial Office",
                                     "hangup Office"}));
    std::vector<std::string> shown = m_status.Statuses();
    EXPECT_EQ(Count(shown, "Waiting 0 seconds before redialing..."), 2);
    EXPECT_EQ(Count(shown, "Redialing..."), 2);
    EXPECT_EQ(shown.back(), "Exceeded number of retries. Quitting..");
    std::string log = LogText();
    EXPECT_NE(log.find("Error      DialLink\tThe line is busy."), std::string::npos) << log;
    EXPECT_NE(log.find("Verbose    DialLink\tExceeded number of retries. Quitting.\n"), std::string::npos) << log;

    // The failed dial kept its hold; releasing it has no line left to hang up.
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls().size(), 6u);
}

TEST_F(Dial, RedialsAfterEachRedialErrorUntilConnected)
{
    SetDunDword("RedialAttempts", 3);
    Start(Phonebook({"dial dropped noanswer nocarrier connected"}));

    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(Count(StandInCalls(), "dial Office"), 4);
    std::vector<std::string> shown = m_status.Statuses();
    EXPECT_TRUE(Contains(shown, "Error: Dial failed: The host has disconnected."));
    EXPECT_EQ(shown.back(), "Connected.");
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(Dial, OtherErrorsEndTheDialWithoutRedial)
{
    struct Case {
        const char* label;
        std::vector<std::string> script;
        const char* password;
        const char* status;
        DWORD error;
    } cases[] = {
        {"RasDial fails", Phonebook({"dial fail:633"}), kPassword, "Failure. Status code: 633", 633},
        {"password refused", Phonebook({"dial connected"}), "wrong", "Failure. Status code: 691", 691},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Start(c.script);
        ASSERT_EQ(m_mgr->put_ChosenProfile("Office", c.password), 1);
        EXPECT_EQ(m_mgr->Dial(0), 0);
        EXPECT_EQ(m_status.Statuses().back(), c.status);
        EXPECT_EQ(Count(StandInCalls(), "dial Office"), 1);
        EXPECT_EQ(m_mgr->Hangup(), 1);
        m_mgr.reset();
    }
    // RasDial's own error is shown with its text before the dial ends.
    EXPECT_TRUE(Contains(m_status.Statuses(), "The network connection service is not available."));
}

TEST_F(Dial, TwoDialsAndOneHangupKeepTheLineUp)
{
    Start(Phonebook({"dial connected"}));
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->Dial(1), 1);
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(m_mgr->IsConnected(), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Office"}));

    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(m_mgr->IsConnected(), 0);
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"}));
    // With no hold left, a further Hangup does nothing.
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls().size(), 2u);
}

TEST_F(Dial, AnExistingConnectionTakesNoHold)
{
    Start(Phonebook({"active OFFICE", "dial connected"}));
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_TRUE(StandInCalls().empty());
    EXPECT_TRUE(LogText().find("Verbose    DialLink\tOFFICE") != std::string::npos);

    // Had it taken a hold, this Dial would only count and not dial "Home".
    SetDunString("DunProfile", "Home");
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Home"}));
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Home", "hangup Home"}));
}

// The connection test may dial while the mail transaction dials: the second Dial waits for the
// first and answers its outcome, and the hold count stays exact.
TEST_F(Dial, ADialDuringAnotherDialWaitsForItsOutcome)
{
    Start(Phonebook({"dial connected"}));
    int first = -1;
    std::thread transaction([&] { first = m_mgr->Dial(0); });
    ASSERT_TRUE(m_status.WaitForStatus("Dialing ..."));
    EXPECT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->IsConnected(), 1);
    transaction.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Office"}));

    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls().size(), 1u);
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(StandInCalls(), Calls({"dial Office", "hangup Office"}));
}

TEST_F(Dial, AFailedDialIsTheAnswerOfTheDialsThatWaitedForIt)
{
    SetDunDword("RedialAttempts", 0);
    Start(Phonebook({"dial busy"}));
    int first = -1;
    std::thread transaction([&] { first = m_mgr->Dial(0); });
    ASSERT_TRUE(m_status.WaitForStatus("Dialing ..."));
    EXPECT_EQ(m_mgr->Dial(0), 0);
    EXPECT_EQ(GetLastError(), 676u);
    transaction.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(Count(StandInCalls(), "dial Office"), 1);
}

} // namespace
