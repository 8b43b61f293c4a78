#pragma once
// RuleEngineHost: the Rule Engine's link to the host's service object for one run: log lines
// under the source "Rule Engine", the status line and the user ID. Without a service object
// (before Startup, after Shutdown) nothing is logged or shown and the user is user 1, the only
// user the mail store has.

#include "interfaces/IUtility.h"

#include <string>

namespace qv::rules {

inline constexpr char kLogSource[] = "Rule Engine";

// Levels of IUtility::Log.
enum LogLevel : int { kLogVerbose = 1, kLogEvent = 2, kLogWarning = 3, kLogError = 4 };

// String table id of the status text "Processing message %u of %u.".
inline constexpr UINT kStrProcessingMessage = 100;

class RuleEngineHost {
public:
    explicit RuleEngineHost(IUtility* utility) : m_utility(utility) {}

    void Log(int level, const std::string& text) const;
    void SetStatus(const std::string& text) const;
    long UserID() const;

    // The status text of string 100 for message n of count.
    static std::string ProcessingStatus(unsigned n, unsigned count);

private:
    IUtility* m_utility; // not owned, no reference held
};

} // namespace qv::rules
