// What RETR and TOP send of a stored message file, read in pieces; the size LIST gives of it;
// and the unique IDs of UIDL. Every stored text is read in pieces of one byte, of three bytes
// and of the server's own size, which must all give the same bytes.

#include "localpop/MessageWireForm.h"
#include "localpop/UniqueIdText.h"
#include "localpop/tests/LocalPopTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

using qv::popdepot::MessageWireStream;
using qv::popdepot::TopFilter;

const std::size_t kPieceSizes[] = {1, 3, MessageWireStream::kPieceSize};

// The whole wire form of the file, read in pieces of pieceSize bytes (opened with wholeFile);
// "<cannot open>" when the stream refuses the file.
std::string WireOf(const std::string& path, std::size_t pieceSize, long long wholeFile = 0)
{
    MessageWireStream stream(pieceSize);
    if (!stream.Open(path, wholeFile))
        return "<cannot open>";
    std::string wire, piece;
    while (stream.Next(&piece)) {
        // Each lone LF gains a CR and the "." after it one more; a completion adds the end line.
        EXPECT_LE(piece.size(), 2 * pieceSize + 5);
        wire += piece;
        piece.clear();
    }
    return wire;
}

TEST(MessageWireFormTest, SendsWellFormedFilesUnchangedAndEndsEveryOther)
{
    const struct {
        const char* label;
        std::string stored;
        std::string wire;
        long long octets; // RFC 1939's size: without stuffing and end line
        bool whole;       // the wire form is the whole file
    } cases[] = {
        {"well formed", "Subject: a\r\n\r\nbody\r\n..dot\r\n.\r\n", "Subject: a\r\n\r\nbody\r\n..dot\r\n.\r\n", 26, true},
        {"empty body", "Subject: a\r\n\r\n.\r\n", "Subject: a\r\n\r\n.\r\n", 14, true},
        {"no end line", "Subject: a\r\n\r\nbody\r\n", "Subject: a\r\n\r\nbody\r\n.\r\n", 20, false},
        {"cut in a line", "Subject: a\r\n\r\nbo", "Subject: a\r\n\r\nbo\r\n.\r\n", 18, false},
        {"cut after CR", "Subject: a\r\n\r\nbody\r", "Subject: a\r\n\r\nbody\r\n.\r\n", 20, false},
        {"cut in the end line", "Subject: a\r\n\r\nbody\r\n.", "Subject: a\r\n\r\nbody\r\n.\r\n", 20, false},
        {"cut before the last LF", "Subject: a\r\n\r\nbody\r\n.\r", "Subject: a\r\n\r\nbody\r\n.\r\n", 20, false},
        {"cut in a stuffed line", "Subject: a\r\n\r\n..", "Subject: a\r\n\r\n..\r\n.\r\n", 17, false},
        {"bytes after the end line", "Subject: a\r\n\r\nx\r\n.\r\n+OK junk\r\n", "Subject: a\r\n\r\nx\r\n.\r\n", 17, false},
        {"only a dot", ".", ".\r\n", 0, false},
        {"a stuffed line at the start", "..\r\n.\r\n", "..\r\n.\r\n", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::popdepot::WireForm(c.stored), c.wire);
        std::string path = qv::test::WriteMessageFile("wire", c.stored);
        for (std::size_t pieceSize : kPieceSizes) {
            SCOPED_TRACE(pieceSize);
            EXPECT_EQ(WireOf(path, pieceSize), c.wire);
        }
        long long octets = -1, wholeFile = -1;
        EXPECT_TRUE(qv::popdepot::MessageOctets(path, &octets, &wholeFile));
        EXPECT_EQ(octets, c.octets);
        EXPECT_EQ(wholeFile, c.whole ? static_cast<long long>(c.stored.size()) : 0);
        // Opened as MessageOctets found it: the same bytes, looked into or not.
        for (std::size_t pieceSize : kPieceSizes)
            EXPECT_EQ(WireOf(path, pieceSize, wholeFile), c.wire) << pieceSize;
    }
}

// What mail programs read alike only in lines of CR LF: a lone LF (many end a line there, and
// strip a "." after it, or end the message at a line "." after it) and a single "." that begins a
// line before other text (which RFC 1939 strips and many keep). The file is read as RFC 1939
// reads it and sent as lines of CR LF with the stuffing they need; LIST counts that.
TEST(MessageWireFormTest, TextsThatMailProgramsReadDifferentlyAreSentAsLinesOfCrLf)
{
    const std::string head = "Subject: a\r\n\r\n";
    const struct {
        const char* label;
        std::string stored;
        std::string wire;
        long long octets;
    } cases[] = {
        {"dot lines after lone LFs", head + "x\n..two\n..three\r\n.\r\n", head + "x\r\n...two\r\n...three\r\n.\r\n",
         14 + 3 + 7 + 9},
        {"a line of one dot after a lone LF", head + "x\n.\r\nafter\r\n.\r\n", head + "x\r\n..\r\nafter\r\n.\r\n",
         14 + 3 + 3 + 7},
        {"a lone LF at the end of the text", head + "x\n\r\n.\r\n", head + "x\r\n\r\n.\r\n", 14 + 3 + 2},
        {"a lone LF in a file without its end line", head + "x\n.", head + "x\r\n..\r\n.\r\n", 14 + 3 + 3},
        {"a single dot before other text", head + ".x\r\n.\r\n", head + "x\r\n.\r\n", 14 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::popdepot::WireForm(c.stored), c.wire);
        const std::string path = qv::test::WriteMessageFile("lone lf", c.stored);
        for (std::size_t pieceSize : kPieceSizes)
            EXPECT_EQ(WireOf(path, pieceSize), c.wire) << pieceSize;
        long long octets = -1, wholeFile = -1;
        EXPECT_TRUE(qv::popdepot::MessageOctets(path, &octets, &wholeFile));
        EXPECT_EQ(octets, c.octets);
        EXPECT_EQ(wholeFile, 0) << "never sent as it is";
    }
    // A lone CR is no line end anywhere: such a file is its own wire form.
    const std::string loneCr = head + "a\rb\r\n.\r\n";
    EXPECT_EQ(qv::popdepot::WireForm(loneCr), loneCr);
}

