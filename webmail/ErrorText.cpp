#include "webmail/ErrorText.h"

#include "platform/inet/WinInet.h"
#include "platform/sock/Winsock.h"

namespace qv::webmail {

std::string ErrorText(DWORD error)
{
    const char* text = nullptr;
    if (error > INTERNET_ERROR_BASE && error <= 12175)
        text = InternetErrorText(error);
    else
        text = WinsockErrorText(static_cast<int>(error));
    if (text && *text)
        return text;
    return "Unknown error (" + std::to_string(error) + ")";
}

} // namespace qv::webmail
