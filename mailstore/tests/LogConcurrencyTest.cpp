// Several processes and threads append to the one log at once; a writer that cannot have the
// file in time drops its line and nothing else.
#include "mailstore/CLogFile.h"
#include "mailstore/CNamedLogFile.h"

#include "LogTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace logtest;

class LogConcurrency : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = MakeInstallFolder() + "/Quorvex log.txt";
        SetDword("LogSizeLimit", 100000); // no trimming here
    }

    // Checks that every line is whole and that each writer's lines are all there, once each
    // and in the order written.
    void ExpectAllLines(int writers, int linesEach)
    {
        static const std::regex shape(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d Event      (W\d+)\tline (\d+) of [a-z]+)");
        std::map<std::string, std::vector<int>> seen;
        auto lines = ReadLines(m_path);
        for (const auto& line : lines) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
            seen[m[1]].push_back(std::stoi(m[2]));
        }
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(writers));
        for (const auto& [writer, numbers] : seen) {
            SCOPED_TRACE(writer);
            ASSERT_EQ(numbers.size(), static_cast<std::size_t>(linesEach));
            for (int i = 0; i < linesEach; ++i)
                EXPECT_EQ(numbers[static_cast<std::size_t>(i)], i);
        }
    }

    std::string m_path;
};

std::string LineText(int n)
{
    return "line " + std::to_string(n) + " of abcdefghijklmnopqrstuvwxyz";
}

// Runs body(0) ... body(count - 1), each in a child process of its own, and waits for them all.
void InProcesses(int count, const std::function<void(int)>& body)
{
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            body(i);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(LogConcurrency, FourProcessesLoseNoLine)
{
    constexpr int kWriters = 4, kLines = 500;
    InProcesses(kWriters, [](int w) {
        CNamedLogFile log(std::string("W").append(std::to_string(w)).c_str());
        for (int n = 0; n < kLines; ++n)
            log.Event(LineText(n).c_str());
    });
    ExpectAllLines(kWriters, kLines);
}

TEST_F(LogConcurrency, ThreadsShareOneWriter)
{
    constexpr int kThreads = 4, kLines = 200;
    CLogFile log;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            std::string source = std::string("W").append(std::to_string(t));
            for (int n = 0; n < kLines; ++n)
                log.Write(2, source.c_str(), LineText(n).c_str());
        });
    }
    for (auto& t : threads)
        t.join();
    ExpectAllLines(kThreads, kLines);
}

TEST_F(LogConcurrency, TrimmingWhileOthersAppendKeepsEveryLineWhole)
{
    SetDword("LogSizeLimit", 8); // trimmed every few dozen lines
    constexpr int kProcesses = 3, kThreads = 2, kLines = 400;
    InProcesses(kProcesses, [](int p) {
        CLogFile log;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, p, t] {
                std::string source = std::string("W").append(std::to_string(p * kThreads + t));
                for (int n = 0; n < kLines; ++n)
                    log.Write(2, source.c_str(), LineText(n).c_str());
            });
        }
        for (auto& t : threads)
            t.join();
    });
    // Whole lines only, each writer's in the order written, and the file near its limit (a line
    // that finds the file just below it is appended without a trim, by each writer at once).
    static const std::regex shape(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d Event      (W\d+)\tline (\d+) of [a-z]+)");
    std::map<std::string, int> last;
    auto lines = ReadLines(m_path);
    ASSERT_FALSE(lines.empty());
    std::size_t bytes = 0;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        int n = std::stoi(m[2]);
        auto seen = last.find(m[1]);
        if (seen != last.end()) {
            EXPECT_GT(n, seen->second) << line;
        }
        last[m[1]] = n;
        bytes += line.size() + 2;
    }
    EXPECT_LE(bytes, 8192u + kProcesses * kThreads * 217u);
}

// Another process holds the log locked for holdMs; returns its pid once the lock is taken.
pid_t HoldLocked(const std::string& path, int holdMs)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        (void)!write(ready[1], "1", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    if (pid < 0 || read(ready[0], &c, 1) != 1)
        pid = -1;
    close(ready[0]);
    return pid;
}

int Reap(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LogConcurrency, LineIsDroppedWhileAnotherProcessHoldsTheFile)
{
    CNamedLogFile log("W0");
    log.Event(LineText(0).c_str());

    pid_t holder = HoldLocked(m_path, 2000);
    ASSERT_GT(holder, 0);
    auto start = std::chrono::steady_clock::now();
    log.Event("dropped while locked");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Reap(holder), 0);
    EXPECT_GE(waited, std::chrono::milliseconds(1400)); // three attempts of 500 ms

    log.Event(LineText(1).c_str());
    ExpectAllLines(1, 2);
}

TEST_F(LogConcurrency, WriterWaitsForAShortHolder)
{
    CNamedLogFile log("W0");
    pid_t holder = HoldLocked(m_path, 300);
    ASSERT_GT(holder, 0);
    log.Event(LineText(0).c_str());
    EXPECT_EQ(Reap(holder), 0);
    ExpectAllLines(1, 1);
}

} // namespace
