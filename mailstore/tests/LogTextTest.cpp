// Texts from mail fitted into a log line: on one line, cut at characters, shared out fairly.
#include "mailstore/LogText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qv::logtext::Cut;
using qv::logtext::Fit;
using qv::logtext::OneLine;

TEST(LogTextTest, OneLineAndCut)
{
    EXPECT_EQ(OneLine("  Re:\tthe\r\n figures \n"), "Re: the figures");
    EXPECT_EQ(OneLine(" \t\r\n"), "");
    struct Row {
        std::string text;
        std::size_t max;
        std::string cut;
    };
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const Row rows[] = {
        {"invoice", 7, "invoice"},
        {"invoices", 7, "invo..."},
        {"ab" + euro + "cdef", 7, "ab..."}, // the euro sign would end one byte short of whole
        {"abc" + euro + "cdef", 9, "abc" + euro + "..."},
        {"abcdef", 3, "abc"}, // no room for the mark
        {"ab" + euro, 3, "ab"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Cut(row.text, row.max), row.cut) << row.text << " in " << row.max;
}

TEST(LogTextTest, FitKeepsThePatternAndSharesTheRoomOut)
{
    EXPECT_EQ(Fit("Message 12 from {}: \"{}\"", {"Ann <ann@example.com>", "Figures"}),
              "Message 12 from Ann <ann@example.com>: \"Figures\"");
    // 18 bytes of pattern leave 32: the short sender stays whole, the subject takes the rest.
    const std::string subject(100, 's');
    EXPECT_EQ(Fit("Message 12 from {}: {}", {"ann@x.org", subject}, 50), "Message 12 from ann@x.org: " + std::string(20, 's') + "...");
    // Two long texts share the room equally; the line is exactly the limit.
    const std::string line = Fit("From {} about {}", {std::string(300, 'a'), "Re:\n " + subject}, 170);
    EXPECT_EQ(line.size(), 170u);
    EXPECT_EQ(line, "From " + std::string(76, 'a') + "... about Re: " + std::string(72, 's') + "...");
    // A pattern without room keeps its words and gives the texts none.
    EXPECT_EQ(Fit("{}<-{}", {"abcdef", "ghi"}, 2), "<-");
    EXPECT_EQ(Fit("no texts", {"ignored"}), "no texts");
}

} // namespace
