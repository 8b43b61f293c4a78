// Reassembly of message/partial sets in the driver's step, against a real mail store: sets
// split by mpack, fetched out of order, incomplete, and held too long.

#include "parser/PartialSets_private.h"
#include "parser/tests/DriverTestSupport.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include <utime.h>

namespace driver_test {
namespace {

class PartialSet : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        if (HasFatalFailure())
            return;
        m_work = qv::test::MakeTempDir("mpack");
        m_data = m_work + "/data.bin";
        qv::test::WriteFile(m_data, qv::test::ReadFile(qv::test::SourceDir() + "/parser/tests/fixtures/mpack_split_data.bin"));
    }

    // mpack's fragments of the data file (split at 2000 bytes: three of them).
    std::vector<std::string> Fragments()
    {
        int rc = qv::test::RunProgram({"mpack", "-s", "mpack split", "-m", "2000", "-o", m_work + "/split", m_data});
        EXPECT_EQ(rc, 0) << "mpack failed";
        std::vector<std::string> texts;
        for (int n = 1; n <= 9; ++n) {
            std::string path = m_work + "/split.0" + std::to_string(n);
            if (std::filesystem::exists(path))
                texts.push_back(qv::test::ReadFile(path));
        }
        return texts;
    }
    // mpack's message of the same data file, not split.
    std::string Whole()
    {
        EXPECT_EQ(qv::test::RunProgram({"mpack", "-s", "mpack split", "-o", m_work + "/whole", m_data}), 0);
        return qv::test::ReadFile(m_work + "/whole");
    }

    // What a stored message holds: the subject of every header, and every part with its type,
    // encoding, parameters and decoded bytes.
    std::vector<std::string> Describe(long msgID)
    {
        std::vector<std::string> lines;
        for (long header : HeaderIDs(msgID)) {
            lines.push_back("subject " + Rows("SELECT subject FROM EMailHeader WHERE ID = ?", {header})[0][0]);
            for (const Row& part : Rows("SELECT ID, type, subtype, encoding, data FROM EMailContent WHERE hdrID = ? "
                                        "ORDER BY ID",
                                        {header})) {
                lines.push_back(part[1] + "/" + part[2] + " " + part[3]);
                for (const Row& parameter : Rows("SELECT parameterType, attributeType, data FROM EMailContentParameter "
                                                 "WHERE contentID = ? ORDER BY ID",
                                                 {std::stol(part[0])}))
                    lines.push_back("  " + parameter[0] + " " + parameter[1] + " " + parameter[2]);
                lines.push_back("  bytes " + qv::test::ReadFile(part[4]));
            }
        }
        return lines;
    }

    long PartialRows() { return Number("SELECT COUNT(*) FROM EMailHeader WHERE subtype = 'partial'"); }

    // Makes the message file look fetched that many seconds ago.
    void FetchedAgo(long msgID, long seconds)
    {
        std::string path = Rows("SELECT data FROM Message WHERE ID = ?", {msgID})[0][0];
        utimbuf times{};
        times.actime = times.modtime = std::time(nullptr) - seconds;
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }

    std::string m_data;
    std::string m_work;
};

// The header of the message that was split, as the first fragment carries it inside its body.
std::string InnerHeader(const std::string& firstFragment)
{
    std::string text = Crlf(firstFragment);
    std::size_t body = text.find("\r\n\r\n") + 4;
    return text.substr(body, text.find("\r\n\r\n", body) + 4 - body);
}

