// The log line's exact bytes, the levels, VerboseLog, the size-limit setting and the log's path.
#include "mailstore/CLogFile.h"
#include "mailstore/CNamedLogFile.h"

#include "LogTestHelpers.h"

#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using namespace logtest;

class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = MakeInstallFolder() + "/Quorvex log.txt";
        DeleteValue("LogSizeLimit");
        DeleteValue("VerboseLog");
    }

    std::vector<std::string> Lines() const { return ReadLines(m_path); }

    // Checks the line's date and time against the moments around its writing, and returns the
    // rest of it (from the blank after the time).
    static std::string AfterStamp(const std::string& line, long long before, long long after)
    {
        std::string stamp = line.substr(0, 17);
        EXPECT_TRUE(stamp == Stamp(before) || stamp == Stamp(after)) << line;
        return line.substr(17);
    }

    static long long Now() { return static_cast<long long>(std::time(nullptr)); }

    std::string m_path;
};

struct LineRow {
    const char* label;
    int level;
    const char* source;
    std::string text;
    std::string expected; // the line after its date and time, its LF included
};

TEST_F(LogTest, ExactLineBytes)
{
    SetBinary("VerboseLog", {1});
    const std::string text200(200, 't');
    const LineRow rows[] = {
        {"error", 4, "Database", "Initializing the database engine", " Error      Database\tInitializing the database engine\n"},
        {"warning", 3, "Database", "w", " Warning    Database\tw\n"},
        {"event", 2, "Database", "e", " Event      Database\te\n"},
        {"verbose", 1, "Database", "v", " Verbose    Database\tv\n"},
        {"level 0", 0, "Database", "t", "            Database\tt\n"},
        {"unknown level", 9, "Database", "u", "            Database\tu\n"},
        {"long text", 2, "S", text200, " Event      S\t" + text200.substr(0, 170) + "\n"},
        {"long source", 2, "ABCDEFGHIJKLMNOPQRST", "x", " Event      ABCDEFGHIJKLMNO\tx\n"},
        {"null source", 2, nullptr, "x", " Event      <Unknown>\tx\n"},
        {"empty source", 2, "", "x", " Event      <Unknown>\tx\n"},
        {"text ending in LF", 2, "S", "x\n", " Event      S\tx\n"},
        {"text ending in CR LF", 2, "S", "x\r\n", " Event      S\tx\n"},
        {"empty text", 2, "S", "", " Event      S\t\n"},
        // Text from files and peers: its control characters are shown, never written.
        {"ESC sequences", 3, "S", "Kept 2: \x1b[2J\x1b]0;x\x07", " Warning    S\tKept 2: \\x1b[2J\\x1b]0;x\\x07\n"},
        {"a line break inside the text", 2, "S", "one\n02/03/04 05:06:07 Error      S\tforged",
         " Event      S\tone\\n02/03/04 05:06:07 Error      S\\tforged\n"},
        {"CR, TAB, DEL and a C1 control", 2, "S", "a\rb\tc\x7f" "d\xc2\x9b" "e", " Event      S\ta\\rb\\tc\\x7fd\\u009be\n"},
        {"UTF-8 text", 2, "S", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", " Event      S\tGr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\n"},
        {"a control character in the source", 2, "S\x1b[m", "x", " Event      S\\x1b[m\tx\n"},
        {"no escape is cut in half", 2, "S", std::string(168, 't') + "\x1b" + "zz",
         " Event      S\t" + std::string(168, 't') + "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove(m_path);
        CLogFile log;
        long long before = Now();
        log.Write(row.level, row.source, row.text.c_str());
        long long after = Now();
        std::string content = qv::test::ReadFile(m_path);
        ASSERT_GE(content.size(), 17u);
        EXPECT_EQ(AfterStamp(content, before, after), row.expected);
    }
}

// While the relay starts, Warnings and Errors go to standard error too: with their control
// characters shown there as well, and each as one line.
TEST_F(LogTest, TheEchoOnStandardErrorShowsControlCharacters)
{
    qv::resources::SetLogEchoToStderr(true);
    testing::internal::CaptureStderr();
    CNamedLogFile("Journal").Warning("Kept 1 message of the store \x1b[2J\x1b[31mowned\r\nnext line\n");
    CNamedLogFile("Journal").Event("not echoed");
    const std::string echoed = testing::internal::GetCapturedStderr();
    qv::resources::SetLogEchoToStderr(false);
    EXPECT_EQ(echoed, "Quorvex: Journal: Kept 1 message of the store \\x1b[2J\\x1b[31mowned  next line\n");
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0].substr(17), " Warning    Journal\tKept 1 message of the store \\x1b[2J\\x1b[31mowned\\r\\nnext line");
}

