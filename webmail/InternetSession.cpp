#include "webmail/InternetSession.h"

#include <string>

InternetSession::InternetSession(const char* token, DWORD accessType, const char* proxy, const char* bypass,
                                 DWORD flags)
{
    std::string agent = std::string("Mozilla/4.04 (compatible; ") + (token ? token : "") + ")";
    m_handle = InternetOpenA(agent.c_str(), accessType, proxy, bypass, flags);
}

InternetSession::~InternetSession()
{
    Close();
}

void InternetSession::Close()
{
    HINTERNET handle = m_handle.exchange(nullptr);
    if (!handle)
        return;
    DWORD error = GetLastError();
    InternetCloseHandle(handle);
    SetLastError(error);
}
