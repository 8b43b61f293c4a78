// "PRN: " in the Subject of a stored message file: only the header block changes, the file is
// replaced by a new one renamed over it, stays in the stored form the local POP3 server sends,
// and stays as it was whenever the new one cannot be made.

#include "localpop/MessageWireForm.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageFileReader.h"
#include "printing/ruleengine/PrefixSubject.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qv::rules;

struct PrefixRow {
    const char* label;
    std::string stored;   // the message file before
    std::string expected; // after; the same as before when nothing is to change
};

const std::string kBody = "\r\nFirst line\r\n..a stuffed line\r\nSubject: a line of the body\r\n.\r\n";

const PrefixRow kRows[] = {
    {"a normal Subject", "From: a@example.com\r\nSubject: Hello there\r\n" + kBody,
     "From: a@example.com\r\nSubject: PRN: Hello there\r\n" + kBody},
    {"blanks and a tab after the colon stay before the prefix", "Subject: \t Hi\r\n" + kBody,
     "Subject: \t PRN: Hi\r\n" + kBody},
    {"a Subject with no text", "To: b@example.com\r\nSubject:\r\nX-A: 1\r\n" + kBody,
     "To: b@example.com\r\nSubject:PRN: \r\nX-A: 1\r\n" + kBody},
    {"the field name in any case", "SUBJECT: loud\r\n" + kBody, "SUBJECT: PRN: loud\r\n" + kBody},
    {"a folded Subject", "Subject: A long\r\n subject line\r\nTo: c@example.com\r\n" + kBody,
     "Subject: PRN: A long\r\n subject line\r\nTo: c@example.com\r\n" + kBody},
    {"a folded Subject with its text on the next line", "Subject: \r\n =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n" + kBody,
     "Subject: PRN: \r\n =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n" + kBody},
    {"a continuation line is no field", "X-Note: see\r\n Subject: not a field\r\nSubject: real\r\n" + kBody,
     "X-Note: see\r\n Subject: not a field\r\nSubject: PRN: real\r\n" + kBody},
    {"only the first Subject", "Subject: one\r\nSubject: two\r\n" + kBody, "Subject: PRN: one\r\nSubject: two\r\n" + kBody},
    {"no Subject header: the body is untouched", "From: a@example.com\r\nX-Subject: no\r\n" + kBody,
     "From: a@example.com\r\nX-Subject: no\r\n" + kBody},
    {"a message that is all header", "From: a@example.com\r\nSubject: short\r\n.\r\n",
     "From: a@example.com\r\nSubject: PRN: short\r\n.\r\n"},
};

