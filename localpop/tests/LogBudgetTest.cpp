// The budget of lines that a peer's connections write before their log-on: what fits is written,
// what does not is left out and counted, and the count is written.

#include "localpop/LogBudget.h"
#include "localpop/PopProxyLog.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using qv::popdepot::LogBudget;

// The texts of the server's log (after the source's TAB) and, for the Warnings, their level.
std::vector<std::string> LoggedTexts()
{
    std::vector<std::string> texts;
    const std::string log = qv::test::ReadFile(qv::popdepot::PopProxyLog().GetPath());
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        const bool warning = line.find(" Warning    ") != std::string::npos;
        texts.push_back((warning ? "W: " : "") + line.substr(line.find('\t') + 1));
        at = end + 1;
    }
    return texts;
}

TEST(LogBudgetTest, APeersLinesBeyondItsBudgetAreLeftOutAndCountedUntilItLogsOn)
{
    qv::test::UseTestInstallFolder();
    ASSERT_TRUE(truncate(qv::popdepot::PopProxyLog().GetPath().c_str(), 0) == 0 || errno == ENOENT);
    LogBudget budget;
    const auto start = LogBudget::Clock::now();
    std::vector<std::string> expected;
    for (int i = 0; i < LogBudget::kLines + 5; ++i) {
        budget.Log(65534, 2, "nobody " + std::to_string(i), start);
        if (i < LogBudget::kLines)
            expected.push_back("nobody " + std::to_string(i));
    }
    // Another peer has a budget of its own; an Error or a Warning comes out of none.
    budget.Log(1000, 2, "another user", start);
    expected.push_back("another user");
    // Half the refill time later, half the budget is back: its first line comes after the count.
    const auto later = start + LogBudget::kRefill / 2;
    for (int i = 0; i < LogBudget::kLines; ++i)
        budget.Log(65534, 2, "later " + std::to_string(i), later);
    expected.push_back("W: " + LogBudget::LeftOutLine(65534, 5));
    for (int i = 0; i < LogBudget::kLines / 2; ++i)
        expected.push_back("later " + std::to_string(i));
    // Within the refill time of the last count, the next count waits: the server's stop writes it.
    budget.Log(65534, 2, "much later", later + LogBudget::kRefill / 2);
    expected.push_back("much later");
    budget.Log(1000, 2, "another user again", later + LogBudget::kRefill / 2);
    expected.push_back("another user again");
    budget.ReportAll();
    expected.push_back("W: " + LogBudget::LeftOutLine(65534, LogBudget::kLines / 2));
    // A peer that has logged on has no budget any more; what it had left out is counted first.
    // (The other user's budget is full again, less its last line.)
    for (int i = 0; i < LogBudget::kLines + 1; ++i) {
        budget.Log(1000, 2, "over " + std::to_string(i), later + LogBudget::kRefill / 2);
        if (i < LogBudget::kLines - 1)
            expected.push_back("over " + std::to_string(i));
    }
    budget.LoggedOn(1000);
    expected.push_back("W: " + LogBudget::LeftOutLine(1000, 2));
    for (int i = 0; i < 2 * LogBudget::kLines; ++i) {
        budget.Log(1000, 2, "logged on " + std::to_string(i), later + LogBudget::kRefill / 2);
        expected.push_back("logged on " + std::to_string(i));
    }
    EXPECT_EQ(LoggedTexts(), expected);
    EXPECT_EQ(LogBudget::LeftOutLine(65534, 5),
              "5 lines of connections of the user ID 65534 that had not logged on left out of the log here: they came "
              "faster than 60 a minute");
}

} // namespace
