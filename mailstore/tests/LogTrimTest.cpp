// Trimming a log that has reached its size limit.
#include "mailstore/CNamedLogFile.h"

#include "LogTestHelpers.h"
#include "RegistryFaults.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace logtest;

constexpr std::size_t kLineBytes = 64;

// Line n of a fixture log: "line 00007 xxx...x" and CR LF, 64 bytes in all (one byte less
// for a short line).
std::string FixtureLine(int n, bool shortLine = false)
{
    char head[16];
    std::snprintf(head, sizeof head, "line %05d ", n);
    std::string line = head;
    line.append(kLineBytes - 2 - line.size() - (shortLine ? 1 : 0), 'x');
    return line + "\r\n";
}

std::string Fixture(int lines, bool firstShort = false)
{
    std::string content;
    for (int n = 0; n < lines; ++n)
        content += FixtureLine(n, firstShort && n == 0);
    return content;
}

std::string Lines(int from, int to) // [from, to)
{
    std::string content;
    for (int n = from; n < to; ++n)
        content += FixtureLine(n);
    return content;
}

class LogTrim : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = MakeInstallFolder() + "/Quorvex log.txt";
        DeleteValue("LogSizeLimit"); // the default limit unless a test sets its own
    }

    // Writes one Event line "new" and returns the file's content before that line, checking
    // that the line itself was appended whole.
    std::string WriteAndStripNewLine()
    {
        CNamedLogFile("Trim").Event("new");
        std::string content = qv::test::ReadFile(m_path);
        const std::string tail = " Event      Trim\tnew\r\n";
        EXPECT_GE(content.size(), tail.size() + 17);
        EXPECT_EQ(content.substr(content.size() - tail.size()), tail);
        return content.substr(0, content.size() - tail.size() - 17);
    }

    std::string m_path;
};

TEST_F(LogTrim, FileAtTheDefaultLimitKeepsWholeLinesOfItsLast16K)
{
    std::string fixture = Fixture(320); // 320 x 64 = 20,480 bytes: the 20 KB limit
    ASSERT_EQ(fixture.size(), 20480u);
    qv::test::WriteFile(m_path, fixture);
    // The last 16,384 bytes are lines 64 to 319; the text after their first line break is
    // lines 65 to 319.
    EXPECT_EQ(WriteAndStripNewLine(), Lines(65, 320));
}

TEST_F(LogTrim, FileOneByteBelowTheLimitIsNotTrimmed)
{
    std::string fixture = Fixture(320, true);
    ASSERT_EQ(fixture.size(), 20479u);
    qv::test::WriteFile(m_path, fixture);
    EXPECT_EQ(WriteAndStripNewLine(), fixture);
}

TEST_F(LogTrim, FourKilobyteLimitNeverTrims)
{
    for (DWORD kb : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(kb);
        SetDword("LogSizeLimit", kb);
        std::string fixture = Fixture(1600); // 100 KB
        qv::test::WriteFile(m_path, fixture);
        EXPECT_EQ(WriteAndStripNewLine(), fixture);
    }
}

TEST_F(LogTrim, ConfiguredLimit)
{
    SetDword("LogSizeLimit", 8); // keeps the last 4 KB
    CNamedLogFile log("Trim");
    std::string fixture = Fixture(128); // exactly 8 KB
    qv::test::WriteFile(m_path, fixture);
    log.Event("new");
    std::string content = qv::test::ReadFile(m_path);
    // The last 4,096 bytes are lines 64 to 127; kept: lines 65 to 127.
    EXPECT_EQ(content.substr(0, content.size() - 17 - 22), Lines(65, 128));
}

TEST_F(LogTrim, LimitThatCannotBeReadNeverTrims)
{
    std::string fixture = Fixture(1600); // 100 KB: far past the default limit
    qv::test::WriteFile(m_path, fixture);
    {
        // The registry store cannot be read: the limit is not known, and the default is no guess
        // to erase the history with.
        qv::test::RegistryFault unreadable(qv::test::RegistryCall::QueryValue, "LogSizeLimit", ERROR_CANTREAD);
        CNamedLogFile log("Trim");
        EXPECT_EQ(log.GetSizeLimit(), 0u);
        EXPECT_EQ(WriteAndStripNewLine(), fixture);
        EXPECT_GE(unreadable.Failures(), 1);
    }
}

TEST_F(LogTrim, BlockWithoutLineBreakIsKeptWhole)
{
    SetDword("LogSizeLimit", 8);
    std::string fixture = std::string(4096, 'a') + std::string(4096, 'b');
    qv::test::WriteFile(m_path, fixture);
    EXPECT_EQ(WriteAndStripNewLine(), std::string(4096, 'b'));
}

TEST_F(LogTrim, GrowingLogStaysNearItsLimit)
{
    SetDword("LogSizeLimit", 5);
    CNamedLogFile log("Grow");
    std::string text(150, 'g');
    for (int i = 0; i < 200; ++i)
        log.Event(text.c_str());
    std::string content = qv::test::ReadFile(m_path);
    // Never more than the limit plus one line; always whole lines.
    EXPECT_LE(content.size(), 5120u + 217u);
    auto lines = ReadLines(m_path);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        EXPECT_EQ(line.substr(17), " Event      Grow\t" + text);
}

} // namespace