TEST_F(PartialSet, MpackSetFetchedOutOfOrderIsJoinedIntoTheOriginal)
{
    std::vector<std::string> fragments = Fragments();
    ASSERT_EQ(fragments.size(), 3u);
    long original = AddMessage(Whole());
    long second = AddMessage(fragments[1]);
    long third = AddMessage(fragments[2]);
    long first = AddMessage(fragments[0]);
    RunDriver();

    std::vector<long> joined = MessagesOfType(eTypeReassembled);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(State(joined[0]), eStateParsed);
    for (long fragment : {first, second, third})
        EXPECT_EQ(State(fragment), eStateProcessed) << "the fragments go on to the mail program";
    EXPECT_EQ(PartialRows(), 0);
    const std::vector<std::string> statuses = m_host.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Combining partial messages..."), statuses.end());

    std::vector<std::string> expected = Describe(original);
    ASSERT_EQ(expected.size(), 5u) << "subject, one part, its two parameters and its bytes";
    EXPECT_EQ(expected[0], "subject mpack split");
    EXPECT_EQ(expected[1], "application/octet-stream BaseSixtyFour");
    EXPECT_EQ(expected[2], "  0 9 data.bin");
    EXPECT_EQ(expected[3], "  1 17 data.bin");
    EXPECT_EQ(expected.back(), "  bytes " + qv::test::ReadFile(m_data));
    EXPECT_EQ(Describe(joined[0]), expected);

    // The joined file: the rebuilt header of the split message, then the bodies in order.
    std::string joinedFile = qv::test::ReadFile(Rows("SELECT data FROM Message WHERE ID = ?", {joined[0]})[0][0]);
    EXPECT_TRUE(joinedFile.starts_with(InnerHeader(fragments[0]))) << joinedFile.substr(0, 300);
    EXPECT_TRUE(joinedFile.ends_with("\r\n.\r\n"));
    // Only the parts of the two whole messages remain in the Body folder.
    EXPECT_EQ(BodyFiles().size(), 2u);
}

TEST_F(PartialSet, SetIsJoinedInTheTransactionThatBringsFragmentOne)
{
    std::vector<std::string> fragments = Fragments();
    ASSERT_EQ(fragments.size(), 3u);
    long second = AddMessage(fragments[1]);
    long third = AddMessage(fragments[2]);
    RunDriver();
    // Without fragment 1 the set is not looked at: these go on like any parsed message.
    EXPECT_EQ(State(second), eStateParsed);
    EXPECT_EQ(State(third), eStateParsed);
    EXPECT_EQ(PartialRows(), 2);
    ASSERT_EQ(m_connection->DBExecute("UPDATE Message SET state = 4"), 1); // delivered meanwhile

    long first = AddMessage(fragments[0]);
    RunDriver();
    std::vector<long> joined = MessagesOfType(eTypeReassembled);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(State(joined[0]), eStateParsed);
    EXPECT_EQ(State(first), eStateProcessed);
    EXPECT_EQ(State(second), eStateProcessed);
    EXPECT_EQ(State(third), eStateProcessed);
    EXPECT_EQ(PartialRows(), 0);
}

TEST_F(PartialSet, SetMissingAFragmentIsHeldThenGivenUpAfterADay)
{
    std::vector<std::string> fragments = Fragments();
    ASSERT_EQ(fragments.size(), 3u);
    long first = AddMessage(fragments[0]);
    long third = AddMessage(fragments[2]);
    // Held through more transactions than a message may be parsed without its parse ending:
    // each parse of a held fragment ends.
    for (int transaction = 0; transaction < 5; ++transaction) {
        RunDriver();
        EXPECT_TRUE(MessagesOfType(eTypeReassembled).empty());
        EXPECT_EQ(State(first), eStateNew);
        EXPECT_EQ(State(third), eStateNew);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailHeader"), 0);
        EXPECT_TRUE(BodyFiles().empty()) << "the fragment files are made again at the next parse";
    }

    // Fetched 23 hours ago: still held. 25 hours ago: given up; the fragments go on as they are.
    FetchedAgo(first, 23 * 3600);
    RunDriver();
    EXPECT_EQ(State(first), eStateNew);
    FetchedAgo(first, 25 * 3600);
    RunDriver();
    EXPECT_TRUE(MessagesOfType(eTypeReassembled).empty());
    EXPECT_EQ(State(first), eStateParsed);
    EXPECT_EQ(State(third), eStateParsed);
    EXPECT_EQ(HeaderIDs(first).size(), 1u);
    EXPECT_TRUE(BodyFiles().empty());
    EXPECT_FALSE(m_host.Logged(3).empty());

    // Fragment 2 arriving later does not pull the others back.
    long second = AddMessage(fragments[1]);
    RunDriver();
    EXPECT_TRUE(MessagesOfType(eTypeReassembled).empty());
    EXPECT_EQ(State(second), eStateParsed);
    EXPECT_EQ(State(first), eStateParsed);
}

