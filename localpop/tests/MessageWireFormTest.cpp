// What RETR and TOP send of a stored message file, and the unique IDs of UIDL.

#include "localpop/MessageWireForm.h"
#include "localpop/UniqueIdText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::popdepot::TopOfMessage;
using qv::popdepot::WireForm;

TEST(MessageWireFormTest, SendsWellFormedFilesUnchangedAndEndsEveryOther)
{
    const struct {
        const char* label;
        std::string stored;
        std::string wire;
    } cases[] = {
        {"well formed", "Subject: a\r\n\r\nbody\r\n..dot\r\n.\r\n", "Subject: a\r\n\r\nbody\r\n..dot\r\n.\r\n"},
        {"empty body", "Subject: a\r\n\r\n.\r\n", "Subject: a\r\n\r\n.\r\n"},
        {"no end line", "Subject: a\r\n\r\nbody\r\n", "Subject: a\r\n\r\nbody\r\n.\r\n"},
        {"cut in a line", "Subject: a\r\n\r\nbo", "Subject: a\r\n\r\nbo\r\n.\r\n"},
        {"cut after CR", "Subject: a\r\n\r\nbody\r", "Subject: a\r\n\r\nbody\r\n.\r\n"},
        {"cut in the end line", "Subject: a\r\n\r\nbody\r\n.", "Subject: a\r\n\r\nbody\r\n.\r\n"},
        {"cut before the last LF", "Subject: a\r\n\r\nbody\r\n.\r", "Subject: a\r\n\r\nbody\r\n.\r\n"},
        {"cut in a stuffed line", "Subject: a\r\n\r\n..", "Subject: a\r\n\r\n..\r\n.\r\n"},
        {"bytes after the end line", "Subject: a\r\n\r\nx\r\n.\r\n+OK junk\r\n", "Subject: a\r\n\r\nx\r\n.\r\n"},
        {"nothing", "", ".\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WireForm(c.stored), c.wire);
    }
}

TEST(MessageWireFormTest, TopSendsHeaderThenAskedLinesThenDot)
{
    const std::string message = "From: a@example.com\r\nSubject: s\r\n\r\nl1\r\n..l2\r\nl3\r\n.\r\n";
    const std::string header = "From: a@example.com\r\nSubject: s\r\n\r\n";
    const struct {
        const char* label;
        std::string wire;
        std::size_t lines;
        std::string top;
    } cases[] = {
        {"no body line", message, 0, header + ".\r\n"},
        {"two lines", message, 2, header + "l1\r\n..l2\r\n.\r\n"},
        {"all lines", message, 3, message},
        {"more than there are", message, 1000, message},
        {"empty body", "Subject: s\r\n\r\n.\r\n", 5, "Subject: s\r\n\r\n.\r\n"},
        {"header only, no empty line", "Subject: s\r\nX: y\r\n.\r\n", 2, "Subject: s\r\nX: y\r\n.\r\n"},
        {"empty message", ".\r\n", 3, ".\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TopOfMessage(c.wire, c.lines), c.top);
    }
}

TEST(MessageWireFormTest, UniqueIdsAreCleanShortAndNeverShared)
{
    using qv::popdepot::MakeUniqueId;
    EXPECT_EQ(MakeUniqueId("/opt/quorvex/Messages/Incoming/1234567", 12), "1234567-12");
    EXPECT_EQ(MakeUniqueId("C:\\Quorvex\\Messages\\Incoming\\~DB12.txt", 3), "~DB12.txt-3");
    EXPECT_EQ(MakeUniqueId("/in/a b\x7f\xe9.txt", 5), "a*b**.txt-5");

    // The same file name (a tick count that came back after a restart) for two messages.
    EXPECT_NE(MakeUniqueId("/in/1000", 7), MakeUniqueId("/in/1000", 8));
    // Two long names that share their first 70 bytes.
    std::string longName(100, 'n');
    std::string first = MakeUniqueId("/in/" + longName + "1", 41);
    std::string second = MakeUniqueId("/in/" + longName + "2", 42);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), qv::popdepot::kMaxUniqueId);
    EXPECT_TRUE(first.ends_with("-41"));
}

} // namespace