TEST_F(LogTest, LevelWords)
{
    EXPECT_STREQ(CLogFile::LevelName(4), "Error");
    EXPECT_STREQ(CLogFile::LevelName(3), "Warning");
    EXPECT_STREQ(CLogFile::LevelName(2), "Event");
    EXPECT_STREQ(CLogFile::LevelName(1), "Verbose");
    EXPECT_STREQ(CLogFile::LevelName(0), "");
    EXPECT_STREQ(CLogFile::LevelName(-1), "");
}

TEST_F(LogTest, NamedLogLevelsAndNullText)
{
    SetBinary("VerboseLog", {1});
    CNamedLogFile log("PopFetcher");
    log.Log(nullptr, 4);
    EXPECT_FALSE(std::filesystem::exists(m_path));
    log.Error("1");
    log.Warning("2");
    log.Event("3");
    log.Verbose("4");
    log.Trace("5");
    log.SetSource(nullptr);
    log.Event("6");
    log.SetSource(std::string(400, 'n').c_str());
    log.Event("7");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(17), " Error      PopFetcher\t1");
    EXPECT_EQ(lines[1].substr(17), " Warning    PopFetcher\t2");
    EXPECT_EQ(lines[2].substr(17), " Event      PopFetcher\t3");
    EXPECT_EQ(lines[3].substr(17), " Verbose    PopFetcher\t4");
    EXPECT_EQ(lines[4].substr(17), "            PopFetcher\t5");
    EXPECT_EQ(lines[5].substr(17), " Event      <Unknown>\t6");
    EXPECT_EQ(lines[6].substr(17), " Event      nnnnnnnnnnnnnnn\t7");
}

struct VerboseRow {
    const char* label;
    void (*set)();
    bool verboseWritten;
};

