// Message files: names that never repeat, files that are never overwritten, the two writers and
// reading back.

#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageFileReader.h"
#include "popfetch/MessageFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qv::msg::MessageTextWriter;
using qv::msg::NewMessageFile;
using qv::msg::RawMessageWriter;

namespace {

std::string Incoming()
{
    return qv::test::MakeTempDir("Messages") + "/Incoming";
}

bool IsDecimal(const std::string& name)
{
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

std::string RawFile(const std::string& folder, const std::vector<std::string>& pieces)
{
    RawMessageWriter writer;
    EXPECT_TRUE(writer.Create(folder));
    for (const std::string& piece : pieces)
        EXPECT_TRUE(writer.Write(piece));
    EXPECT_TRUE(writer.Complete());
    EXPECT_TRUE(writer.Finish());
    return qv::test::ReadFile(writer.Path());
}

} // namespace

TEST(MessageFile, NamesNeverRepeatAcrossManyThreads)
{
    const std::string folder = Incoming();
    constexpr int kThreads = 8, kPerThread = 40;
    std::vector<std::vector<std::string>> paths(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                MessageTextWriter writer;
                if (!writer.Create(folder))
                    return;
                std::string text = "thread " + std::to_string(t) + " message " + std::to_string(i) + "\r\n";
                if (writer.WriteText(text) && writer.Finish())
                    paths[t].push_back(writer.Path());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::set<std::string> names;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(paths[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            names.insert(paths[t][i]);
            EXPECT_TRUE(IsDecimal(fs::path(paths[t][i]).filename().string()));
            // Each file holds its own writer's message: no two writers shared a file.
            EXPECT_EQ(qv::test::ReadFile(paths[t][i]),
                      "thread " + std::to_string(t) + " message " + std::to_string(i) + "\r\n.\r\n");
        }
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(MessageFile, TwoWritersInTheSameMillisecondGetTwoNames)
{
    const std::string folder = Incoming();
    NewMessageFile first, second;
    DWORD before = GetTickCount();
    ASSERT_TRUE(first.Create(folder));
    ASSERT_TRUE(second.Create(folder));
    DWORD after = GetTickCount();
    EXPECT_NE(first.Path(), second.Path());
    const unsigned long firstNumber = std::stoul(fs::path(first.Path()).filename().string());
    EXPECT_GE(firstNumber, before);
    if (before == after) { // both in one tick: the second took the next number
        EXPECT_EQ(std::stoul(fs::path(second.Path()).filename().string()), firstNumber + 1ul);
    }
}

TEST(MessageFile, ExistingFilesAreNeverOverwritten)
{
    const std::string folder = Incoming();
    fs::create_directories(folder);
    // Take the names of the next 300 milliseconds.
    DWORD now = GetTickCount();
    std::set<std::string> taken;
    for (DWORD n = now; n < now + 300; ++n) {
        std::string path = folder + "/" + std::to_string(n);
        qv::test::WriteFile(path, "older message " + std::to_string(n));
        taken.insert(path);
    }
    MessageTextWriter writer;
    ASSERT_TRUE(writer.Create(folder));
    ASSERT_TRUE(writer.WriteText("new"));
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(taken.count(writer.Path()), 0u);
    for (const std::string& path : taken)
        EXPECT_EQ(qv::test::ReadFile(path), "older message " + fs::path(path).filename().string());
}

TEST(MessageFile, NameFormWithPrefixAndSuffix)
{
    NewMessageFile file;
    ASSERT_TRUE(file.Create(Incoming(), {"~DB", ".txt"}));
    std::string name = fs::path(file.Path()).filename().string();
    ASSERT_TRUE(name.starts_with("~DB") && name.ends_with(".txt")) << name;
    EXPECT_TRUE(IsDecimal(name.substr(3, name.size() - 7)));
}

TEST(MessageFile, MissingFoldersAreCreatedAndAnUncreatableFolderFails)
{
    const std::string base = qv::test::MakeTempDir("install");
    NewMessageFile file;
    ASSERT_TRUE(file.Create(base + "/Messages/Incoming"));
    EXPECT_TRUE(fs::is_directory(base + "/Messages/Incoming"));

    qv::test::WriteFile(base + "/blocked", "a file where the Messages folder should be");
    NewMessageFile blocked;
    SetLastError(0);
    EXPECT_FALSE(blocked.Create(base + "/blocked/Incoming"));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(blocked.Path(), "");
}

TEST(MessageFile, UnfinishedFilesAreDeletedAndDiscardDeletesAFinishedOne)
{
    const std::string folder = Incoming();
    std::string path;
    {
        MessageTextWriter writer;
        ASSERT_TRUE(writer.Create(folder));
        ASSERT_TRUE(writer.WriteText("half a message"));
        path = writer.Path();
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));

    MessageTextWriter recorded;
    ASSERT_TRUE(recorded.Create(folder));
    ASSERT_TRUE(recorded.WriteText("x"));
    ASSERT_TRUE(recorded.Finish());
    path = recorded.Path();
    recorded.Discard(); // e.g. its database row could not be made
    EXPECT_FALSE(fs::exists(path));
}

TEST(MessageFile, TextWriterStoresTheStuffedFormAndReadsBack)
{
    MessageTextWriter writer;
    ASSERT_TRUE(writer.Create(Incoming()));
    ASSERT_TRUE(writer.WriteText("From: a@b\nSubject: dots\n\n.\n..x\nend"));
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(qv::test::ReadFile(writer.Path()), "From: a@b\r\nSubject: dots\r\n\r\n..\r\n...x\r\nend\r\n.\r\n");
    EXPECT_TRUE(qv::msg::EndsWithEndLine(writer.Path()));
    qv::msg::MessageText text;
    ASSERT_TRUE(qv::msg::ReadMessageFile(writer.Path(), &text));
    EXPECT_EQ(text.header, "From: a@b\r\nSubject: dots\r\n");
    EXPECT_EQ(text.body, ".\r\n..x\r\nend\r\n");
    EXPECT_TRUE(text.endLine);
}

TEST(MessageFile, RawBytesAreStoredUnchangedWithOneEndLineWhereverTheySplit)
{
    const std::string folder = Incoming();
    const std::string message = "Subject: raw\r\n\r\n..stuffed\r\nlast\r\n.\r\n";
    for (std::size_t split = 0; split <= message.size(); ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(RawFile(folder, {message.substr(0, split), message.substr(split)}), message);
    }
    // The end line in three pieces: CR LF "." | CR | LF.
    std::string head = message.substr(0, message.size() - 2);
    EXPECT_EQ(RawFile(folder, {head, "\r", "\n"}), message);
    // One byte at a time.
    std::vector<std::string> bytes;
    for (char c : message)
        bytes.emplace_back(1, c);
    EXPECT_EQ(RawFile(folder, bytes), message);
}

TEST(MessageFile, RawWriterStopsAtTheEndLine)
{
    RawMessageWriter writer;
    ASSERT_TRUE(writer.Create(Incoming()));
    std::size_t used = 0;
    ASSERT_TRUE(writer.Write("A: b\r\n\r\nx\r\n.\r\n+OK more", &used));
    EXPECT_EQ(used, 14u);
    ASSERT_TRUE(writer.Write("\r\n.\r\n", &used));
    EXPECT_EQ(used, 0u);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(qv::test::ReadFile(writer.Path()), "A: b\r\n\r\nx\r\n.\r\n");
}

TEST(MessageFile, RawMessageWithoutItsEndLineIsNotKept)
{
    RawMessageWriter writer;
    ASSERT_TRUE(writer.Create(Incoming()));
    ASSERT_TRUE(writer.Write("Subject: cut\r\n\r\nhalf a mess"));
    ASSERT_TRUE(writer.Write("age\r\n.\r")); // the connection closes before the last LF
    std::string path = writer.Path();
    EXPECT_FALSE(writer.Complete());
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_FALSE(fs::exists(path));
}

TEST(MessageFile, EmptyRawMessageStillEndsWithTheFiveByteEndLine)
{
    const std::string folder = Incoming();
    EXPECT_EQ(RawFile(folder, {".\r\n"}), "\r\n.\r\n");
    EXPECT_EQ(RawFile(folder, {".", "\r", "\n"}), "\r\n.\r\n");
    // A message whose first line merely starts like the end line is written as it came.
    EXPECT_EQ(RawFile(folder, {".", ".x\r\n.\r\n"}), "..x\r\n.\r\n");
}

// What identifies a message must not depend on how the server's bytes were split, and its header
// digest must be the one the lines of a TOP reply give.
TEST(MessageFile, AMessagesIdentityIsTheSameHoweverItArrivesAndItsHeaderIsWhatTopShows)
{
    const std::string message = "Subject: one\r\n..dotted: header\nX-Long: " + std::string(5000, 'x') +
                                "\r\n\r\nbody of 1\r\n..\r\n.\r\n";
    qv::msg::HeaderDigest top;
    for (const std::string& line : {std::string("Subject: one"), std::string(".dotted: header"),
                                    "X-Long: " + std::string(5000, 'x'), std::string()})
        top.Line(line);
    top.Line("after the header: not part of it");

    const std::string folder = Incoming();
    std::optional<qv::msg::MessageIdentity> first;
    for (std::size_t piece : {message.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        RawMessageWriter writer;
        ASSERT_TRUE(writer.Create(folder));
        for (std::size_t at = 0; at < message.size(); at += piece)
            ASSERT_TRUE(writer.Write(std::string_view(message).substr(at, piece)));
        const qv::msg::MessageIdentity identity = writer.Identity(77);
        writer.Discard();
        EXPECT_EQ(identity.listedSize, 77u);
        EXPECT_EQ(identity.bytes, message.size());
        EXPECT_EQ(identity.header, top.Value());
        if (first) {
            EXPECT_EQ(identity, *first);
        }
        first = identity;
    }
    // One byte more or another, anywhere, is another message.
    for (std::size_t at : {std::size_t{20}, message.size() - 9}) {
        std::string other = message;
        other[at] = other[at] == 'y' ? 'z' : 'y';
        qv::msg::WireDigest digest;
        digest.Put(other);
        EXPECT_FALSE(digest.Result(77).SameContent(*first)) << at;
    }
    qv::msg::MessageIdentity read;
    ASSERT_TRUE(qv::msg::MessageIdentity::FromText(first->ToText(), &read));
    EXPECT_EQ(read, *first);
}

TEST(MessageFile, EndsWithEndLine)
{
    const std::string folder = qv::test::MakeTempDir("files");
    struct Row {
        std::string content;
        bool ends;
    } rows[] = {{"a\r\n.\r\n", true}, {"\r\n.\r\n", true}, {".\r\n", false}, {"a\r\n.\r\n\r\n", false}, {"", false}};
    int i = 0;
    for (const Row& row : rows) {
        std::string path = folder + "/" + std::to_string(i++);
        qv::test::WriteFile(path, row.content);
        EXPECT_EQ(qv::msg::EndsWithEndLine(path), row.ends) << row.content;
    }
    EXPECT_FALSE(qv::msg::EndsWithEndLine(folder + "/missing"));
}
