// Trimming a log that has reached its size limit.
#include "mailstore/CNamedLogFile.h"

#include "LogTestHelpers.h"
#include "RegistryFaults.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <span>
#include <vector>
#include <fstream>
#include <string>

namespace {

using namespace logtest;

constexpr std::size_t kLineBytes = 64;

// Line n of a fixture log: "line 00007 xxx...x" and its line end (LF; CR LF in a log of an
// older version), 64 bytes in all (one byte less for a short line).
std::string FixtureLine(int n, bool shortLine = false, const std::string& end = "\n")
{
    char head[16];
    std::snprintf(head, sizeof head, "line %05d ", n);
    std::string line = head;
    line.append(kLineBytes - end.size() - line.size() - (shortLine ? 1 : 0), 'x');
    return line + end;
}

std::string Fixture(int lines, bool firstShort = false, const std::string& end = "\n")
{
    std::string content;
    for (int n = 0; n < lines; ++n)
        content += FixtureLine(n, firstShort && n == 0, end);
    return content;
}

std::string Lines(int from, int to, const std::string& end = "\n") // [from, to)
{
    std::string content;
    for (int n = from; n < to; ++n)
        content += FixtureLine(n, false, end);
    return content;
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
long StatusKb(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;) {
        if (word == name + ":") {
            long kb = -1;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

// A figure of /proc/self/io ("wchar": bytes the process has written); -1 when missing.
long long ProcIo(const std::string& name)
{
    std::ifstream io("/proc/self/io");
    for (std::string word; io >> word;) {
        if (word == name + ":") {
            long long value = -1;
            io >> value;
            return value;
        }
    }
    return -1;
}

// Starts the process's peak resident size (VmHWM) afresh from its present size.
bool ResetPeakResidentSize()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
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
        const std::string tail = " Event      Trim\tnew\n";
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

TEST_F(LogTrim, AboveThirtyTwoKilobytesATrimFreesAnEighthOfTheLimit)
{
    const struct {
        DWORD kb;
        std::size_t keep; // the last bytes in which the kept text begins after a line break
    } cases[] = {
        {32, 28 * 1024},   // 4 KB, as at every smaller limit
        {64, 56 * 1024},   // an eighth: 8 KB
        {1024, 896 * 1024}, // 128 KB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kb);
        SetDword("LogSizeLimit", c.kb);
        const int lines = static_cast<int>(c.kb * 1024 / kLineBytes);
        qv::test::WriteFile(m_path, Fixture(lines));
        // The last `keep` bytes begin with a whole line; kept: the lines after it.
        const int firstKept = lines - static_cast<int>(c.keep / kLineBytes) + 1;
        EXPECT_TRUE(WriteAndStripNewLine() == Lines(firstKept, lines));
    }
}

// A line written to a full log costs the same whatever the limit: the bytes a writer moves to
// make room (counted by the kernel: wchar of /proc/self/io) stay within a few times what it
// appends, at a small limit and at a large one alike.
TEST_F(LogTrim, ALineCostsTheSameWhateverTheLimit)
{
    for (DWORD kb : {64u, 1024u}) {
        SCOPED_TRACE(kb);
        SetDword("LogSizeLimit", kb);
        const std::size_t limit = kb * 1024;
        qv::test::WriteFile(m_path, Fixture(static_cast<int>(limit / kLineBytes)));
        CNamedLogFile log("Cost");
        const std::string text(150, 'c');
        const long long before = ProcIo("wchar");
        std::size_t appended = 0;
        while (appended < 2 * limit) {
            log.Event(text.c_str());
            appended += 17 + 17 + text.size() + 1; // stamp, level and source, tab, text, LF
        }
        const long long written = ProcIo("wchar") - before;
        ASSERT_GT(written, 0) << "this kernel does not count the bytes written";
        // Each trim moves at most 7/8 of the limit and makes room for at least 1/8 of it: at
        // most 7 bytes moved per byte appended, and one trim more at the start.
        const double perByte = static_cast<double>(written) / static_cast<double>(appended);
        EXPECT_LT(perByte, 9.0);
        RecordProperty("BytesWrittenPerByteAppendedAt" + std::to_string(kb) + "KB", static_cast<int>(perByte * 100));
        EXPECT_LE(qv::test::ReadFile(m_path).size(), limit + 217);
    }
}

TEST_F(LogTrim, LogOfAnOlderVersionWithCrLfLinesIsCutAtWholeLines)
{
    std::string fixture = Fixture(320, false, "\r\n");
    ASSERT_EQ(fixture.size(), 20480u);
    qv::test::WriteFile(m_path, fixture);
    EXPECT_EQ(WriteAndStripNewLine(), Lines(65, 320, "\r\n"));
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
    EXPECT_EQ(content.substr(0, content.size() - 17 - 21), Lines(65, 128));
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

TEST_F(LogTrim, FirstLineBreakIsFoundWhereverItLiesInTheKeptBytes)
{
    // A 64 KB limit keeps the last 56 KB: the file's bytes from offset 8,192 on. The trim looks
    // at them a few kilobytes at a time.
    SetDword("LogSizeLimit", 64);
    const std::size_t from = 8192, size = 65536;
    struct Case {
        const char* label;
        std::size_t lineBreak; // offset of the first line break from `from` on; size: none
    } cases[] = {
        {"at the first kept byte", from},
        {"beyond the first few kilobytes", from + 20000},
        {"as the very last byte", size - 1},
        {"nowhere", size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string fixture = std::string(from, 'a') + std::string(size - from, 'b');
        fixture[from - 1] = '\n'; // a line break before the kept bytes counts for nothing
        for (std::size_t i = c.lineBreak + 1; i < size; i += 100)
            fixture[i] = static_cast<char>('c' + i % 7); // text after the break, not all alike
        if (c.lineBreak < size)
            fixture[c.lineBreak] = '\n';
        qv::test::WriteFile(m_path, fixture);
        const std::size_t kept = c.lineBreak < size ? c.lineBreak + 1 : from;
        EXPECT_EQ(WriteAndStripNewLine(), fixture.substr(kept));
    }
}

TEST_F(LogTrim, LargeLimitTrimsInSmallPieces)
{
    // 32 MB of lines at a 32 MB limit: the trim moves all but 4 MB of them. Holding those at once
    // (what a whole-limit buffer does, 4 GB at the largest limit) would show in the peak
    // resident size; pieces do not.
    SetDword("LogSizeLimit", 32 * 1024);
    const int lines = 32 * 1024 * 1024 / static_cast<int>(kLineBytes);
    {
        std::ofstream file(m_path, std::ios::binary);
        for (int n = 0; n < lines; ++n)
            file << FixtureLine(n);
    }
    CNamedLogFile log("Trim");
    ASSERT_TRUE(ResetPeakResidentSize());
    const long before = StatusKb("VmRSS");
    log.Event("new");
    const long peak = StatusKb("VmHWM");
    EXPECT_LT(peak - before, 4 * 1024) << "resident " << before << " kB before the trim, peak " << peak << " kB";

    // The last 28 MB are lines 65,536 and on; kept: the lines after the first of them.
    const int firstKept = 65537;
    std::string content = qv::test::ReadFile(m_path);
    const std::string tail = " Event      Trim\tnew\n";
    ASSERT_EQ(content.size(), (lines - firstKept) * kLineBytes + 17 + tail.size());
    EXPECT_TRUE(content.ends_with(tail));
    content.resize(content.size() - 17 - tail.size());
    EXPECT_TRUE(content == Lines(firstKept, lines)) << "the kept lines differ";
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
    EXPECT_LE(content.size(), 5120u + 216u);
    auto lines = ReadLines(m_path);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        EXPECT_EQ(line.substr(17), " Event      Grow\t" + text);
}

TEST_F(LogTrim, LinesWrittenTogetherAreTrimmedAsLinesWrittenOneByOne)
{
    SetDword("LogSizeLimit", 5);
    std::vector<CLogFile::TimedLine> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back({std::time(nullptr), i % 7 == 3 ? 1 : 2 + i % 3, "line " + std::to_string(i) + std::string(140, 'g')});
    CNamedLogFile log("Both");
    for (const CLogFile::TimedLine& line : lines)
        log.Log(line.text.c_str(), line.level);
    std::vector<std::string> oneByOne = ReadLines(m_path);
    std::remove(m_path.c_str());
    // Together, in blocks of 50: the limit is reached inside a block, and at its start.
    for (std::size_t from = 0; from < lines.size(); from += 50)
        log.LogLines(std::span(lines).subspan(from, 50));
    std::vector<std::string> together = ReadLines(m_path);
    ASSERT_EQ(together.size(), oneByOne.size());
    for (std::size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i].substr(17), oneByOne[i].substr(17)) << i;
    EXPECT_LE(qv::test::ReadFile(m_path).size(), 5120u + 217u);

    // Each line is dated with its own time.
    const std::time_t then = 1700000000;
    log.LogLines(std::vector<CLogFile::TimedLine>{{then, 2, "then"}});
    EXPECT_EQ(ReadLines(m_path).back(), Stamp(then) + " Event      Both\tthen");
}

} // namespace
