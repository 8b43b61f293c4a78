// Reading message counts and unique IDs out of POP3 replies (RFC 1939 forms and what servers
// send instead).

#include "popfetch/PopUniqueIds.h"

#include <gtest/gtest.h>

using namespace qv::pop;

TEST(PopUniqueIds, StatReply)
{
    struct Row {
        const char* line;
        bool ok;
        long count;
    };
    const Row rows[] = {
        {"+OK 2 320", true, 2},
        {"+OK 0 0", true, 0},
        {"+OK  17   9999 octets", true, 17},
        {"+OK 3", true, 3},
        {"+OK", false, 0},
        {"+OK messages", false, 0},
        {"+OK -1 0", false, 0},
        {"+OK 2x 320", false, 0},
        {"+OK 99999999999999999999 1", false, 0},
    };
    for (const Row& row : rows) {
        long count = -5;
        EXPECT_EQ(ParseStatReply(row.line, &count), row.ok) << row.line;
        if (row.ok) {
            EXPECT_EQ(count, row.count) << row.line;
        }
    }
}

TEST(PopUniqueIds, UidlLine)
{
    const std::string longId(300, 'u'); // longer than RFC 1939 allows: kept whole all the same
    struct Row {
        std::string line;
        bool ok;
        long number;
        std::string id;
    };
    const Row rows[] = {
        {"1 whqtswO00WBw418f9t5JxYwZ", true, 1, "whqtswO00WBw418f9t5JxYwZ"},
        {"12\t0000000a4b1c", true, 12, "0000000a4b1c"},
        {"3  id-with-extra words", true, 3, "id-with-extra"},
        {"4 " + longId, true, 4, longId},
        {"5", false, 5, ""},
        {"5 ", false, 5, ""},
        {"0 zero", false, 0, ""},
        {"x 1", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Row& row : rows) {
        long number = 0;
        std::string id;
        EXPECT_EQ(ParseUidlLine(row.line, &number, &id), row.ok) << row.line;
        EXPECT_EQ(number, row.number) << row.line;
        if (row.ok) {
            EXPECT_EQ(id, row.id) << row.line;
        }
    }
}

TEST(PopUniqueIds, HeaderGivesMessageIdElseADigest)
{
    struct Row {
        const char* label;
        std::vector<std::string> lines;
        std::string messageId;
    };
    const Row rows[] = {
        {"plain", {"From: a@b", "Message-ID: <x1@example.com>", "Subject: s", ""}, "x1@example.com"},
        {"any case", {"message-id:<Y2@example.com>"}, "Y2@example.com"},
        {"first line counts", {"Message-Id: <first@a>", "Message-ID: <second@a>"}, "first@a"},
        {"first < and last >", {"Message-ID: <a<b>c>"}, "a<b>c"},
        {"no brackets", {"Message-ID: bare@example.com"}, ""},
        {"empty brackets", {"Message-ID: <>"}, ""},
        {"none", {"From: a@b", "Subject: s"}, ""},
    };
    for (const Row& row : rows) {
        HeaderIdScanner scanner;
        for (const std::string& line : row.lines)
            scanner.Line(line);
        EXPECT_EQ(scanner.MessageId(), row.messageId) << row.label;
        EXPECT_EQ(scanner.DigestId().size(), 17u) << row.label;
        EXPECT_EQ(scanner.DigestId()[0], '#') << row.label;
    }
}

TEST(PopUniqueIds, DigestFollowsEveryLineAndItsBreaks)
{
    auto digest = [](std::vector<std::string> lines) {
        HeaderIdScanner scanner;
        for (const std::string& line : lines)
            scanner.Line(line);
        return scanner.DigestId();
    };
    EXPECT_EQ(digest({"Subject: a", "From: b"}), digest({"Subject: a", "From: b"}));
    EXPECT_NE(digest({"Subject: a", "From: b"}), digest({"Subject: a", "From: c"}));
    EXPECT_NE(digest({"Subject: a", "From: b"}), digest({"Subject: aFrom: b"}));
    EXPECT_NE(digest({"Subject: a"}), digest({"Subject: a", ""}));
}
