// InternetQueryOption and InternetSetOption.

#include "platform/inet/CallerBuffer.h"
#include "platform/inet/InetRequest.h"
#include "platform/inet/InetSession.h"
#include "platform/inet/WinInet.h"

#include <cstring>
#include <string>

using qv::inet::CopyDword;
using qv::inet::CopyText;
using qv::inet::HandleKind;
using qv::inet::HandleTable;
using qv::inet::InetHandle;
using qv::inet::InetRequest;
using qv::inet::InetSession;
using qv::inet::SetResult;

namespace {

bool IsTimeout(DWORD option)
{
    DWORD ms = 0;
    return InetHandle::GetTimeoutOption({}, option, &ms);
}

InetSession* SessionOf(InetHandle* h)
{
    while (h && h->Kind() != HandleKind::Session)
        h = h->Parent().get();
    return static_cast<InetSession*>(h);
}

DWORD HandleType(const InetHandle& h)
{
    switch (h.Kind()) {
    case HandleKind::Session: return INTERNET_HANDLE_TYPE_INTERNET;
    case HandleKind::Connection: return INTERNET_HANDLE_TYPE_CONNECT_HTTP;
    case HandleKind::Request: return INTERNET_HANDLE_TYPE_HTTP_REQUEST;
    }
    return 0;
}

DWORD QueryRequestOption(InetRequest& request, DWORD option, void* buffer, DWORD* length)
{
    switch (option) {
    case INTERNET_OPTION_URL: return CopyText(request.Url(), buffer, length);
    case INTERNET_OPTION_SECURITY_FLAGS: return CopyDword(request.Secure() ? SECURITY_FLAG_SECURE : 0, buffer, length);
    case INTERNET_OPTION_DATAFILE_NAME: return ERROR_INTERNET_INCORRECT_HANDLE_TYPE; // no cache file is kept
    default: return ERROR_INTERNET_INVALID_OPTION;
    }
}

DWORD Query(InetHandle* h, DWORD option, void* buffer, DWORD* length)
{
    DWORD ms = 0;
    if (IsTimeout(option)) {
        InetHandle::GetTimeoutOption(h ? h->GetTimeouts() : InetHandle::DefaultTimeouts(), option, &ms);
        return CopyDword(ms, buffer, length);
    }
    if (!h)
        return ERROR_INVALID_HANDLE;
    switch (option) {
    case INTERNET_OPTION_HANDLE_TYPE: return CopyDword(HandleType(*h), buffer, length);
    case INTERNET_OPTION_USER_AGENT: return CopyText(SessionOf(h)->Agent(), buffer, length);
    case INTERNET_OPTION_URL:
    case INTERNET_OPTION_SECURITY_FLAGS:
    case INTERNET_OPTION_DATAFILE_NAME:
        if (h->Kind() != HandleKind::Request)
            return ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
        return QueryRequestOption(static_cast<InetRequest&>(*h), option, buffer, length);
    default: return ERROR_INTERNET_INVALID_OPTION;
    }
}

DWORD Set(InetHandle* h, DWORD option, const void* buffer, DWORD length)
{
    if (IsTimeout(option)) {
        if (length < sizeof(DWORD))
            return ERROR_INTERNET_BAD_OPTION_LENGTH;
        DWORD ms = 0;
        std::memcpy(&ms, buffer, sizeof ms);
        if (h)
            h->SetTimeout(option, ms);
        else
            InetHandle::SetDefaultTimeout(option, ms);
        return 0;
    }
    if (!h)
        return ERROR_INVALID_HANDLE;
    switch (option) {
    case INTERNET_OPTION_USER_AGENT:
        if (h->Kind() != HandleKind::Session)
            return ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
        static_cast<InetSession*>(h)->SetAgent(std::string(static_cast<const char*>(buffer),
                                                           strnlen(static_cast<const char*>(buffer), length)));
        return 0;
    case INTERNET_OPTION_URL:
    case INTERNET_OPTION_HANDLE_TYPE:
    case INTERNET_OPTION_DATAFILE_NAME:
    case INTERNET_OPTION_SECURITY_FLAGS: return ERROR_INTERNET_OPTION_NOT_SETTABLE;
    default: return ERROR_INTERNET_INVALID_OPTION;
    }
}

} // namespace

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, void* buffer, DWORD* bufferLength)
{
    if (!bufferLength)
        return SetResult(ERROR_INVALID_PARAMETER);
    std::shared_ptr<InetHandle> h = handle ? HandleTable::Find(handle) : nullptr;
    if (handle && !h)
        return SetResult(ERROR_INVALID_HANDLE);
    return SetResult(Query(h.get(), option, buffer, bufferLength));
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, const void* buffer, DWORD bufferLength)
{
    if (!buffer)
        return SetResult(ERROR_INVALID_PARAMETER);
    std::shared_ptr<InetHandle> h = handle ? HandleTable::Find(handle) : nullptr;
    if (handle && !h)
        return SetResult(ERROR_INVALID_HANDLE);
    return SetResult(Set(h.get(), option, buffer, bufferLength));
}
