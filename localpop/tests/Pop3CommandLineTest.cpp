// Taking a client's command line apart, number arguments, and what the log shows of a line.

#include "localpop/Pop3CommandLine.h"
#include "localpop/PopProxyLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using qv::popdepot::Pop3Command;
using qv::popdepot::Pop3CommandLine;

struct ParseCase {
    const char* line;
    const char* word;
    Pop3Command code;
    std::vector<std::string> args;
    const char* rest;
};

TEST(Pop3CommandLineTest, SplitsWordArgumentsAndRest)
{
    const ParseCase cases[] = {
        {"USER alice", "USER", Pop3Command::User, {"alice"}, "alice"},
        {"  list   2   ", "list", Pop3Command::List, {"2"}, "  2   "},
        {"TOP 1 10 and more  words ", "TOP", Pop3Command::Top, {"1", "10", "and more  words"}, "1 10 and more  words "},
        {"PASS secret word", "PASS", Pop3Command::Pass, {"secret", "word"}, "secret word"},
        {"PASS", "PASS", Pop3Command::Pass, {}, ""},
        {"Uidl", "Uidl", Pop3Command::Uidl, {}, ""},
        {"AUTH PLAIN", "AUTH", Pop3Command::Unknown, {"PLAIN"}, "PLAIN"},
        {"QUIT\tnow", "QUIT\tnow", Pop3Command::Unknown, {}, ""}, // only the space is a blank
        {"", "", Pop3Command::Unknown, {}, ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        Pop3CommandLine line;
        line.Parse(c.line);
        EXPECT_EQ(line.Word(), c.word);
        EXPECT_EQ(line.Code(), c.code);
        ASSERT_EQ(line.ArgCount(), static_cast<int>(c.args.size()));
        for (int i = 0; i < line.ArgCount(); ++i)
            EXPECT_EQ(line.Arg(i), c.args[static_cast<std::size_t>(i)]);
        EXPECT_EQ(line.Rest(), c.rest);
    }
}

TEST(Pop3CommandLineTest, ReadsNumbersAsTheServerTakesThem)
{
    struct Case {
        const char* text;
        bool valid;
        int value;
    };
    const Case cases[] = {
        {"1", true, 1},        {"007", true, 7},     {"-2", true, -2},    {"+7", true, 7},
        {"3x", false, 0},      {"x1", false, 0},     {"+", false, 0},     {"+-1", false, 0},
        {" 1", false, 0},      {"1 ", false, 0},     {"0x10", false, 0},  {"1e3", false, 0},
        {"99999999999", true, INT_MAX},              {"-99999999999", true, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qv::popdepot::Pop3Number number = qv::popdepot::ParsePop3Number(c.text);
        EXPECT_EQ(number.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(number.value, c.value);
        }
    }
    // A NUL byte after the digits ends no number.
    EXPECT_FALSE(qv::popdepot::ParsePop3Number(std::string("1\0", 2)).valid);
    EXPECT_FALSE(qv::popdepot::ParsePop3Number(std::string("1\0" "2", 3)).valid);
}

TEST(Pop3CommandLineTest, LogShowsNoCredential)
{
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"USER alice", "USER alice"},
        {"pass secret word", "pass ********"},
        {"PASS", "PASS ********"},
        {"APOP alice 0123456789abcdef", "APOP"},
        {"AUTH PLAIN AGFsaWNlAHNlY3JldA==", "AUTH"},
        {"RETR 1\x1b[2J", "RETR 1\x1b[2J"}, // its ESC is shown by the log writer, as every line's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Pop3CommandLine line;
        line.Parse(c.line);
        EXPECT_EQ(qv::popdepot::ClientLineForLog(line), c.logged);
    }
    Pop3CommandLine longLine;
    std::string text = "NOOP " + std::string(600, 'x');
    longLine.Parse(text);
    EXPECT_EQ(qv::popdepot::ClientLineForLog(longLine).size(), qv::popdepot::kMaxLoggedText);
}

} // namespace
