#include "localpop/PopProxyLog.h"

#include "mailstore/CNamedLogFile.h"

namespace qv::popdepot {

CNamedLogFile& PopProxyLog()
{
    // Never destroyed: a connection thread that outlives a failed shutdown may still log.
    static CNamedLogFile* log = new CNamedLogFile(kLogSource);
    return *log;
}

std::string CleanForLog(std::string_view text)
{
    std::string clean(text.substr(0, kMaxLoggedText));
    for (char& c : clean) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return clean;
}

std::string ClientLineForLog(const Pop3CommandLine& command)
{
    switch (command.Code()) {
    case Pop3Command::Pass:
        return CleanForLog(command.Word()) + " ********";
    case Pop3Command::Apop:
    case Pop3Command::Unknown: // AUTH and whatever else may carry a credential
        return CleanForLog(command.Word());
    default:
        return CleanForLog(command.Line());
    }
}

} // namespace qv::popdepot