std::string Body(const std::string& stored)
{
    return qv::msg::DecodeStoredMessage(stored).body;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(PrefixSubject, ChangesOnlyTheSubjectLineOfTheHeader)
{
    const std::string folder = qv::test::MakeTempDir("messages");
    for (const PrefixRow& row : kRows) {
        const std::string path = folder + "/1234567";
        qv::test::WriteFile(path, row.stored);
        EXPECT_EQ(PrefixSubject(path), row.expected != row.stored) << row.label;
        const std::string after = qv::test::ReadFile(path);
        EXPECT_EQ(after, row.expected) << row.label;
        // Still the form the local POP3 server sends as it is, with the same body.
        EXPECT_EQ(qv::popdepot::WireForm(after), after) << row.label;
        EXPECT_TRUE(qv::msg::DecodeStoredMessage(after).endLine) << row.label;
        EXPECT_EQ(Body(after), Body(row.stored)) << row.label;
        EXPECT_FALSE(std::filesystem::exists(folder + "/1234567.tmp")) << row.label;
    }
}

TEST(PrefixSubject, FindsTheSubjectOfALargeMessageReadInPieces)
{
    // The message is read in pieces of 64 KiB: a Subject far into a long header, a blank line
    // across a piece boundary, and a body of many pieces.
    std::string header;
    for (int i = 0; header.size() < 150 * 1024; ++i)
        header += "X-Trace-" + std::to_string(i) + ": hop\r\n";
    std::string body;
    while (body.size() < 200 * 1024)
        body += "Subject: a line of the body\r\n";
    const std::string folder = qv::test::MakeTempDir("messages");
    const std::string path = folder + "/4242";
    qv::test::WriteFile(path, header + "Subject:\t Large\r\n\r\n" + body + ".\r\n");
    ASSERT_TRUE(PrefixSubject(path));
    EXPECT_EQ(qv::test::ReadFile(path), header + "Subject:\t PRN: Large\r\n\r\n" + body + ".\r\n");

    // Without a Subject in the header, one in the body beyond the first piece is not taken.
    const std::string blank(64 * 1024 - 10, 'h'); // its blank line spans the first boundary
    const std::string none = "X-Long: " + blank + "\r\n\r\n" + body + ".\r\n";
    qv::test::WriteFile(path, none);
    EXPECT_FALSE(PrefixSubject(path));
    EXPECT_EQ(qv::test::ReadFile(path), none);
}

TEST(PrefixSubject, ReplacesTheFileWithANewOneKeepingItsMode)
{
    const std::string folder = qv::test::MakeTempDir("messages");
    const std::string path = folder + "/555";
    const std::string before = "Subject: Invoice\r\n" + kBody;
    qv::test::WriteFile(path, before);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // A reader that has the old file open keeps reading the old file whole.
    const int reader = open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    ASSERT_TRUE(PrefixSubject(path));
    EXPECT_EQ(qv::test::ReadFile(path), "Subject: PRN: Invoice\r\n" + kBody);
    EXPECT_EQ(ModeOf(path), 0640u);
    std::string old(before.size() + 16, '\0');
    const ssize_t got = pread(reader, old.data(), old.size(), 0);
    close(reader);
    ASSERT_GE(got, 0);
    old.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(old, before);
}

TEST(PrefixSubject, NamesItsWorkFileBesideTheMessageFile)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/q/Messages/Incoming/1234567", "/q/Messages/Incoming/1234567.tmp"},
        {"/q/m/a.eml", "/q/m/a.tmp"},
        {"/q/m/a.TMP", "/q/m/a.txt"},
        {"/q/m.d/a", "/q/m.d/a.tmp"},
    };
    for (const auto& [path, work] : rows)
        EXPECT_EQ(PrefixWorkPath(path), work) << path;

    const std::string folder = qv::test::MakeTempDir("messages");
    const std::string path = folder + "/77.tmp";
    qv::test::WriteFile(path, "Subject: own extension .tmp\r\n" + kBody);
    EXPECT_TRUE(PrefixSubject(path));
    EXPECT_EQ(qv::test::ReadFile(path), "Subject: PRN: own extension .tmp\r\n" + kBody);
}

TEST(PrefixSubject, LeavesTheFileAloneWhenTheWorkFileExists)
{
    const std::string folder = qv::test::MakeTempDir("messages");
    const std::string path = folder + "/888";
    const std::string before = "Subject: Busy\r\n" + kBody;
    qv::test::WriteFile(path, before);
    qv::test::WriteFile(path + ".tmp", "someone else's file");
    EXPECT_FALSE(PrefixSubject(path));
    EXPECT_EQ(qv::test::ReadFile(path), before);
    EXPECT_EQ(qv::test::ReadFile(path + ".tmp"), "someone else's file");
}

TEST(PrefixSubject, KeepsTheOriginalWhenTheNewFileCannotBeWritten)
{
    const std::string folder = qv::test::MakeTempDir("messages");
    const std::string path = folder + "/999";
    const std::string before = "Subject: Large\r\n\r\n" + std::string(64 * 1024, 'x') + "\r\n.\r\n";
    qv::test::WriteFile(path, before);

    // Files may not grow past 4 KB for the time of the call: the new file's writes fail.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool prefixed = PrefixSubject(path);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_FALSE(prefixed);
    EXPECT_EQ(qv::test::ReadFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(PrefixSubject, DoesNothingWithoutAFileOrText)
{
    const std::string folder = qv::test::MakeTempDir("messages");
    EXPECT_FALSE(PrefixSubject(folder + "/missing"));
    EXPECT_FALSE(PrefixSubject(""));
    qv::test::WriteFile(folder + "/empty", "");
    EXPECT_FALSE(PrefixSubject(folder + "/empty"));
    EXPECT_EQ(qv::test::ReadFile(folder + "/empty"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace
