// The one mapping from Win32 error numbers (including the WinInet 12xxx and Winsock 10xxx and
// 11xxx numbers) to the status a fetch plug-in reports for its last operation.

#include "interfaces/IPullEngine.h"

namespace {

struct ErrorRange {
    DWORD first;
    DWORD last;
    ServerStatus status;
};

// Everything not listed is ServerStatusOther.
constexpr ErrorRange kRanges[] = {
    {0, 0, ServerStatusNoError},
    {1223, 1223, ServerStatusCancelled},    // the operation was cancelled
    {12017, 12017, ServerStatusCancelled},  // the Internet handle was closed (a cancel)
    {11001, 11001, ServerStatusUnreachable}, // host not found
    {12005, 12005, ServerStatusUnreachable}, // malformed address
    {12007, 12007, ServerStatusUnreachable}, // name not resolved
    {86, 86, ServerStatusLogonRefused},      // wrong password
    {1317, 1317, ServerStatusLogonRefused},  // no such user
    {12013, 12015, ServerStatusLogonRefused}, // incorrect user name or password, log-on failure
    {10004, 10004, ServerStatusNetworkError},
    {10009, 10009, ServerStatusNetworkError},
    {10013, 10014, ServerStatusNetworkError},
    {10022, 10022, ServerStatusNetworkError},
    {10024, 10024, ServerStatusNetworkError},
    {10035, 10071, ServerStatusNetworkError},
    {10091, 10093, ServerStatusNetworkError},
    {10101, 10101, ServerStatusNetworkError},
    {11002, 11004, ServerStatusNetworkError},
};

} // namespace

ServerStatus ServerStatusFromWin32(DWORD error)
{
    for (const ErrorRange& range : kRanges) {
        if (error >= range.first && error <= range.last)
            return range.status;
    }
    return ServerStatusOther;
}
