// The local POP3 server's log writer: an Error or a Warning is in the file when it has been
// logged, and lines that come faster than the file takes them cost nobody a wait.

#include "localpop/PopProxyLog.h"
#include "localpop/tests/LocalPopTestSupport.h"
#include "mailstore/CLogFile.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qv::popdepot::PopLog;

// The texts of the log's lines (after the source's TAB), in order.
std::vector<std::string> Texts(const std::string& log)
{
    std::vector<std::string> texts;
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        const std::size_t tab = line.find('\t');
        texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        at = end + 1;
    }
    return texts;
}

class PopLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::UseTestInstallFolder();
        m_path = CLogFile().GetPath();
        std::remove(m_path.c_str());
    }

    void TearDown() override { std::remove(m_path.c_str()); }

    std::string m_path;
};

TEST_F(PopLogTest, AnErrorOrAWarningIsInTheFileWhenItHasBeenLogged)
{
    PopLog log("Test");
    log.StartWriter();
    log.Event("before");
    log.Warning("warned");
    // Without Flush: in the file already, after the line queued before it.
    EXPECT_EQ(Texts(qv::test::ReadFile(m_path)), (std::vector<std::string>{"before", "warned"}));
    log.Event("between");
    log.Error("failed");
    EXPECT_EQ(Texts(qv::test::ReadFile(m_path)), (std::vector<std::string>{"before", "warned", "between", "failed"}));
    log.StopWriter();
}

// A writer held up by its file, here a FIFO that nobody reads (it takes 64 KB, then every write
// waits): the Events that find the queue full are left out, without a wait, and counted in a
// Warning where they would have stood; a Warning is never left out.
TEST_F(PopLogTest, LinesThatFindTheQueueFullAreLeftOutAndCounted)
{
    ASSERT_EQ(mkfifo(m_path.c_str(), 0600), 0);
    PopLog log("Test");
    log.StartWriter();
    // More than the writer can have taken before its file stopped it (64 KB, then one whole
    // queue) and than the queue holds.
    const int events = 3 * static_cast<int>(PopLog::kMaxQueued);
    for (int i = 0; i < events; ++i)
        log.Event("event " + std::to_string(i));
    // A Warning waits until it is written: it is logged on a thread of its own while this one
    // reads the file.
    auto warned = std::async(std::launch::async, [&log] { log.Warning("warned"); });
    const int fifo = open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    std::string text;
    auto readUntil = [&](const std::string& end) {
        while (text.find(end) == std::string::npos) {
            pollfd ready{fifo, POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1)
                return false;
            char buffer[65536];
            const ssize_t got = read(fifo, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    };
    ASSERT_TRUE(readUntil("\twarned\n"));
    warned.get();
    log.Event("last");
    ASSERT_TRUE(readUntil("\tlast\n"));
    log.StopWriter();
    close(fifo);

    int written = 0, counted = 0, countAt = -1, warnedAt = -1;
    const std::vector<std::string> texts = Texts(text);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        const std::string& line = texts[i];
        unsigned long long n = 0;
        if (line.starts_with("event ")) {
            ++written;
        } else if (std::sscanf(line.c_str(), "%llu lines", &n) == 1) {
            EXPECT_EQ(line, PopLog::LeftOutLine(n));
            counted += static_cast<int>(n);
            countAt = i;
        } else if (line == "warned") {
            warnedAt = i;
        }
    }
    EXPECT_GT(counted, 0);
    EXPECT_EQ(written + counted, events) << "every Event is written or counted";
    EXPECT_LT(countAt, warnedAt) << "the count stands where the lines left out would have";
    EXPECT_EQ(texts.back(), "last");
    EXPECT_NE(text.find(" Warning    Test\t" + PopLog::LeftOutLine(static_cast<unsigned long long>(counted))),
              std::string::npos);
}

} // namespace