TEST(MessageWireFormTest, AWholeFileThatEndsEarlyAfterAllIsEndedAsAnyOther)
{
    // A file found whole, then cut short before RETR reads it: where it now ends decides its end.
    const std::string stored = "Subject: a\r\n\r\nbody line\r\n.\r\n";
    const struct {
        std::size_t keep;
        std::string wire;
    } cases[] = {
        {20, "Subject: a\r\n\r\nbody l\r\n.\r\n"},       // inside a line
        {24, "Subject: a\r\n\r\nbody line\r\n.\r\n"},    // after a CR
        {25, "Subject: a\r\n\r\nbody line\r\n.\r\n"},    // after a whole line
        {26, "Subject: a\r\n\r\nbody line\r\n.\r\n"},    // inside the end line
        {27, "Subject: a\r\n\r\nbody line\r\n.\r\n"},    // before its last LF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        for (std::size_t pieceSize : kPieceSizes) {
            const std::string path = qv::test::WriteMessageFile("cut later", stored);
            MessageWireStream stream(pieceSize);
            ASSERT_TRUE(stream.Open(path, static_cast<long long>(stored.size())));
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.keep)), 0);
            std::string wire, piece;
            while (stream.Next(&piece)) {
                wire += piece;
                piece.clear();
            }
            EXPECT_EQ(wire, c.wire) << pieceSize;
        }
    }
    // A file of another size than the one found whole is looked into again.
    const std::string other = qv::test::WriteMessageFile("other", "Subject: b\r\n\r\nx\r\n.\r\njunk\r\n");
    EXPECT_EQ(WireOf(other, MessageWireStream::kPieceSize, static_cast<long long>(stored.size())),
              "Subject: b\r\n\r\nx\r\n.\r\n");
}

TEST(MessageWireFormTest, LargeMessageComesInBoundedPieces)
{
    std::string text;
    for (int i = 0; text.size() < 3 * MessageWireStream::kPieceSize; ++i)
        text += (i % 9 == 0 ? ".." : "") + std::string("line ") + std::to_string(i) + "\r\n";
    std::string path = qv::test::WriteMessageFile("large", text + ".\r\n");
    MessageWireStream stream;
    ASSERT_TRUE(stream.Open(path));
    std::string wire, piece;
    int pieces = 0;
    while (stream.Next(&piece)) {
        EXPECT_LE(piece.size(), MessageWireStream::kPieceSize);
        wire += piece;
        piece.clear();
        ++pieces;
    }
    EXPECT_GE(pieces, 4);
    EXPECT_EQ(wire, text + ".\r\n");
    EXPECT_FALSE(stream.ReadFailed());
}

TEST(MessageWireFormTest, MissingOrEmptyFileIsNoMessage)
{
    MessageWireStream stream;
    EXPECT_FALSE(stream.Open(qv::test::WriteMessageFile("empty", "")));
    EXPECT_FALSE(stream.Open(qv::test::WriteMessageFile("gone", "x") + ".missing"));
    std::string out;
    EXPECT_FALSE(stream.Next(&out));
    EXPECT_EQ(out, "");
    long long octets = 7;
    EXPECT_FALSE(qv::popdepot::MessageOctets(qv::test::WriteMessageFile("empty", ""), &octets));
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
        {"empty header", "\r\nbody\r\nmore\r\n.\r\n", 1, "\r\nbody\r\n.\r\n"},
        {"header only, no empty line", "Subject: s\r\nX: y\r\n.\r\n", 2, "Subject: s\r\nX: y\r\n.\r\n"},
        {"a lone CR is no line end", "S: a\rb\r\n\r\nx\ry\r\nz\r\n.\r\n", 1, "S: a\rb\r\n\r\nx\ry\r\n.\r\n"},
        {"empty message", ".\r\n", 3, ".\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Whole, and fed one byte at a time.
        TopFilter whole(c.lines);
        std::string top;
        EXPECT_TRUE(whole.Put(c.wire, &top));
        EXPECT_EQ(top, c.top);
        TopFilter bytes(c.lines);
        std::string fed;
        for (char byte : c.wire)
            bytes.Put(std::string_view(&byte, 1), &fed);
        EXPECT_TRUE(bytes.Done());
        EXPECT_EQ(fed, c.top);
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