TEST_F(PartialSet, EachSetIsHandledOnceAndIdsAreOnlyValues)
{
    // Two sets at once: one complete whose id holds quotes, one incomplete.
    const std::string id = "it's \"quoted\"; --";
    auto fragment = [](const std::string& setId, int number, int total, const std::string& body) {
        return "Subject: part " + std::to_string(number) + "\nContent-Type: message/partial; id=\"" + setId +
               "\"; number=" + std::to_string(number) + "; total=" + std::to_string(total) + "\n\n" + body;
    };
    std::string quoted = id;
    for (std::size_t at = quoted.find('"'); at != std::string::npos; at = quoted.find('"', at + 2))
        quoted.insert(quoted.begin() + static_cast<std::ptrdiff_t>(at), '\\');
    long a2 = AddMessage(fragment(quoted, 2, 2, "second half\n"));
    long a1 = AddMessage(fragment(quoted, 1, 2, "Subject: Whole\nContent-Type: text/plain\n\nfirst half\n"));
    long b1 = AddMessage(fragment("other", 1, 2, "Subject: Other\n\nalone\n"));
    RunDriver();

    EXPECT_EQ(Rows("SELECT partialID FROM EMailHeader WHERE subtype = 'partial'"), std::vector<Row>{});
    std::vector<long> joined = MessagesOfType(eTypeReassembled);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(State(a1), eStateProcessed);
    EXPECT_EQ(State(a2), eStateProcessed);
    EXPECT_EQ(State(b1), eStateNew);
    std::vector<long> headers = HeaderIDs(joined[0]);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(Rows("SELECT subject FROM EMailHeader WHERE ID = ?", {headers[0]}), (std::vector<Row>{{"Whole"}}));
    EXPECT_EQ(qv::test::ReadFile(Parts(headers[0])[0][6]), "first half\r\nsecond half\r\n");
}

TEST(PartialSetCompleteness, OnlyFragmentsOneToTotalMakeASet)
{
    using qv::mime::FragmentRow;
    const struct {
        const char* label;
        std::vector<std::pair<long, long>> fragments; // number, total (in number order)
        std::vector<long> joined;                     // indexes of the rows joined
    } cases[] = {
        {"all three", {{1, 3}, {2, 3}, {3, 3}}, {0, 1, 2}},
        {"one and two of three", {{1, 3}, {2, 3}}, {}},
        {"one, two, two of three", {{1, 3}, {2, 3}, {2, 3}}, {}},
        {"a fragment fetched twice", {{1, 3}, {2, 3}, {2, 3}, {3, 3}}, {0, 1, 3}},
        {"no first fragment", {{2, 2}, {3, 2}}, {}},
        {"a total of 0", {{1, 0}}, {}},
        {"a huge total", {{1, 2000000000}, {2, 2000000000}}, {}},
        {"the first fragment's total counts", {{1, 2}, {2, 3}}, {0, 1}},
        {"a single fragment", {{1, 1}}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<FragmentRow> rows;
        for (const auto& [number, total] : c.fragments) {
            FragmentRow row;
            row.number = number;
            row.total = total;
            rows.push_back(row);
        }
        std::vector<long> joined;
        for (const FragmentRow* row : qv::mime::CompleteSet(rows))
            joined.push_back(row - rows.data());
        EXPECT_EQ(joined, c.joined);
    }
}

} // namespace
} // namespace driver_test
