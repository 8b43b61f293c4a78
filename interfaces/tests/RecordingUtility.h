#pragma once
// A host service object for tests that records the log lines and status texts it is given,
// from any thread, and answers the rest as NullUtility does.

#include "interfaces/tests/NullUtility.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {

class RecordingUtility : public NullUtility {
public:
    struct Line {
        int level;
        std::string source;
        std::string text;
    };

    HRESULT Log(int level, const char* source, const char* text) override;
    HRESULT SetStatus(const char* text) override;
    HRESULT IsTransactionRunning(int* running) override;

    std::vector<Line> Lines() const;
    std::vector<std::string> Statuses() const;
    // The texts logged at a level (any level for 0).
    std::vector<std::string> Logged(int level = 0) const;
    // How many lines of that level (any level for 0) hold the text.
    int CountLogged(int level, const std::string& part) const;
    bool HasLogged(int level, const std::string& part) const { return CountLogged(level, part) > 0; }
    // Every line as "<level> <source>: <text>".
    std::vector<std::string> LogLines() const;
    // True when that whole line was logged.
    bool LoggedLine(const std::string& line) const;
    // Waits until the text has been shown as a status; false when it was not within the time.
    bool WaitForStatus(const std::string& text, std::chrono::seconds within = std::chrono::seconds(30));

    // Forgets the lines and statuses recorded so far.
    void Clear();

    // What IsTransactionRunning answers.
    std::atomic<int> transactionRunning{0};
    // Called with every status text, on the caller's thread, after it is recorded.
    std::function<void(const std::string&)> onStatus;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_shown;
    std::vector<Line> m_lines;
    std::vector<std::string> m_statuses;
};

} // namespace qv::test
