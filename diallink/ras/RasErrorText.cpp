#include "diallink/ras/RasErrorText.h"

#include "diallink/RasApi.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qv::ras {
namespace {

struct ErrorEntry {
    DWORD number;
    const char* text;
};

// The numbers the Remote Access libraries report; every other number of the range has the
// general text below.
constexpr ErrorEntry kTexts[] = {
    {PENDING, "The connection attempt is still in progress."},
    {ERROR_INVALID_PORT_HANDLE, "The connection handle is not valid."},
    {ERROR_BUFFER_TOO_SMALL, "The buffer is too small for the list."},
    {ERROR_PORT_NOT_CONNECTED, "The connection is not up."},
    {ERROR_PORT_DISCONNECTED, "The connection was closed before it was complete."},
    {ERROR_CANNOT_OPEN_PHONEBOOK, "The list of dial-up entries cannot be read."},
    {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "The dial-up entry does not exist."},
    {ERROR_DISCONNECTION, "The connection was closed."},
    {ERROR_REMOTE_DISCONNECTION, "The remote computer closed the connection."},
    {ERROR_USER_DISCONNECTION, "The connection was closed on this computer."},
    {ERROR_INVALID_SIZE, "A record has the wrong size."},
    {ERROR_PORT_NOT_AVAILABLE, "The network connection service is not available."},
    {ERROR_UNKNOWN, "An unknown error occurred while connecting."},
    {ERROR_REQUEST_TIMEOUT, "The connection attempt took too long."},
    {ERROR_NO_CONNECTION, "The connection was lost."},
    {ERROR_LINE_BUSY, "The line is busy."},
    {ERROR_VOICE_ANSWER, "A person answered instead of a modem."},
    {ERROR_NO_ANSWER, "There is no answer."},
    {ERROR_NO_CARRIER, "No carrier was detected."},
    {ERROR_NO_DIALTONE, "There is no dial tone."},
    {ERROR_AUTHENTICATION_FAILURE, "The user name or password was not accepted."},
    {ERROR_TOO_MANY_LINE_ERRORS, "There were too many errors on the line."},
    {ERROR_PPP_TIMEOUT, "The remote computer did not answer in time."},
    {ERROR_HANGUP_FAILED, "The connection could not be closed."},
};

std::string TextOf(UINT error)
{
    for (const ErrorEntry& entry : kTexts) {
        if (entry.number == error)
            return entry.text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Remote Access error %u.", error);
    return text;
}

} // namespace

DWORD ErrorText(UINT error, char* text, DWORD size)
{
    if (!text || size == 0 || error < RASBASE || error > RASBASEEND)
        return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    std::string message = TextOf(error);
    std::size_t n = message.size() < size ? message.size() : size - 1;
    std::memcpy(text, message.data(), n);
    text[n] = '\0';
    return n == message.size() ? 0 : static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace qv::ras
