#pragma once
// What became of one part.

#include <string>

namespace qv::printworker {

struct PartOutcome {
    enum Kind {
        Printed,   // handed to the printer (or to its print program, which ended well)
        Notice,    // the part has no way to print: a notice page stands in for it
        Failed,    // printing failed: logged, on the status line, and a notice page where a printer exists
        Abandoned, // its print program was still running when the wait ended
        Stopped,   // the run flag was cleared while its print program ran
    } kind = Printed;
    std::string reason;  // Notice, Failed: the notice page's line that says why
    std::string failure; // Failed: what went wrong, for the log and the status line
};

inline PartOutcome PrintedOutcome()
{
    return {};
}

inline PartOutcome NoticeOutcome(std::string reason)
{
    return {PartOutcome::Notice, std::move(reason), {}};
}

inline PartOutcome FailedOutcome(std::string reason, std::string failure)
{
    return {PartOutcome::Failed, std::move(reason), std::move(failure)};
}

} // namespace qv::printworker