TEST_F(LogTest, VerboseLinesOnlyWithVerboseLog)
{
    const VerboseRow rows[] = {
        {"missing", [] { DeleteValue("VerboseLog"); }, false},
        {"zero", [] { SetBinary("VerboseLog", {0}); }, false},
        {"one", [] { SetBinary("VerboseLog", {1}); }, true},
        {"any non-zero byte", [] { SetBinary("VerboseLog", {0x80}); }, true},
        {"a DWORD is unusable", [] { SetDword("VerboseLog", 1); }, false},
        {"two bytes are unusable", [] { SetBinary("VerboseLog", {1, 1}); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove(m_path);
        row.set();
        CNamedLogFile log("V");
        EXPECT_EQ(log.IsLevelEnabled(1), row.verboseWritten);
        EXPECT_TRUE(log.IsLevelEnabled(2));
        log.Verbose("verbose");
        log.Trace("trace");
        log.Event("event");
        log.Warning("warning");
        log.Error("error");
        EXPECT_EQ(Lines().size(), row.verboseWritten ? 5u : 3u);
    }
}

struct LimitRow {
    const char* label;
    void (*set)();
    DWORD bytes;
};

TEST_F(LogTest, SizeLimitSetting)
{
    const LimitRow rows[] = {
        {"missing", [] { DeleteValue("LogSizeLimit"); }, 20480},
        {"zero", [] { SetDword("LogSizeLimit", 0); }, 20480},
        {"negative", [] { SetDword("LogSizeLimit", static_cast<DWORD>(-5)); }, 20480},
        {"1", [] { SetDword("LogSizeLimit", 1); }, 4096},
        {"3", [] { SetDword("LogSizeLimit", 3); }, 4096},
        {"4", [] { SetDword("LogSizeLimit", 4); }, 4096},
        {"50", [] { SetDword("LogSizeLimit", 50); }, 51200},
        {"text is unusable", [] { SetString("LogSizeLimit", "50"); }, 20480},
        {"too large for bytes", [] { SetDword("LogSizeLimit", 0x7FFFFFFF); }, 4194303u * 1024u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        row.set();
        CLogFile log;
        EXPECT_EQ(log.GetSizeLimit(), row.bytes);
    }
}

TEST_F(LogTest, NoProductKeyMeansDefaults)
{
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex"), ERROR_SUCCESS);
    CLogFile log;
    EXPECT_EQ(log.GetSizeLimit(), 20480u);
    EXPECT_FALSE(log.IsLevelEnabled(1));
    EXPECT_EQ(log.ReadByteSetting("VerboseLog", 7), 7);
    EXPECT_EQ(log.ReadDwordSetting("LogSizeLimit", 9), 9);
    char buffer[16] = "x";
    EXPECT_NE(log.GetInstallDirectory(buffer, sizeof buffer), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "");
}

std::string ProgramFolder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

TEST_F(LogTest, WithoutAnInstallFolderTheLogGoesBesideTheProgram)
{
    for (auto set : {+[] { DeleteValue("Install Directory"); }, +[] { SetString("Install Directory", ""); },
                     +[] { SetDword("Install Directory", 1); }}) {
        set();
        CLogFile log;
        EXPECT_EQ(log.GetPath(), ProgramFolder() + "/Quorvex log.txt");
        EXPECT_NE(log.GetPath(), "/Quorvex log.txt");
    }
}

TEST_F(LogTest, InstallFolderOfAnyLength)
{
    // Far beyond the 260 bytes of a fixed path buffer.
    std::string folder = qv::test::MakeTempDir("long");
    for (int i = 0; i < 6; ++i)
        folder += "/" + std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    SetString("Install Directory", folder + "/");
    CNamedLogFile log("Host");
    EXPECT_EQ(log.GetPath(), folder + "/Quorvex log.txt");
    log.Event("deep");
    auto lines = ReadLines(folder + "/Quorvex log.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(17), " Event      Host\tdeep");

    char small[16] = "x";
    EXPECT_EQ(log.GetInstallDirectory(small, sizeof small), ERROR_MORE_DATA);
    EXPECT_STREQ(small, "");
    std::string big(folder.size() + 8, '\0');
    EXPECT_EQ(log.GetInstallDirectory(big.data(), static_cast<DWORD>(big.size())), ERROR_SUCCESS);
    EXPECT_EQ(std::string(big.c_str()), folder + "/");
}

TEST_F(LogTest, OnlyItsOwnerReadsTheLog)
{
    auto mode = [this] { return std::filesystem::status(m_path).permissions(); };
    using std::filesystem::perms;
    CNamedLogFile log("Host");
    log.Event("new file");
    EXPECT_EQ(mode(), perms::owner_read | perms::owner_write);

    // A log that an older version left readable by everybody.
    std::filesystem::remove(m_path);
    qv::test::WriteFile(m_path, "old line\n");
    std::filesystem::permissions(m_path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    log.Event("next line");
    EXPECT_EQ(mode(), perms::owner_read | perms::owner_write);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "old line");
}

TEST_F(LogTest, MissingFolderDropsTheLine)
{
    std::string folder = qv::test::TestDir() + "/not-there";
    SetString("Install Directory", folder);
    CLogFile log;
    auto start = std::chrono::steady_clock::now();
    log.Write(4, "S", "lost");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_GE(waited, std::chrono::milliseconds(900)); // retried, 500 ms apart
}

} // namespace
