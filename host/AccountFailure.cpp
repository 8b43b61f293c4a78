#include "host/AccountFailure.h"

#include "host/SystemMessageText.h"
#include "interfaces/IPullEngine.h"
#include "platform/inet/WinInet.h"
#include "platform/sock/Winsock.h"

namespace qv::host {

namespace {

// Numbers the POP3 fetcher ends a pull with that have no words of their own in the system's
// texts: a refused or unreadable reply (ERROR_BAD_NET_RESP), too many messages too large to store
// (ERROR_FILE_TOO_LARGE), the Message rows or the unique IDs that could not be written or read.
constexpr long kServerRefused = 58;
constexpr long kTooManyTooLarge = 223;
constexpr long kCannotRead = 1012;
constexpr long kCannotWrite = 1013;

struct Cause {
    long code;
    const char* text;
};

constexpr Cause kCauses[] = {
    {ERROR_INVALID_PASSWORD, "the server refused the password"},
    {ERROR_NO_SUCH_USER, "the server refused the user name"},
    {WSAECONNREFUSED, "the connection was refused"},
    {WSAETIMEDOUT, "the server was silent or too slow (time-out)"},
    {WSAECONNRESET, "the server closed the connection"},
    {WSAECONNABORTED, "the connection was broken off"},
    {WSAEHOSTUNREACH, "the server cannot be reached"},
    {WSAENETUNREACH, "the server cannot be reached"},
    {WSAENETDOWN, "there is no network"},
    {WSAHOST_NOT_FOUND, "the server's name is not known"},
    {WSANO_DATA, "the server's name is not known"},
    {static_cast<long>(ERROR_INTERNET_NAME_NOT_RESOLVED), "the server's name is not known"},
    {static_cast<long>(kErrorSecureLogOnWithdrawn),
     "it no longer offers STLS, which it offered before (the password was not sent)"},
    {static_cast<long>(ERROR_INTERNET_SECURITY_CHANNEL_ERROR),
     "the secure connection could not be made (the password was not sent)"},
    {static_cast<long>(ERROR_INTERNET_SEC_CERT_DATE_INVALID),
     "its certificate is out of date (the password was not sent)"},
    {static_cast<long>(ERROR_INTERNET_SEC_CERT_CN_INVALID),
     "its certificate names another server (the password was not sent)"},
    {static_cast<long>(ERROR_INTERNET_INVALID_CA),
     "its certificate comes from no authority this machine trusts (the password was not sent)"},
    {static_cast<long>(ERROR_INTERNET_SEC_CERT_REVOKED), "its certificate was revoked (the password was not sent)"},
    {static_cast<long>(ERROR_INTERNET_SEC_CERT_ERRORS), "its certificate is not valid (the password was not sent)"},
    {kServerRefused, "the server refused a command or sent a reply that cannot be read"},
    {kTooManyTooLarge, "the server sent too many messages too large to store"},
    {kCannotRead, "what the relay stored could not be read"},
    {kCannotWrite, "the mail could not be written to the mail store"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_NOT_ENOUGH_MEMORY, "the check ended unexpectedly"},
    {ERROR_CANCELLED, "it was cancelled"},
};

} // namespace

std::string AccountFailureText(long code)
{
    for (const Cause& cause : kCauses) {
        if (cause.code == code)
            return cause.text;
    }
    std::string text = SystemMessageText(static_cast<HRESULT>(code));
    if (text.empty() && code > 0)
        if (const char* internet = InternetErrorText(static_cast<DWORD>(code)))
            text = internet;
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return "error " + std::to_string(code) + (text.empty() ? "" : " (" + text + ")");
}

} // namespace qv::host
