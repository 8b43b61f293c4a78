// The stored form of a message: stuffing, CR LF lines and the end line, in both directions and
// whatever the pieces the bytes come in.

#include "popfetch/MessageCodec.h"
#include "popfetch/MessageFileReader.h"

#include <gtest/gtest.h>

using qv::msg::DotDecoder;
using qv::msg::DotStuffer;

namespace {

struct StuffRow {
    const char* label;
    std::string text;    // as a writer gives it
    std::string stored;  // the message file (RFC 1939 byte-stuffing, CR LF, end line)
    std::string decoded; // what reading the file back gives
};

const StuffRow kRows[] = {
    {"dot line", "a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n.\r\n", "a\r\n.\r\nb\r\n"},
    {"two-dot line", "a\r\n..\r\n", "a\r\n...\r\n.\r\n", "a\r\n..\r\n"},
    {"dash dot line", "-.\r\n", "-.\r\n.\r\n", "-.\r\n"},
    {"dot inside lines", "a . b\r\nx.\r\n", "a . b\r\nx.\r\n.\r\n", "a . b\r\nx.\r\n"},
    {"first line is a dot", ".\r\nz\r\n", "..\r\nz\r\n.\r\n", ".\r\nz\r\n"},
    {"dot starts a word", ".hidden\r\n", "..hidden\r\n.\r\n", ".hidden\r\n"},
    {"no final line break", "abc", "abc\r\n.\r\n", "abc\r\n"},
    {"last line a dot without break", "a\r\n.", "a\r\n..\r\n.\r\n", "a\r\n.\r\n"},
    {"LF lines", "a\n.b\n\nc\n", "a\r\n..b\r\n\r\nc\r\n.\r\n", "a\r\n.b\r\n\r\nc\r\n"},
    {"lone CR stays in its line", "a\rb\r\n.\rc\r\n", "a\rb\r\n..\rc\r\n.\r\n", "a\rb\r\n.\rc\r\n"},
    {"CR at the very end", "abc\r", "abc\r\n.\r\n", "abc\r\n"},
    {"empty text", "", "\r\n.\r\n", "\r\n"},
    {"8-bit bytes kept", "\xe4\xf6\xfc\r\n.\xff\r\n", "\xe4\xf6\xfc\r\n..\xff\r\n.\r\n", "\xe4\xf6\xfc\r\n.\xff\r\n"},
};

std::string StuffInPieces(const std::string& text, std::size_t piece)
{
    std::string out;
    DotStuffer stuffer;
    for (std::size_t i = 0; i < text.size(); i += piece)
        stuffer.Put(std::string_view(text).substr(i, piece), &out);
    stuffer.Finish(&out);
    return out;
}

std::string DecodeInPieces(const std::string& stored, std::size_t piece, std::size_t* used, bool* ended)
{
    std::string out;
    DotDecoder decoder;
    *used = 0;
    for (std::size_t i = 0; i < stored.size(); i += piece)
        *used += decoder.Put(std::string_view(stored).substr(i, piece), &out);
    *ended = decoder.Ended();
    return out;
}

} // namespace

TEST(MessageCodec, StuffingTableWholeAndByteByByte)
{
    for (const StuffRow& row : kRows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(qv::msg::StuffMessage(row.text), row.stored);
        EXPECT_EQ(StuffInPieces(row.text, 1), row.stored);
        EXPECT_TRUE(row.stored.ends_with(qv::msg::kEndLine));
    }
}

TEST(MessageCodec, DecodingTableWholeAndByteByByte)
{
    for (const StuffRow& row : kRows) {
        SCOPED_TRACE(row.label);
        for (std::size_t piece : {row.stored.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            std::size_t used = 0;
            bool ended = false;
            EXPECT_EQ(DecodeInPieces(row.stored, piece, &used, &ended), row.decoded) << "pieces of " << piece;
            EXPECT_TRUE(ended);
            EXPECT_EQ(used, row.stored.size());
        }
    }
}

TEST(MessageCodec, DecoderStopsAfterTheEndLineWhereverThePiecesSplit)
{
    const std::string stored = "Subject: x\r\n\r\nbody\r\n..\r\n.\r\n";
    const std::string next = "+OK next reply\r\n";
    const std::string wire = stored + next;
    for (std::size_t split = 0; split <= wire.size(); ++split) {
        SCOPED_TRACE(split);
        DotDecoder decoder;
        std::string text;
        std::size_t used = decoder.Put(std::string_view(wire).substr(0, split), &text);
        used += decoder.Put(std::string_view(wire).substr(split), &text);
        EXPECT_TRUE(decoder.Ended());
        EXPECT_EQ(used, stored.size());
        EXPECT_EQ(text, "Subject: x\r\n\r\nbody\r\n.\r\n");
    }
}

TEST(MessageCodec, ADotLineThatIsNotTheEndLineDoesNotEndTheMessage)
{
    // ".\r" followed by something other than LF, and "." followed by text, are message lines.
    for (const std::string& stored : {std::string("a\r\n.\rx\r\n.\r\n"), std::string("a\r\n.x\r\n.\r\n")}) {
        DotDecoder decoder;
        std::string text;
        EXPECT_EQ(decoder.Put(stored, &text), stored.size());
        EXPECT_TRUE(decoder.Ended());
        EXPECT_EQ(text, stored.substr(0, 3) + stored.substr(4, stored.size() - 4 - 3));
    }
}

TEST(MessageCodec, HeaderLength)
{
    EXPECT_EQ(qv::msg::HeaderLength("A: 1\r\nB: 2\r\n\r\nbody\r\n"), 14u);
    EXPECT_EQ(qv::msg::HeaderLength("\r\nbody only\r\n"), 2u);
    EXPECT_EQ(qv::msg::HeaderLength("A: 1\r\nB: 2"), 10u);
    EXPECT_EQ(qv::msg::HeaderLength(""), 0u);
}

TEST(MessageCodec, StoredMessageSplitsIntoHeaderAndBody)
{
    struct Row {
        const char* label;
        std::string stored, header, body;
        bool endLine;
    } rows[] = {
        {"header and body", "A: 1\r\nB: 2\r\n\r\n..x\r\ny\r\n.\r\n", "A: 1\r\nB: 2\r\n", ".x\r\ny\r\n", true},
        {"header only", "A: 1\r\n.\r\n", "A: 1\r\n", "", true},
        {"empty header", "\r\nbody\r\n.\r\n", "", "body\r\n", true},
        {"empty message", "\r\n.\r\n", "", "", true},
        {"end line missing", "A: 1\r\n\r\nbody\r\n.\r", "A: 1\r\n", "body\r\n\r", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        qv::msg::MessageText text = qv::msg::DecodeStoredMessage(row.stored);
        EXPECT_EQ(text.header, row.header);
        EXPECT_EQ(text.body, row.body);
        EXPECT_EQ(text.endLine, row.endLine);
    }
}
