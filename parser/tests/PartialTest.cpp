// message/partial fragments: each is saved to a fragment file in the Body folder, in the
// message-file form, so that joining the files of a set in number order gives the message that
// was split.

#include "charstring/CharString.h"
#include "parser/CContent.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/tests/ParserTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using parser_test::Feed;
using parser_test::Str;

namespace {

struct Fragment {
    std::string path;
    std::string bytes;
};

Fragment SaveFragment(const std::string& text, Feed feed)
{
    auto message = parser_test::ParseText(text, feed);
    const CHeader& header = *message->GetMessageHeader();
    EXPECT_EQ(Str(header.GetHeaderSubType()), "partial");
    std::string path = Str(header.GetHeaderPartialFilename());
    return {path, qv::test::ReadFile(path)};
}

TEST(PartialFragments, FirstFragmentRebuildsTheHeaderAndOnlyTheLastEndsTheFile)
{
    std::string install = parser_test::UseNewInstallFolder();
    const std::string first =
        "From: a@b.example\r\nDate: Tue, 1 Jul 2003 10:52:37 +0200\r\nSubject: Part 1 of 2\r\n"
        "Content-Type: message/partial; id=\"x@y\"; number=1; total=2\r\nX-Folded: one\r\n two\r\n\r\n"
        "Subject: Whole\r\nContent-Type: text/plain\r\nReceived: inner\r\n  continued\r\nMessage-ID: <x@y>\r\n\r\n"
        ".dot line\r\nfirst half\r\n\r\n";
    const std::string second = "Subject: Part 2 of 2\r\nContent-Type: message/partial; id=\"x@y\"; number=2; total=2\r\n\r\n"
                               "second half\r\n\r\n";
    for (Feed feed : parser_test::kFeeds) {
        SCOPED_TRACE(parser_test::FeedName(feed));
        Fragment one = SaveFragment(first, feed);
        Fragment two = SaveFragment(second, feed);
        std::filesystem::path path(one.path);
        EXPECT_EQ(path.parent_path().string(), install + "/Messages/Body");
        EXPECT_EQ(path.extension().string(), ".txt");
        EXPECT_TRUE(path.filename().string().starts_with("~DB"));
        EXPECT_EQ(one.bytes, "From: a@b.example\r\nDate: Tue, 1 Jul 2003 10:52:37 +0200\r\nX-Folded: one\r\n two\r\n"
                             "Subject: Whole\r\nContent-Type: text/plain\r\nMessage-ID: <x@y>\r\n\r\n"
                             "..dot line\r\nfirst half\r\n");
        EXPECT_EQ(two.bytes, "second half\r\n\r\n.\r\n");

        auto joined = parser_test::ParseStored(one.bytes + two.bytes, feed);
        EXPECT_EQ(Str(joined->GetMessageHeader()->GetHeaderSubject()), "Whole");
        EXPECT_EQ(parser_test::DescribeTree(joined->GetMessageContent()),
                  "text/plain[.dot line\\r\\nfirst half\\r\\nsecond half\\r\\n\\r\\n]");
    }
}

TEST(PartialFragments, MpackSetJoinsIntoTheOriginalAttachment)
{
    parser_test::UseNewInstallFolder();
    const std::string fixtures = qv::test::SourceDir() + "/parser/tests/fixtures/";
    const std::string original = qv::test::ReadFile(fixtures + "mpack_split_data.bin");
    for (Feed feed : parser_test::kFeeds) {
        SCOPED_TRACE(parser_test::FeedName(feed));
        // Fetched out of order; joined in number order.
        Fragment second = SaveFragment(qv::test::ReadFile(fixtures + "mpack_split_02.eml"), feed);
        Fragment third = SaveFragment(qv::test::ReadFile(fixtures + "mpack_split_03.eml"), feed);
        Fragment first = SaveFragment(qv::test::ReadFile(fixtures + "mpack_split_01.eml"), feed);
        auto joined = parser_test::ParseStored(first.bytes + second.bytes + third.bytes, feed);
        EXPECT_EQ(Str(joined->GetMessageHeader()->GetHeaderSubject()), "mpack split");
        CContent* attachment = parser_test::PartAt(joined->GetMessageContent(), 0);
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(parser_test::DataOf(attachment), original);
    }
}

} // namespace
